#pragma once

#include <QString>
#include <Qt>

#include <functional>
#include <optional>
#include <vector>

// The 32 pan/tilt/zoom and output commands of a camera control and every way the operator gives them:
// the PTZ bar, keys, clicks, the wheel and the joystick. Plain logic; the control supplies its settings
// and sends what comes out through its command thread.

enum PtzCode : int {
    ptzZoomIn = 0,
    ptzZoomOut = 1,
    ptzMoveLeft = 2,
    ptzMoveUp = 3,
    ptzMoveCenter = 4,
    ptzMoveDown = 5,
    ptzMoveRight = 6,
    ptzEnableOut1 = 7,
    ptzEnableOut2 = 8,
    ptzDisableOut1 = 9,
    ptzDisableOut2 = 10,
    ptzPreset1 = 11,  // .. ptzPreset10 = 20
    ptzPreset10 = 20,
    ptzMoveXY = 21,
    ptzFocusNear = 22,
    ptzFocusFar = 23,
    ptzIrisMore = 24,
    ptzIrisLess = 25,
    ptzAutoFocus = 26,
    ptzAutoIris = 27,
    ptzModeDay = 28,
    ptzModeNight = 29,
    ptzModeAuto = 30,
    ptzRestart = 31,
};
inline constexpr int kPtzCodeCount = 32;

// The names of the code's command property and of its stop property (empty when it has none).
QString PtzCommandProperty(int code);
QString PtzStopProperty(int code);

// How the picture on screen relates to the camera's own frame.
struct PtzView
{
    int width = 320;           // the control
    int height = 240;
    int originalWidth = 320;   // the camera's JPEG
    int originalHeight = 240;
    int rotateAngle = 0;       // 0, 90, 180 or 270; the picture turned counter-clockwise
    bool reflectHorizontal = false;
    bool reflectVertical = false;
    bool invertPTZ = false;
};

// A command code and a point in the camera's own frame, after the mirroring and the rotation of the
// picture have been undone on the direction and on the point.
struct PtzTarget
{
    int code = 0;
    int x = 0;
    int y = 0;
};
PtzTarget MapToCamera(int code, int x, int y, const PtzView &view);

// One request for the command thread. The parts travel apart so that a user name or password holding
// "@", ":" or "/" cannot move the request to another host.
struct PtzRequest
{
    QString userName;
    QString password;
    QString host;
    int port = 80;
    QString commandText;

    // "http://<user>:<password>@<host>:<port><command>", the form the camera's web server is asked with.
    QString Url() const;
    bool operator==(const PtzRequest &) const = default;
};

struct PtzAccess
{
    QString userName;
    QString password;
    QString host;
    int port = 80;
};

// The command texts by property name.
using PtzCommandLookup = std::function<QString(const QString &propertyName)>;

// The requests of one command: the command and, when the code has a stop command that is not empty,
// the stop command right after. An unknown code gives none; so does move-to-point on a control without
// area (there is no point to aim at). A command whose text is empty still goes out with the prefix alone.
std::vector<PtzRequest> PtzRequests(int code, int x, int y, const PtzView &view, const PtzAccess &access,
                                    const PtzCommandLookup &commands);

// What a key does: nothing (the key goes on to the owner's handling), freeze, or a command. A key of the
// table is consumed even when its modifiers do not match. The native scan code, when the event has one,
// names the digit keys by their place, whatever the layout and Shift make them give.
struct PtzKeyAction
{
    bool consumed = false;
    bool toggleFreeze = false;
    int code = -1;
};
PtzKeyAction PtzKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode = 0);

// A click at (x, y): move-to-point when the control has a move-to-point command, else the centre
// within 25 pixels of the middle, else the direction of the larger share of the offset (ties go
// sideways).
int PtzClickCode(int x, int y, int width, int height, bool moveToPoint);

// A wheel turn away from the user zooms out, towards the user in; a turn without vertical distance
// (a sideways wheel) gives nothing (-1).
int PtzWheelCode(int verticalDelta);

// The joystick as the platform reads it: axis ranges from the capabilities, positions, and the buttons
// pressed (bit 0 is button 1).
struct JoystickReading
{
    int xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0;
    int x = 0, y = 0, z = 0;
    quint32 buttons = 0;
};
// The commands of one reading for a control of the given size: one move for the stronger of the two
// stick axes, one zoom for the throttle, one preset for the first of buttons 1 to 4 pressed. An axis
// without range, or a control without area, moves nothing.
std::vector<int> JoystickCodes(const JoystickReading &reading, int width, int height);
