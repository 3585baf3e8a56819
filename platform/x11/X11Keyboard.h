#pragma once

#include <xcb/xcb.h>

// The server's keyboard mapping, read over an xcb connection: the hot keys grab by key code, and
// tests press keys by it.
namespace X11Keyboard {

constexpr xcb_keysym_t kKeysymF1 = 0xFFBE;  // F2..F12 follow
constexpr xcb_keysym_t kKeysymNumLock = 0xFF7F;
constexpr xcb_keysym_t kKeysymShiftL = 0xFFE1;
constexpr xcb_keysym_t kKeysymControlL = 0xFFE3;
constexpr xcb_keysym_t kKeysymAltL = 0xFFE9;

// The first key code whose mapping holds the keysym, preferring its unshifted level; 0 when none.
xcb_keycode_t KeycodeOf(xcb_connection_t *connection, xcb_keysym_t keysym);

// The modifier bit that Num Lock sets; 0 when no modifier holds it.
uint16_t NumLockMask(xcb_connection_t *connection);

} // namespace X11Keyboard
