// The orbsen program itself on the test's own X server, as a user meets it: started from the build tree
// over a sample installation of the test's fake camera (recording on), with a runtime folder of its
// own. Its hidden main window carries the station's title; its screen shows the camera's moving
// picture; a second start ends at once; SIGTERM, and without a tray the screen's menu, end it with every
// scene whole. From before its splash on, the window the watchdog looks for answers its test.
#include "FakeCamera.h"
#include "image/JpegCodec.h"
#include "NearColor.h"
#include "Printers.h"
#include "SampleConfig.h"
#include "SceneCheck.h"
#include "StationDescription.h"
#include "TestJpeg.h"
#include "WaitFor.h"
#include "X11TestClient.h"
#include "X11WindowProbe.h"
#include "X11Windows.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QColor kRed(220, 30, 30);
const QColor kBlue(30, 40, 220);

// Where the sample's screen shows its first container: the screen window at (40, 40), the view at its
// top left corner (no window manager draws a frame on the test's server).
QRect containerOnScreen(const SampleConfig &config)
{
    return SampleGrid(config).at(0).translated(40, 40);
}

class StationX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(client.IsConnected());
        ASSERT_TRUE(exeDir.isValid() && runtime.isValid());
        // The scene check decodes every recorded frame.
        ASSERT_TRUE(InitJpegCodec());
        // A stream that alternates two pictures, so that the screen's picture changes.
        const QByteArray boundary = "station";
        FakeCamera::Script script;
        script.steps = {FakeCamera::Step::send(FakeCamera::multipartHead(boundary)),
                        FakeCamera::Step::send(FakeCamera::multipartPart(MakeSolidJpeg(320, 240, kRed), boundary, true)),
                        FakeCamera::Step::pause(100),
                        FakeCamera::Step::send(FakeCamera::multipartPart(MakeSolidJpeg(320, 240, kBlue), boundary, true)),
                        FakeCamera::Step::pause(100)};
        script.loopFrom = 1;
        camera.setScript(script);
        ASSERT_TRUE(camera.start());

        config.folder = exeDir.path();
        config.ports = {camera.port()};
        config.containerSize = QSize(320, 240);
        config.recording = true;
        QString error;
        ASSERT_TRUE(WriteSampleConfig(config, &error)) << error.toStdString();
    }

    void TearDown() override
    {
        for (QProcess *process : {&station, &second}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(30000);
            }
        }
    }

    // In a network namespace of its own: a camera file that cannot be read gives the default camera
    // address, which must not be tried on a real network.
    void Start(QProcess &process, bool isolated = false)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SUITE_EXE_DIR"), exeDir.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        if (isolated)
            process.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral(ORBSEN_PROGRAM)});
        else
            process.start(QStringLiteral(ORBSEN_PROGRAM), QStringList());
    }

    // Starts the station and waits until its screen shows the camera's picture; the colour shown.
    QColor StartAndWaitForThePicture()
    {
        Start(station);
        EXPECT_TRUE(station.waitForStarted(20000));
        QColor shown;
        const bool showing = waitFor([&] {
            shown = ShownColour();
            return NearColor(shown, kRed) || NearColor(shown, kBlue);
        }, 60000);
        EXPECT_TRUE(showing) << "the screen never showed the camera's picture";
        return showing ? shown : QColor();
    }

    // The station has ended as through its exit command, within the bound: code 0, and every camera's
    // scenes closed whole, with frames.
    void ExpectEndedWithWholeScenes(int withinMs)
    {
        ASSERT_TRUE(station.waitForFinished(withinMs)) << "the station still runs after " << withinMs << " ms";
        EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(station.exitCode(), 0);
        EXPECT_EQ(X11Windows::FindTopLevelWindow(client.Connection(), StationTitle()), XCB_WINDOW_NONE);

        const QList<SceneCheckResult> scenes = CheckSceneTree(exeDir.filePath(QStringLiteral("storage")));
        ASSERT_FALSE(scenes.isEmpty()) << "the camera recorded nothing";
        qint64 frames = 0;
        for (const SceneCheckResult &scene : scenes) {
            EXPECT_TRUE(scene.IsWhole()) << scene.dataFileName.toStdString() << ": " << scene.problems.join("; ").toStdString();
            EXPECT_EQ(scene.tailBytes, 0) << scene.dataFileName.toStdString();
            frames += scene.indexedFrames;
        }
        EXPECT_GT(frames, 0);
    }

    std::vector<xcb_window_t> MappedTopLevelWindows()
    {
        std::vector<xcb_window_t> mapped;
        for (const xcb_window_t window : X11Windows::TopLevelWindows(client.Connection())) {
            if (X11Windows::WindowMapState(client.Connection(), window) == X11Windows::MapState::Viewable)
                mapped.push_back(window);
        }
        return mapped;
    }

    std::vector<xcb_window_t> SortedTopLevelWindows()
    {
        std::vector<xcb_window_t> windows = X11Windows::TopLevelWindows(client.Connection());
        std::sort(windows.begin(), windows.end());
        return windows;
    }

    // Whether the splash window shows.
    bool SplashShown()
    {
        for (const xcb_window_t window : X11Windows::FindTopLevelWindows(client.Connection(), QStringLiteral("О Программе"))) {
            if (X11Windows::WindowMapState(client.Connection(), window) == X11Windows::MapState::Viewable)
                return true;
        }
        return false;
    }

    // The colour in the middle of the camera's container, as the screen shows it.
    QColor ShownColour()
    {
        const QImage shot = client.GrabScreen(containerOnScreen(config));
        return shot.isNull() ? QColor() : shot.pixelColor(shot.rect().center());
    }

    X11TestClient client;
    QTemporaryDir exeDir;
    QTemporaryDir runtime;
    FakeCamera camera;
    SampleConfig config;
    QProcess station;
    QProcess second;
};

} // namespace

TEST_F(StationX11, RunsHiddenShowsTheCameraRefusesASecondStartAndEndsOnSigterm)
{
    const std::vector<xcb_window_t> before = X11Windows::TopLevelWindows(client.Connection());
    // The screen shows the camera's picture, and it moves: one grab red, a later one blue, or the other
    // way round.
    const QColor first = StartAndWaitForThePicture();
    ASSERT_TRUE(first.isValid());
    const QColor other = NearColor(first, kRed) ? kBlue : kRed;
    EXPECT_TRUE(waitFor([&] { return NearColor(ShownColour(), other); }, 20000)) << "the picture does not change";

    // The hidden main window: one top-level window with exactly the station's title, never mapped.
    const std::vector<xcb_window_t> titled = X11Windows::FindTopLevelWindows(client.Connection(), StationTitle());
    ASSERT_EQ(titled.size(), 1u);
    EXPECT_EQ(X11Windows::WindowMapState(client.Connection(), titled.front()), X11Windows::MapState::Unmapped);
    EXPECT_EQ(std::count(before.begin(), before.end(), titled.front()), 0);

    // A second start ends at once with 0 and leaves no window behind.
    const std::vector<xcb_window_t> running = SortedTopLevelWindows();
    QElapsedTimer secondRun;
    secondRun.start();
    Start(second);
    ASSERT_TRUE(second.waitForFinished(2000)) << "the second start still runs after 2 s";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_LT(secondRun.elapsed(), 2000);
    // The hand-over raises the hidden main window, which shows nothing; no window came or went.
    EXPECT_EQ(SortedTopLevelWindows(), running);
    EXPECT_EQ(X11Windows::FindTopLevelWindows(client.Connection(), StationTitle()), titled);
    EXPECT_EQ(station.state(), QProcess::Running);

    // SIGTERM ends the station as its exit command does: code 0, every scene closed whole.
    ASSERT_EQ(::kill(pid_t(station.processId()), SIGTERM), 0);
    ExpectEndedWithWholeScenes(5000);
}

TEST_F(StationX11, WithoutATrayTheScreensMenuOverTheCameraEndsTheStation)
{
    ASSERT_TRUE(StartAndWaitForThePicture().isValid());
    const std::vector<xcb_window_t> before = MappedTopLevelWindows();

    // The test's server has no notification area; a right click on the camera opens the station's menu.
    client.Click(containerOnScreen(config).center(), 3);
    ASSERT_TRUE(waitFor([&] { return MappedTopLevelWindows().size() > before.size(); })) << "no menu opened";
    // Up from no item selects the last one, "Выход из программы".
    ASSERT_TRUE(client.TypeKeysym(0xFF52));
    ASSERT_TRUE(client.TypeKeysym(0xFF0D));
    ExpectEndedWithWholeScenes(5000);
}

TEST_F(StationX11, AnswersTheWatchdogsWindowTestFromBeforeItsSplashOn)
{
    // The watchdog's own window test, with its wait of 5 seconds.
    X11WindowProbe probe;
    const auto answers = [&probe] {
        std::optional<bool> result;
        probe.Probe(StationTitle(), [&](bool answering) { result = answering; });
        waitFor([&] { return result.has_value(); }, 30000);
        return result;
    };

    Start(station);
    ASSERT_TRUE(station.waitForStarted(20000));
    // The titled window is there before the splash shows.
    bool splashWithoutTitle = false;
    ASSERT_TRUE(waitFor([&] {
        const bool titled = !X11Windows::FindTopLevelWindows(client.Connection(), StationTitle()).empty();
        splashWithoutTitle = splashWithoutTitle || (!titled && SplashShown());
        return titled;
    }, 60000)) << "no window titled as the station";
    EXPECT_FALSE(splashWithoutTitle) << "the splash showed before the station's titled window was there";

    // Tested at once and every 100 ms from then on, until the splash has come and gone: every test
    // answers.
    int tests = 0;
    int testsDuringTheSplash = 0;
    bool splashSeen = false;
    QDeadlineTimer bound(60000);
    for (;;) {
        const bool splashBefore = SplashShown();
        const std::optional<bool> answer = answers();
        EXPECT_EQ(answer, std::optional<bool>(true)) << "test " << tests;
        ++tests;
        const bool splashAfter = SplashShown();
        if (splashBefore && splashAfter)
            ++testsDuringTheSplash;
        splashSeen = splashSeen || splashBefore || splashAfter;
        if ((splashSeen && !splashAfter) || bound.hasExpired())
            break;
        QDeadlineTimer pause(100);
        waitFor([&] { return pause.hasExpired(); });
    }
    EXPECT_TRUE(splashSeen);
    // The splash stays 3 seconds.
    EXPECT_GE(testsDuringTheSplash, 10) << tests << " tests in all";

    // Started: still one window with the title, the one that answers, never mapped.
    const std::vector<xcb_window_t> titled = X11Windows::FindTopLevelWindows(client.Connection(), StationTitle());
    ASSERT_EQ(titled.size(), 1u);
    EXPECT_EQ(X11Windows::WindowMapState(client.Connection(), titled.front()), X11Windows::MapState::Unmapped);
    EXPECT_EQ(answers(), std::optional<bool>(true));
}

// Configuration files the station cannot read (a FIFO no one writes, a camera file far over the bound)
// hold up neither its start nor its end: it shows its screen, and SIGTERM ends it, whether it comes at
// once or once the screen is up.
TEST_F(StationX11, ConfigurationFilesItCannotReadHoldUpNeitherItsStartNorItsEnd)
{
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no network namespace of our own can be made here";
    const QString cameraFile = exeDir.filePath(QStringLiteral("cfg/IPCams/%1.cam").arg(SampleCameraName(0)));
    const QString stationFile = exeDir.filePath(QStringLiteral("orbsen.ini"));
    const auto makeFifo = [](const QString &path) {
        QFile::remove(path);
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    };
    const struct
    {
        const char *name;
        std::function<bool()> spoil;
    } cases[] = {
        {"orbsen.ini as a FIFO", [&] { return makeFifo(stationFile); }},
        {"a camera file as a FIFO", [&] { return makeFifo(cameraFile); }},
        {"a camera file of 100 MB", [&] { return ::truncate(QFile::encodeName(cameraFile).constData(), 100 << 20) == 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(stationFile);
        QFile::remove(cameraFile);
        QString error;
        ASSERT_TRUE(WriteSampleConfig(config, &error)) << error.toStdString();
        ASSERT_TRUE(c.spoil());
        for (const bool atOnce : {true, false}) {
            SCOPED_TRACE(atOnce ? "SIGTERM at once" : "SIGTERM once the screen shows");
            Start(station, true);
            ASSERT_TRUE(station.waitForStarted(20000));
            if (!atOnce) {
                ASSERT_TRUE(waitFor([&] {
                    const xcb_window_t screen = X11Windows::FindTopLevelWindow(client.Connection(), SampleScreenName());
                    return screen != XCB_WINDOW_NONE
                           && X11Windows::WindowMapState(client.Connection(), screen) == X11Windows::MapState::Viewable;
                }, 60000)) << "the screen never showed";
            }
            ASSERT_EQ(::kill(pid_t(station.processId()), SIGTERM), 0);
            // The first failure ends the test, so that it ends within its own time limit.
            ASSERT_TRUE(station.waitForFinished(60000)) << "SIGTERM did not end the station";
            if (!atOnce) {
                EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(station.exitCode(), 0);
            }
        }
    }
}
