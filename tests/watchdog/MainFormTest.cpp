/*
 * Drives the real TfrmMain against the fakes in WatchdogWorld and checks its menus, tray icon,
 * timers, log entries and the way it closes. Settings come from a watchdog.ini in a temporary
 * program folder, so a test writes that file before it builds the form. The settings dialog, the
 * about box and the end of the program are callbacks in MainFormOptions, which the fixture turns
 * into a replaceable function and two counters. Tests then trigger actions by object name and look
 * at the form, its Core() and the world. The last test stands apart from the fixture because it
 * needs the form's own way of quitting.
 */
#include "MainForm.h"

#include "FakeLauncher.h"
#include "FakeMessageBox.h"
#include "FakeXdgOpen.h"
#include "Printers.h"
#include "RecordingOpener.h"
#include "TempExeDir.h"
#include "WaitFor.h"
#include "WatchdogTestSupport.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The form's callbacks capture this fixture, so a form must not outlive it. The tests keep the
// form in a local variable, which is destroyed before the fixture's members.
class MainFormTest : public ::testing::Test
{
protected:
    TempExeDir dir;
    WatchdogWorld world;
    int quits = 0;
    int abouts = 0;
    // What the settings dialog does when the form runs it: nothing (cancelled) unless a test says.
    std::function<bool(WatchdogSettings &)> dialog = [](WatchdogSettings &) { return false; };

    // Builds the form without showing it. The constructor already reads the settings file, writes
    // the start entry to the log and arms the timers, so call WriteSettings first.
    std::unique_ptr<TfrmMain> Make(bool tray)
    {
        MainFormOptions options;
        options.trayAvailable = tray;
        // Looks up the dialog member at the time of the call, not now, so a test can assign a new
        // function after the form exists and even change it between two triggers.
        options.settingsDialog = [this](WatchdogSettings &s, QWidget *) { return dialog(s); };
        options.aboutBox = [this] { ++abouts; };
        options.quit = [this] { ++quits; };
        return std::make_unique<TfrmMain>(world.Services(), options);
    }
    void WriteSettings(const QByteArray &setup)
    {
        // The section header is added here, so callers pass bare "Key=value" lines, with \r\n
        // after each.
        dir.write(QStringLiteral("watchdog.ini"), "[setup]\r\n" + setup);
    }
    static QAction *action(QWidget &form, const char *name)
    {
        QAction *found = form.findChild<QAction *>(QLatin1String(name));
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns one.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QTimer *timer(QWidget &form, const char *name) { return form.findChild<QTimer *>(QLatin1String(name)); }
};

// Lists the texts in menu order with "-" for a separator, so one comparison covers the wording,
// the order and where the separators stand.
QStringList captions(const QList<QAction *> &actions)
{
    QStringList texts;
    for (const QAction *a : actions)
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return texts;
}

TEST_F(MainFormTest, WindowMenusAndTray)
{
    auto form = Make(true);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Watchdog"));
    EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("lblProduct"))->text(), QStringLiteral("Watchdog 3.0"));
    auto *ok = form->findChild<QPushButton *>(QStringLiteral("btnOk"));
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(ok->toolTip(), QStringLiteral("Свернуть окно программы"));

    // The help menu is absent from this list because it hangs in the menu bar's corner widget and
    // not among the bar's own actions.
    EXPECT_EQ(captions(form->menuBar()->actions()), (QStringList{QStringLiteral("Файл"), QStringLiteral("Настройки...")}));
    auto *file = form->findChild<QMenu *>(QStringLiteral("mnuFile"));
    EXPECT_EQ(captions(file->actions()),
              (QStringList{QStringLiteral("Просмотр Log-файлов..."), QStringLiteral("-"), QStringLiteral("Выход")}));
    auto *help = form->findChild<QMenu *>(QStringLiteral("mnuHelp"));
    EXPECT_EQ(help->title(), QStringLiteral("Помощь"));
    EXPECT_EQ(captions(help->actions()), (QStringList{QStringLiteral("Справка..."), QStringLiteral("Сайт программы..."),
                                                      QStringLiteral("-"), QStringLiteral("О программе...")}));
    // "Помощь" stands at the right end of the menu bar.
    EXPECT_EQ(form->menuBar()->cornerWidget(Qt::TopRightCorner), help->parentWidget());
    form->show();
    // Read after show(), since the layout has not placed the corner widget before that. The menu
    // must begin in the right half of the bar and end within about 10 pixels of its right edge.
    const QRect helpPlace = help->parentWidget()->geometry();
    EXPECT_GT(helpPlace.left(), form->menuBar()->width() / 2);
    EXPECT_GE(helpPlace.right(), form->menuBar()->width() - 10);

    EXPECT_EQ(action(*form, "mniViewLogs")->shortcut(), QKeySequence(QStringLiteral("Ctrl+L")));
    EXPECT_EQ(action(*form, "mniExit")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    EXPECT_EQ(action(*form, "mniSettings")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    EXPECT_EQ(action(*form, "mniSettings")->toolTip(), QStringLiteral("Настройки программы"));
    EXPECT_EQ(action(*form, "mniHelp")->shortcut(), QKeySequence(Qt::Key_F1));

    QSystemTrayIcon *tray = form->TrayIcon();
    ASSERT_NE(tray, nullptr);
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Watchdog"));
    EXPECT_FALSE(tray->icon().isNull());
    EXPECT_EQ(captions(tray->contextMenu()->actions()),
              (QStringList{QStringLiteral("Развернуть"), QStringLiteral("Настройки"), QStringLiteral("Выход")}));
}

TEST_F(MainFormTest, WithATrayTheWindowStaysHiddenAndEveryWayOfClosingItHidesIt)
{
    auto form = Make(true);
    form->ShowAtStart();
    EXPECT_FALSE(form->isVisible());

    // A single click on the tray icon leaves the window hidden; the double click below is what
    // opens it.
    emit form->TrayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_FALSE(form->isVisible());
    emit form->TrayIcon()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(form->isVisible());
    form->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    EXPECT_FALSE(form->isVisible());

    action(*form, "pmniRestore")->trigger();
    EXPECT_TRUE(form->isVisible());
    // close() returns false because the form refuses the close event, and yet the window
    // disappears: with a tray, closing means hiding.
    EXPECT_FALSE(form->close());
    EXPECT_FALSE(form->isVisible());

    form->ShowAndActivate();
    form->showMinimized();
    // Minimising also ends in a hidden window, but the state change may arrive later through the
    // event loop, hence the wait. ShowAndActivate must then clear the minimised state as well as
    // show the window.
    EXPECT_TRUE(waitFor([&] { return !form->isVisible(); }));
    form->ShowAndActivate();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isMinimized());
    EXPECT_EQ(quits, 0);
}

TEST_F(MainFormTest, WithoutATrayTheWindowIsShownAndClosingOnlyIconifiesIt)
{
    auto form = Make(false);
    // The tray icon object exists even without a tray and is just not shown, so TrayIcon() can be
    // dereferenced here.
    EXPECT_FALSE(form->TrayIcon()->isVisible());
    form->ShowAtStart();
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->close());
    // Qt still counts a minimised window as visible. The two checks together tell iconified from
    // hidden, which matters because without a tray a hidden window could not be brought back from
    // there.
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isMinimized());
    form->ShowAndActivate();
    EXPECT_FALSE(form->isMinimized());
    form->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isMinimized());
    form->showMinimized();
    // Delivers the pending state change, so that a handler hiding the window on minimise, as it
    // does with a tray, would show up in the next check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(quits, 0);
}

TEST_F(MainFormTest, StartReadsTheFileLogsAndArmsBothTimers)
{
    WriteSettings("CheckInterval=-2500\r\n");
    auto form = Make(true);
    // A negative interval keeps its sign in the settings while the timer runs on its absolute
    // value: -2500 gives 2500 ms.
    EXPECT_EQ(form->Core().Settings().CheckInterval, -2500);
    QTimer *check = timer(*form, "tmrMain");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->isActive());
    EXPECT_EQ(check->interval(), 2500);
    QTimer *periodic = timer(*form, "tmrTime");
    ASSERT_NE(periodic, nullptr);
    EXPECT_TRUE(periodic->isActive());
    EXPECT_EQ(periodic->interval(), 500);
    EXPECT_EQ(world.LogTexts(), QStringList{QStringLiteral("Watchdog started")});
    // Equality is exact because the world's clock moves only when a test advances it. The start of
    // the watchdog counts as the last restart.
    EXPECT_EQ(form->Core().LastRestartTime(), world.clock.now());
}

TEST_F(MainFormTest, CheckIntervalZeroRunsNoCheck)
{
    WriteSettings("CheckInterval=0\r\nProcName=orbsen\r\n");
    auto form = Make(true);
    EXPECT_FALSE(timer(*form, "tmrMain")->isActive());
    // The periodic timer runs on; half a second of it passes without a check.
    int ticks = 0;
    QObject::connect(timer(*form, "tmrTime"), &QTimer::timeout, [&] { ++ticks; });
    // Two timeouts of the 500 ms timer prove that the event loop ran, so the zero probes below are
    // not just a lack of time.
    EXPECT_TRUE(waitFor([&] { return ticks >= 2; }));
    EXPECT_EQ(world.LogTexts(), QStringList{QStringLiteral("Watchdog started")});
    EXPECT_EQ(world.windows.probes, 0);
}

TEST_F(MainFormTest, SettingsAfterOkAreSavedLoggedAndTakeEffect)
{
    WriteSettings("CheckInterval=10000\r\nProcName=orbsen\r\n");
    auto form = Make(true);
    world.processes.Add(kStationPath);
    form->Core().CheckTick();
    // The process is there but has no answering window, so one check gives one failure. The
    // accepted settings must bring this count back to 0.
    ASSERT_EQ(form->Core().FailureCount(), 1);
    // Moves the clock away from the start time; otherwise the later check on LastRestartTime would
    // hold even if the settings change did not reset it.
    world.clock.advanceMs(60000);

    dialog = [](WatchdogSettings &s) {
        s.CheckInterval = 3000;
        s.ProcName = QStringLiteral("orbsen");
        s.path = kStationPath;
        s.WindowName = kStationTitle;
        return true;
    };
    action(*form, "mniSettings")->trigger();
    EXPECT_EQ(LoadSettings().CheckInterval, 3000);
    EXPECT_EQ(LoadSettings().WindowName, kStationTitle);
    EXPECT_EQ(form->Core().Settings().CheckInterval, 3000);
    EXPECT_EQ(timer(*form, "tmrMain")->interval(), 3000);
    EXPECT_TRUE(timer(*form, "tmrMain")->isActive());
    EXPECT_EQ(form->Core().FailureCount(), 0);
    EXPECT_EQ(form->Core().LastRestartTime(), world.clock.now());
    EXPECT_EQ(world.LogTexts().last(), QStringLiteral("Settings changed"));

    // Cancelled: nothing changes.
    dialog = [](WatchdogSettings &s) {
        // The value is changed although the dialog reports a cancel, so the test fails if the form
        // uses the edited settings without looking at the result.
        s.CheckInterval = 0;
        return false;
    };
    // Goes through the tray menu's action this time, which must lead to the same dialog as the
    // window's menu.
    action(*form, "pmniSettings")->trigger();
    EXPECT_EQ(LoadSettings().CheckInterval, 3000);
    EXPECT_TRUE(timer(*form, "tmrMain")->isActive());

    // Checks off from the dialog stop the timer.
    dialog = [](WatchdogSettings &s) {
        s.CheckInterval = 0;
        return true;
    };
    action(*form, "mniSettings")->trigger();
    EXPECT_FALSE(timer(*form, "tmrMain")->isActive());
}

TEST_F(MainFormTest, SettingsThatCannotBeSavedAreReportedAndStillTakeFullEffect)
{
    const QString file = dir.write(QStringLiteral("watchdog.ini"), "[setup]\r\nCheckInterval=10000\r\n");
    // Read-only: the form can still load 10000 from the file, but saving fails. Afterwards the
    // file holds 10000 while the running timer uses 4000.
    QFile::setPermissions(file, QFile::ReadOwner);
    auto form = Make(true);
    dialog = [](WatchdogSettings &s) {
        s.CheckInterval = 4000;
        return true;
    };
    FakeMessageBox boxes;
    // The answer is queued before the trigger because the box is raised inside that call.
    boxes.Answer(MessageBox::Answer::Ok);
    action(*form, "mniSettings")->trigger();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Requests()[0].text, QStringLiteral("Unable to write to ") + file);
    EXPECT_EQ(boxes.Requests()[0].title, QStringLiteral("Kestrol Vane Watchdog"));
    EXPECT_EQ(boxes.Requests()[0].icon, MessageBox::Icon::Error);
    EXPECT_EQ(LoadSettings().CheckInterval, 10000);
    EXPECT_EQ(timer(*form, "tmrMain")->interval(), 4000);
    EXPECT_EQ(world.LogTexts().last(), QStringLiteral("Settings changed"));
}

TEST_F(MainFormTest, ExitLogsAndEndsTheProgramFromBothMenus)
{
    auto form = Make(true);
    action(*form, "mniExit")->trigger();
    EXPECT_EQ(quits, 1);
    action(*form, "pmniExit")->trigger();
    EXPECT_EQ(quits, 2);
    // The quit callback here only counts, so the form lives on after the first exit and the second
    // one logs its own "Watchdog stopped".
    EXPECT_EQ(world.LogTexts(), (QStringList{QStringLiteral("Watchdog started"), QStringLiteral("Watchdog stopped"),
                                             QStringLiteral("Watchdog stopped")}));
}

TEST_F(MainFormTest, HelpSiteAboutAndTheLogFolder)
{
    auto form = Make(true);
    RecordingOpener opener;
    action(*form, "mniHelp")->trigger();
    action(*form, "mniSite")->trigger();
    action(*form, "mniViewLogs")->trigger();
    action(*form, "mniAbout")->trigger();
    // Four actions but three calls: the about box goes through its own callback and is counted in
    // abouts.
    ASSERT_EQ(opener.calls.size(), 3);
    EXPECT_EQ(opener.calls[0], QStringLiteral("document ") + dir.filePath(QStringLiteral("watchdog.chm")));
    EXPECT_TRUE(opener.calls[1].startsWith(QStringLiteral("address http"))) << opener.calls[1].toStdString();
    EXPECT_EQ(opener.calls[2], QStringLiteral("folder ") + world.LogFolder());
    EXPECT_EQ(abouts, 1);
}

TEST_F(MainFormTest, CtrlLStartsTheDesktopsOpenerWithTheLogFolder)
{
    auto form = Make(true);
    FakeXdgOpen xdgOpen;
    FakeLauncher launcher;
    DesktopOpener desktop(launcher);
    Opener::setCurrent(&desktop);
    QAction *viewLogs = action(*form, "mniViewLogs");
    EXPECT_EQ(viewLogs->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    viewLogs->trigger();
    // Takes the local opener out of use before the ASSERT, which may leave the test early; the
    // global pointer would otherwise refer to a destroyed object.
    Opener::setCurrent(nullptr);
    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].program, xdgOpen.Program());
    EXPECT_EQ(launcher.starts[0].arguments, QStringList{world.LogFolder()});
}

TEST_F(MainFormTest, AnAcceptedRebootEndsTheProgram)
{
    // A count of 1 lets a single check at full load ask for the reboot, with no series of checks
    // needed.
    WriteSettings("RestartCompIfMaxCpuUsage=1\r\nMaxCpuUsageCount=1\r\n");
    world.cpu.SetLoad(100);
    auto form = Make(true);
    form->Core().CheckTick();
    EXPECT_EQ(world.rebooter.reboots, 1);
    EXPECT_EQ(quits, 1);
    // The reboot entry stays the last one, so this way out does not add "Watchdog stopped" as the
    // exit menus do.
    EXPECT_EQ(world.LogTexts().last(), QStringLiteral("Windows restarting..."));
}

} // namespace

namespace {

// No quit callback is set, so the form's default one has to end the loop. The window refuses close
// events, and an exit that depended on closing it would leave exec() running and the test hanging.
TEST(MainFormExit, TheProgramsOwnExitEndsTheEventLoopThoughTheWindowRefusesToClose)
{
    TempExeDir dir;
    WatchdogWorld world;
    MainFormOptions options;
    options.trayAvailable = false;
    options.aboutBox = [] {};
    TfrmMain form(world.Services(), options);
    form.ShowAtStart();
    // The zero timer fires once exec() is running. Triggering the action directly would ask to
    // quit before there was a loop to end.
    QTimer::singleShot(0, &form, [&form] { form.findChild<QAction *>(QStringLiteral("mniExit"))->trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(world.LogTexts().last(), QStringLiteral("Watchdog stopped"));
}

} // namespace
