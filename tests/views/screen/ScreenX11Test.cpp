// Screens on a real X server (the test's own Xvfb): the hot key grabbed for real and typed through
// XTest, also with Num Lock on; two screens asking for one combination; a combination another client
// holds.
#include "ScreenTestSupport.h"

#include "WaitFor.h"
#include "X11TestClient.h"

#include <QGuiApplication>
#include <QTest>

namespace {

constexpr int kF5 = 116;

class ScreenX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(client.IsConnected());
        ASSERT_TRUE(client.SetNumLock(false));
        WriteViewFile(QStringLiteral("Один"));
        WriteViewFile(QStringLiteral("Два"));
    }

    void WriteViewFile(const QString &name)
    {
        exeDir.write(QStringLiteral("cfg/Views/%1.vw").arg(name), "[general]\r\nwidth=400\r\nheight=300\r\n");
    }

    // A shown screen with two views and Ctrl+F5 (or the given modifiers) as its hot key, on the system's
    // monitors and hot keys.
    std::unique_ptr<TVideoScreen> ShownScreen(int left, int modifiers = GlobalHotKeys::Ctrl)
    {
        auto screen = std::make_unique<TVideoScreen>();
        screen->SetFullScreen(false);
        screen->SetLeftScreen(left);
        screen->SetTopScreen(40);
        screen->SetWidthScreen(400);
        screen->SetHeightScreen(300);
        screen->SetViews({QStringLiteral("Один"), QStringLiteral("Два")});
        screen->SetKey(kF5);
        screen->SetCtrl(modifiers & GlobalHotKeys::Ctrl);
        screen->SetAlt(modifiers & GlobalHotKeys::Alt);
        screen->SetShift(modifiers & GlobalHotKeys::Shift);
        screen->SetActive(true);
        screen->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
        return screen;
    }

    TempExeDir exeDir;
    X11TestClient client;
};

} // namespace

TEST_F(ScreenX11, CtrlF5HidesAndShowsTheScreenAlsoWithNumLockOn)
{
    auto screen = ShownScreen(60);
    const QRect bounds = screen->geometry();

    client.TypeFunctionKey(kF5, GlobalHotKeys::Ctrl);
    ASSERT_TRUE(waitFor([&] { return !screen->isVisible(); }));
    client.TypeFunctionKey(kF5, GlobalHotKeys::Ctrl);
    ASSERT_TRUE(waitFor([&] { return screen->isVisible() && screen->isActiveWindow(); }));
    EXPECT_EQ(screen->geometry(), bounds);

    ASSERT_TRUE(client.SetNumLock(true));
    client.TypeFunctionKey(kF5, GlobalHotKeys::Ctrl);
    ASSERT_TRUE(waitFor([&] { return !screen->isVisible(); }));
    client.TypeFunctionKey(kF5, GlobalHotKeys::Ctrl);
    ASSERT_TRUE(waitFor([&] { return screen->isVisible(); }));
    ASSERT_TRUE(client.SetNumLock(false));

    // Enter typed at the keyboard reaches the shown screen.
    QTest::keyClick(screen->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(ShownView(*screen), 1);
}

TEST_F(ScreenX11, OfTwoScreensWithOneCombinationOnlyTheFirstResponds)
{
    auto first = ShownScreen(60);
    auto second = ShownScreen(600);
    // A third screen with its own combination marks when the server's key events have all arrived.
    auto marker = ShownScreen(1000, GlobalHotKeys::Shift);

    client.TypeFunctionKey(kF5, GlobalHotKeys::Ctrl);
    client.TypeFunctionKey(kF5, GlobalHotKeys::Shift);
    ASSERT_TRUE(waitFor([&] { return !marker->isVisible(); }));
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());

    // The second works otherwise: its views switch.
    second->NextView();
    EXPECT_EQ(ShownView(*second), 1);
}

TEST_F(ScreenX11, ACombinationAnotherClientHoldsIsRefusedAndTheScreenWorksOn)
{
    ASSERT_TRUE(client.GrabFunctionKey(kF5, GlobalHotKeys::Ctrl));
    auto screen = ShownScreen(60);
    EXPECT_TRUE(GlobalHotKeys::System().Registrations().empty());
    auto marker = ShownScreen(600, GlobalHotKeys::Shift);

    client.TypeFunctionKey(kF5, GlobalHotKeys::Ctrl);
    client.TypeFunctionKey(kF5, GlobalHotKeys::Shift);
    ASSERT_TRUE(waitFor([&] { return !marker->isVisible(); }));
    EXPECT_TRUE(screen->isVisible()) << "the other client got the key";

    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    QTest::keyClick(screen->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(ShownView(*screen), 1);
}
