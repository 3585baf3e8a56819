#pragma once

#include <QtGlobal>

// The digit (0 to 9) of the main keyboard's digit row for a key's native scan code as the window system
// reports it (the X keyboard's key code), or -1 for any other key and for 0 (an event without one). The
// row's place is the same on every layout, while the character it gives is not: with Shift it is a sign
// ("!" for 1 on an English layout, "№" for 3 on a Russian one), and some layouts give signs unshifted.
int MainRowDigit(quint32 nativeScanCode);
