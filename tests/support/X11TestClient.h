#pragma once

#include <xcb/xcb.h>

// Another X client on the test's display ($DISPLAY), beside the application's own connection: it
// types through XTest, as a person at the keyboard would, and holds key grabs of its own, as another
// program would. Hot keys are named as GlobalHotKeys names them (virtual key 112..123, its modifier
// flags).
class X11TestClient
{
public:
    X11TestClient();
    ~X11TestClient();
    X11TestClient(const X11TestClient &) = delete;
    X11TestClient &operator=(const X11TestClient &) = delete;

    bool IsConnected() const;

    // Presses and releases F1..F12 with the modifiers held down; returns once the server has taken it.
    void TypeFunctionKey(int key, int modifiers);
    // Turns Num Lock on or off by typing the Num Lock key when needed; false when the keyboard has none.
    bool SetNumLock(bool on);
    bool NumLockOn();

    // Grabs the combination on the root window for this client; false when the server refuses.
    bool GrabFunctionKey(int key, int modifiers);

private:
    void fakeKey(uint8_t type, xcb_keycode_t keycode);
    void sync();
    xcb_window_t root() const;

    xcb_connection_t *m_connection;
};
