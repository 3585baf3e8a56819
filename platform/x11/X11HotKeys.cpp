/*
 * Grabs key combinations on the X root windows and turns the key presses that arrive there into
 * calls to Pressed. Grab translates a key and its modifiers into a key code and X masks, claims
 * all lock-key variants or none, and records the claim in m_grabs. The native event filter
 * compares incoming presses with those records, ignoring the lock keys, and queues the report.
 * Create hands out this service only when Qt's xcb connection is available.
 */
#include "X11HotKeys.h"

#include "GlobalHotKeys.h"
#include "X11Keyboard.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QMetaObject>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The core modifier bits of a key event's state; the bits above carry the pointer buttons and the
// keyboard group.
constexpr uint16_t kCoreModifierBits = 0xFF;

class X11GlobalHotKeys : public GlobalHotKeys, private QAbstractNativeEventFilter
{
public:
    explicit X11GlobalHotKeys(xcb_connection_t *connection) : m_connection(connection)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    // QAbstractNativeEventFilter removes itself from the application.
    ~X11GlobalHotKeys() override = default;

protected:
    bool Grab(int key, int modifiers) override
    {
        const xcb_keycode_t keycode = keycodeOf(key);
        if (keycode == 0)
            return false;
        m_numLockMask = X11Keyboard::NumLockMask(m_connection);
        const std::vector<uint16_t> variants = maskVariants(xMask(modifiers));
        // Checked requests: a BadAccess means another client holds one of the variants.
        std::vector<xcb_void_cookie_t> cookies;
        // The requests go out together and their answers are collected afterwards, which spares a
        // round trip for each grab.
        for (xcb_window_t root : roots()) {
            for (uint16_t mask : variants)
                cookies.push_back(xcb_grab_key_checked(m_connection, 1, root, mask, keycode, XCB_GRAB_MODE_ASYNC,
                                                       XCB_GRAB_MODE_ASYNC));
        }
        bool refused = false;
        // Goes through all cookies even after a refusal, so each error is taken and freed.
        for (xcb_void_cookie_t cookie : cookies) {
            if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
                refused = true;
                std::free(error);
            }
        }
        // Some variants may have been granted; they are released so that a refused combination
        // leaves nothing held.
        if (refused) {
            ungrab(keycode, variants);
            return false;
        }
        // The key code and masks actually grabbed are kept, because after a mapping change a fresh
        // lookup could name other ones.
        m_grabs.push_back({key, modifiers, keycode, variants});
        return true;
    }

    void Ungrab(int key, int modifiers) override
    {
        const auto grab = std::find_if(m_grabs.begin(), m_grabs.end(),
                                       [&](const Grabbed &g) { return g.key == key && g.modifiers == modifiers; });
        if (grab == m_grabs.end())
            return;
        ungrab(grab->keycode, grab->variants);
        m_grabs.erase(grab);
    }

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit only marks events made by a client's send request, so it is masked off.
        if ((event->response_type & 0x7F) != XCB_KEY_PRESS)
            return false;
        const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
        if (!isRoot(press->event))
            return false;
        // With Num Lock on 0x10, Ctrl+Alt pressed while both locks are on gives 0x1E, which
        // becomes 0x0C and matches the plain mask.
        const uint16_t state = press->state & kCoreModifierBits & ~uint16_t(XCB_MOD_MASK_LOCK | m_numLockMask);
        for (const Grabbed &g : m_grabs) {
            if (g.keycode == press->detail && xMask(g.modifiers) == state) {
                // Reported from the event loop, not from inside the window system's event handling.
                const int key = g.key;
                const int modifiers = g.modifiers;
                // With this object as the context, a queued report is dropped if the service is
                // destroyed first.
                QMetaObject::invokeMethod(this, [this, key, modifiers] { Pressed(key, modifiers); }, Qt::QueuedConnection);
                return true;
            }
        }
        return false;
    }

    static uint16_t xMask(int modifiers)
    {
        // Alt with Shift, 5 in the class's own flags, becomes 0x08 | 0x01 = 0x09.
        uint16_t mask = 0;
        if (modifiers & Alt)
            mask |= XCB_MOD_MASK_1;
        if (modifiers & Ctrl)
            mask |= XCB_MOD_MASK_CONTROL;
        if (modifiers & Shift)
            mask |= XCB_MOD_MASK_SHIFT;
        return mask;
    }

    // The grab must hold whether Caps Lock and Num Lock are on or off: one grab for each of the four.
    std::vector<uint16_t> maskVariants(uint16_t mask) const
    {
        // Without a Num Lock modifier two masks are enough; a third and fourth would repeat them.
        std::vector<uint16_t> variants{mask, uint16_t(mask | XCB_MOD_MASK_LOCK)};
        if (m_numLockMask != 0) {
            variants.push_back(uint16_t(mask | m_numLockMask));
            variants.push_back(uint16_t(mask | XCB_MOD_MASK_LOCK | m_numLockMask));
        }
        return variants;
    }

    void ungrab(xcb_keycode_t keycode, const std::vector<uint16_t> &variants)
    {
        for (xcb_window_t root : roots()) {
            for (uint16_t mask : variants)
                xcb_ungrab_key(m_connection, keycode, root, mask);
        }
        // No reply is awaited here, so the flush is what sends the buffered requests.
        xcb_flush(m_connection);
    }

    std::vector<xcb_window_t> roots() const
    {
        std::vector<xcb_window_t> windows;
        for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem; xcb_screen_next(&it))
            windows.push_back(it.data->root);
        return windows;
    }

    bool isRoot(xcb_window_t window) const
    {
        for (xcb_window_t root : roots()) {
            if (root == window)
                return true;
        }
        return false;
    }

    xcb_keycode_t keycodeOf(int key) const
    {
        // F-keys are consecutive in both numberings: F5 is 116, 4 past F1, giving keysym 0xFFC2.
        return X11Keyboard::KeycodeOf(m_connection, X11Keyboard::kKeysymF1 + xcb_keysym_t(key - kKeyF1));
    }

    struct Grabbed
    {
        int key;
        int modifiers;
        xcb_keycode_t keycode;
        std::vector<uint16_t> variants;
    };

    // Qt's own connection, borrowed and not closed here.
    xcb_connection_t *const m_connection;
    // Looked up at each grab, so a changed keyboard mapping counts from the next registration on.
    uint16_t m_numLockMask = 0;
    std::vector<Grabbed> m_grabs;
};

} // namespace

namespace X11HotKeys {

GlobalHotKeys *Create()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return nullptr;
    return new X11GlobalHotKeys(connection);
}

} // namespace X11HotKeys
