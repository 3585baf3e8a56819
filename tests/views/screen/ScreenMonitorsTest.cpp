// The offscreen platform with two screens side by side (two-screens.json): the real monitor list reads
// them, and a screen placed on the second opens there.
#include "ScreenTestSupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

TEST(ScreenMonitors, TheSystemListReadsTheScreensAndAScreenOpensOnTheSecond)
{
    TempExeDir exeDir;
    const QList<QRect> monitors = MonitorList::System().Monitors();
    ASSERT_EQ(monitors, (QList<QRect>{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}));

    TVideoScreen screen(nullptr, nullptr);
    screen.SetFullScreen(false);
    screen.SetMonitorNumber(1);
    screen.SetLeftScreen(100);
    screen.SetWidthScreen(640);
    // Clear of the top edge, where the platform would keep a frame from going off-screen.
    screen.SetTopScreen(30);
    screen.SetActive(true);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    EXPECT_EQ(screen.geometry(), QRect(2020, 30, 640, 480));
    EXPECT_EQ(screen.windowHandle()->screen(), QGuiApplication::screens().at(1));

    screen.SetFullScreen(true);
    EXPECT_EQ(screen.geometry(), QRect(1920, 0, 1280, 1024));
    screen.SetMonitorNumber(3);
    EXPECT_EQ(screen.geometry(), QRect(0, 0, 1920, 1080)) << "an absent monitor means the primary";
    EXPECT_EQ(screen.windowHandle()->screen(), QGuiApplication::primaryScreen());
}
