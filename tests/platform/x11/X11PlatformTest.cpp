// The desktop services on a real X server (the test's own Xvfb with two X screens): key grabs and
// synthetic key presses, another client holding a combination, the monitor list, bringing a window to
// the front, finding top-level windows by their title.
#include "ForceForegroundWindow.h"
#include "GlobalHotKeys.h"
#include "MonitorList.h"
#include "Printers.h"
#include "WaitFor.h"
#include "X11TestClient.h"
#include "X11Windows.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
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

TEST_F(X11Platform, TopLevelWindowsAreFoundByTheirExactTitleOfEitherProperty)
{
    xcb_connection_t *own = X11Windows::ApplicationConnection();
    ASSERT_NE(own, nullptr);
    const QString title = QStringLiteral("Пост охраны 1");

    // Another client's windows: one titled by _NET_WM_NAME alone, one by WM_NAME alone (Latin-1), one
    // whose _NET_WM_NAME differs from its WM_NAME (the first wins), one with the title in other letter
    // case, and a child window, which is no top-level window.
    const xcb_window_t byNetName = client.CreateWindow();
    client.SetTextProperty(byNetName, "_NET_WM_NAME", "UTF8_STRING", title.toUtf8());
    const xcb_window_t byWmName = client.CreateWindow();
    client.SetTextProperty(byWmName, "WM_NAME", "STRING", QByteArray("Caf\xe9 window"));
    const xcb_window_t both = client.CreateWindow();
    client.SetTextProperty(both, "_NET_WM_NAME", "UTF8_STRING", QByteArray("другое"));
    client.SetTextProperty(both, "WM_NAME", "STRING", title.toUtf8());
    const xcb_window_t otherCase = client.CreateWindow();
    client.SetTextProperty(otherCase, "_NET_WM_NAME", "UTF8_STRING", title.toUpper().toUtf8());
    const xcb_window_t compound = client.CreateWindow();
    client.SetTextProperty(compound, "WM_NAME", "COMPOUND_TEXT", QByteArray("plain ascii"));
    const xcb_window_t child = client.CreateWindow(byNetName);
    client.SetTextProperty(child, "_NET_WM_NAME", "UTF8_STRING", title.toUtf8());

    EXPECT_EQ(X11Windows::FindTopLevelWindows(own, title), std::vector<xcb_window_t>{byNetName});
    EXPECT_EQ(X11Windows::FindTopLevelWindow(own, QStringLiteral("Café window")), byWmName);
    EXPECT_EQ(X11Windows::FindTopLevelWindow(own, QStringLiteral("plain ascii")), compound);
    EXPECT_EQ(X11Windows::FindTopLevelWindow(own, QStringLiteral("другое")), both);
    EXPECT_EQ(X11Windows::FindTopLevelWindow(own, title.left(5)), XCB_WINDOW_NONE) << "no prefix match";
    EXPECT_EQ(X11Windows::WindowTitle(own, child), title);
    EXPECT_EQ(X11Windows::WindowMapState(own, byNetName), X11Windows::MapState::Unmapped);

    // A Qt window that is never shown still has its native window, titled, once it is created; shown,
    // it is mapped. Found over the other client's connection as well.
    QWidget hidden;
    hidden.setWindowTitle(QStringLiteral("Скрытое окно"));
    hidden.winId();
    QWidget shown;
    shown.setWindowTitle(QStringLiteral("Открытое окно"));
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    const xcb_window_t hiddenWindow = X11Windows::FindTopLevelWindow(client.Connection(), QStringLiteral("Скрытое окно"));
    EXPECT_EQ(hiddenWindow, xcb_window_t(hidden.winId()));
    EXPECT_EQ(X11Windows::WindowMapState(client.Connection(), hiddenWindow), X11Windows::MapState::Unmapped);
    const xcb_window_t shownWindow = X11Windows::FindTopLevelWindow(client.Connection(), QStringLiteral("Открытое окно"));
    EXPECT_EQ(shownWindow, xcb_window_t(shown.winId()));
    EXPECT_EQ(X11Windows::WindowMapState(client.Connection(), shownWindow), X11Windows::MapState::Viewable);

    // A window on the second X screen is a top-level window too.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(client.Connection()));
    ASSERT_EQ(screens.rem, 2);
    xcb_screen_next(&screens);
    const xcb_window_t onSecond = client.CreateWindow(screens.data->root);
    client.SetTextProperty(onSecond, "_NET_WM_NAME", "UTF8_STRING", QByteArray("second screen"));
    EXPECT_EQ(X11Windows::FindTopLevelWindow(own, QStringLiteral("second screen")), onSecond);

    // Gone windows: no title, no state; the others are still found.
    client.DestroyWindow(byWmName);
    EXPECT_EQ(X11Windows::WindowTitle(own, byWmName), std::nullopt);
    EXPECT_EQ(X11Windows::WindowMapState(own, byWmName), X11Windows::MapState::Gone);
    EXPECT_EQ(X11Windows::FindTopLevelWindow(own, QStringLiteral("Café window")), XCB_WINDOW_NONE);
    EXPECT_EQ(X11Windows::FindTopLevelWindow(own, title), byNetName);
    EXPECT_EQ(X11Windows::FindTopLevelWindow(nullptr, title), XCB_WINDOW_NONE);
}

TEST_F(X11Platform, AWindowInAWindowManagersFrameIsFoundAndTheTopmostComesFirst)
{
    xcb_connection_t *own = X11Windows::ApplicationConnection();
    const QString title = QStringLiteral("В рамке");
    // A frame as a window manager makes it: a root child without WM_STATE holding, one level down, the
    // program's window, which carries WM_STATE and the title.
    const xcb_window_t frame = client.CreateWindow();
    const xcb_window_t decoration = client.CreateWindow(frame);
    const xcb_window_t framed = client.CreateWindow(decoration);
    client.SetTextProperty(framed, "_NET_WM_NAME", "UTF8_STRING", title.toUtf8());
    client.SetTextProperty(framed, "WM_STATE", "WM_STATE", QByteArray("\x01\0\0\0\0\0\0\0", 8));
    EXPECT_EQ(X11Windows::FindTopLevelWindow(own, title), framed);

    // Made later, so higher in the stack: the topmost comes first.
    const xcb_window_t plain = client.CreateWindow();
    client.SetTextProperty(plain, "_NET_WM_NAME", "UTF8_STRING", title.toUtf8());
    EXPECT_EQ(X11Windows::FindTopLevelWindows(own, title), (std::vector<xcb_window_t>{plain, framed}));
    const std::vector<xcb_window_t> clients = X11Windows::ClientWindows(own);
    EXPECT_NE(std::find(clients.begin(), clients.end(), framed), clients.end());
    EXPECT_EQ(std::find(clients.begin(), clients.end(), frame), clients.end()) << "the frame stands for its client";
    const std::vector<xcb_window_t> topLevels = X11Windows::TopLevelWindows(own);
    EXPECT_NE(std::find(topLevels.begin(), topLevels.end(), frame), topLevels.end());
}

TEST_F(X11Platform, TitlesInAnotherEncodingOrTooLongMatchNothing)
{
    xcb_connection_t *own = X11Windows::ApplicationConnection();
    const xcb_window_t compound = client.CreateWindow();
    client.SetTextProperty(compound, "WM_NAME", "COMPOUND_TEXT", QByteArray("\x1b-L\xbf\xde\xe1\xe2"));
    EXPECT_EQ(X11Windows::WindowTitle(own, compound), std::nullopt);
    const xcb_window_t atomList = client.CreateWindow();
    client.SetTextProperty(atomList, "_NET_WM_NAME", "ATOM", QByteArray("abcd"));
    EXPECT_EQ(X11Windows::WindowTitle(own, atomList), std::nullopt);
    const xcb_window_t untitled = client.CreateWindow();
    EXPECT_EQ(X11Windows::WindowTitle(own, untitled), std::nullopt);

    const QByteArray longTitle(X11Windows::kMaxTitleBytes + 1, 'x');
    const xcb_window_t tooLong = client.CreateWindow();
    client.SetTextProperty(tooLong, "_NET_WM_NAME", "UTF8_STRING", longTitle);
    EXPECT_EQ(X11Windows::WindowTitle(own, tooLong), std::nullopt);
    EXPECT_EQ(X11Windows::FindTopLevelWindow(own, QString::fromLatin1(longTitle)), XCB_WINDOW_NONE);
    const xcb_window_t longest = client.CreateWindow();
    client.SetTextProperty(longest, "_NET_WM_NAME", "UTF8_STRING", longTitle.chopped(1));
    EXPECT_EQ(X11Windows::FindTopLevelWindow(own, QString::fromLatin1(longTitle.chopped(1))), longest);
}
