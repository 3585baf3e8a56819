#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

// The first joystick of the machine as the camera controls read it once a second: how many joysticks
// there are, the ranges of the first one's axes, and where its axes stand and which buttons are held.

struct JoystickCaps
{
    // An axis the joystick does not have has an empty range (min == max).
    int xMin = 0, xMax = 0;
    int yMin = 0, yMax = 0;
    int zMin = 0, zMax = 0;
    int buttonCount = 0;
};

struct JoystickPosition
{
    int x = 0, y = 0, z = 0;
    quint32 buttons = 0;  // bit 0 is button 1
};

class Joystick
{
public:
    virtual ~Joystick() = default;

    virtual int DeviceCount() = 0;
    // Both false when there is no first joystick or it cannot be read.
    virtual bool Capabilities(JoystickCaps *caps) = 0;
    virtual bool Position(JoystickPosition *position) = 0;

    // The joystick devices of the system (/dev/input/js0, js1, ...); another folder for tests.
    static std::unique_ptr<Joystick> System(const QString &deviceFolder = QStringLiteral("/dev/input"));
};
