// Placement over the fake monitor list: the monitor's offset, full screen without a frame, fixed and
// sizeable frames, the topmost band, an absent monitor, bounds, and monitors that come and go.
#include "ScreenTestSupport.h"

#include <QTest>

namespace {

const QRect kPrimary(0, 0, 1920, 1080);
// Starts where the primary ends and has another size, so a geometry shows which monitor was used.
const QRect kSecond(1920, 0, 1280, 1024);

bool Has(const QWidget &window, Qt::WindowType flag)
{
    return window.windowFlags().testFlag(flag);
}

} // namespace

TEST_F(ScreenTest, PlacementFollowsTheMonitorAndTheFrameSettings)
{
    monitors.SetMonitors({kPrimary, kSecond});
    // Left and top count from the corner of the chosen monitor, while expected is in desktop
    // coordinates.
    struct Case
    {
        const char *what;
        int monitor;
        bool fullScreen, fixedSize, alwaysOnTop;
        int left, top, width, height;
        QRect expected;
    };
    // On the second monitor a left of 100 gives 1920 + 100 = 2020, and -100 gives 1820, which lies
    // on the primary. The bound applies to the sum: 1920 + 32000 = 33920 becomes 32767, though
    // 32000 alone would fit. A size of 0 or -5 becomes 1.
    const Case cases[] = {
        {"second monitor at 1920", 1, false, false, true, 100, 0, 640, 480, QRect(2020, 0, 640, 480)},
        {"offsets from its top too", 1, false, true, false, 10, 24, 320, 240, QRect(1930, 24, 320, 240)},
        {"negative offsets are kept", 1, false, false, true, -100, -10, 640, 480, QRect(1820, -10, 640, 480)},
        {"full screen covers the monitor", 1, true, false, true, 100, 0, 640, 480, kSecond},
        {"full screen on the primary", 0, true, true, false, 100, 0, 640, 480, kPrimary},
        {"an absent monitor means the primary", 7, false, false, true, 100, 50, 640, 480, QRect(100, 50, 640, 480)},
        {"absent, full screen", 2, true, false, true, 0, 0, 640, 480, kPrimary},
        {"no size is the smallest window", 0, false, false, true, 0, 0, 0, -5, QRect(0, 0, 1, 1)},
        {"sizes stop at 32767", 0, false, false, true, 0, 0, 40000, 32768, QRect(0, 0, 32767, 32767)},
        {"positions stop at 32767", 1, false, false, true, 32000, -40000, 10, 10, QRect(32767, -32767, 10, 10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The screen is neither activated nor shown here, so the setters alone have to place it
        // and choose its frame.
        auto screen = MakeScreen();
        screen->SetFixedSize(c.fixedSize);
        screen->SetMonitorNumber(c.monitor);
        screen->SetLeftScreen(c.left);
        screen->SetTopScreen(c.top);
        screen->SetWidthScreen(c.width);
        screen->SetHeightScreen(c.height);
        screen->SetAlwaysOnTop(c.alwaysOnTop);
        // The opposite value goes first so that the next call is a real change. The final
        // placement then happens with all other settings in force, whatever the starting value of
        // full screen.
        screen->SetFullScreen(!c.fullScreen);
        screen->SetFullScreen(c.fullScreen);
        EXPECT_EQ(screen->MonitorNumber(), c.monitor) << "kept";
        EXPECT_EQ(screen->geometry(), c.expected);

        EXPECT_EQ(Has(*screen, Qt::FramelessWindowHint), c.fullScreen);
        EXPECT_EQ(Has(*screen, Qt::WindowStaysOnTopHint), c.alwaysOnTop);
        EXPECT_EQ(Has(*screen, Qt::WindowTitleHint), !c.fullScreen);
        EXPECT_EQ(Has(*screen, Qt::WindowSystemMenuHint), !c.fullScreen);
        EXPECT_EQ(Has(*screen, Qt::WindowMinimizeButtonHint), !c.fullScreen);
        // The maximize button needs both a frame and a size that may change, so full screen and
        // fixed size each remove it.
        EXPECT_EQ(Has(*screen, Qt::WindowMaximizeButtonHint), !c.fullScreen && !c.fixedSize);
        // Full screen overrides the fixed size. The row with both set expects the limits to be
        // open, as they would otherwise hold the window to one size.
        const bool fixed = !c.fullScreen && c.fixedSize;
        EXPECT_EQ(screen->minimumSize() == screen->maximumSize(), fixed) << "only a fixed window cannot be sized";
    }
}

TEST_F(ScreenTest, ASettingChangedOnAShownScreenPlacesItAgainAndKeepsItShown)
{
    monitors.SetMonitors({kPrimary, kSecond});
    auto screen = MakeScreen();
    screen->SetFullScreen(false);
    // Clear of the monitor's edges, where the platform would keep a frame from going off-screen.
    screen->SetLeftScreen(10);
    screen->SetTopScreen(20);
    screen->SetActive(true);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    EXPECT_EQ(screen->geometry(), QRect(10, 20, 640, 480));

    // Qt hides a widget when its window flags change, so the screen has to show itself again after
    // every such setting.
    screen->SetAlwaysOnTop(false);
    EXPECT_FALSE(Has(*screen, Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(screen->isVisible()) << "shown again with its new flags";
    screen->SetAlwaysOnTop(true);
    EXPECT_TRUE(Has(*screen, Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(screen->isVisible());

    screen->SetMonitorNumber(1);
    screen->SetLeftScreen(100);
    // The top of 20 set earlier still counts, and the left is now measured from the second
    // monitor: 1920 + 100 = 2020.
    EXPECT_EQ(screen->geometry(), QRect(2020, 20, 640, 480));
    screen->SetFullScreen(true);
    EXPECT_EQ(screen->geometry(), kSecond);
    EXPECT_TRUE(screen->isVisible());

    // The monitor goes away and comes back: the screen moves to the primary and back.
    monitors.SetMonitors({kPrimary});
    // Checked without waiting, so the screen has to react within the call that changes the list.
    EXPECT_EQ(screen->geometry(), kPrimary);
    // The stored number stays 1 while the primary stands in for the absent monitor. That is what
    // lets the screen return when the second monitor is listed again.
    EXPECT_EQ(screen->MonitorNumber(), 1);
    monitors.SetMonitors({kPrimary, kSecond});
    EXPECT_EQ(screen->geometry(), kSecond);
}

TEST_F(ScreenTest, LoadingPlacesNothingUntilTheScreenIsActive)
{
    monitors.SetMonitors({kPrimary, kSecond});
    auto screen = MakeScreen();
    const QRect before = screen->geometry();
    ASSERT_TRUE(screen->LoadFromFile(WriteScreen(QStringLiteral("p.sc"),
                                                 QStringLiteral("[Position]\r\nFullScreen=0\r\nLeftScreen=100\r\nTopScreen=30\r\n"
                                                                "WidthScreen=800\r\nHeightScreen=600\r\nFixedSize=1\r\n"))));
    // Unlike the setters, loading only stores the values. The window keeps its old bounds until
    // SetActive applies them together.
    EXPECT_EQ(screen->geometry(), before);
    screen->SetActive(true);
    // The file names no monitor, so the offsets count from the primary at 0,0.
    EXPECT_EQ(screen->geometry(), QRect(100, 30, 800, 600));
    EXPECT_FALSE(Has(*screen, Qt::WindowMaximizeButtonHint));
}
