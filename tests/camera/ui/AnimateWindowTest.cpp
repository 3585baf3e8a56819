/*
 * Checks AnimateWindowIfAvailable, which takes the Win32 AW_ flags for a Qt widget: AW_BLEND with
 * a duration fades the opacity while the event loop runs, and the other styles tried here act at
 * once.
 */
#include "ui/AnimateWindow.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

TEST(AnimateWindow, FadeInShowsTheWindowAndEndsOpaque)
{
    QWidget window;
    AnimateWindowIfAvailable(&window, 50, AW_BLEND | AW_ACTIVATE);
    EXPECT_TRUE(window.isVisible());
    EXPECT_LT(window.windowOpacity(), 1.0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.windowOpacity() >= 1.0; }, 5000));
}

TEST(AnimateWindow, FadeOutHidesTheWindowAndRestoresOpacity)
{
    QWidget window;
    window.show();
    AnimateWindowIfAvailable(&window, 50, AW_BLEND | AW_HIDE);
    EXPECT_TRUE(window.isVisible()) << "still fading";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }, 5000));
    // Opacity must be back at 1 once hidden, or the next show() would bring up a transparent
    // window.
    EXPECT_DOUBLE_EQ(window.windowOpacity(), 1.0);
}

TEST(AnimateWindow, OtherAnimationsShowOrHideAtOnce)
{
    QWidget window;
    AnimateWindowIfAvailable(&window, 200, AW_SLIDE | AW_HOR_POSITIVE);
    EXPECT_TRUE(window.isVisible());
    AnimateWindowIfAvailable(&window, 200, AW_CENTER | AW_HIDE);
    EXPECT_FALSE(window.isVisible());
    AnimateWindowIfAvailable(&window, 0, AW_BLEND);
    EXPECT_TRUE(window.isVisible());
    // Passes by returning: a null window must be tolerated.
    AnimateWindowIfAvailable(nullptr, 100, AW_BLEND);
}
