/*
 * Answers questions about the server's keyboard by fetching its mapping tables anew on each call.
 * NumLockMask first finds the Num Lock key code through KeycodeOf, then looks for that code among
 * the modifiers. Both return 0 when a reply fails or nothing matches.
 */
#include "X11Keyboard.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace X11Keyboard {

namespace {

template <typename T>
std::unique_ptr<T, decltype(&std::free)> own(T *reply)
{
    return {reply, &std::free};
}

} // namespace

xcb_keycode_t KeycodeOf(xcb_connection_t *connection, xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    // Both ends count: codes 8 to 255 make 248, which fits the request's 8-bit count.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto reply = own(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, uint8_t(count)), nullptr));
    if (!reply || reply->keysyms_per_keycode == 0)
        return 0;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(reply.get());
    const int perKeycode = reply->keysyms_per_keycode;
    const int listed = std::min(count, xcb_get_keyboard_mapping_keysyms_length(reply.get()) / perKeycode);
    // Levels form the outer loop, so an unshifted match on a later key wins over a shifted one on
    // an earlier key.
    for (int level = 0; level < perKeycode; ++level) {
        for (int i = 0; i < listed; ++i) {
            if (keysyms[i * perKeycode + level] == keysym)
                return xcb_keycode_t(setup->min_keycode + i);
        }
    }
    return 0;
}

uint16_t NumLockMask(xcb_connection_t *connection)
{
    const xcb_keycode_t numLock = KeycodeOf(connection, kKeysymNumLock);
    if (numLock == 0)
        return 0;
    auto reply = own(xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    if (!reply)
        return 0;
    const xcb_keycode_t *keycodes = xcb_get_modifier_mapping_keycodes(reply.get());
    const int perModifier = reply->keycodes_per_modifier;
    // Rows follow the order Shift, Lock, Control, Mod1 to Mod5; a match in row 4 (Mod2) gives 1 <<
    // 4 = 0x10.
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (keycodes[modifier * perModifier + i] == numLock)
                return uint16_t(1u << modifier);
        }
    }
    return 0;
}

} // namespace X11Keyboard
