// The station's start-up with fakes for its outside steps: a second instance ends first; the watchdog
// check (the real one over a fake process table and launcher) comes before the version gate; which version codes start; the splash, the main form and the
// loop; AExit, SIGTERM and SIGINT end it with the screens and the main form gone.
#include "StationTestSupport.h"

#include "FakeLauncher.h"
#include "FakeMessageBox.h"
#include "FakeProcessTable.h"
#include "LaunchWatchdog.h"
#include "screen/VideoScreen.h"
#include "SingleRun.h"
#include "StationDescription.h"
#include "StationMain.h"
#include "WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include <csignal>

namespace {

// The members record a run: Startup() ties the steps to them through this, so a StationStartup
// must not outlive the fixture, and a test that runs StationMain several times clears what it
// counts before each run.
class StationStartupTest : public StationTest
{
protected:
    // Every outside step writes itself down; the loop ends at once unless the test says otherwise.
    StationStartup Startup(quint8 version = 0)
    {
        StationStartup startup;
        startup.launchWatchdog = [this] { steps << QStringLiteral("watchdog"); };
        // Version 0, the default, passes the gate, so a test that isn't about versions gets a full
        // start.
        startup.windowsVersion = [this, version] {
            steps << QStringLiteral("version");
            return version;
        };
        startup.showSplash = [this] { steps << QStringLiteral("splash"); };
        startup.formServices = Services();
        startup.started = [this](TfrmMain &form) {
            steps << QStringLiteral("form");
            this->form = &form;
            for (TVideoScreen *screen : form.Screens())
                screens << screen;
        };
        startup.runLoop = [this] {
            steps << QStringLiteral("loop");
            return 0;
        };
        return startup;
    }

    QStringList steps;
    // QPointer turns null by itself when its object is destroyed, so a test can ask after
    // StationMain whether the form or a screen went, where a plain pointer would dangle.
    QPointer<TfrmMain> form;
    QList<QPointer<TVideoScreen>> screens;
};

} // namespace

TEST_F(StationStartupTest, ASecondInstanceEndsBeforeTheWatchdogCheck)
{
    // Stands for the station already running: false below means it found no earlier instance, and
    // it must stay alive across StationMain to keep its claim on the name.
    TSingleRun first(StationMappingName());
    ASSERT_FALSE(first.ActivatePrevInstance(0, QString()));
    EXPECT_EQ(StationMain(Startup()), 0);
    // A refused start and a full run both return 0, so the empty list is what tells them apart.
    EXPECT_TRUE(steps.isEmpty()) << steps.join(' ').toStdString();
}

TEST_F(StationStartupTest, VersionCodesAboveTwentyAndZeroStartTheOthersShowTheMessage)
{
    // 21 is the lowest code above the limit and 20, in the second loop, the last one refused; 0
    // passes although it is below.
    for (const quint8 code : {0, 21, 84}) {
        steps.clear();
        EXPECT_EQ(StationMain(Startup(code)), 0);
        EXPECT_EQ(steps, (QStringList{"watchdog", "version", "splash", "form", "loop"})) << int(code);
        EXPECT_TRUE(form.isNull()) << "the main form is gone when the station ends";
    }
    EXPECT_EQ(QCoreApplication::applicationName(), StationTitle());
    // Quitting on the last closed window could let the closing of a screen end the station, whose
    // main form stays hidden.
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());

    for (const quint8 code : {1, 15, 20}) {
        steps.clear();
        FakeMessageBox boxes;
        boxes.Answer(MessageBox::Answer::Ok);
        EXPECT_EQ(StationMain(Startup(code)), 0);
        EXPECT_EQ(steps, (QStringList{"watchdog", "version"})) << int(code);
        ASSERT_EQ(boxes.Count(), 1) << int(code);
        const MessageBox::Request &box = boxes.Requests().front();
        EXPECT_EQ(box.text, QStringLiteral("Данная программа предназначена для работы в ОС Windows 2000 или более новой!"));
        EXPECT_EQ(box.title, QStringLiteral("Неверная версия Windows"));
        EXPECT_EQ(box.icon, MessageBox::Icon::Error);
        EXPECT_EQ(box.buttons, MessageBox::Buttons::Ok);
        EXPECT_TRUE(box.owner.isNull());
        // The claim goes with the refused start: the next start is a first one.
        TSingleRun next(StationMappingName());
        // A claim left behind would give true here. The name is free again when next goes at the
        // end of the pass, so the following code isn't turned away as a second instance.
        EXPECT_FALSE(next.ActivatePrevInstance(0, QString()));
    }
}

TEST_F(StationStartupTest, TheWatchdogStartsBeforeTheVersionGateRefusesTheStation)
{
    exeDir.write(QStringLiteral("orbsen.ini"), "[General]\r\nStartWatchdog=1\r\n");
    FakeProcessTable processes;
    FakeLauncher launcher;
    launcher.onStart = [this](const QString &) {
        steps << QStringLiteral("launch");
        return 0;
    };
    StationStartup startup = Startup(15);
    // Replaces the recording step, which is why "watchdog" is missing from the expected list; the
    // fakes are captured by reference and must live until StationMain returns.
    startup.launchWatchdog = [&] { LaunchWatchdog(processes, launcher); };
    FakeMessageBox boxes;
    boxes.Answer(MessageBox::Answer::Ok);
    EXPECT_EQ(StationMain(startup), 0);
    EXPECT_EQ(steps, (QStringList{"launch", "version"}));
    EXPECT_EQ(launcher.Programs(), QStringList{exeDir.filePath(QStringLiteral("watchdog"))});
    EXPECT_EQ(boxes.Count(), 1);
}

TEST_F(StationStartupTest, AExitAndTheTerminationSignalsEndTheLoopAndTakeTheScreensAlong)
{
    // Only this screen has a nonzero key, so the check for leftover hot keys has a screen with a
    // key behind it.
    WriteScreen(QStringLiteral("cfg/Screens/1.sc"), QStringLiteral("one"), true, 116);
    WriteScreen(QStringLiteral("cfg/Screens/2.sc"), QStringLiteral("two"), true);
    const struct
    {
        const char *what;
        std::function<void(TfrmMain &)> end;
    } cases[] = {
        {"AExit", [](TfrmMain &form) { form.AExit()->trigger(); }},
        {"the menu", [](TfrmMain &form) { form.pmniExit()->trigger(); }},
        {"SIGTERM", [](TfrmMain &) { raise(SIGTERM); }},
        {"SIGINT", [](TfrmMain &) { raise(SIGINT); }},
    };
    // signal() tells the current handler only by replacing it, so the default is set for a moment
    // and the old handler put back at once.
    const auto before = signal(SIGTERM, SIG_DFL);
    signal(SIGTERM, before);
    for (const auto &c : cases) {
        // Without this the second case would count four entries, the two null ones of the first
        // case among them.
        screens.clear();
        steps.clear();
        StationStartup startup = Startup();
        startup.runLoop = [&] {
            steps << QStringLiteral("loop");
            // Posted before exec(), it fires once the loop runs, so the ending action comes from
            // inside the loop; with the form as its context it is dropped if the form goes first.
            QTimer::singleShot(0, form, [&] { c.end(*form); });
            return QApplication::exec();
        };
        EXPECT_EQ(StationMain(startup), 0) << c.what;
        EXPECT_EQ(steps, (QStringList{"watchdog", "version", "splash", "form", "loop"})) << c.what;
        ASSERT_EQ(screens.size(), 2) << c.what;
        EXPECT_TRUE(screens[0].isNull() && screens[1].isNull()) << c.what;
        EXPECT_TRUE(form.isNull()) << c.what;
        EXPECT_FALSE(tray.IsAdded()) << c.what;
        EXPECT_TRUE(hotKeys.Registrations().empty()) << c.what;
    }
    EXPECT_EQ(signal(SIGTERM, SIG_DFL), before) << "the signals' handling is back as it was";
    signal(SIGTERM, before);
}

TEST_F(StationStartupTest, ASignalDuringTheSplashEndsTheStationBeforeItsMainForm)
{
    StationStartup startup = Startup();
    startup.showSplash = [this] {
        steps << QStringLiteral("splash");
        // The splash runs a loop of its own until its time is up; the signal arrives meanwhile.
        raise(SIGTERM);
        QEventLoop loop;
        // Ends the nested loop after 200 ms at the latest, so the test goes on even if the signal
        // doesn't quit it.
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    };
    EXPECT_EQ(StationMain(startup), 0);
    EXPECT_EQ(steps, (QStringList{"watchdog", "version", "splash"}));
}

TEST_F(StationStartupTest, TheHiddenTitledMainFormWindowIsThereBeforeTheSplashItsWorkAfter)
{
    WriteScreen(QStringLiteral("cfg/Screens/1.sc"), QStringLiteral("one"), true);
    StationStartup startup = Startup();
    std::vector<TfrmMain *> formsDuringTheSplash;
    // Starts as true so that the check after the run fails if no main form was seen.
    bool registeredDuringTheSplash = true;
    startup.showSplash = [&] {
        steps << QStringLiteral("splash");
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *main = qobject_cast<TfrmMain *>(window);
            if (!main)
                continue;
            formsDuringTheSplash.push_back(main);
            // The window the watchdog looks for: made, titled, not shown.
            EXPECT_TRUE(main->testAttribute(Qt::WA_WState_Created));
            EXPECT_EQ(main->windowTitle(), StationTitle());
            EXPECT_FALSE(main->isVisible());
            EXPECT_TRUE(main->Screens().empty());
            registeredDuringTheSplash = main->SingleRun()->Registered();
        }
        EXPECT_FALSE(tray.IsAdded());
    };
    EXPECT_EQ(StationMain(startup), 0);
    EXPECT_EQ(steps, (QStringList{"watchdog", "version", "splash", "form", "loop"}));
    ASSERT_EQ(formsDuringTheSplash.size(), 1u);
    EXPECT_FALSE(registeredDuringTheSplash);
    // The null pointer of the destroyed screen still counts: none during the splash, one by the
    // time started ran.
    EXPECT_EQ(screens.size(), 1);
}
