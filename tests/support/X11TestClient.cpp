/*
 * Drives an X server over one xcb connection: keys and buttons are faked through XTest, keycodes
 * are looked up by keysym in X11Keyboard when needed, and changes to the server's state end in a
 * round trip, so they are in place when the method returns. The connection lives from constructor
 * to destructor and is shared by all methods. IsConnected() has to hold before the others are
 * used, because root() and GrabScreen() read setup data that a failed connection does not have.
 */
#include "X11TestClient.h"

#include "GlobalHotKeys.h"
#include "X11Keyboard.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

xcb_keycode_t functionKeycode(xcb_connection_t *connection, int key)
{
    // Function keys run consecutively in both numberings, so the distance from F1 carries over:
    // with kKeyF1 at 112, key 115 gives kKeysymF1 + 3, the keysym of F4.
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

// The null display name makes xcb read $DISPLAY, which has to be set by then. xcb_connect never
// returns null; a failure is an object in an error state, which still has to be disconnected.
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
    // This only queues the request; the caller ends its sequence with sync().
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
    // Last pressed, first released: Ctrl+Shift+F5 goes down as Ctrl, Shift, F5 and up as F5,
    // Shift, Ctrl. A modifier left down would alter every later key on this display.
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        fakeKey(XCB_KEY_RELEASE, *it);
    sync();
}

void X11TestClient::Click(const QPoint &point, int button)
{
    // XTest presses a button wherever the pointer is, so the motion goes first. Detail 0 makes it
    // absolute.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), int16_t(point.x()), int16_t(point.y()), 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, uint8_t(button), XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

bool X11TestClient::TypeKeysym(xcb_keysym_t keysym)
{
    const xcb_keycode_t keycode = X11Keyboard::KeycodeOf(m_connection, keysym);
    // X keycodes start at 8, so 0 can stand for a keysym that no key carries.
    if (keycode == 0)
        return false;
    fakeKey(XCB_KEY_PRESS, keycode);
    fakeKey(XCB_KEY_RELEASE, keycode);
    sync();
    return true;
}

bool X11TestClient::NumLockOn()
{
    const uint16_t mask = X11Keyboard::NumLockMask(m_connection);
    xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, root()), nullptr);
    // The pointer's reply also carries the modifier state. With Num Lock on Mod2 (0x10), a state
    // of 0x11, Shift held as well, counts as on; no reply or no Num Lock modifier counts as off.
    const bool on = reply && mask != 0 && (reply->mask & mask) != 0;
    std::free(reply);
    return on;
}

bool X11TestClient::SetNumLock(bool on)
{
    const xcb_keycode_t numLock = X11Keyboard::KeycodeOf(m_connection, X11Keyboard::kKeysymNumLock);
    if (numLock == 0 || X11Keyboard::NumLockMask(m_connection) == 0)
        return false;
    // The key toggles, so typing it when the state is already right would undo it.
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
    // The checked request keeps its error for xcb_request_check, which waits for the server, so no
    // sync() is needed. A combination that another client holds is refused.
    const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, root(), mask, functionKeycode(m_connection, key),
                                                          XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t *error = xcb_request_check(m_connection, cookie);
    std::free(error);
    return error == nullptr;
}

xcb_atom_t X11TestClient::atom(const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

xcb_window_t X11TestClient::CreateWindow(xcb_window_t parent)
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, parent == XCB_WINDOW_NONE ? root() : parent, 10, 10, 100,
                      80, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    // Requests of different connections have no order between them, so the window must exist
    // before its id is handed to another client.
    sync();
    return window;
}

void X11TestClient::SetTextProperty(xcb_window_t window, const char *property, const char *type, const QByteArray &value)
{
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, atom(property), atom(type), 8, uint32_t(value.size()),
                        value.constData());
    sync();
}

void X11TestClient::DestroyWindow(xcb_window_t window)
{
    xcb_destroy_window(m_connection, window);
    sync();
}

QImage X11TestClient::GrabScreen(const QRect &rectangle)
{
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    if (rectangle.isEmpty() || !QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels).contains(rectangle))
        return QImage();
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, int16_t(rectangle.x()), int16_t(rectangle.y()),
                      uint16_t(rectangle.width()), uint16_t(rectangle.height()), ~0u),
        nullptr);
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> owned(reply, &std::free);
    // Xvfb's screens are 24 bits deep in 32-bit pixels, the order of QImage::Format_RGB32 here.
    if (!reply || reply->depth != 24)
        return QImage();
    // The reply gives no row length: 100x50 pixels in 20000 bytes make 400 per row. Less than 4
    // bytes per pixel cannot be read as RGB32.
    const int bytesPerLine = xcb_get_image_data_length(reply) / rectangle.height();
    if (bytesPerLine < rectangle.width() * 4)
        return QImage();
    const QImage view(xcb_get_image_data(reply), rectangle.width(), rectangle.height(), bytesPerLine, QImage::Format_RGB32);
    // The view borrows the reply's memory, which is freed on return, so the caller gets a deep
    // copy.
    return view.copy();
}
