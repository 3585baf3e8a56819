// How the operator steers a camera through its control: keys, clicks, the wheel, the PTZ bar, the
// joystick; and the titles that the titles client brings.
#include "ui/CamControlTestSupport.h"

#include "archive/Scene.h"
#include "FakeCamera.h"
#include "FakeJoystick.h"
#include "Printers.h"
#include "ui/CamControlPanel.h"
#include "vktp/VKTPTitles.h"

#include <QAbstractButton>
#include <QCursor>
#include <QDir>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

using namespace camtest;

namespace {

// Collects the keys that the control passes on.
class KeyCatcher : public QWidget
{
public:
    QList<int> keys;

protected:
    // Qt offers a key that a widget ignored to its parent. An entry in keys therefore means that
    // the control, as a child of this widget, did not take the key.
    void keyPressEvent(QKeyEvent *event) override
    {
        // The modifier keys themselves pass on like any key outside the table.
        if (event->key() != Qt::Key_Control && event->key() != Qt::Key_Alt && event->key() != Qt::Key_Shift)
            keys << event->key();
    }
};

class IPCam2InputTest : public CamControlTest
{
protected:
    void SetUp() override
    {
        CamControlTest::SetUp();
        // Each command gets its own name as its text, for example "/MoveUpCommand", so a test can
        // read from the sent text which command was chosen. Stop commands stay unset, or a single
        // key press would give two texts.
        for (int i = 0; i < kCommandPropertyCount; ++i) {
            const auto property = CommandProperty(i);
            if (!IsStopCommand(property))
                cam->SetCommand(property, QLatin1Char('/') + CommandPropertyName(property));
        }
    }

    void showFocused()
    {
        cam->show();
        cam->activateWindow();
        // The window system grants activation some time after the request, so the focus can be set
        // reliably only once the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(cam.get()));
        cam->setFocus();
        ASSERT_TRUE(cam->hasFocus());
    }

    // Empties the list as it reads it, so each check sees just what was sent since the previous
    // one.
    QStringList take()
    {
        const QStringList texts = commandTexts();
        commands.clear();
        return texts;
    }

    static QStringList one(const char *property) { return {QLatin1Char('/') + QLatin1String(property)}; }
};

// Connect alone leaves the control connecting. It counts as connected after a frame has arrived,
// and until then commands are dropped, not queued for later.
TEST_F(IPCam2InputTest, NothingIsSentWithoutAConnection)
{
    cam->SendPTZCommand(2, 0, 0);
    QTest::keyClick(cam.get(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_TRUE(commands.empty());
    cam->Connect();
    cam->SendPTZCommand(2, 0, 0);
    EXPECT_TRUE(commands.empty()) << "connecting is not connected";
}

TEST_F(IPCam2InputTest, KeysSendTheirCommands)
{
    KeyCatcher owner;
    cam->setParent(&owner);
    connectWithFrame();
    // Move left is the one command with a stop text here, so Ctrl+Left must give two entries, the
    // move before its stop.
    cam->SetCommand(CommandProperty::MoveLeftStopCommand, QStringLiteral("/stop"));
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        QStringList sent;
    } cases[] = {
        {Qt::Key_Left, Qt::ControlModifier, {QStringLiteral("/MoveLeftCommand"), QStringLiteral("/stop")}},
        {Qt::Key_Left, Qt::NoModifier, {}},
        {Qt::Key_Up, Qt::ControlModifier, one("MoveUpCommand")},
        {Qt::Key_Home, Qt::ControlModifier, one("MoveCenterCommand")},
        {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, one("ZoomInCommand")},
        {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, one("ZoomOutCommand")},
        {Qt::Key_1, Qt::ControlModifier, one("Preset1Command")},
        {Qt::Key_0, Qt::ControlModifier, one("Preset10Command")},
        {Qt::Key_F2, Qt::ControlModifier | Qt::AltModifier, one("EnableOut2Command")},
        {Qt::Key_F, Qt::NoModifier, one("FocusNearCommand")},
        {Qt::Key_F, Qt::AltModifier, {}},
        {Qt::Key_I, Qt::ControlModifier | Qt::AltModifier, one("AutoIrisCommand")},
        {Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier, one("ModeAutoCommand")},
        {Qt::Key_R, Qt::NoModifier, one("RestartCommand")},
    };
    for (const auto &c : cases) {
        QTest::keyClick(cam.get(), Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(take(), c.sent) << std::hex << c.key;
    }
    EXPECT_TRUE(owner.keys.isEmpty()) << "keys of the table never reach the owner";

    QTest::keyClick(cam.get(), Qt::Key_B);
    // Plus zooms when it comes from the keypad. Without the keypad modifier it is not in the
    // table, so it is passed to the owner even with Ctrl held.
    QTest::keyClick(cam.get(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(owner.keys, QList<int>({Qt::Key_B, Qt::Key_Plus}));
    EXPECT_TRUE(commands.empty());

    // Space toggles the frozen picture, and Ctrl makes no difference to it.
    QTest::keyClick(cam.get(), Qt::Key_Space);
    EXPECT_TRUE(cam->Frozen());
    QTest::keyClick(cam.get(), Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(cam->Frozen());
    // The control must leave the owner before this function ends. A Qt parent deletes its
    // children, and the fixture's unique_ptr would then delete the control a second time.
    cam->setParent(nullptr);
}

TEST_F(IPCam2InputTest, CtrlShiftDigitSendsThePresetWhateverSignTheLayoutGives)
{
    KeyCatcher owner;
    cam->setParent(&owner);
    connectWithFrame();
    // As the X window system delivers the keys: the shifted sign, with the digit key's own key code.
    const struct {
        int key;
        // On this keyboard row the native code minus 9 is the preset number: 10 gives preset 1, 12
        // gives preset 3 and 19 gives preset 10.
        quint32 scanCode;
        QString text;
        QStringList sent;
    } cases[] = {
        {Qt::Key_Exclam, 10, QStringLiteral("!"), one("Preset1Command")},
        {0x2116, 12, QStringLiteral("№"), one("Preset3Command")},
        {Qt::Key_ParenRight, 19, QStringLiteral(")"), one("Preset10Command")},
    };
    for (const auto &c : cases) {
        // The event is built by hand because the native scan code has to be set along with the
        // shifted key.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::ControlModifier | Qt::ShiftModifier, c.scanCode, 0, 0, c.text);
        QCoreApplication::sendEvent(cam.get(), &press);
        EXPECT_EQ(take(), c.sent) << c.text.toStdString();
    }
    EXPECT_TRUE(owner.keys.isEmpty());
    cam->setParent(nullptr);
}

TEST_F(IPCam2InputTest, TurnedAndMirroredPicturesSendTheCamerasDirections)
{
    connectWithFrame();  // a 640 x 480 camera shown at 320 x 240
    // With the picture turned by 90 degrees, the top of the view is the camera's right side, so
    // the up key has to move the camera right.
    cam->SetRotateAngle(90);
    QTest::keyClick(cam.get(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(take(), one("MoveRightCommand"));

    cam->SetCommand(CommandProperty::MoveXYCommand, QStringLiteral("/ptz?x={X}&y={Y}"));
    // The click lies a quarter in from the left and a quarter down. Turned back, the view's x
    // becomes the camera's y, 0.25 * 480 = 120, and the view's y counts from the camera's right
    // edge, 0.75 * 640 = 480.
    QTest::mouseClick(cam.get(), Qt::LeftButton, {}, QPoint(80, 60));
    EXPECT_EQ(take(), QStringList{QStringLiteral("/ptz?x=480&y=120")});

    cam->SetRotateAngle(0);
    cam->SetReflectHorizontal(true);
    // Mirroring and inversion each swap left and right, so together they cancel out. With the
    // mirror off again, inversion alone turns up into down.
    cam->SetInvertPTZ(true);
    QTest::keyClick(cam.get(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(take(), one("MoveLeftCommand")) << "mirrored and inverted: left stays left";
    cam->SetReflectHorizontal(false);
    QTest::keyClick(cam.get(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(take(), one("MoveDownCommand"));
}

TEST_F(IPCam2InputTest, ClickZones)
{
    connectWithFrame();
    // SetUp gave this command a text, and then a click would send coordinates. A lone slash
    // between blanks counts as no command, so clicks fall back to the zones.
    cam->SetCommand(CommandProperty::MoveXYCommand, QStringLiteral(" / "));
    const struct {
        QPoint at;
        const char *sent;
    } cases[] = {
        {{160, 120}, "MoveCenterCommand"}, {{185, 145}, "MoveCenterCommand"}, {{0, 1}, "MoveLeftCommand"},
        {{319, 120}, "MoveRightCommand"},  {{160, 10}, "MoveUpCommand"},      {{160, 230}, "MoveDownCommand"},
    };
    // The centre zone reaches at least 25 pixels from the middle (160, 120) on both axes. The
    // point (0, 1) is close to the left and the top edge, and left wins.
    for (const auto &c : cases) {
        QTest::mouseClick(cam.get(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(take(), one(c.sent)) << c.at.x() << "," << c.at.y();
    }
    QTest::mouseClick(cam.get(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(commands.empty()) << "only the left button clicks";

    QSignalSpy doubleClicks(cam.get(), &TIPCam2::OnDblClick);
    QTest::mouseDClick(cam.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(doubleClicks.count(), 1);
    // The first click of the pair may still send its command, hence at most one and not none.
    EXPECT_LE(commands.size(), 1u) << "the release that ends a double click is no click";
}

TEST_F(IPCam2InputTest, WheelZooms)
{
    connectWithFrame();
    // Sends one wheel event with the given angle and returns what it caused. One notch is 120: a
    // positive vertical step zooms out, a negative one zooms in, and a horizontal step does
    // nothing.
    const auto turn = [&](QPoint delta) {
        QWheelEvent event(QPointF(100, 100), cam->mapToGlobal(QPointF(100, 100)), QPoint(), delta, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(cam.get(), &event);
        return take();
    };
    EXPECT_EQ(turn({0, 120}), one("ZoomOutCommand"));
    EXPECT_EQ(turn({0, -120}), one("ZoomInCommand"));
    EXPECT_EQ(turn({120, 0}), QStringList());
}

TEST_F(IPCam2InputTest, BarAppearsOverTheBottomStripAndSendsItsCommands)
{
    cam->show();
    QTest::mouseMove(cam.get(), QPoint(100, 230));
    EXPECT_FALSE(cam->ControlPanel()->isVisible()) << "not connected";

    connectWithFrame();
    // The control is 240 high and the bar 24, so the strip begins at y = 216. This is its first
    // row, and 215 further down is the last row outside it.
    QTest::mouseMove(cam.get(), QPoint(100, 216));
    EXPECT_TRUE(cam->ControlPanel()->isVisible());
    EXPECT_EQ(cam->ControlPanel()->geometry(), QRect(0, 216, 320, 24));
    cam->ControlPanel()->Button(6)->click();
    // Button codes 11 to 14 stand for the presets 1 to 4, so 13 sends preset 3.
    cam->ControlPanel()->Button(13)->click();
    EXPECT_EQ(take(), QStringList({QStringLiteral("/MoveRightCommand"), QStringLiteral("/Preset3Command")}));

    QTest::mouseMove(cam.get(), QPoint(100, 215));
    EXPECT_FALSE(cam->ControlPanel()->isVisible());

    cam->SetEnableControlPanel(false);
    QTest::mouseMove(cam.get(), QPoint(100, 230));
    EXPECT_FALSE(cam->ControlPanel()->isVisible());
    EXPECT_EQ(cam->cursor().shape(), Qt::CrossCursor);
}

// Two cursors are in play. QTest::mouseMove hands the control a move event that shows the bar,
// while the timer looks at the real cursor position, so that one has to be set separately. The
// point (400, 300) is outside the 320 x 240 control.
TEST_F(IPCam2InputTest, TimerHidesTheBarOnceTheCursorLeftTheControl)
{
    cam->show();
    connectWithFrame();
    QTest::mouseMove(cam.get(), QPoint(100, 230));
    ASSERT_TRUE(cam->ControlPanel()->isVisible());
    QCursor::setPos(cam->mapToGlobal(QPoint(100, 230)));
    cam->DoTimer();
    EXPECT_TRUE(cam->ControlPanel()->isVisible());
    QCursor::setPos(cam->mapToGlobal(QPoint(400, 300)));
    cam->DoTimer();
    EXPECT_FALSE(cam->ControlPanel()->isVisible());

    // An image time-out hides it too.
    QCursor::setPos(cam->mapToGlobal(QPoint(100, 230)));
    QTest::mouseMove(cam.get(), QPoint(100, 231));
    ASSERT_TRUE(cam->ControlPanel()->isVisible());
    // The cursor is still over the strip here, so the bar goes because of the error and not
    // because of the position.
    cam->DoError(115);
    EXPECT_FALSE(cam->ControlPanel()->isVisible());
}

TEST_F(IPCam2InputTest, JoystickIsReadOncePerTick)
{
    auto owned = std::make_unique<FakeJoystick>();
    // The control takes ownership, and this reference stays usable for as long as the control
    // keeps the joystick.
    FakeJoystick &joystick = *owned;
    cam->SetJoystick(std::move(owned));
    connectWithFrame();

    // The first axis at its upper end moves right, the second in the middle gives nothing, the
    // third at zero zooms in, and bit 1 of the buttons is preset 2. That makes three commands in
    // one tick.
    joystick.position = {65535, 32767, 0, 0b10};
    cam->DoTimer();
    EXPECT_TRUE(commands.empty()) << "not focused";
    // Without the focus the device is not even polled, so a control in the background costs no
    // reads.
    EXPECT_EQ(joystick.positionReads, 0);

    showFocused();
    cam->DoTimer();
    EXPECT_EQ(take(), QStringList({QStringLiteral("/MoveRightCommand"), QStringLiteral("/ZoomInCommand"),
                                   QStringLiteral("/Preset2Command")}));

    cam->SetUseJoystick(false);
    cam->DoTimer();
    EXPECT_TRUE(take().isEmpty());
    cam->SetUseJoystick(true);

    // No device, unreadable capabilities and an unreadable position are tried one at a time, each
    // undone before the next. The three commands at the end show that a failure lasts for its own
    // tick and does not switch the joystick off.
    joystick.count = 0;
    cam->DoTimer();
    EXPECT_TRUE(take().isEmpty());
    joystick.count = 1;
    joystick.capsReadable = false;
    cam->DoTimer();
    EXPECT_TRUE(take().isEmpty());
    joystick.capsReadable = true;
    joystick.positionReadable = false;
    cam->DoTimer();
    EXPECT_TRUE(take().isEmpty());
    joystick.positionReadable = true;
    cam->DoTimer();
    EXPECT_EQ(take().size(), 3);
}

TEST_F(IPCam2InputTest, CommandsReachTheCameraThroughTheCommandThread)
{
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    FakeCamera::Script answer;
    answer.steps = {FakeCamera::Step::send("HTTP/1.0 200 OK\r\n\r\n"), FakeCamera::Step::close()};
    camera.setScript(answer);
    // A second control without a command sink, so its commands go out over the network to the fake
    // camera instead of into the fixture's list.
    auto live = std::make_unique<TestCam>(nullptr, clock, FakeCamStream::Factory(stream));
    live->SetHost(QStringLiteral("127.0.0.1"));
    live->SetPort(camera.port());
    live->SetUserName(QStringLiteral("operator"));
    live->SetPassword(QStringLiteral("p@ss/word"));
    live->SetCommand(CommandProperty::MoveLeftCommand, QStringLiteral("/ptz?move=left"));
    live->SetCommand(CommandProperty::MoveLeftStopCommand, QStringLiteral("/ptz?move=stop"));
    live->Connect();
    TCamFrame frame;
    frame.data = reinterpret_cast<const uchar *>(jpeg.constData());
    frame.size = int(jpeg.size());
    frame.width = 640;
    frame.height = 480;
    // The frame goes straight to the stream's owner, because deliverFrame would settle the
    // recording of the fixture's own control and not of this one.
    stream->owner->CamFrame(frame);
    ASSERT_TRUE(live->IsConnected());

    live->SendPTZCommand(2, 0, 0);
    // The camera closes after each answer, so two commands mean two connections. The wait covers
    // the command thread, which sends them outside the test's thread.
    ASSERT_TRUE(camera.waitForFinishedConnections(2, 20000));
    const QList<QByteArray> requests = camera.requests();
    ASSERT_EQ(requests.size(), 2);
    // Basic authentication carries user and password joined by a colon in Base64. The @ and the
    // slash go in as they are, without URL escaping.
    const QByteArray credentials = QByteArray("operator:p@ss/word").toBase64();
    EXPECT_TRUE(requests[0].startsWith("GET /ptz?move=left HTTP/1.1\r\n")) << requests[0].toStdString();
    EXPECT_TRUE(requests[0].contains("Authorization: Basic " + credentials));
    EXPECT_TRUE(requests[1].startsWith("GET /ptz?move=stop HTTP/1.1\r\n")) << requests[1].toStdString();
}

class IPCam2TitlesTest : public CamControlTest
{
protected:
    static TVKTPTitlesEvent line(int channel, const QString &text)
    {
        TVKTPTitlesEvent event;
        event.TitlesChannelID = channel;
        event.TitlesText = text;
        return event;
    }
    static TVKTPTitlesClearEvent clear(int channel)
    {
        TVKTPTitlesClearEvent event;
        event.TitlesChannelID = channel;
        return event;
    }
};

TEST_F(IPCam2TitlesTest, EventsOfTheOwnChannelFillAndClearTheLines)
{
    // No channel is set in this test, so the control listens to its default, which is 1. Title
    // lines are added below the two state lines.
    cam->TitlesLogin(nullptr);
    EXPECT_EQ(cam->TitlesLines(), QStringList({QStringLiteral("Связь с сервером"), QStringLiteral("титрования установлена")}));
    cam->TitlesEvent(nullptr, line(1, QStringLiteral("Касса 1: чек 17")));
    EXPECT_EQ(cam->TitlesLines().size(), 3);
    EXPECT_EQ(cam->TitlesLines().last(), QStringLiteral("Касса 1: чек 17"));
    cam->TitlesEvent(nullptr, line(2, QStringLiteral("другой канал")));
    cam->TitlesEvent(nullptr, clear(2));
    EXPECT_EQ(cam->TitlesLines().size(), 3) << "another channel changes nothing";
    // An event that is neither a title nor a clear must be ignored, so the control has to tell the
    // types apart through the common base.
    TServerEvent other;
    cam->TitlesEvent(nullptr, other);
    EXPECT_EQ(cam->TitlesLines().size(), 3);
    cam->TitlesEvent(nullptr, clear(1));
    EXPECT_TRUE(cam->TitlesLines().isEmpty()) << "the state lines go too";

    cam->TitlesDisconnect(nullptr);
    EXPECT_EQ(cam->TitlesLines(), QStringList({QStringLiteral("Связь с сервером "), QStringLiteral("титрования потеряна")}));
    // The error comes right after the disconnect and there are still just two lines: a state
    // message replaces the whole list instead of adding to it.
    cam->TitlesError(nullptr, 10061);
    EXPECT_EQ(cam->TitlesLines(), QStringList({QStringLiteral("Нет связи"), QStringLiteral(" с сервером титрования")}));
}

TEST_F(IPCam2TitlesTest, TheOpenSceneGetsTheTitlesButNotTheStateLines)
{
    const QString folder = exeDir.filePath(QStringLiteral("scenes/"));
    QDir().mkpath(folder);
    // Hands the control an open scene directly, so no recording has to be started to get one.
    cam->adoptScene(std::make_unique<TScene>(folder + QStringLiteral("a.dat"), folder + QStringLiteral("a.idx"), clock));
    cam->TitlesEvent(nullptr, line(1, QStringLiteral("первая")));
    cam->TitlesEvent(nullptr, line(1, QStringLiteral("вторая")));
    // Each title is stored with a line break behind it, the last one included.
    EXPECT_EQ(cam->Scene()->Caption(), QStringLiteral("первая\r\nвторая\r\n"));
    cam->TitlesLogin(nullptr);
    EXPECT_EQ(cam->Scene()->Caption(), QStringLiteral("первая\r\nвторая\r\n"));
    // A clear for the own channel empties the scene's caption as well as the lines on the screen.
    cam->TitlesEvent(nullptr, clear(1));
    EXPECT_EQ(cam->Scene()->Caption(), QString());
}

} // namespace
