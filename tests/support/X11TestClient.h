#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <xcb/xcb.h>

// Another X client on the test's display ($DISPLAY), beside the application's own connection: it
// types through XTest, as a person at the keyboard would, holds key grabs and windows of its own, as
// another program would, and reads what the screen shows. Hot keys are named as GlobalHotKeys names them (virtual key 112..123, its modifier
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

    // Moves the pointer to the point (first screen's root coordinates) and presses and releases a button
    // there (1 left, 3 right); returns once the server has taken it.
    void Click(const QPoint &point, int button);
    // Presses and releases the key that carries the keysym; false when the keyboard has none.
    bool TypeKeysym(xcb_keysym_t keysym);

    // Grabs the combination on the root window for this client; false when the server refuses.
    bool GrabFunctionKey(int key, int modifiers);

    xcb_connection_t *Connection() const { return m_connection; }

    // A window of this client: a child of the first screen's root (or of `parent`), not mapped.
    xcb_window_t CreateWindow(xcb_window_t parent = XCB_WINDOW_NONE);
    // Sets a property of 8-bit items, its type named like the property ("STRING", "UTF8_STRING").
    void SetTextProperty(xcb_window_t window, const char *property, const char *type, const QByteArray &value);
    void DestroyWindow(xcb_window_t window);

    // What the first screen shows in the rectangle (root coordinates), as the server composes it; a null
    // image when the rectangle lies outside the screen.
    QImage GrabScreen(const QRect &rectangle);

private:
    void fakeKey(uint8_t type, xcb_keycode_t keycode);
    void sync();
    xcb_window_t root() const;
    xcb_atom_t atom(const char *name);

    xcb_connection_t *m_connection;
};
