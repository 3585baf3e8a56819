#include "KeyScanCodes.h"

namespace {

// X key codes are the kernel's input codes plus 8; the digit row's keys 1 .. 9, 0 are 2 .. 11 there.
constexpr quint32 kKeyOne = 2 + 8;
constexpr quint32 kKeyZero = 11 + 8;

} // namespace

int MainRowDigit(quint32 nativeScanCode)
{
    if (nativeScanCode < kKeyOne || nativeScanCode > kKeyZero)
        return -1;
    return nativeScanCode == kKeyZero ? 0 : int(nativeScanCode - kKeyOne) + 1;
}
