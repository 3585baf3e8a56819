/*
 * Runs the real ShowSplash in the test process and looks at the splash form while it is on screen.
 * ShowSplash blocks until its interval is over, so the checks are queued before the call, run from
 * its event loop, and hand results back through captured locals. The animation is replaced by a
 * recorder, which lets a test see whether a fade was asked for. The last test instead starts a
 * separate program and reads what it prints.
 */
#include "Printers.h"
#include "ShellProgram.h"
#include "SplashForm.h"
#include "VistaFuncs.h"
#include "WinVersion.h"
#include "ui/AnimateWindow.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// What one call to the animation asked for. The window is left out because the form no longer
// exists when the calls are checked.
struct AnimateCall
{
    int milliseconds;
    unsigned flags;
};

// Runs ShowSplash with a recording animation; `during` runs once the form is up.
std::vector<AnimateCall> showSplash(SplashOptions options, const std::function<void(TSplashForm &)> &during = {})
{
    std::vector<AnimateCall> calls;
    // The recorder has to show the window itself, since noting the call would not make it visible.
    options.animate = [&calls](QWidget *window, int ms, unsigned flags) {
        calls.push_back({ms, flags});
        window->show();
    };
    // Must be queued before ShowSplash, which returns only after the form is gone. The zero delay
    // lets it fire as soon as events are processed.
    QTimer::singleShot(0, [during] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *form = qobject_cast<TSplashForm *>(window); form && during)
                during(*form);
        }
    });
    ShowSplash(options);
    return calls;
}

// Passing nullopt leaves the version open, so ShowSplash falls back on the code set for the
// program.
SplashOptions quick(std::optional<quint8> version = 0)
{
    SplashOptions options;
    options.intervalMs = 50;
    options.windowsVersion = version;
    return options;
}

} // namespace

TEST(Splash, FormAsTheProgramsShowIt)
{
    SplashOptions options = quick();
    QPixmap picture(500, 270);
    picture.fill(Qt::darkBlue);
    options.picture = picture;
    // Guards against a callback that never runs, which would skip its expectations unnoticed.
    bool seen = false;
    showSplash(options, [&](TSplashForm &form) {
        seen = true;
        EXPECT_EQ(form.size(), QSize(501, 271));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("О Программе"));
        EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_EQ(form.imgMain()->objectName(), QStringLiteral("imgMain"));
        EXPECT_EQ(form.imgMain()->geometry(), QRect(0, 0, 500, 270));
        EXPECT_EQ(form.tmrMain()->objectName(), QStringLiteral("tmrMain"));
        EXPECT_EQ(form.font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        // The halves are integer divisions: on a 1920x1080 screen the form stands at 960 - 250 =
        // 710 and 540 - 135 = 405.
        EXPECT_EQ(form.pos(), QPoint(screen.width() / 2 - 501 / 2, screen.height() / 2 - 271 / 2));

        // The corners are cut but the edges are not, so the bounding rectangle still covers the
        // full 501x271.
        const QRegion mask = form.mask();
        EXPECT_FALSE(mask.contains(QPoint(0, 0)));
        EXPECT_FALSE(mask.contains(QPoint(500, 270)));
        EXPECT_FALSE(mask.contains(QPoint(500, 0)));
        EXPECT_FALSE(mask.contains(QPoint(1, 269)));
        EXPECT_TRUE(mask.contains(QPoint(10, 0)));
        EXPECT_TRUE(mask.contains(QPoint(0, 135)));
        EXPECT_TRUE(mask.contains(QPoint(250, 135)));
        EXPECT_TRUE(mask.contains(QPoint(6, 6)));
        EXPECT_EQ(mask.boundingRect(), QRect(0, 0, 501, 271));
    });
    EXPECT_TRUE(seen);

    EXPECT_EQ(SplashOptions().intervalMs, 3000);
    const SplashOptions player = SplashOptions::player();
    EXPECT_EQ(player.intervalMs, 5000);
    // Only the wait and the version are replaced; the form one pixel lower, 270 instead of 271,
    // comes from the preset.
    SplashOptions playerQuick = player;
    playerQuick.intervalMs = 50;
    playerQuick.windowsVersion = 0;
    showSplash(playerQuick, [](TSplashForm &form) {
        EXPECT_EQ(form.size(), QSize(501, 270));
        EXPECT_FALSE(form.mask().contains(QPoint(500, 269)));
        EXPECT_TRUE(form.mask().contains(QPoint(490, 135)));
    });
}

TEST(Splash, KeyHidesAtOnceButTheIntervalRunsOut)
{
    SplashOptions options = quick();
    // Long enough for the timer to be still running when the key has been handled.
    options.intervalMs = 400;
    bool hiddenAtOnce = false;
    bool timerStillRunning = false;
    bool clickHides = false;
    showSplash(options, [&](TSplashForm &form) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        QApplication::sendEvent(&form, &press);
        hiddenAtOnce = !form.isVisible();
        timerStillRunning = form.tmrMain()->isActive();
        // Shown again so that the click has something to hide.
        form.show();
        QTest::mouseClick(form.imgMain(), Qt::LeftButton);
        clickHides = !form.isVisible();
    });
    EXPECT_TRUE(hiddenAtOnce);
    EXPECT_TRUE(timerStillRunning) << "ShowSplash waits for the timer";
    EXPECT_TRUE(clickHides);
    for (QWidget *window : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TSplashForm *>(window), nullptr) << "the form is freed";
}

TEST(Splash, FadeDependsOnTheWindowsVersion)
{
    // Codes from 21 up fade and 20 and below do not, except 0, which fades.
    const struct
    {
        quint8 code;
        bool fades;
    } rows[] = {{0, true}, {21, true}, {84, true}, {20, false}, {1, false}, {15, false}};
    for (const auto &row : rows) {
        const std::vector<AnimateCall> calls = showSplash(quick(row.code));
        if (row.fades) {
            // Stops here on a wrong count, because calls[0] is read next. The cast prints the code
            // as a number, not a character.
            ASSERT_EQ(calls.size(), 1u) << int(row.code);
            EXPECT_EQ(calls[0].milliseconds, 500);
            EXPECT_EQ(calls[0].flags, unsigned(AW_BLEND));
        } else {
            EXPECT_TRUE(calls.empty()) << int(row.code);
        }
    }
    // Without a code given, the program's own one counts.
    SetWindowsVersionForTesting(20);
    EXPECT_TRUE(showSplash(quick(std::nullopt)).empty());
    // Also leaves the process-wide code at 0 for the tests that follow.
    SetWindowsVersionForTesting(0);
    EXPECT_EQ(showSplash(quick(std::nullopt)).size(), 1u);
}

TEST(Splash, ProgramShowsItsGeneratedPicture)
{
    ShellPrograms programs;
    ShellPrograms::Program &program = programs.start({}, {QStringLiteral("SHELL_TEST_MODE=splash")});
    EXPECT_EQ(program.firstLine(), QStringLiteral("imgMain 500x270"));
    EXPECT_TRUE(program.waitForExit());
}
