/*
 * Turns operator input into command codes and codes into requests. PtzKey, PtzClickCode,
 * PtzWheelCode and JoystickCodes give codes as seen on the screen. PtzRequests takes such a code,
 * has MapToCamera undo the mirroring and rotation, and uses the resulting code to pick property
 * names, whose texts the caller's lookup supplies. A code of -1 means no command and yields no
 * requests. Nothing here sends anything or keeps state.
 */
#include "control/PtzCommands.h"

#include "DelphiFormat.h"
#include "KeyScanCodes.h"
#include "util/StringUtils.h"

#include <QChar>

#include <cmath>
#include <cstdlib>

namespace {

// One row per code; a null stop means the command has no stop counterpart.
struct CodeProperties
{
    const char *command;
    const char *stop;
};

// Indexed directly by PtzCode, so the rows must keep the order of the enum: row 21 has to be
// MoveXYCommand because ptzMoveXY is 21.
const CodeProperties kProperties[kPtzCodeCount] = {
    {"ZoomInCommand", "ZoomInStopCommand"},
    {"ZoomOutCommand", "ZoomOutStopCommand"},
    {"MoveLeftCommand", "MoveLeftStopCommand"},
    {"MoveUpCommand", "MoveUpStopCommand"},
    {"MoveCenterCommand", nullptr},
    {"MoveDownCommand", "MoveDownStopCommand"},
    {"MoveRightCommand", "MoveRightStopCommand"},
    {"EnableOut1Command", nullptr},
    {"EnableOut2Command", nullptr},
    {"DisableOut1Command", nullptr},
    {"DisableOut2Command", nullptr},
    {"Preset1Command", nullptr},
    {"Preset2Command", nullptr},
    {"Preset3Command", nullptr},
    {"Preset4Command", nullptr},
    {"Preset5Command", nullptr},
    {"Preset6Command", nullptr},
    {"Preset7Command", nullptr},
    {"Preset8Command", nullptr},
    {"Preset9Command", nullptr},
    {"Preset10Command", nullptr},
    {"MoveXYCommand", nullptr},
    {"FocusNearCommand", nullptr},
    {"FocusFarCommand", nullptr},
    {"IrisMoreCommand", nullptr},
    {"IrisLessCommand", nullptr},
    {"AutoFocusCommand", nullptr},
    {"AutoIrisCommand", nullptr},
    {"ModeDayCommand", nullptr},
    {"ModeNightCommand", nullptr},
    {"ModeAutoCommand", nullptr},
    {"RestartCommand", nullptr},
};

bool validCode(int code)
{
    return code >= 0 && code < kPtzCodeCount;
}

// Exchanges a and b and passes every other code through, so zoom or preset codes survive mirroring
// unchanged.
int swapPair(int code, int a, int b)
{
    return code == a ? b : code == b ? a : code;
}

// Quotient first, then the product, then rounding half to even.
int scaled(int original, int shown, int value)
{
    // The shown size must not be zero; MapToCamera checks that first. With 320 original and 640
    // shown pixels, 5 becomes 2.5 and rounds to 2.
    return int(RoundHalfEven(double(original) / double(shown) * double(value)));
}

// The letters of the key table also on a Russian layout: the same physical keys give these.
int latinKey(int key)
{
    switch (key) {
    case 0x0410: return Qt::Key_F;  // А
    case 0x0428: return Qt::Key_I;  // Ш
    case 0x0412: return Qt::Key_D;  // В
    case 0x0422: return Qt::Key_N;  // Т
    case 0x0424: return Qt::Key_A;  // Ф
    case 0x041A: return Qt::Key_R;  // К
    default: return key;
    }
}

} // namespace

QString PtzCommandProperty(int code)
{
    return validCode(code) ? QString::fromLatin1(kProperties[code].command) : QString();
}

QString PtzStopProperty(int code)
{
    return validCode(code) && kProperties[code].stop ? QString::fromLatin1(kProperties[code].stop) : QString();
}

// Mirroring is undone first, while the point is still in the control's coordinates, and rotation
// second, together with scaling to the camera's frame. Swapping these steps would mirror the wrong
// axis at 90 and 270 degrees.
PtzTarget MapToCamera(int code, int x, int y, const PtzView &view)
{
    const int w = view.width;
    const int h = view.height;
    // Unequal flags mean exactly one is set. A reflected picture with invertPTZ also set cancels
    // out, and neither the point nor the direction changes.
    if (view.reflectHorizontal != view.invertPTZ) {
        x = w - x;
        code = swapPair(code, ptzMoveLeft, ptzMoveRight);
    }
    if (view.reflectVertical != view.invertPTZ) {
        y = h - y;
        code = swapPair(code, ptzMoveUp, ptzMoveDown);
    }
    const int ow = view.originalWidth;
    const int oh = view.originalHeight;
    // Guards the divisions in scaled. Without area the point stays at (0, 0), but the direction is
    // still turned below.
    const bool hasArea = w > 0 && h > 0;
    PtzTarget t{code, 0, 0};
    switch (view.rotateAngle) {
    // The sides trade places: the shown height runs along the camera's width. For a 320x240 frame
    // shown as 240x320, a click at (60, 80) becomes (240, 60). The camera's right edge is on top,
    // so up means right.
    case 90:
        if (hasArea)
            t = {code, scaled(ow, h, h - y), scaled(oh, w, x)};
        t.code = code == ptzMoveUp ? ptzMoveRight : code == ptzMoveDown ? ptzMoveLeft
               : code == ptzMoveLeft ? ptzMoveUp : code == ptzMoveRight ? ptzMoveDown : code;
        break;
    case 180:
        if (hasArea)
            t = {code, scaled(ow, w, w - x), scaled(oh, h, h - y)};
        // The two pairs share no code, so the nesting order makes no difference.
        t.code = swapPair(swapPair(code, ptzMoveUp, ptzMoveDown), ptzMoveLeft, ptzMoveRight);
        break;
    case 270:
        if (hasArea)
            t = {code, scaled(ow, h, y), scaled(oh, w, w - x)};
        t.code = code == ptzMoveUp ? ptzMoveLeft : code == ptzMoveDown ? ptzMoveRight
               : code == ptzMoveLeft ? ptzMoveDown : code == ptzMoveRight ? ptzMoveUp : code;
        break;
    // Any other angle is handled as unrotated.
    default:
        if (hasArea)
            t = {code, scaled(ow, w, x), scaled(oh, h, y)};
        break;
    }
    return t;
}

QString PtzRequest::Url() const
{
    // No slash is added after the port, so the command text has to bring its own.
    return QStringLiteral("http://") + userName + QLatin1Char(':') + password + QLatin1Char('@') + host + QLatin1Char(':')
        + QString::number(port) + commandText;
}

std::vector<PtzRequest> PtzRequests(int code, int x, int y, const PtzView &view, const PtzAccess &access,
                                    const PtzCommandLookup &commands)
{
    if (!validCode(code))
        return {};
    if (code == ptzMoveXY && (view.width <= 0 || view.height <= 0))
        return {};
    // From here on only the mapped code counts. With a horizontally mirrored picture, a left
    // command looks up MoveRightCommand and later MoveRightStopCommand, so the stop matches the
    // movement that was started.
    const PtzTarget target = MapToCamera(code, x, y, view);
    QString text = commands(PtzCommandProperty(target.code));
    // The mapping never changes ptzMoveXY itself, only its point, which is already in camera
    // pixels when it replaces {X} and {Y}.
    if (target.code == ptzMoveXY) {
        text = ReplaceAll(text, QStringLiteral("{X}"), QString::number(target.x));
        text = ReplaceAll(text, QStringLiteral("{Y}"), QString::number(target.y));
    }
    std::vector<PtzRequest> requests{{access.userName, access.password, access.host, access.port, text}};
    const QString stopProperty = PtzStopProperty(target.code);
    if (!stopProperty.isEmpty()) {
        const QString stop = commands(stopProperty);
        if (!stop.isEmpty())
            requests.push_back({access.userName, access.password, access.host, access.port, stop});
    }
    return requests;
}

PtzKeyAction PtzKey(int key, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    // Shift (and the keypad and meta flags) play no part; only Ctrl and Alt choose.
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const bool ctrlOnly = ctrl && !alt;
    const bool ctrlAlt = ctrl && alt;
    // Marks the key as consumed either way; a failed modifier test only leaves the code at -1.
    const auto command = [](bool when, int code) { return PtzKeyAction{true, false, when ? code : -1}; };

    key = latinKey(key);
    // Shift is ignored, but it has already turned Ctrl+Shift+1 into "!" (or another sign, by layout).
    if (const int digit = MainRowDigit(nativeScanCode); digit >= 0 && !keypad)
        key = Qt::Key_0 + digit;
    // Keys handled in this switch return at once; the others leave it and reach the keypad and
    // digit tests below.
    switch (key) {
    case Qt::Key_Space: return {true, true, -1};
    case Qt::Key_Home: return command(ctrlOnly, ptzMoveCenter);
    case Qt::Key_Left: return command(ctrlOnly, ptzMoveLeft);
    case Qt::Key_Up: return command(ctrlOnly, ptzMoveUp);
    case Qt::Key_Right: return command(ctrlOnly, ptzMoveRight);
    case Qt::Key_Down: return command(ctrlOnly, ptzMoveDown);
    case Qt::Key_F1: return command(ctrlAlt, ptzEnableOut1);
    case Qt::Key_F2: return command(ctrlAlt, ptzEnableOut2);
    case Qt::Key_F3: return command(ctrlAlt, ptzDisableOut1);
    case Qt::Key_F4: return command(ctrlAlt, ptzDisableOut2);
    // Four outcomes: Ctrl+Alt gives auto focus, Ctrl alone far, no modifier near, and Alt alone is
    // consumed without a command. The next key follows the same scheme for the iris.
    case Qt::Key_F: return {true, false, ctrlAlt ? ptzAutoFocus : ctrl ? ptzFocusFar : alt ? -1 : ptzFocusNear};
    case Qt::Key_I: return {true, false, ctrlAlt ? ptzAutoIris : ctrl ? ptzIrisLess : alt ? -1 : ptzIrisMore};
    // These four mode and restart keys act whatever modifiers are held.
    case Qt::Key_D: return command(true, ptzModeDay);
    case Qt::Key_N: return command(true, ptzModeNight);
    case Qt::Key_A: return command(true, ptzModeAuto);
    case Qt::Key_R: return command(true, ptzRestart);
    default: break;
    }
    // The keypad's plus and minus zoom; the main keyboard's digits call presets (the keypad's do not).
    if (keypad && key == Qt::Key_Plus)
        return command(ctrlOnly, ptzZoomIn);
    if (keypad && key == Qt::Key_Minus)
        return command(ctrlOnly, ptzZoomOut);
    // Relies on consecutive key and preset codes: Ctrl+3 gives 11 + 2 = 13, the third preset. Zero
    // comes after nine as the tenth and needs its own test.
    if (!keypad && key >= Qt::Key_1 && key <= Qt::Key_9)
        return command(ctrlOnly, ptzPreset1 + (key - Qt::Key_1));
    if (!keypad && key == Qt::Key_0)
        return command(ctrlOnly, ptzPreset10);
    return {};
}

int PtzClickCode(int x, int y, int width, int height, bool moveToPoint)
{
    if (moveToPoint)
        return ptzMoveXY;
    const qint64 dx = x - width / 2;
    const qint64 dy = y - height / 2;
    if (std::llabs(dx) <= 25 && std::llabs(dy) <= 25)
        return ptzMoveCenter;
    // Compares each offset as a share of its side, multiplied out to avoid division; the 64-bit
    // offsets keep the products from overflowing. At 320x240 a click at (200, 150) has offsets 40
    // and 30, so both products are 9600 and the tie goes right.
    if (std::llabs(dy) * width <= std::llabs(dx) * height)
        return dx < 0 ? ptzMoveLeft : ptzMoveRight;
    return dy < 0 ? ptzMoveUp : ptzMoveDown;
}

int PtzWheelCode(int verticalDelta)
{
    if (verticalDelta == 0)
        return -1;
    return verticalDelta > 0 ? ptzZoomOut : ptzZoomIn;
}

namespace {

// The stick's offset from the middle in control pixels (or in hundredths for the throttle); nothing
// when the axis has no range or the control no size.
std::optional<qint64> axisOffset(int pos, int min, int max, int span)
{
    if (max == min || span <= 0)
        return std::nullopt;
    // Widened to 64 bits before subtracting, since a wide axis range could overflow int. Position
    // 49152 on an axis of 0 to 65535 with span 320 lies about 240 along, which is 80 past the
    // middle.
    return RoundHalfEven(double(qint64(pos) - min) / (double(qint64(max) - min) / span) - double(span) / 2);
}

} // namespace

std::vector<int> JoystickCodes(const JoystickReading &r, int width, int height)
{
    std::vector<int> codes;
    // An axis without an offset counts as centred, so it falls inside the dead zone and cannot win
    // over the other one.
    const qint64 jx = axisOffset(r.x, r.xMin, r.xMax, width).value_or(0);
    const qint64 jy = axisOffset(r.y, r.yMin, r.yMax, height).value_or(0);
    // Equal offsets go to the vertical axis here, unlike in PtzClickCode. Up to and including 20
    // pixels from the middle the stick counts as at rest.
    if (std::llabs(jy) < std::llabs(jx)) {
        if (jx > 20)
            codes.push_back(ptzMoveRight);
        else if (jx < -20)
            codes.push_back(ptzMoveLeft);
    } else {
        if (jy > 20)
            codes.push_back(ptzMoveDown);
        else if (jy < -20)
            codes.push_back(ptzMoveUp);
    }
    // A fixed span of 200 gives -100 to 100 whatever the control's size, so the throttle has to
    // leave the middle fifth of its range.
    const qint64 jz = axisOffset(r.z, r.zMin, r.zMax, 200).value_or(0);
    if (jz < -20)
        codes.push_back(ptzZoomIn);
    else if (jz > 20)
        codes.push_back(ptzZoomOut);
    // Stops at the lowest pressed button: with bits 1 and 2 set, only the second preset is added.
    for (int button = 0; button < 4; ++button) {
        if (r.buttons & (1u << button)) {
            codes.push_back(ptzPreset1 + button);
            break;
        }
    }
    return codes;
}
