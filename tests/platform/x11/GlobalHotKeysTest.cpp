// The hot-key service's own rules, over the fake window system; and the service the offscreen platform
// gets, which refuses everything.
#include "FakeHotKeys.h"

#include <QGuiApplication>
#include <QObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Function keys are numbered from 112 for F1, so F5 is 112 + 4 = 116.
constexpr int kF5 = 116;

} // namespace

TEST(GlobalHotKeys, AcceptsOnlyF1ToF12WithTheThreeModifiers)
{
    FakeHotKeys keys;
    QObject owner;
    struct Case
    {
        int key;
        int modifiers;
        bool granted;
    };
    // Both ends of the range are tried with the first codes outside it, 111 and 124. The bad
    // modifiers 8 and -1 go with a valid key, so only they can cause the refusal.
    const Case cases[] = {{112, 0, true}, {123, GlobalHotKeys::Alt | GlobalHotKeys::Ctrl | GlobalHotKeys::Shift, true},
                          {111, 0, false}, {124, 0, false},  {0, 0, false},
                          {-1, 0, false},  {kF5, 8, false},  {kF5, -1, false}};
    for (const Case &c : cases) {
        EXPECT_EQ(keys.Register(&owner, 1, c.key, c.modifiers), c.granted) << c.key << " " << c.modifiers;
        // Every round uses the same owner and id: granting 123 replaces 112 and the count stays 1,
        // then refusing 111 brings it to 0.
        EXPECT_EQ(keys.Grabbed().size(), c.granted ? 1u : 0u) << "a refusal holds nothing, also not the key before";
    }
}

TEST(GlobalHotKeys, OneOwnerPerCombinationInTheProcess)
{
    FakeHotKeys keys;
    QObject first, second;
    ASSERT_TRUE(keys.Register(&first, 100, kF5, GlobalHotKeys::Ctrl));
    EXPECT_FALSE(keys.Register(&second, 100, kF5, GlobalHotKeys::Ctrl)) << "the window system would grant it twice";
    EXPECT_TRUE(keys.Register(&second, 100, kF5, GlobalHotKeys::Shift)) << "another combination";
    ASSERT_EQ(keys.Grabbed().size(), 2u);

    QSignalSpy activated(&keys, &GlobalHotKeys::Activated);
    keys.Press(kF5, GlobalHotKeys::Ctrl);
    // Nobody holds Ctrl with Shift, so three presses must give only two signals.
    keys.Press(kF5, GlobalHotKeys::Ctrl | GlobalHotKeys::Shift);
    keys.Press(kF5, GlobalHotKeys::Shift);
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated.at(0).at(0).value<const QObject *>(), &first);
    EXPECT_EQ(activated.at(1).at(0).value<const QObject *>(), &second);

    // Once the first lets go, the combination is free again.
    keys.Unregister(&first, 100);
    EXPECT_EQ(keys.Grabbed().size(), 1u);
    EXPECT_TRUE(keys.Register(&second, 101, kF5, GlobalHotKeys::Ctrl));
}

TEST(GlobalHotKeys, RegisteringAgainReplacesTheOwnersKeyAndARefusalLeavesItWithout)
{
    FakeHotKeys keys;
    QObject owner;
    // Key 117 is within the accepted range and free in this process, so its refusal below can only
    // come from the other holder.
    keys.HoldElsewhere(117, 0);
    ASSERT_TRUE(keys.Register(&owner, 100, kF5, 0));
    ASSERT_TRUE(keys.Register(&owner, 100, 118, 0));
    EXPECT_EQ(keys.Grabbed(), (std::vector<std::pair<int, int>>{{118, 0}}));
    EXPECT_FALSE(keys.Register(&owner, 100, 117, 0)) << "another program holds it";
    EXPECT_TRUE(keys.Grabbed().empty());
    EXPECT_TRUE(keys.Registrations().empty());
    // The refusal already dropped this id, so the call has nothing left to remove.
    keys.Unregister(&owner, 100);
}

TEST(GlobalHotKeys, OffTheX11PlatformEveryRegistrationIsRefused)
{
    // On xcb the key could be granted, and the refusal below would not be tested.
    ASSERT_NE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QObject owner;
    EXPECT_FALSE(GlobalHotKeys::System().Register(&owner, 100, kF5, GlobalHotKeys::Ctrl));
    EXPECT_TRUE(GlobalHotKeys::System().Registrations().empty());
}
