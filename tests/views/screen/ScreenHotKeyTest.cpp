// The screen's hot key over the fake service: registered while active under identifier 100 with its
// modifiers, again on every change, never for no key, dropped on destruction; pressing it hides and
// shows the screen; two screens with one combination.
#include "ScreenTestSupport.h"

#include <QTest>

namespace {

// The key code of F5 in the numbering the screen uses, where F1 is 112 and F12 is 123.
constexpr int kF5 = 116;

class ScreenHotKey : public ScreenTest
{
protected:
    // The one registration held, as (owner, id, key, modifiers); fails the test when there are more.
    std::optional<GlobalHotKeys::Registration> Held() const
    {
        // A function that returns a value cannot use ASSERT, so too many registrations are
        // reported here and the first is still returned.
        EXPECT_LE(hotKeys.Registrations().size(), 1u);
        if (hotKeys.Registrations().empty())
            return std::nullopt;
        // Returned as a copy, so a result stays readable after the screen has registered again.
        return hotKeys.Registrations().front();
    }
};

} // namespace

TEST_F(ScreenHotKey, ActivationRegistersItAndEveryKeySettingRegistersAgain)
{
    auto screen = MakeScreen();
    screen->SetKey(kF5);
    screen->SetCtrl(true);
    screen->SetAlt(true);
    EXPECT_FALSE(Held()) << "a screen that shows nothing holds no key";

    screen->SetActive(true);
    // Every check below dereferences the result of Held, so the test has to stop here when nothing
    // is registered.
    ASSERT_TRUE(Held());
    EXPECT_EQ(Held()->owner, screen.get());
    EXPECT_EQ(Held()->id, 100);
    EXPECT_EQ(Held()->key, kF5);
    EXPECT_EQ(Held()->modifiers, GlobalHotKeys::Ctrl | GlobalHotKeys::Alt);

    // On an active screen each setter has to drop the old combination before taking the new one. A
    // leftover would make two registrations, which Held reports.
    screen->SetKey(123);
    EXPECT_EQ(Held()->key, 123);
    screen->SetShift(true);
    EXPECT_EQ(Held()->modifiers, GlobalHotKeys::Ctrl | GlobalHotKeys::Alt | GlobalHotKeys::Shift);
    screen->SetCtrl(false);
    EXPECT_EQ(Held()->modifiers, GlobalHotKeys::Alt | GlobalHotKeys::Shift);
    screen->SetAlt(false);
    EXPECT_EQ(Held()->modifiers, GlobalHotKeys::Shift);
    // Registrations and grabbed combinations are looked at separately. After four changes only F12
    // with Shift may still be grabbed, although each step before it had a different combination.
    EXPECT_EQ(hotKeys.Grabbed(), (std::vector<std::pair<int, int>>{{123, GlobalHotKeys::Shift}})) << "the old grabs went";

    screen->SetKey(0);
    EXPECT_FALSE(Held()) << "0 is no hot key";
    EXPECT_TRUE(hotKeys.Grabbed().empty());
    screen->SetKey(112);
    EXPECT_TRUE(Held());

    screen->SetActive(false);
    EXPECT_FALSE(Held());
    // Activated again so that a registration exists when the screen is destroyed; otherwise the
    // checks after it would hold without the destructor doing anything.
    screen->SetActive(true);
    screen.reset();
    EXPECT_FALSE(Held()) << "destruction lets it go";
    EXPECT_TRUE(hotKeys.Grabbed().empty());
}

TEST_F(ScreenHotKey, AKeyOutsideF1ToF12FromAFileRegistersNothing)
{
    // All but 0 can reach the screen only through a file, since SetKey ignores them. The range
    // therefore has to be tested again when the key is registered: 111 and 124 are the nearest
    // values outside it.
    for (const char *key : {"0", "111", "124", "-1", "65"}) {
        auto screen = MakeScreen();
        ASSERT_TRUE(screen->LoadFromFile(WriteScreen(QStringLiteral("k.sc"), QStringLiteral("[Key]\r\nKey=%1\r\nCtrl=1\r\n")
                                                                                 .arg(QLatin1String(key)))));
        screen->SetActive(true);
        EXPECT_FALSE(Held()) << key;
        EXPECT_TRUE(hotKeys.Grabbed().empty()) << key;
    }
}

TEST_F(ScreenHotKey, TheHotKeyHidesTheScreenAndBringsItBackToTheFront)
{
    auto screen = MakeScreen();
    // Windowed at a place of its own, so that the geometry compared later says something. A full
    // screen would have the monitor's bounds in any case.
    screen->SetFullScreen(false);
    screen->SetLeftScreen(120);
    screen->SetTopScreen(80);
    screen->SetKey(kF5);
    screen->SetCtrl(true);
    screen->SetActive(true);
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen.get()));
    // Taken after the window is exposed, when the platform has finished placing it.
    const QRect bounds = screen->geometry();

    hotKeys.Press(kF5, GlobalHotKeys::Ctrl);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_TRUE(screen->Active()) << "hidden, not closed";

    // Another window has the focus meanwhile; the screen comes back in front of it.
    QWidget other;
    other.show();
    other.activateWindow();
    // The other window must really be active first; only then does isActiveWindow below show that
    // the hot key brought the screen to the front.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    hotKeys.Press(kF5, GlobalHotKeys::Ctrl);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->geometry(), bounds);
    EXPECT_TRUE(screen->isActiveWindow());

    // The key is the same and only the modifier differs. Both have to match, or this press would
    // hide the screen again.
    hotKeys.Press(kF5, GlobalHotKeys::Shift);
    EXPECT_TRUE(screen->isVisible()) << "another combination";
}

TEST_F(ScreenHotKey, OfTwoScreensWithOneCombinationTheFirstKeepsIt)
{
    auto first = MakeScreen();
    auto second = MakeScreen();
    // The order of the loop decides the outcome: first is activated before second, so it takes F5
    // and the later request is refused.
    for (TVideoScreen *screen : {first.get(), second.get()}) {
        screen->SetFullScreen(false);
        screen->SetKey(kF5);
        screen->SetActive(true);
        screen->show();
    }
    ASSERT_EQ(hotKeys.Registrations().size(), 1u);
    EXPECT_EQ(hotKeys.Registrations().front().owner, first.get());

    // No modifier was set on either screen, so the combination is F5 with 0.
    hotKeys.Press(kF5, 0);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible()) << "the second has no hot key but works otherwise";
}

TEST_F(ScreenHotKey, ACombinationAnotherProgramHoldsLeavesTheScreenWithout)
{
    // The combination is occupied before the screen asks for it, so the registration made by
    // SetActive fails.
    hotKeys.HoldElsewhere(kF5, GlobalHotKeys::Alt);
    auto screen = MakeScreen();
    screen->SetKey(kF5);
    screen->SetAlt(true);
    screen->SetActive(true);
    EXPECT_FALSE(Held());
    EXPECT_EQ(screen->ViewControls().size(), 0);
    // Dropping Alt changes the request from Alt+F5, which is taken, to plain F5, which is free.
    // The failed attempt must not keep later ones from being made.
    screen->SetAlt(false);
    EXPECT_TRUE(Held()) << "a free combination is taken on the next change";
}
