// The desktop services on a real X server (the test's own Xvfb with two X screens): key grabs and
// synthetic key presses, another client holding a combination, the monitor list, bringing a window to
// the front.
#include "ForceForegroundWindow.h"
#include "GlobalHotKeys.h"
#include "MonitorList.h"
#include "Printers.h"
#include "WaitFor.h"
#include "X11TestClient.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

constexpr int kF5 = 116;
constexpr int kF9 = 120;

class X11Platform : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(client.IsConnected());
        ASSERT_TRUE(client.SetNumLock(false));
    }
    void TearDown() override
    {
        GlobalHotKeys::System().Unregister(&owner, 100);
        GlobalHotKeys::System().Unregister(&other, 100);
    }

    X11TestClient client;
    QObject owner;
    QObject other;
};

} // namespace

TEST_F(X11Platform, AGrabbedCombinationReportsItsOwnerWhateverTheLocks)
{
    GlobalHotKeys &keys = GlobalHotKeys::System();
    ASSERT_TRUE(keys.Register(&owner, 100, kF5, GlobalHotKeys::Ctrl));
    QSignalSpy activated(&keys, &GlobalHotKeys::Activated);

    client.TypeFunctionKey(kF5, GlobalHotKeys::Ctrl);
    ASSERT_TRUE(waitFor([&] { return activated.size() == 1; }));
    EXPECT_EQ(activated.at(0).at(0).value<const QObject *>(), &owner);
    EXPECT_EQ(activated.at(0).at(1).toInt(), 100);

    ASSERT_TRUE(client.SetNumLock(true));
    client.TypeFunctionKey(kF5, GlobalHotKeys::Ctrl);
    ASSERT_TRUE(waitFor([&] { return activated.size() == 2; })) << "Num Lock on";
    ASSERT_TRUE(client.SetNumLock(false));

    // Other modifiers are another combination; after the owner lets go nothing is reported.
    client.TypeFunctionKey(kF5, GlobalHotKeys::Ctrl | GlobalHotKeys::Shift);
    client.TypeFunctionKey(kF5, 0);
    keys.Unregister(&owner, 100);
    client.TypeFunctionKey(kF5, GlobalHotKeys::Ctrl);
    // A combination that is still held marks the end of what the server sent before it.
    ASSERT_TRUE(keys.Register(&other, 100, kF9, GlobalHotKeys::Alt));
    client.TypeFunctionKey(kF9, GlobalHotKeys::Alt);
    ASSERT_TRUE(waitFor([&] { return activated.size() == 3; }));
    EXPECT_EQ(activated.at(2).at(0).value<const QObject *>(), &other);
}

TEST_F(X11Platform, ACombinationAnotherClientHoldsIsRefusedAndALetGoOneIsFree)
{
    ASSERT_TRUE(client.GrabFunctionKey(kF9, GlobalHotKeys::Ctrl | GlobalHotKeys::Shift));
    EXPECT_FALSE(GlobalHotKeys::System().Register(&owner, 100, kF9, GlobalHotKeys::Ctrl | GlobalHotKeys::Shift));
    EXPECT_TRUE(GlobalHotKeys::System().Registrations().empty());

    // The refused registration left none of its grabs behind, and a granted one is given back whole.
    ASSERT_TRUE(GlobalHotKeys::System().Register(&owner, 100, kF5, GlobalHotKeys::Alt));
    EXPECT_FALSE(client.GrabFunctionKey(kF5, GlobalHotKeys::Alt));
    GlobalHotKeys::System().Unregister(&owner, 100);
    EXPECT_TRUE(client.GrabFunctionKey(kF5, GlobalHotKeys::Alt));
}

TEST_F(X11Platform, TheMonitorListHoldsEveryScreenPrimaryFirst)
{
    const QList<QRect> monitors = MonitorList::System().Monitors();
    ASSERT_EQ(monitors.size(), 2) << "the fixture's two X screens";
    EXPECT_EQ(monitors.at(0), QGuiApplication::primaryScreen()->geometry());
    EXPECT_EQ(monitors.at(0).size(), QSize(1280, 1024));
    EXPECT_EQ(monitors.at(1).size(), QSize(1024, 768));
}

TEST_F(X11Platform, ForceForegroundWindowActivatesAndRestores)
{
    QWidget first;
    first.setWindowTitle(QStringLiteral("first"));
    QWidget second;
    second.setWindowTitle(QStringLiteral("second"));
    second.show();
    first.show();
    ASSERT_TRUE(ForceForegroundWindow(first.windowHandle()));
    EXPECT_TRUE(first.isActiveWindow());

    EXPECT_TRUE(ForceForegroundWindow(second.windowHandle()));
    EXPECT_TRUE(second.isActiveWindow());
    EXPECT_FALSE(first.isActiveWindow());

    // Without a window manager only the window's own state tells it is minimised.
    first.showMinimized();
    ASSERT_TRUE(first.windowHandle()->windowStates().testFlag(Qt::WindowMinimized));
    EXPECT_TRUE(ForceForegroundWindow(first.windowHandle()));
    EXPECT_FALSE(first.windowHandle()->windowStates().testFlag(Qt::WindowMinimized));
    EXPECT_TRUE(first.isActiveWindow());

    first.hide();
    EXPECT_FALSE(ForceForegroundWindow(first.windowHandle(), 100)) << "a hidden window is not made active";
    EXPECT_FALSE(ForceForegroundWindow(nullptr));
}
