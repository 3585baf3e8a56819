// Views on a screen: made live on activation and freed after, switched by the timer and Enter, the timer
// started and stopped by Space, keys seen before the focused child, closing that only hides, the
// context menu.
#include "ScreenTestSupport.h"

#include "view/ViewItem.h"
#include "WaitFor.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

class ScreenViews : public ScreenTest
{
protected:
    // Three view files of different sizes; the screen lists them with a name that has no file between.
    std::unique_ptr<TVideoScreen> MakeScreenOfThree()
    {
        // No two sizes are equal. The files have to exist before activation, which the caller
        // does, since the screen is returned inactive.
        WriteView(QStringLiteral("cfg/Views/Один.vw"), 400, 300);
        WriteView(QStringLiteral("cfg/Views/Два.vw"), 500, 200);
        WriteView(QStringLiteral("cfg/Views/Три.vw"), 300, 350);
        auto screen = MakeScreen();
        screen->SetFullScreen(false);
        screen->SetViews({QStringLiteral("Один"), QStringLiteral("Два"), QStringLiteral("Три")});
        return screen;
    }

    // Shows the screen as the active window, where focus and typed keys go.
    static void ShowActive(TVideoScreen *screen)
    {
        screen->show();
        screen->activateWindow();
        // A failed ASSERT leaves only this helper, not the test that called it, and the macro
        // requires a function returning void.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
    }

    // The shown view after each of `ticks` ticks of the switch timer.
    static std::vector<int> Ticks(TVideoScreen *screen, int ticks)
    {
        std::vector<int> shown;
        QTimer *timer = screen->SwitchTimer();
        // Connected after the screen's own handler, so it sees the view the tick switched to.
        const QMetaObject::Connection seen = QObject::connect(timer, &QTimer::timeout, [&] {
            shown.push_back(ShownView(*screen));
            // Stopped from within the last wanted tick, so no further tick can add an entry before
            // the wait notices.
            if (int(shown.size()) == ticks)
                timer->stop();
        });
        // Set on the QTimer itself, since SetTimerInterval would turn 1 into 10000 and each tick
        // would take ten seconds.
        timer->setInterval(1);
        timer->start();
        EXPECT_TRUE(waitFor([&] { return int(shown.size()) == ticks; }));
        // The handler refers to local variables of this function, while the timer lives on with
        // the screen. It has to be disconnected before they go out of scope.
        QObject::disconnect(seen);
        return shown;
    }
};

} // namespace

TEST_F(ScreenViews, ActivationMakesOneLiveViewPerNameTheFirstShown)
{
    WriteView(QStringLiteral("cfg/Views/Один.vw"), 400, 300);
    WriteView(QStringLiteral("cfg/Views/Два.vw"), 500, 200);
    WriteView(QStringLiteral("cfg/Views/Три.vw"), 300, 350);
    auto screen = MakeScreen();
    // The second name has no file. It still takes its place in the list, so the index of a view
    // equals the index of its name.
    screen->SetViews({QStringLiteral("Один"), QStringLiteral("Нет"), QStringLiteral("Два"), QStringLiteral("Три")});
    screen->SetActive(true);

    const QList<TView *> views = screen->ViewControls();
    ASSERT_EQ(views.size(), 4);
    // The second entry is the default view, 320 by 240 and named "View"; the others have the sizes
    // written above.
    const QList<QSize> sizes{{400, 300}, {320, 240}, {500, 200}, {300, 350}};
    const QStringList names{QStringLiteral("Один"), QStringLiteral("View"), QStringLiteral("Два"), QStringLiteral("Три")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(views.at(i)->geometry(), QRect(QPoint(0, 0), sizes.at(i))) << i << ": at 0,0 at its own size";
        EXPECT_EQ(views.at(i)->ViewName(), names.at(i)) << i << ": a name without a file gives the default view";
        EXPECT_TRUE(views.at(i)->Active()) << i;
        // isHidden tells whether a view itself was hidden. isVisible would be false for all four,
        // because the screen has not been shown.
        EXPECT_EQ(views.at(i)->isHidden(), i != 0) << i;
    }
    EXPECT_TRUE(screen->ViewBox()->widget()->isAncestorOf(views.at(0)));
    // The width comes from the second file and the height from the third. The area takes the
    // largest of each and not the size of one view.
    EXPECT_EQ(screen->ViewBox()->widget()->size(), QSize(500, 350)) << "scrolls to every view";

    // Leaving live mode frees them.
    QPointer<TView> first(views.at(0));
    screen->SetActive(false);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(screen->ViewControls().isEmpty());
    EXPECT_EQ(screen->Views().size(), 4) << "the names stay";
}

TEST_F(ScreenViews, AScreenWithoutViewsShowsItsBlackClient)
{
    auto screen = MakeScreen();
    screen->SetFullScreen(false);
    screen->SetActive(true);
    ShowActive(screen.get());
    EXPECT_TRUE(screen->ViewControls().isEmpty());
    // With no views there is nothing to switch to, and both this call and Enter have to cope with
    // the empty list.
    screen->NextView();
    QTest::keyClick(screen->windowHandle(), Qt::Key_Return);
    const QImage picture = screen->grab().toImage();
    // One point near the upper left corner and one near the lower right of the 640 by 480 client,
    // so black has to reach across it.
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(600, 450), QColor(Qt::black));
}

TEST_F(ScreenViews, TimerTicksCycleTheViewsAndOneViewStays)
{
    auto screen = MakeScreenOfThree();
    screen->SetActive(true);
    // View 0 is shown at the start, so the first tick gives 1, the third wraps from 2 to 0 and the
    // fourth begins the next round.
    EXPECT_EQ(Ticks(screen.get(), 4), (std::vector<int>{1, 2, 0, 1}));

    auto single = MakeScreen();
    // The file for this name was written by MakeScreenOfThree above, so the single view is a real
    // one.
    single->SetViews({QStringLiteral("Один")});
    single->SetActive(true);
    EXPECT_EQ(Ticks(single.get(), 2), (std::vector<int>{0, 0}));
    ShowActive(single.get());
    QTest::keyClick(single->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(ShownView(*single), 0) << "Enter neither";
}

TEST_F(ScreenViews, TheTimerRunsExactlyWhenTimerEnableSaysSo)
{
    auto screen = MakeScreenOfThree();
    // Here the setting comes before activation. The calls further down change it on a live screen,
    // and the timer has to follow both ways.
    screen->SetTimerEnable(true);
    screen->SetActive(true);
    EXPECT_TRUE(screen->SwitchTimer()->isActive());
    EXPECT_EQ(screen->SwitchTimer()->interval(), 10000);
    screen->SetTimerEnable(false);
    EXPECT_FALSE(screen->SwitchTimer()->isActive());
    // The interval changes while the timer is stopped, and the next start has to use it instead of
    // the 10000 it ran with before.
    screen->SetTimerInterval(45000);
    screen->SetTimerEnable(true);
    EXPECT_TRUE(screen->SwitchTimer()->isActive());
    EXPECT_EQ(screen->SwitchTimer()->interval(), 45000);
}

TEST_F(ScreenViews, SpaceStartsAndStopsTheTimerOnlyWhenAllowed)
{
    auto screen = MakeScreenOfThree();
    screen->SetActive(true);
    ShowActive(screen.get());
    ASSERT_FALSE(screen->SwitchTimer()->isActive());

    // The key is sent to the native window, so it takes the same path to the screen as typed
    // input.
    QTest::keyClick(screen->windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(screen->SwitchTimer()->isActive());
    // Space acts on the running timer and not on the setting, so TimerEnable stays false while the
    // timer runs.
    EXPECT_FALSE(screen->TimerEnable()) << "the setting stays";
    QTest::keyClick(screen->windowHandle(), Qt::Key_Space);
    EXPECT_FALSE(screen->SwitchTimer()->isActive());

    screen->SetSpaceEnableAutoSwitchViews(false);
    QTest::keyClick(screen->windowHandle(), Qt::Key_Space);
    EXPECT_FALSE(screen->SwitchTimer()->isActive()) << "Space is inert";
    // The timer now runs by its setting. If Space still had an effect, the next press would stop
    // it, which the earlier check on a stopped timer could not show.
    screen->SetTimerEnable(true);
    QTest::keyClick(screen->windowHandle(), Qt::Key_Space);
    EXPECT_TRUE(screen->SwitchTimer()->isActive());
    EXPECT_EQ(ShownView(*screen), 0);
}

TEST_F(ScreenViews, EnterSwitchesBeforeTheFocusedChildWhichStillGetsIt)
{
    auto screen = MakeScreenOfThree();
    screen->SetActive(true);
    // Another screen sees the keys typed into this one go by, and leaves them alone.
    auto other = MakeScreenOfThree();
    other->SetActive(true);
    ShowActive(screen.get());
    // The edit belongs to the first view, so it sits deep inside the screen and takes the focus
    // away from it.
    auto *edit = new QLineEdit(screen->ViewControls().at(0));
    edit->show();
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    QSignalSpy returned(edit, &QLineEdit::returnPressed);

    QTest::keyClick(screen->windowHandle(), Qt::Key_Return);
    // One press has to do both: switch from view 0 to 1 and still reach the edit, which reports it
    // as returnPressed.
    EXPECT_EQ(ShownView(*screen), 1);
    EXPECT_EQ(returned.count(), 1) << "the child got the key after the screen";

    // A key the child passes on to its parents switches once, not once per parent.
    QTest::keyClick(screen->windowHandle(), Qt::Key_Enter);
    EXPECT_EQ(ShownView(*screen), 2);
    // The third press wraps from 2 to 0. Return and the Enter key of the keypad count alike.
    QTest::keyClick(screen->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(ShownView(*screen), 0);
    // The other screen is live and has three views too, so it would have switched had it taken
    // keys meant for another window.
    EXPECT_EQ(ShownView(*other), 0);
}

TEST_F(ScreenViews, ClosingOnlyHidesAndShowScreenKeepsTheGeometry)
{
    auto screen = MakeScreenOfThree();
    screen->SetLeftScreen(50);
    screen->SetTopScreen(60);
    screen->SetActive(true);
    ShowActive(screen.get());
    const QRect bounds = screen->geometry();
    ASSERT_EQ(bounds, QRect(50, 60, 640, 480));

    // close returns false because the close event is refused. Hiding is all that happens, and the
    // screen and its views remain live.
    EXPECT_FALSE(screen->close());
    EXPECT_FALSE(screen->isVisible());
    EXPECT_TRUE(screen->Active());
    EXPECT_TRUE(screen->ViewControls().at(0)->Active()) << "the views stay live";

    // The hidden window is moved away and put back, and ShowScreen then has to show it with the
    // geometry it has.
    screen->move(300, 300);
    screen->setGeometry(bounds);
    screen->ShowScreen();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->geometry(), bounds);
}

TEST_F(ScreenViews, TheContextMenuIsTheOneGiven)
{
    auto screen = MakeScreen();
    screen->SetFullScreen(false);
    ShowActive(screen.get());
    // The event carries the position twice, within the widget and on the desktop, and is delivered
    // straight to the screen without a mouse.
    QContextMenuEvent plain(QContextMenuEvent::Mouse, QPoint(20, 20), screen->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(screen.get(), &plain);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "none by default";

    QMenu menu;
    menu.addAction(QStringLiteral("Выход"));
    screen->SetPopupMenu(&menu);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), screen->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(screen.get(), &event);
    EXPECT_TRUE(waitFor([&] { return menu.isVisible(); }));
    // An open popup takes the input, so it is closed before the window beneath it is destroyed.
    menu.close();
}

TEST_F(ScreenViews, ARightClickOnALiveContainerOpensTheScreensMenu)
{
    // A view that one container covers whole: the screen's menu is reached through it.
    exeDir.write(QStringLiteral("cfg/Views/Один.vw"), "[general]\r\nwidth=400\r\nheight=300\r\n[1]\r\nItemName=\r\n"
                                                       "ItemType=Camera\r\nleft=0\r\ntop=0\r\nwidth=400\r\nheight=300\r\n");
    auto screen = MakeScreen();
    screen->SetFullScreen(false);
    screen->SetViews({QStringLiteral("Один")});
    QMenu menu;
    menu.addAction(QStringLiteral("Выход"));
    // The menu is given before activation, when no container exists yet. The container made
    // afterwards still has to lead to it.
    screen->SetPopupMenu(&menu);
    screen->SetActive(true);
    ShowActive(screen.get());
    // Both sizes are asserted because front on an empty list is undefined.
    ASSERT_EQ(screen->ViewControls().size(), 1);
    ASSERT_EQ(screen->ViewControls().front()->Items().size(), 1);
    TViewItem *container = screen->ViewControls().front()->Items().front();

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(50, 50), container->mapToGlobal(QPoint(50, 50)));
    // Sent to the container and not to the screen, so the menu opens only if the request is passed
    // up from there.
    QApplication::sendEvent(container, &event);
    ASSERT_TRUE(waitFor([&] { return menu.isVisible(); }));
    // The menu opens at the desktop position of the click, so the point 50,50 must still be
    // measured from the container when the screen handles it.
    EXPECT_EQ(menu.pos(), container->mapToGlobal(QPoint(50, 50)));
    // The container has a menu of its own. On a live view that one has to stay closed, or two
    // menus would answer one click.
    EXPECT_FALSE(container->ContextMenu()->isVisible());
    menu.close();
}
