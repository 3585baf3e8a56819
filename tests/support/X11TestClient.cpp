#include "X11TestClient.h"

#include "GlobalHotKeys.h"
#include "X11Keyboard.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <vector>

namespace {

xcb_keycode_t functionKeycode(xcb_connection_t *connection, int key)
{
    return X11Keyboard::KeycodeOf(connection, X11Keyboard::kKeysymF1 + xcb_keysym_t(key - GlobalHotKeys::kKeyF1));
}

std::vector<xcb_keysym_t> modifierKeysyms(int modifiers)
{
    std::vector<xcb_keysym_t> keysyms;
    if (modifiers & GlobalHotKeys::Ctrl)
        keysyms.push_back(X11Keyboard::kKeysymControlL);
    if (modifiers & GlobalHotKeys::Alt)
        keysyms.push_back(X11Keyboard::kKeysymAltL);
    if (modifiers & GlobalHotKeys::Shift)
        keysyms.push_back(X11Keyboard::kKeysymShiftL);
    return keysyms;
}

} // namespace

X11TestClient::X11TestClient() : m_connection(xcb_connect(nullptr, nullptr)) {}

X11TestClient::~X11TestClient()
{
    xcb_disconnect(m_connection);
}

bool X11TestClient::IsConnected() const
{
    return xcb_connection_has_error(m_connection) == 0;
}

xcb_window_t X11TestClient::root() const
{
    return xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
}

void X11TestClient::fakeKey(uint8_t type, xcb_keycode_t keycode)
{
    xcb_test_fake_input(m_connection, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
}

// A round trip: every request before it has been carried out.
void X11TestClient::sync()
{
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

void X11TestClient::TypeFunctionKey(int key, int modifiers)
{
    std::vector<xcb_keycode_t> held;
    for (xcb_keysym_t keysym : modifierKeysyms(modifiers))
        held.push_back(X11Keyboard::KeycodeOf(m_connection, keysym));
    for (xcb_keycode_t keycode : held)
        fakeKey(XCB_KEY_PRESS, keycode);
    const xcb_keycode_t keycode = functionKeycode(m_connection, key);
    fakeKey(XCB_KEY_PRESS, keycode);
    fakeKey(XCB_KEY_RELEASE, keycode);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        fakeKey(XCB_KEY_RELEASE, *it);
    sync();
}

bool X11TestClient::NumLockOn()
{
    const uint16_t mask = X11Keyboard::NumLockMask(m_connection);
    xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, root()), nullptr);
    const bool on = reply && mask != 0 && (reply->mask & mask) != 0;
    std::free(reply);
    return on;
}

bool X11TestClient::SetNumLock(bool on)
{
    const xcb_keycode_t numLock = X11Keyboard::KeycodeOf(m_connection, X11Keyboard::kKeysymNumLock);
    if (numLock == 0 || X11Keyboard::NumLockMask(m_connection) == 0)
        return false;
    if (NumLockOn() != on) {
        fakeKey(XCB_KEY_PRESS, numLock);
        fakeKey(XCB_KEY_RELEASE, numLock);
        sync();
    }
    return NumLockOn() == on;
}

bool X11TestClient::GrabFunctionKey(int key, int modifiers)
{
    uint16_t mask = 0;
    if (modifiers & GlobalHotKeys::Ctrl)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & GlobalHotKeys::Alt)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & GlobalHotKeys::Shift)
        mask |= XCB_MOD_MASK_SHIFT;
    const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, root(), mask, functionKeycode(m_connection, key),
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
    std::free(error);
    return error == nullptr;
}
