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

// The environment the GUI test main gives an X11 test program: a private XDG runtime folder (Qt's xcb
// platform wants one), its own Xvfb, DISPLAY and the xcb platform. The screens come from the variable
// SUITE_TEST_XVFB ("1280x1024" or "1280x1024,1024x768"; CMake's add_suite_test NEEDS_X11 sets it).
// Made before the application object, ended after it.
class XvfbSession
{
public:
    static std::unique_ptr<XvfbSession> FromEnvironment(std::string *error);
    ~XvfbSession();

private:
    XvfbSession() = default;

    std::unique_ptr<XvfbServer> m_server;
    std::string m_runtimeDir;
};
