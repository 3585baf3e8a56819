/*
 * Checks the path from a user's action to the requests sent to a camera. Keys, clicks, the wheel
 * and a joystick are each turned into a numeric command code, with -1 or an empty list when
 * nothing is to be sent. MapToCamera then corrects a direction or a point for the way the picture
 * is mirrored, inverted, turned and scaled, and PtzRequests looks up the command text for the
 * corrected code and adds a stop command if there is one. The tables spell many codes as plain
 * numbers, so renumbering them breaks these tests.
 */
#include "control/PtzCommands.h"
#include "Printers.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

// The control shows the camera's 640x480 frame at half size, so an unturned point doubles: 80,60
// becomes 160,120.
PtzView view(int angle, bool reflectH = false, bool reflectV = false, bool invert = false)
{
    PtzView v;
    v.width = 320;
    v.height = 240;
    v.originalWidth = 640;
    v.originalHeight = 480;
    v.rotateAngle = angle;
    v.reflectHorizontal = reflectH;
    v.reflectVertical = reflectV;
    v.invertPTZ = invert;
    return v;
}

TEST(PtzMapping, DirectionsThroughMirroringInversionAndRotation)
{
    // Codes 2, 3, 5 and 6 are left, up, down and right; others, such as 4 for the centre, pass
    // through unchanged. Mirroring is applied before the turn: with both, left (2) first becomes
    // right (6), and the 90 degree turn makes that down (5). Turning first would give 3 instead.
    // Inversion swaps both pairs, so it cancels a mirror on the same axis.
    const struct {
        const char *name;
        PtzView view;
        std::vector<std::pair<int, int>> codes;  // given -> sent
    } cases[] = {
        {"plain", view(0), {{2, 2}, {3, 3}, {5, 5}, {6, 6}, {4, 4}, {0, 0}}},
        {"mirrored left-right", view(0, true), {{2, 6}, {6, 2}, {3, 3}, {5, 5}}},
        {"mirrored top-bottom", view(0, false, true), {{3, 5}, {5, 3}, {2, 2}, {6, 6}}},
        {"inverted", view(0, false, false, true), {{3, 5}, {5, 3}, {2, 6}, {6, 2}}},
        {"mirrored and inverted: left stays left", view(0, true, false, true), {{2, 2}, {6, 6}, {3, 5}, {5, 3}}},
        {"both mirrors and inverted", view(0, true, true, true), {{2, 2}, {3, 3}}},
        {"turned 90", view(90), {{3, 6}, {5, 2}, {2, 3}, {6, 5}, {4, 4}, {1, 1}}},
        {"turned 180", view(180), {{3, 5}, {5, 3}, {2, 6}, {6, 2}, {0, 0}}},
        {"turned 270", view(270), {{3, 2}, {5, 6}, {2, 5}, {6, 3}, {21, 21}}},
        {"mirrored then turned 90", view(90, true), {{2, 5}, {6, 3}, {3, 6}}},
    };
    for (const auto &c : cases) {
        for (const auto &[given, sent] : c.codes)
            EXPECT_EQ(MapToCamera(given, 0, 0, c.view).code, sent) << c.name << ", code " << given;
    }
}

TEST(PtzMapping, PointsOnAScaledPicture)
{
    // 80 of 320 and 60 of 240 are both a quarter, so each answer lies a quarter or three quarters
    // along the camera's side: 160 or 480 across, 120 or 360 down. The corner case shows that the
    // far edge maps to the full size, 640x480, not to the last pixel.
    const struct {
        const char *name;
        PtzView view;
        int x, y;
        int cameraX, cameraY;
    } cases[] = {
        {"plain", view(0), 80, 60, 160, 120},
        {"turned 90", view(90), 80, 60, 480, 120},
        {"turned 180", view(180), 80, 60, 480, 360},
        {"turned 270", view(270), 80, 60, 160, 360},
        {"mirrored left-right", view(0, true), 80, 60, 480, 120},
        {"mirrored top-bottom", view(0, false, true), 80, 60, 160, 360},
        {"inverted", view(0, false, false, true), 80, 60, 480, 360},
        {"corner", view(0), 320, 240, 640, 480},
    };
    for (const auto &c : cases) {
        const PtzTarget t = MapToCamera(ptzMoveXY, c.x, c.y, c.view);
        EXPECT_EQ(t.x, c.cameraX) << c.name;
        EXPECT_EQ(t.y, c.cameraY) << c.name;
    }
}

TEST(PtzMapping, RoundsHalvesToEven)
{
    // The two halves tell rounding modes apart: rounding halves up would give 3 for x, and cutting
    // off the fraction would give 1 for y.
    PtzView v;
    v.width = 2;
    v.height = 2;
    v.originalWidth = 5;  // 5 / 2 * 1 = 2.5 -> 2
    v.originalHeight = 3; // 3 / 2 * 1 = 1.5 -> 2
    const PtzTarget t = MapToCamera(ptzMoveXY, 1, 1, v);
    EXPECT_EQ(t.x, 2);
    EXPECT_EQ(t.y, 2);
}

// Runs PtzRequests against a small command table. Tests change v before calling requests(), which
// reads the view, the access data and the table at the time of the call.
class PtzRequestsTest : public ::testing::Test
{
protected:
    std::vector<PtzRequest> requests(int code, int x = 0, int y = 0) const
    {
        // QHash::value gives an empty string for a name that is not in the table, so a command
        // left out below behaves like one set to empty.
        return PtzRequests(code, x, y, v, access, [this](const QString &name) { return commands.value(name); });
    }
    // Builds the expected request from the same access data, so a comparison fails on the command
    // text or on access data that was not carried over.
    PtzRequest request(const char *text) const
    {
        return {access.userName, access.password, access.host, access.port, QString::fromLatin1(text)};
    }

    PtzView v = view(0);
    // The password holds "@", ":" and "/", the characters that separate parts of a URL, so the URL
    // test shows how they are written out.
    PtzAccess access{QStringLiteral("admin"), QStringLiteral("p@ss:1/x"), QStringLiteral("cam.local"), 8080};
    // Left and right have different stop commands, so a test can tell whose stop was sent. The
    // centre, zoom, preset and restart entries have none.
    QHash<QString, QString> commands{
        {QStringLiteral("MoveLeftCommand"), QStringLiteral("/ptz?move=left")},
        {QStringLiteral("MoveLeftStopCommand"), QStringLiteral("/ptz?move=stop")},
        {QStringLiteral("MoveRightCommand"), QStringLiteral("/ptz?move=right")},
        {QStringLiteral("MoveRightStopCommand"), QStringLiteral("/ptz?move=rstop")},
        {QStringLiteral("MoveCenterCommand"), QStringLiteral("/ptz?move=home")},
        {QStringLiteral("ZoomInCommand"), QStringLiteral("/ptz?zoom=in")},
        {QStringLiteral("MoveXYCommand"), QStringLiteral("/ptz?x={X}&y={Y}&again={X}")},
        {QStringLiteral("Preset10Command"), QStringLiteral("/preset?n=10")},
        {QStringLiteral("RestartCommand"), QStringLiteral("/reboot")},
    };
};

TEST_F(PtzRequestsTest, CommandAndItsStopCommand)
{
    // The order matters: the move goes first and its stop second. Reversed, the stop would come
    // before the movement it is meant to end.
    EXPECT_EQ(requests(ptzMoveLeft), std::vector<PtzRequest>({request("/ptz?move=left"), request("/ptz?move=stop")}));
    EXPECT_EQ(requests(ptzMoveCenter), std::vector<PtzRequest>({request("/ptz?move=home")}));
    // The zoom's stop command is empty: nothing follows.
    EXPECT_EQ(requests(ptzZoomIn), std::vector<PtzRequest>({request("/ptz?zoom=in")}));
    EXPECT_EQ(requests(ptzPreset10), std::vector<PtzRequest>({request("/preset?n=10")}));
    EXPECT_EQ(requests(ptzRestart), std::vector<PtzRequest>({request("/reboot")}));
    // An empty command still goes out: the camera is asked for its root.
    EXPECT_EQ(requests(ptzModeNight), std::vector<PtzRequest>({request("")}));
    // Valid codes run from 0 to kPtzCodeCount - 1. Outside that range there is no request at all,
    // unlike a valid code with an empty command.
    EXPECT_TRUE(requests(-1).empty());
    EXPECT_TRUE(requests(kPtzCodeCount).empty());
}

TEST_F(PtzRequestsTest, MirroringChoosesTheOtherCommandAndItsStop)
{
    // The code is mapped before the command name is looked up. The stop therefore follows the
    // mapped code: "rstop" of the right move, not "stop" of the left one.
    v = view(0, true);
    EXPECT_EQ(requests(ptzMoveLeft), std::vector<PtzRequest>({request("/ptz?move=right"), request("/ptz?move=rstop")}));
}

TEST_F(PtzRequestsTest, MoveToPointFillsEveryPlaceholder)
{
    // The template gets camera coordinates, not the clicked ones: 80,60 on a picture turned by 90
    // degrees is 480,120. {X} appears twice, and both places must be filled.
    v = view(90);
    EXPECT_EQ(requests(ptzMoveXY, 80, 60), std::vector<PtzRequest>({request("/ptz?x=480&y=120&again=480")}));
}

TEST_F(PtzRequestsTest, MoveToPointOnAControlWithoutAreaSendsNothing)
{
    // Scaling a point divides by the control's width and height, so a zero on either side leaves
    // no position to send. A direction needs no size and still gives its move and stop.
    for (const auto &[w, h] : {std::pair{0, 240}, std::pair{320, 0}, std::pair{0, 0}}) {
        v.width = w;
        v.height = h;
        EXPECT_TRUE(requests(ptzMoveXY, 10, 10).empty()) << w << "x" << h;
        EXPECT_EQ(requests(ptzMoveLeft).size(), 2u);
    }
}

TEST_F(PtzRequestsTest, UrlForm)
{
    // The user name and password go in as they are, without percent-encoding. An empty command
    // adds nothing after the port, not even a slash.
    EXPECT_EQ(request("/ptz?move=left").Url(), QStringLiteral("http://admin:p@ss:1/x@cam.local:8080/ptz?move=left"));
    EXPECT_EQ(request("").Url(), QStringLiteral("http://admin:p@ss:1/x@cam.local:8080"));
}

TEST(PtzKey, Table)
{
    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    // consumed and code are separate answers: a key can be taken and still send nothing, as a
    // plain arrow does with true and -1. Shift changes nothing in the cases here, while Alt added
    // to Ctrl picks another command or none. Plus and minus count on the keypad alone, digits on
    // the main row alone. Letters are also recognised by the Cyrillic character on the same key.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool consumed;
        bool freeze;
        int code;
    } cases[] = {
        {Qt::Key_Space, none, true, true, -1},
        {Qt::Key_Space, ctrlAlt, true, true, -1},
        {Qt::Key_Home, ctrl, true, false, 4},
        {Qt::Key_Home, none, true, false, -1},
        {Qt::Key_Left, ctrl, true, false, 2},
        {Qt::Key_Left, ctrl | shift, true, false, 2},
        {Qt::Key_Left, none, true, false, -1},
        {Qt::Key_Left, ctrlAlt, true, false, -1},
        {Qt::Key_Up, ctrl, true, false, 3},
        {Qt::Key_Right, ctrl, true, false, 6},
        {Qt::Key_Down, ctrl | keypad, true, false, 5},
        {Qt::Key_Plus, ctrl | keypad, true, false, 0},
        {Qt::Key_Minus, ctrl | keypad, true, false, 1},
        {Qt::Key_Plus, keypad, true, false, -1},
        {Qt::Key_Plus, ctrl, false, false, -1},
        {Qt::Key_Minus, ctrl, false, false, -1},
        {Qt::Key_1, ctrl, true, false, 11},
        {Qt::Key_9, ctrl, true, false, 19},
        {Qt::Key_0, ctrl, true, false, 20},
        {Qt::Key_5, none, true, false, -1},
        {Qt::Key_5, ctrl | keypad, false, false, -1},
        {Qt::Key_F1, ctrlAlt, true, false, 7},
        {Qt::Key_F2, ctrlAlt, true, false, 8},
        {Qt::Key_F3, ctrlAlt, true, false, 9},
        {Qt::Key_F4, ctrlAlt, true, false, 10},
        {Qt::Key_F1, ctrl, true, false, -1},
        {Qt::Key_F5, ctrlAlt, false, false, -1},
        {Qt::Key_F, none, true, false, 22},
        {Qt::Key_F, shift, true, false, 22},
        {Qt::Key_F, ctrl, true, false, 23},
        {Qt::Key_F, ctrlAlt, true, false, 26},
        {Qt::Key_F, alt, true, false, -1},
        {Qt::Key_I, none, true, false, 24},
        {Qt::Key_I, ctrl, true, false, 25},
        {Qt::Key_I, ctrlAlt, true, false, 27},
        {Qt::Key_I, alt, true, false, -1},
        {Qt::Key_D, ctrlAlt, true, false, 28},
        {Qt::Key_N, none, true, false, 29},
        {Qt::Key_A, none, true, false, 30},
        {Qt::Key_A, ctrl | shift, true, false, 30},
        {Qt::Key_R, alt, true, false, 31},
        {0x0410, none, true, false, 22},   // the F key on a Russian layout
        {0x041A, ctrl, true, false, 31},   // the R key on a Russian layout
        {Qt::Key_B, ctrl, false, false, -1},
        {Qt::Key_Tab, none, false, false, -1},
    };
    for (const auto &c : cases) {
        const PtzKeyAction a = PtzKey(c.key, c.modifiers);
        // std::hex stays in force for the rest of the message, so the modifiers are printed in
        // hexadecimal too.
        EXPECT_EQ(a.consumed, c.consumed) << std::hex << c.key << " " << c.modifiers.toInt();
        EXPECT_EQ(a.toggleFreeze, c.freeze) << std::hex << c.key << " " << c.modifiers.toInt();
        EXPECT_EQ(a.code, c.code) << std::hex << c.key << " " << c.modifiers.toInt();
    }
}

TEST(PtzKey, DigitKeysCountByTheirPlace)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // X key codes of the digit row: 10 is the key "1", 19 the key "0"; 87 is the keypad's 1.
    const struct {
        // Inside the digit row the scan code decides, whatever sign the layout gives: scan code 11
        // yields code 12 for both "@" and a double quote. Without a scan code (0) the key value is
        // used, so Key_1 still works but "!" is not recognised. The neighbours 9 and 20 pin both
        // ends of the row.
        const char *name;
        int key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        bool consumed;
        int code;
    } cases[] = {
        {"Ctrl+Shift+1, English layout", Qt::Key_Exclam, ctrlShift, 10, true, 11},
        {"Ctrl+Shift+2, English layout", Qt::Key_At, ctrlShift, 11, true, 12},
        {"Ctrl+Shift+2, Russian layout", Qt::Key_QuoteDbl, ctrlShift, 11, true, 12},
        {"Ctrl+Shift+3, Russian layout", 0x2116, ctrlShift, 12, true, 13},
        {"Ctrl+Shift+9", Qt::Key_ParenLeft, ctrlShift, 18, true, 19},
        {"Ctrl+Shift+0", Qt::Key_ParenRight, ctrlShift, 19, true, 20},
        {"Ctrl+1, a layout with signs unshifted", Qt::Key_Ampersand, ctrl, 10, true, 11},
        {"Ctrl+1 without a scan code", Qt::Key_1, ctrl, 0, true, 11},
        {"Shift+1 without Ctrl", Qt::Key_Exclam, Qt::ShiftModifier, 10, true, -1},
        {"Ctrl+Alt+Shift+1", Qt::Key_Exclam, ctrlShift | Qt::AltModifier, 10, true, -1},
        {"a sign without a scan code", Qt::Key_Exclam, ctrlShift, 0, false, -1},
        {"the keypad's 1", Qt::Key_1, ctrl | Qt::KeypadModifier, 87, false, -1},
        {"the key after the row", Qt::Key_Minus, ctrl, 20, false, -1},
        {"the key before the row", Qt::Key_Escape, ctrl, 9, false, -1},
    };
    for (const auto &c : cases) {
        const PtzKeyAction a = PtzKey(c.key, c.modifiers, c.scanCode);
        EXPECT_EQ(a.consumed, c.consumed) << c.name;
        EXPECT_FALSE(a.toggleFreeze) << c.name;
        EXPECT_EQ(a.code, c.code) << c.name;
    }
}

TEST(PtzClick, Zones)
{
    // The centre zone reaches 25 pixels from the middle, 160,120, on both axes, edges included:
    // 185 is still code 4 and 186 is already 6. Beyond it, the offsets are compared in proportion
    // to the control's sides, so the diagonals divide the directions.
    const struct {
        int x, y;
        int code;
    } cases[] = {
        {160, 120, 4},
        {185, 145, 4},
        {135, 95, 4},
        {186, 120, 6},
        {134, 120, 2},
        {160, 94, 3},
        {160, 146, 5},
        {0, 0, 2},      // 120 * 320 = 38400 <= 160 * 240 = 38400: ties go sideways
        {320, 0, 6},
        {0, 240, 2},
        {1, 0, 3},      // 120 * 320 > 159 * 240
        {160, 240, 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PtzClickCode(c.x, c.y, 320, 240, false), c.code) << c.x << "," << c.y;
    // The last argument overrides the zones: even a corner click gives 21.
    EXPECT_EQ(PtzClickCode(0, 0, 320, 240, true), 21);
    // With no size the middle is 0,0, so a click there is the centre. At 100,0 both products in
    // the comparison are zero, and the tie goes sideways, to the right.
    EXPECT_EQ(PtzClickCode(0, 0, 0, 0, false), 4);
    EXPECT_EQ(PtzClickCode(100, 0, 0, 0, false), 6);
}

TEST(PtzWheel, Direction)
{
    // The sign alone counts, not the amount: 15 gives the same code as a full notch of 120. Zero
    // means no movement and no command.
    EXPECT_EQ(PtzWheelCode(120), 1);
    EXPECT_EQ(PtzWheelCode(15), 1);
    EXPECT_EQ(PtzWheelCode(-120), 0);
    EXPECT_EQ(PtzWheelCode(0), -1);
}

// The ranges are symmetric, so 0 is the exact middle of each axis and a resting stick gives no
// code.
JoystickReading stick(int x, int y, int z, quint32 buttons = 0)
{
    JoystickReading r;
    r.xMin = r.yMin = r.zMin = -32767;
    r.xMax = r.yMax = r.zMax = 32767;
    r.x = x;
    r.y = y;
    r.z = z;
    r.buttons = buttons;
    return r;
}

TEST(JoystickCodes, AxesThrottleAndButtons)
{
    // Stick offsets are scaled to the control's size before they are compared. On 320x240 full
    // deflection is 160 across and 120 down, so right wins. Codes come out in a fixed order:
    // direction, zoom, button. One button at most is reported, the lowest pressed of the first
    // four: 0b1110 starts at the second, hence 12.
    const struct {
        const char *name;
        JoystickReading reading;
        std::vector<int> codes;
    } cases[] = {
        {"resting", stick(0, 0, 0), {}},
        {"right", stick(32767, 0, 0), {6}},
        {"left", stick(-32767, 0, 0), {2}},
        {"forward is up", stick(0, -32767, 0), {3}},
        {"back is down", stick(0, 32767, 0), {5}},
        {"the stronger axis wins", stick(32767, 20000, 0), {6}},
        {"full deflection both ways: the wider control axis wins", stick(32767, 32767, 0), {6}},
        {"throttle forward zooms in", stick(0, 0, -32767), {0}},
        {"throttle back zooms out", stick(0, 0, 32767), {1}},
        {"first pressed of buttons 1 to 4", stick(0, 0, 0, 0b1110), {12}},
        {"button 5 alone", stick(0, 0, 0, 0b10000), {}},
        {"all at once", stick(-32767, 0, 32767, 0b1), {2, 1, 11}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JoystickCodes(c.reading, 320, 240), c.codes) << c.name;
    // Equal offsets go to the vertical axis.
    EXPECT_EQ(JoystickCodes(stick(32767, 32767, 0), 240, 240), std::vector<int>({5}));
}

TEST(JoystickCodes, ThresholdOfTwentyPixels)
{
    // With x and y ranges equal to the control's size, a reading is already a pixel position. y
    // and z start in their middles, 120 and 100, so x alone is tested. An offset of exactly 20 is
    // still ignored; 21 is enough.
    JoystickReading r;
    r.xMax = 320;
    r.yMax = 240;
    r.zMax = 200;
    r.y = 120;
    r.z = 100;
    r.x = 180;  // 20 pixels right of the middle
    EXPECT_EQ(JoystickCodes(r, 320, 240), std::vector<int>());
    r.x = 181;
    EXPECT_EQ(JoystickCodes(r, 320, 240), std::vector<int>({6}));
    r.x = 160;
    r.z = 79;  // 21 below the middle
    EXPECT_EQ(JoystickCodes(r, 320, 240), std::vector<int>({0}));
}

TEST(JoystickCodes, AxesWithoutRangeOrControlWithoutSizeMoveNothing)
{
    JoystickReading r = stick(32767, 32767, 32767, 0b1);
    // An axis whose ends are equal has no span to scale by and is skipped, wherever that single
    // value lies. The x axis and the button still report, giving 6 and 11.
    r.zMin = r.zMax = 0;
    r.yMin = r.yMax = 5;
    EXPECT_EQ(JoystickCodes(r, 320, 240), std::vector<int>({6, 11}));
    EXPECT_EQ(JoystickCodes(stick(32767, 32767, 0), 0, 0), std::vector<int>());
    // Zero width silences the horizontal axis alone; the vertical one still has its 120 pixels and
    // gives down.
    EXPECT_EQ(JoystickCodes(stick(32767, 32767, 0), 0, 240), std::vector<int>({5}));
}

} // namespace
