/*
 * Drives a command button with synthetic mouse, key, focus and window events and checks what it
 * sends, when its repetition runs, and how its settings and glyph are read from and written to
 * disk. Many tests use a rig with a recording sender and a hand-ticked timer behind a real button,
 * so press, hold and release read as one string such as "1 1t 2". The last three tests send real
 * requests to a fake device on loopback and judge by what it received. Both rigs hand the timer to
 * the button and keep a raw pointer, usable only while the button lives.
 */
#include "button/NetButton.h"
#include "FakeCamera.h"
#include "image/CamImage.h"
#include "Printers.h"
#include "TempExeDir.h"
#include "WaitFor.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTest>
#include <QWindow>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// What a button sent: "1" and "2" for the sets of a press and a release, "1t" for set 1 from a repeat
// tick, which the sender bound may drop.
struct SendLog
{
    QStringList sends;
    // With nothing sent this gives an empty string, which compares equal to the null QString()
    // that the idle cases expect.
    QString text() const { return sends.join(QLatin1Char(' ')); }
};

class RecordingSender final : public TCommandSender
{
public:
    // The log is shared because the button owns this sender: a test can still read what was sent
    // after the button, and the sender with it, is gone.
    explicit RecordingSender(std::shared_ptr<SendLog> log) : m_log(std::move(log)) {}
    bool Send(const TCommandSet &set, TSendAdmission admission) override
    {
        // Any host but "one" counts as set 2, so a test that renames only the first set still gets
        // readable entries for both.
        QString entry = set.Host == QLatin1String("one") ? QStringLiteral("1") : QStringLiteral("2");
        if (admission == TSendAdmission::WithinBound)
            entry += QLatin1Char('t');
        m_log->sends << entry;
        // The answer is true for every set, so tests on this recorder do not cover a refused send.
        return true;
    }

private:
    std::shared_ptr<SendLog> m_log;
};

class FakeTimer final : public TRepeatTimer
{
public:
    void Start(int intervalMs) override
    {
        // Starting a running timer simply replaces its period, and the start is counted again.
        active = true;
        this->intervalMs = intervalMs;
        ++starts;
    }
    void Stop() override { active = false; }
    bool IsActive() const override { return active; }
    // A tick on a stopped timer is swallowed, as a real one would not fire. A test can therefore
    // tick after the repetition should have ended and expect the log to stay as it was.
    void tick()
    {
        if (active && onTick)
            onTick();
    }

    bool active = false;
    int intervalMs = 0;
    // Tells a timer that was never started from one that was started and stopped again; the active
    // flag is false in both cases.
    int starts = 0;
};

// A window holding a button whose sends are recorded and whose timer the test ticks.
struct Rig
{
    explicit Rig(bool repeat = true, int intervalMs = 250)
    {
        auto timer = std::make_unique<FakeTimer>();
        // The raw pointer has to be taken before the move below, which leaves the local unique_ptr
        // empty. The local hides the member of the same name, hence this->.
        this->timer = timer.get();
        button = new THTTPButton(&window, std::make_unique<RecordingSender>(log), std::move(timer));
        TCommandSet one = button->CommandSet1();
        // The host is the only field that differs between the two sets, and it is what the
        // recorder tells them apart by.
        one.Host = QStringLiteral("one");
        TCommandSet two = one;
        two.Host = QStringLiteral("two");
        button->SetCommandSets(one, two);
        button->SetRepeatCommand(repeat);
        button->SetRepeatInterval(intervalMs);
        // A second widget gives the focus somewhere to go. At x = 100 it lies clear of the button,
        // which starts 75 pixels wide.
        other = new QPushButton(QStringLiteral("other"), &window);
        other->move(100, 0);
        window.resize(200, 50);
        window.show();
    }

    QString sent() const { return log->text(); }

    void sendKey(QEvent::Type type, bool autoRepeat)
    {
        // sendEvent delivers at once and straight to the button, focused or not, so key holds can
        // be tested on a button that refuses the focus. The event stays on the stack because
        // sendEvent does not take ownership.
        QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
        QApplication::sendEvent(button, &event);
    }

    // Declared before the window and so destroyed after it, though the sender also holds a share
    // of its own.
    std::shared_ptr<SendLog> log = std::make_shared<SendLog>();
    QWidget window;
    // Owned by the window as its child. A test may delete it early, after which this pointer and
    // the timer's must not be used.
    THTTPButton *button = nullptr;
    QPushButton *other = nullptr;
    FakeTimer *timer = nullptr;
};

TEST(HTTPButton, NewButtonHasTheInitialValues)
{
    TempExeDir exeDir;
    THTTPButton button;
    EXPECT_EQ(button.size(), QSize(75, 25));
    EXPECT_EQ(button.text(), QStringLiteral("Button"));
    EXPECT_EQ(button.Settings(), TButtonSettings::Initial());
    EXPECT_EQ(button.CommandSet1().Password, QStringLiteral("kelvomat"));
    EXPECT_EQ(button.CommandSet2().ProxyPassword, QStringLiteral("trindelux"));
    EXPECT_FALSE(button.RepeatCommand());
    EXPECT_EQ(button.RepeatInterval(), 1000);
    EXPECT_FALSE(button.Pressed());
}

TEST(HTTPButton, PressHoldWithRepeatAndRelease)
{
    Rig rig;
    QTest::mousePress(rig.button, Qt::LeftButton);
    // The press has been recorded by the time mousePress returns; neither a tick nor the event
    // loop is needed for the first send.
    EXPECT_EQ(rig.sent(), QStringLiteral("1"));
    EXPECT_TRUE(rig.button->Pressed());
    EXPECT_TRUE(rig.timer->active);
    EXPECT_EQ(rig.timer->intervalMs, 250);
    for (int i = 0; i < 3; ++i)
        rig.timer->tick();
    // The ticks carry the droppable mark and the press does not: a full sender may skip a
    // repetition but is not told it may skip the press.
    EXPECT_EQ(rig.sent(), QStringLiteral("1 1t 1t 1t"));
    QTest::mouseRelease(rig.button, Qt::LeftButton);
    EXPECT_EQ(rig.sent(), QStringLiteral("1 1t 1t 1t 2"));
    EXPECT_FALSE(rig.button->Pressed());
    EXPECT_FALSE(rig.timer->active);

    // Without RepeatCommand a press starts no repetition.
    Rig single(false);
    QTest::mousePress(single.button, Qt::LeftButton);
    QTest::mouseRelease(single.button, Qt::LeftButton);
    EXPECT_EQ(single.sent(), QStringLiteral("1 2"));
    // The start count is checked because the release would have cleared the active flag anyway.
    EXPECT_EQ(single.timer->starts, 0);
}

TEST(HTTPButton, HeldKeySendsEachSetOnceWhateverItsAutoRepeat)
{
    Rig rig;
    rig.sendKey(QEvent::KeyPress, false);
    EXPECT_EQ(rig.sent(), QStringLiteral("1"));
    EXPECT_TRUE(rig.timer->active);
    // X11 repeats a held key as release and press pairs marked as repeated.
    for (int i = 0; i < 5; ++i) {
        // Taken at face value, these ten events would add "2 1" to the log five times and restart
        // the timer. The auto-repeat mark is what tells them from a real release and press.
        rig.sendKey(QEvent::KeyRelease, true);
        rig.sendKey(QEvent::KeyPress, true);
    }
    EXPECT_EQ(rig.sent(), QStringLiteral("1"));
    EXPECT_TRUE(rig.timer->active);
    rig.sendKey(QEvent::KeyRelease, false);
    EXPECT_EQ(rig.sent(), QStringLiteral("1 2"));
    EXPECT_FALSE(rig.timer->active);

    // A key pressed while the mouse holds the button sends nothing; its release is a release.
    QTest::mousePress(rig.button, Qt::LeftButton);
    // The mouse press adds "1", this key press nothing and the key release "2". The mouse button
    // stays down, and this log is not read again.
    rig.sendKey(QEvent::KeyPress, false);
    rig.sendKey(QEvent::KeyRelease, false);
    EXPECT_EQ(rig.sent(), QStringLiteral("1 2 1 2"));

    // A key let go here that went down elsewhere is no release of this button.
    Rig stray;
    stray.sendKey(QEvent::KeyRelease, false);
    EXPECT_EQ(stray.sent(), QString());
}

TEST(HTTPButton, EveryMouseButtonPressesAndASecondOneSendsSetOneAgain)
{
    Rig rig;
    QTest::mousePress(rig.button, Qt::LeftButton);
    // Sends follow the events rather than one held state: two presses give two "1" entries, and
    // each of the two releases gives its own "2".
    QTest::mousePress(rig.button, Qt::RightButton);
    EXPECT_EQ(rig.sent(), QStringLiteral("1 1"));
    QTest::mouseRelease(rig.button, Qt::RightButton);
    EXPECT_EQ(rig.sent(), QStringLiteral("1 1 2"));
    QTest::mouseRelease(rig.button, Qt::LeftButton);
    EXPECT_EQ(rig.sent(), QStringLiteral("1 1 2 2"));

    Rig middle(false);
    QTest::mousePress(middle.button, Qt::MiddleButton);
    QTest::mouseRelease(middle.button, Qt::MiddleButton);
    EXPECT_EQ(middle.sent(), QStringLiteral("1 2"));
}

TEST(HTTPButton, AHoldEndsHoweverItEnds)
{
    // A second top-level window to take the activation away. It stays hidden except in the last
    // ending and is hidden again after each pass, so that the next rig can become active.
    QWidget elsewhere;
    elsewhere.resize(50, 50);
    // Each way but the focus loss runs on a button that never has the focus, so that nothing else can
    // end the hold.
    const struct {
        const char *name;
        // Whether the button has the focus during the hold; the loop sets this up before the press
        // and checks it afterwards.
        bool focused;
        std::function<void(Rig &)> end;
    } endings[] = {
        {"hidden", false, [](Rig &r) { r.button->hide(); }},
        {"parent hidden", false, [](Rig &r) { r.window.hide(); }},
        {"disabled", false, [](Rig &r) { r.button->setEnabled(false); }},
        {"parent disabled", false, [](Rig &r) { r.window.setEnabled(false); }},
        {"focus lost", true, [](Rig &r) { r.other->setFocus(Qt::TabFocusReason); }},
        {"window deactivated", false,
         [&elsewhere](Rig &r) {
             elsewhere.show();
             elsewhere.activateWindow();
             // A failed ASSERT returns from this lambda only, not from the test, so the checks
             // after the call still run. It also needs a function returning void.
             ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
         }},
    };
    for (const auto &ending : endings) {
        // Six endings, each by mouse and by key, make twelve passes, every one on a fresh rig.
        for (const bool byKey : {false, true}) {
            Rig rig;
            rig.window.activateWindow();
            // A widget reports the focus only while its window is active, so without this wait the
            // focus check below could fail for the wrong reason.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.window)) << ending.name;
            if (ending.focused) {
                rig.button->setFocus();
            } else {
                // Without this policy the mouse press could itself move the focus to the button,
                // and a loss of focus might then end the hold in place of the ending under test.
                rig.button->setFocusPolicy(Qt::NoFocus);
                rig.other->setFocus();
            }
            if (byKey)
                rig.sendKey(QEvent::KeyPress, false);
            else
                QTest::mousePress(rig.button, Qt::LeftButton);
            ASSERT_EQ(rig.button->hasFocus(), ending.focused) << ending.name;
            // A tick that gets through proves the hold is live before it is ended; otherwise an
            // ending could pass on a button that had already let go.
            rig.timer->tick();
            ASSERT_EQ(rig.sent(), QStringLiteral("1 1t")) << ending.name;
            ending.end(rig);
            // Exactly one "2" is allowed, even where one action brings several events, as hiding a
            // window can also take away its activation.
            EXPECT_EQ(rig.sent(), QStringLiteral("1 1t 2")) << ending.name << " by key " << byKey;
            EXPECT_FALSE(rig.timer->active) << ending.name;
            EXPECT_FALSE(rig.button->Pressed()) << ending.name;
            // The release that may still come sends nothing more.
            if (byKey)
                rig.sendKey(QEvent::KeyRelease, false);
            else
                QTest::mouseRelease(rig.button, Qt::LeftButton);
            EXPECT_EQ(rig.sent(), QStringLiteral("1 1t 2")) << ending.name << " by key " << byKey;
            elsewhere.hide();
        }
    }

    // Destroyed while held: the release goes before the button does.
    Rig rig;
    QTest::mousePress(rig.button, Qt::RightButton);
    const std::shared_ptr<SendLog> log = rig.log;
    // Deleting a child removes it from its window, so the rig's teardown does not delete it twice.
    delete rig.button;
    EXPECT_EQ(log->text(), QStringLiteral("1 2"));

    // Not held: nothing is sent.
    Rig idle;
    idle.button->hide();
    idle.button->show();
    delete idle.button;
    EXPECT_EQ(idle.sent(), QString());
}

// A widget that counts the presses that reach it.
class Container : public QWidget
{
public:
    // Qt passes a mouse press that a child ignores on to its parent, so any count above zero means
    // the button let one through.
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

TEST(HTTPButton, PressesThroughTheWindowStayWithTheButton)
{
    std::shared_ptr<SendLog> log = std::make_shared<SendLog>();
    Container container;
    container.resize(200, 100);
    auto *button = new THTTPButton(&container, std::make_unique<RecordingSender>(log), std::make_unique<FakeTimer>());
    TCommandSet one = button->CommandSet1();
    one.Host = QStringLiteral("one");
    // The second set keeps its initial host, which the recorder logs as "2".
    button->SetCommandSets(one, button->CommandSet2());
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    // The handle is null until the widget has a native window, so it is fetched after the show.
    // Events sent to the window take Qt's own path to the child, unlike those sent straight to the
    // button.
    QWindow *window = container.windowHandle();
    // The button is a direct child, so its geometry is already in the window's coordinates: 75 by
    // 25 at the origin gives the point (37, 12).
    const QPoint centre = button->geometry().center();

    // The right button too: the push button itself ignores it, which would hand it to the container.
    QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, centre);
    QTest::mouseRelease(window, Qt::RightButton, Qt::NoModifier, centre);
    EXPECT_EQ(log->text(), QStringLiteral("1 2"));
    EXPECT_EQ(container.presses, 0);

    // A double click is two presses, though the window also reports the second as a double click.
    log->sends.clear();
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_EQ(log->text(), QStringLiteral("1 2 1 2"));
    EXPECT_EQ(container.presses, 0);
}

TEST(HTTPButton, NoRepetitionWithoutAPeriod)
{
    // Zero and negative periods both mean no repetition, even with the repeat switch on; press and
    // release still send their sets.
    for (const int intervalMs : {0, -5}) {
        Rig rig(true, intervalMs);
        QTest::mousePress(rig.button, Qt::LeftButton);
        EXPECT_EQ(rig.timer->starts, 0) << intervalMs;
        rig.timer->tick();
        QTest::mouseRelease(rig.button, Qt::LeftButton);
        EXPECT_EQ(rig.sent(), QStringLiteral("1 2")) << intervalMs;
    }

    // A running repetition takes a new period, and stops at none.
    Rig rig;
    QTest::mousePress(rig.button, Qt::LeftButton);
    rig.button->SetRepeatInterval(100);
    EXPECT_TRUE(rig.timer->active);
    EXPECT_EQ(rig.timer->intervalMs, 100);
    // Only the repetition ends here, not the hold: the log below stays at "1" with no "2" after
    // it.
    rig.button->SetRepeatInterval(0);
    EXPECT_FALSE(rig.timer->active);
    rig.timer->tick();
    EXPECT_EQ(rig.sent(), QStringLiteral("1"));
}

// Builds just the 54 bytes of BMP headers, so a caller can claim any dimensions without supplying
// the pixels to match.
QByteArray bmpHeader(qint32 width, qint32 height)
{
    QByteArray bmp(54, '\0');
    // Writes the value low byte first, as BMP stores it: 20000 is 0x4E20 and becomes 20 4E 00 00.
    const auto put32 = [&](int at, qint32 v) {
        for (int i = 0; i < 4; ++i)
            bmp[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    // The planes and bits-per-pixel fields are two bytes wide; their high bytes are already zero
    // from the fill.
    bmp[26] = 1;
    bmp[28] = 24;
    return bmp;
}

// A picture of the given glyph count, each glyph square: red with a magenta bottom-left pixel.
QString writeGlyphFile(const TempExeDir &dir, const QString &name, int side, int glyphs, QRgb colour)
{
    QImage picture(side * glyphs, side, QImage::Format_RGB32);
    picture.fill(colour);
    // QImage counts rows from the top, so the bottom-left pixel is in row side - 1. It must differ
    // from the fill colour, or the whole glyph would turn transparent with it.
    picture.setPixel(0, side - 1, qRgb(255, 0, 255));
    const QString path = dir.filePath(name);
    // An existing file of this name is overwritten, which the tests use to change a picture behind
    // an unchanged path.
    picture.save(path, "BMP");
    return path;
}

TEST(HTTPButton, GlyphLoadsFromAChangedPathAndFailedLoadsKeepIt)
{
    TempExeDir dir;
    Rig rig;
    const QString red = writeGlyphFile(dir, QStringLiteral("red.bmp"), 16, 1, qRgb(255, 0, 0));
    rig.button->SetGlyphFileName(red);
    ASSERT_EQ(rig.button->Glyph().size(), QSize(16, 16));
    // qRgb gives full opacity, so this also checks that the body of the glyph did not become
    // transparent.
    EXPECT_EQ(rig.button->Glyph().pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(rig.button->Glyph().pixel(0, 15)), 0);   // the bottom-left colour is transparent
    EXPECT_EQ(rig.button->iconSize(), QSize(16, 16));
    EXPECT_FALSE(rig.button->icon().isNull());

    // The same path again is no change: nothing is read.
    writeGlyphFile(dir, QStringLiteral("red.bmp"), 16, 1, qRgb(0, 0, 255));
    // The file is blue by now, so a pixel that is still red shows that it was not read again.
    rig.button->SetGlyphFileName(red);
    EXPECT_EQ(rig.button->Glyph().pixel(5, 5), qRgb(255, 0, 0));

    const QString notBmp = dir.write(QStringLiteral("text.bmp"), "not a picture");
    // The header claims 20000 by 20000 pixels at three bytes each, about 1.2 GB, while 64 bytes
    // follow it. The load has to fail on that mismatch or size.
    const QString huge = dir.write(QStringLiteral("huge.bmp"), bmpHeader(20000, 20000) + QByteArray(64, '\0'));
    for (const QString &path : {dir.filePath(QStringLiteral("missing.bmp")), notBmp, huge, dir.path(), QString()}) {
        rig.button->SetGlyphFileName(path);
        // The name follows the request even when the load fails, while the glyph stays, so the two
        // may disagree afterwards. Each path differs from the one before, so none is skipped as
        // unchanged.
        EXPECT_EQ(rig.button->GlyphFileName(), path);
        EXPECT_EQ(rig.button->Glyph().pixel(5, 5), qRgb(255, 0, 0)) << path.toStdString();
    }
}

TEST(HTTPButton, GlyphsSideBySideShowTheFirst)
{
    TempExeDir dir;
    // One, two or four squares in a row are cut to the first, 8 by 8. Five are taken as a single
    // wide picture and shown whole, 40 by 8.
    const struct { int glyphs; QSize shown; } cases[] = {
        {1, {8, 8}}, {2, {8, 8}}, {4, {8, 8}}, {5, {40, 8}},
    };
    for (const auto &c : cases) {
        TCamImage bitmap;
        ASSERT_TRUE(bitmap.LoadFromBmpFile(writeGlyphFile(dir, QStringLiteral("g.bmp"), 8, c.glyphs, qRgb(0, 128, 0))));
        const QImage glyph = GlyphFromBitmap(bitmap);
        EXPECT_EQ(glyph.size(), c.shown) << c.glyphs;
        EXPECT_EQ(glyph.pixel(3, 3), qRgb(0, 128, 0)) << c.glyphs;
        EXPECT_EQ(qAlpha(glyph.pixel(0, 7)), 0) << c.glyphs;
    }
}

TEST(HTTPButton, LoadAndSaveThroughTheButton)
{
    TempExeDir dir;
    const QString glyph = writeGlyphFile(dir, QStringLiteral("left.bmp"), 16, 1, qRgb(255, 0, 0));
    // The caption is stored with one byte per letter, five bytes for the five letters expected
    // below, so the reader must decode a single-byte Cyrillic code page and not UTF-8.
    const QString path = dir.write(QStringLiteral("cfg/CommandButtons/Влево.btn"),
                                   "[General]\r\nwidth=90\r\nheight=40\r\nGlyphFileName=" + QFile::encodeName(glyph)
                                       + "\r\nCaption=\xc2\xeb\xe5\xe2\xee\r\nRepeatInterval=300\r\nRepeatCommand=1\r\n"
                                         "[Command1]\r\nHost1=cam1\r\n[Command2]\r\nHost2=cam2\r\n");
    Rig rig;
    EXPECT_FALSE(rig.button->LoadFromFile(dir.filePath(QStringLiteral("missing.btn"))));
    // A failed load leaves the settings alone: the host is still the one the rig gave it.
    EXPECT_EQ(rig.button->CommandSet1().Host, QStringLiteral("one"));

    ASSERT_TRUE(rig.button->LoadFromFile(path));
    EXPECT_EQ(rig.button->size(), QSize(90, 40));
    EXPECT_EQ(rig.button->text(), QStringLiteral("Влево"));
    EXPECT_EQ(rig.button->Glyph().size(), QSize(16, 16));
    EXPECT_TRUE(rig.button->RepeatCommand());
    EXPECT_EQ(rig.button->RepeatInterval(), 300);
    EXPECT_EQ(rig.button->CommandSet1().Host, QStringLiteral("cam1"));
    EXPECT_EQ(rig.button->CommandSet2().Host, QStringLiteral("cam2"));

    // The caption is saved as it stands on the button.
    rig.button->setText(QStringLiteral("Налево"));
    const QString saved = dir.filePath(QStringLiteral("cfg/CommandButtons/Налево.btn"));
    ASSERT_TRUE(rig.button->SaveToFile(saved));
    TButtonSettings read;
    // The file is read back without the button, so the comparison covers what was really written
    // and not what the button remembers.
    ASSERT_TRUE(ButtonFile::Read(saved, &read));
    EXPECT_EQ(read.Caption, QStringLiteral("Налево"));
    EXPECT_EQ(read, rig.button->Settings());

    // Sizes a window cannot have are brought within what it can.
    const QString odd = dir.write(QStringLiteral("odd.btn"), "[General]\r\nwidth=-5\r\nheight=100000\r\n");
    ASSERT_TRUE(rig.button->LoadFromFile(odd));
    // Each side is limited on its own to 0 through 32767: -5 becomes 0 and 100000 becomes 32767.
    EXPECT_EQ(rig.button->size(), QSize(0, 32767));
}

TEST(HTTPButton, HostedButtonSendsBothSetsToTheDevice)
{
    TempExeDir dir;
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    FakeCamera::Script answer;
    answer.steps = {FakeCamera::Step::send("HTTP/1.0 200 OK\r\n\r\n"), FakeCamera::Step::close()};
    camera.setScript(answer);

    TButtonSettings settings = TButtonSettings::Initial();
    settings.Width = 100;
    settings.Height = 30;
    settings.Set1.Host = settings.Set2.Host = QStringLiteral("127.0.0.1");
    settings.Set1.Port = settings.Set2.Port = camera.port();
    settings.Set1.Path = QStringLiteral("/ptz.cgi?move=left");
    settings.Set2.Path = QStringLiteral("/ptz.cgi?move=stop");
    // POST moves the query out of the address: the request line ends up with /ptz.cgi alone and
    // the body holds "move=stop&", whereas GET keeps the query in the path.
    settings.Set2.CommandMethod = QStringLiteral("POST");
    const QString path = dir.filePath(QStringLiteral("cfg/CommandButtons/left.btn"));
    ASSERT_TRUE(ButtonFile::Write(path, settings));

    QWidget container;
    container.resize(320, 240);
    container.move(40, 30);
    THTTPButton *button = CreateCommandButtonControl(&container, path);
    container.show();
    EXPECT_EQ(button->parentWidget(), &container);
    EXPECT_EQ(button->geometry(), QRect(0, 0, 100, 30));
    EXPECT_TRUE(button->isVisible());

    QTest::mousePress(button, Qt::LeftButton);
    // Waiting for the first connection before the release fixes which request the device sees
    // first, so the list below can be checked by index.
    ASSERT_TRUE(camera.waitForConnections(1, 20000));
    QTest::mouseRelease(button, Qt::LeftButton);
    ASSERT_TRUE(camera.waitForFinishedConnections(2, 20000));
    const QList<QByteArray> requests = camera.requests();
    ASSERT_EQ(requests.size(), 2);
    // The bytes are compared with the request builder and then with literal text, because an error
    // in the builder would show up on both sides of the first comparison.
    EXPECT_EQ(requests.at(0), BuildCommandRequest(settings.Set1).bytes);
    EXPECT_TRUE(requests.at(0).startsWith("GET /ptz.cgi?move=left HTTP/1.0\r\n"));
    EXPECT_EQ(requests.at(1), BuildCommandRequest(settings.Set2).bytes);
    EXPECT_TRUE(requests.at(1).startsWith("POST /ptz.cgi HTTP/1.0\r\n"));
    EXPECT_TRUE(requests.at(1).endsWith("\r\n\r\nmove=stop&"));
}

// A button in a window that sends through a registry of its own, to a device on 127.0.0.1; the test
// ticks its repeat timer.
struct DeviceRig
{
    explicit DeviceRig(const TCommandSenders::Options &options, quint16 port)
        : senders(options)
    {
        auto timer = std::make_unique<FakeTimer>();
        this->timer = timer.get();
        button = new THTTPButton(&window, senders.NewButtonSender(), std::move(timer));
        TCommandSet on = button->CommandSet1();
        on.Host = QStringLiteral("127.0.0.1");
        on.Port = port;
        on.Path = QStringLiteral("/relay?state=on");
        // Copied after host and port are set, so the two sets differ only in the query that
        // stateOf looks for.
        TCommandSet off = on;
        off.Path = QStringLiteral("/relay?state=off");
        button->SetCommandSets(on, off);
        button->SetRepeatCommand(true);
        button->SetRepeatInterval(250);
        window.resize(100, 40);
        window.show();
    }

    // Declared first: it outlives the button's sender.
    TCommandSenders senders;
    QWidget window;
    THTTPButton *button = nullptr;
    FakeTimer *timer = nullptr;
};

QString stateOf(const QByteArray &request)
{
    return request.contains("state=off") ? QStringLiteral("off") : QStringLiteral("on");
}

TEST(HTTPButton, AHeldButtonKeepsRepeatingWithADeviceThatKeepsItsConnectionsOpen)
{
    FakeCamera device;
    device.setConcurrent(true);
    FakeCamera::Script keepAlive;
    // The length lets a client know the answer is complete after two bytes, although the
    // connection stays open.
    keepAlive.steps = {FakeCamera::Step::send("HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nOK"),
                       FakeCamera::Step::hold()};
    device.setScript(keepAlive);
    ASSERT_TRUE(device.start());
    DeviceRig rig({}, device.port());

    // Held for five seconds at 250 ms: the press and 20 ticks, each when the one before has ended.
    QTest::mousePress(rig.button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return rig.senders.Running() == 0; }));
    for (int tick = 1; tick <= 20; ++tick) {
        rig.timer->tick();
        // The sender must be idle before the next tick, because a tick may be dropped while
        // another send runs, and the exact count below would then fail.
        ASSERT_TRUE(waitFor([&] { return rig.senders.Running() == 0; })) << tick;
    }
    QTest::mouseRelease(rig.button, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return rig.senders.Running() == 0; }));

    // Every connection the device held open was closed by the sender once its answer was in.
    ASSERT_TRUE(device.waitForFinishedConnections(22, kWaitBoundMs));
    QStringList states;
    for (const QByteArray &request : device.requests())
        states << stateOf(request);
    // One press and 20 ticks make 21 "on" requests, followed by a single "off": 22 connections in
    // all.
    EXPECT_EQ(states, QStringList(21, QStringLiteral("on")) << QStringLiteral("off"));
}

TEST(HTTPButton, PressAndReleaseReachASlowDeviceInTheirOrder)
{
    // The device takes each connection late and answers late; the press's name takes a moment to look
    // up while the release's is known at once.
    FakeCamera device;
    device.setAcceptDelayMs(2);
    constexpr int clicks = 40;
    QList<FakeCamera::Script> scripts;
    // A click makes at most three connections, for press, tick and release, so 120 scripts are
    // enough for 40 clicks.
    for (int connection = 0; connection < 3 * clicks; ++connection) {
        FakeCamera::Script script;
        script.steps = {FakeCamera::Step::pause(connection % 4), FakeCamera::Step::send("HTTP/1.0 200 OK\r\n\r\n"),
                        FakeCamera::Step::close()};
        scripts << script;
    }
    device.setScripts(scripts);
    ASSERT_TRUE(device.start());
    // Captured by reference in the resolver, so it is declared before the rig and outlives the
    // senders that call it.
    std::atomic<int> lookups{0};
    TCommandSenders::Options options;
    options.limits.resolve = [&lookups](const QString &host, const StopEvent &stop) {
        // Only the press's host sleeps, for 1 to 4 ms in turn. The release is resolved at once and
        // would overtake its press if the two were not kept in order.
        if (host == QLatin1String("on.test"))
            stop.sleepMs(1 + lookups++ % 4);
        return quint32(htonl(INADDR_LOOPBACK));
    };
    DeviceRig rig(options, device.port());
    TCommandSet on = rig.button->CommandSet1();
    on.Host = QStringLiteral("on.test");
    rig.button->SetCommandSets(on, rig.button->CommandSet2());

    // Quick clicks, every other one with a repeat tick between press and release.
    for (int click = 0; click < clicks; ++click) {
        QTest::mousePress(rig.button, Qt::LeftButton);
        if (click % 2 == 1)
            rig.timer->tick();
        QTest::mouseRelease(rig.button, Qt::LeftButton);
        // Waiting here, after the release, keeps clicks apart from each other but leaves the order
        // within a click to the senders.
        ASSERT_TRUE(waitFor([&] { return rig.senders.Running() == 0; })) << click;
    }

    // Each click: its press, any tick that went, then its release.
    QString states;
    for (const QByteArray &request : device.requests())
        states += stateOf(request) + QLatin1Char(' ');
    // The tick is optional because it may be dropped while its press is still on the way. "on off
    // on on off " matches; an "off" ahead of its "on" does not.
    const QRegularExpression clickPattern(QStringLiteral("^(on (on )?off )+$"));
    EXPECT_TRUE(clickPattern.match(states).hasMatch()) << states.toStdString();
    // The pattern alone would accept missing clicks; 40 "off" entries prove that no release was
    // dropped.
    EXPECT_EQ(states.count(QStringLiteral("off")), clicks);
}

} // namespace
