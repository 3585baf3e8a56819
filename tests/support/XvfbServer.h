#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

// An X server of the test program's own: Xvfb on a display it finds free itself (-displayfd), with one
// X screen per size asked for ("1280x1024"; each a QScreen of its own, all at 0,0). It dies with the
// test program, also when that crashes, and cleans up its lock file and socket then.
class XvfbServer
{
public:
    // Starts the server and waits until it takes connections; nullptr (with *error) when it cannot.
    static std::unique_ptr<XvfbServer> Start(const std::vector<std::string> &screenSizes, std::string *error);
    // What the GUI test main does for an X11 test program: starts a server with the screens that the
    // variable SUITE_TEST_XVFB lists ("1280x1024" or "1280x1024,1024x768"; add_suite_test's NEEDS_X11
    // and X11_SCREENS set it) and points DISPLAY and Qt's platform (xcb) at it. Made before the
    // application object, ended after it.
    static std::unique_ptr<XvfbServer> StartFromEnvironment(std::string *error);
    ~XvfbServer();
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    // ":N", for DISPLAY.
    std::string DisplayName() const { return ":" + std::to_string(m_display); }

private:
    XvfbServer(pid_t pid, int display) : m_pid(pid), m_display(display) {}

    pid_t m_pid;
    int m_display;
};
