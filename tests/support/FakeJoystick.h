/*
 * Answers joystick queries from public fields that a test changes between calls, with separate
 * switches to make either read fail.
 */
#pragma once

#include "Joystick.h"

// A joystick the test sets by hand.
class FakeJoystick final : public Joystick
{
public:
    int DeviceCount() override { return count; }
    bool Capabilities(JoystickCaps *out) override
    {
        if (!capsReadable)
            return false;
        *out = caps;
        return true;
    }
    // The read is counted even when it fails, and then *out stays untouched.
    bool Position(JoystickPosition *out) override
    {
        ++positionReads;
        if (!positionReadable)
            return false;
        *out = position;
        return true;
    }

    int count = 1;
    bool capsReadable = true;
    bool positionReadable = true;
    JoystickCaps caps{0, 65535, 0, 65535, 0, 65535, 4};
    JoystickPosition position{32767, 32767, 32767, 0};
    int positionReads = 0;
};
