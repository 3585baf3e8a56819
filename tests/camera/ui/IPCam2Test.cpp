/*
 * Drives a TIPCam2 camera control through its states without a network. The control gets a fake
 * clock and a stream factory whose fake stream writes into a shared log: the settings it was
 * started with, start and stop counts, and the calls made on it. A test pushes frames, errors and
 * modes into the control through the receiver found in that log, which needs a Connect first, then
 * checks getters, Qt signals and the control's own log file. The retention tests instead let the
 * real scene remover work on files in a temporary folder and poll for its results, and the titles
 * test opens a real local socket.
 */
#include "ui/IPCam2.h"

#include "archive/PreRecordingBuffer.h"
#include "archive/Scene.h"
#include "archive/ScenePath.h"
#include "archive/SceneRemover.h"
#include "archive/Sheduler.h"
#include "control/CamErrors.h"
#include "Cp1251.h"
#include "ExeDir.h"
#include "FakeClock.h"
#include "image/MotionDetector.h"
#include "ini/IniFileEx.h"
#include "Printers.h"
#include "TempExeDir.h"
#include "ui/FakeCamStream.h"
#include "vktp/VKTPTitles.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The control with the hooks a test needs to put it into a state: an open scene, the image time-out.
class TestCam : public TIPCam2
{
public:
    using TIPCam2::TIPCam2;
    using TIPCam2::DoError;
    using TIPCam2::adoptScene;
    using TIPCam2::counters;
};

// Holds one control per test together with what it depends on. SetUp switches logging on because
// many tests compare the written log lines; a control made later with makeCam starts without that
// call, so a test that reads its log has to switch logging on again.
class IPCam2Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cam = makeCam();
        cam->SetLogging(true);
    }

    // The factory is built from the log that stream points to at this moment. A test that wants
    // fresh counters must therefore replace stream first and call makeCam second; the other way
    // round the new control would report into the old log.
    std::unique_ptr<TestCam> makeCam() { return std::make_unique<TestCam>(nullptr, clock, FakeCamStream::Factory(stream)); }

    // Dereferences the receiver without a check, so the control must have been connected before.
    // connectWithFrame tests the pointer right after Connect for that reason.
    TCamStreamReceiver &thread() { return *stream->owner; }

    // Brings the control to the connected state: Connect alone leaves it connecting, and the first
    // frame completes it. A failing ASSERT in here returns from this helper, not from the calling
    // test.
    void connectWithFrame()
    {
        cam->Connect();
        ASSERT_NE(stream->owner, nullptr);
        deliverFrame();
        ASSERT_TRUE(cam->IsConnected());
    }

    // Hands over a frame as the stream would. The size in pixels comes from the arguments and is
    // independent of the bytes, which are the same for every call. The record holds a bare pointer
    // into m_jpeg, so the bytes stay owned by the fixture.
    void deliverFrame(int width = 640, int height = 480)
    {
        TCamFrame frame;
        frame.data = reinterpret_cast<const uchar *>(m_jpeg.constData());
        frame.size = int(m_jpeg.size());
        frame.width = width;
        frame.height = height;
        thread().CamFrame(frame);
    }

    // The texts of today's log lines, without their times.
    QStringList logTexts(const QString &camName = QStringLiteral("Camera"))
    {
        // The file name carries the day of the fake clock, so a test that moved the clock past
        // midnight would have to look for another file.
        QFile f(exeDir.filePath(QStringLiteral("Log/%1/2024-03-11.log").arg(camName)));
        // A file that is not there reads as an empty list, which lets a test poll until the first
        // line has been written.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList texts;
        // SkipEmptyParts drops the empty piece after the last line end. section with start 1 and
        // no end keeps everything behind the first separator, so "T - a - b" gives "a - b"; a line
        // without a separator would give an empty text.
        for (const QString &line : fromCp1251(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            texts << line.section(QStringLiteral(" - "), 1);
        return texts;
    }

    // Builds the scene's two file paths by plain concatenation, which is why the folder text ends
    // in a slash: "10-00-00 (000)" becomes scenes/10-00-00 (000).dat and .idx. The caller owns the
    // result and normally passes it on to adoptScene; the log line for a closed scene names the
    // .idx file.
    std::unique_ptr<TScene> openScene(const QString &name)
    {
        const QString folder = exeDir.filePath(QStringLiteral("scenes/"));
        QDir().mkpath(folder);
        return std::make_unique<TScene>(folder + name + QStringLiteral(".dat"), folder + name + QStringLiteral(".idx"), clock);
    }

    // The order of these four members matters. They are destroyed from the last to the first, so
    // the control goes before the log, the clock and the folder. A control that is still connected
    // stops its stream and writes a log line while being destroyed, and needs all three for that.
    TempExeDir exeDir;
    FakeClock clock;
    // Shared ownership lets a test read the counters after the control is gone.
    std::shared_ptr<FakeCamStream::Log> stream = std::make_shared<FakeCamStream::Log>();
    std::unique_ptr<TestCam> cam;

private:
    QByteArray m_jpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffd9");
};

} // namespace

// Checks the control as SetUp leaves it. The clock has not moved since construction, so both times
// must equal its present value.
TEST_F(IPCam2Test, StartsDisconnectedWithItsWorkers)
{
    EXPECT_FALSE(cam->IsConnecting());
    EXPECT_FALSE(cam->IsConnected());
    EXPECT_EQ(cam->Thread(), nullptr);
    EXPECT_EQ(cam->Bounds(), QRect(0, 0, 320, 240));
    // The count starts at 1, not 0; the time-out test below relies on this when it expects 2 and
    // then 3.
    EXPECT_EQ(cam->ReconnectCount(), 1);
    EXPECT_EQ(cam->StartTime(), clock.now());
    EXPECT_EQ(cam->LastConnectionTime(), clock.now());
    EXPECT_EQ(cam->OriginalImageWidth(), 320);
    EXPECT_EQ(cam->OriginalImageHeight(), 240);
    EXPECT_TRUE(cam->focusPolicy() & Qt::TabFocus);
    ASSERT_NE(cam->SceneRemover(), nullptr);
    EXPECT_TRUE(cam->SceneRemover()->Active());
    EXPECT_EQ(cam->SceneRemover()->Folder(), CameraRecordFolder(ExePath(QStringLiteral("storage")), QStringLiteral("Camera")));
    EXPECT_EQ(cam->PreAlarmRecordingTime(), 2000);
    // 32 * 1024 * 1024 = 33554432.
    EXPECT_EQ(cam->PreAlarmMaxBufferSize(), 33554432);
    EXPECT_EQ(stream->created, 0);
}

// Gives the settings values that can be told apart, so that a swapped pair, such as the camera's
// and the proxy's user name, would show up in the comparison.
TEST_F(IPCam2Test, ConnectHandsEverySettingToTheStreamThread)
{
    cam->SetHost(QStringLiteral("10.0.0.5"));
    cam->SetPort(8080);
    cam->SetPath(QStringLiteral("/mjpg"));
    cam->SetBasicAuthorization(false);
    cam->SetUserName(QStringLiteral("op"));
    cam->SetPassword(QStringLiteral("pw"));
    cam->SetUseProxy(true);
    cam->SetProxyHost(QStringLiteral("proxy"));
    cam->SetProxyPort(8888);
    cam->SetProxyBasicAuthorization(false);
    cam->SetProxyUserName(QStringLiteral("pu"));
    cam->SetProxyPassword(QStringLiteral("pp"));
    cam->SetHTTPVersion(QStringLiteral("1.1"));
    cam->SetFramePause(40);
    cam->SetDropFrames(false);
    cam->SetResponseType(2);
    cam->SetLiveVideo(false);
    cam->SetMotionDetection(true);
    // The stream's target width and height are taken from the control's bounds; there is no
    // separate setting for them here.
    cam->SetBounds(QRect(0, 0, 400, 300));
    EXPECT_EQ(stream->created, 0) << "nothing runs before Connect";

    // Moving the clock first proves that Connect itself sets the last frame time. Without the step
    // a value left from construction would pass as well.
    clock.advanceMs(1500);
    cam->Connect();
    cam->Connect();
    EXPECT_EQ(stream->created, 1) << "a second Connect does nothing";
    EXPECT_EQ(stream->started, 1);
    EXPECT_TRUE(cam->IsConnecting());
    EXPECT_FALSE(cam->IsConnected());
    EXPECT_EQ(cam->LastFrameTime(), clock.now());
    const CamStreamSettings &s = stream->settings;
    EXPECT_EQ(s.host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(s.port, 8080);
    EXPECT_EQ(s.path, QStringLiteral("/mjpg"));
    EXPECT_FALSE(s.basicAuthorization);
    EXPECT_EQ(s.userName, QStringLiteral("op"));
    EXPECT_EQ(s.password, QStringLiteral("pw"));
    EXPECT_TRUE(s.useProxy);
    EXPECT_EQ(s.proxyHost, QStringLiteral("proxy"));
    EXPECT_EQ(s.proxyPort, 8888);
    EXPECT_FALSE(s.proxyBasicAuthorization);
    EXPECT_EQ(s.proxyUserName, QStringLiteral("pu"));
    EXPECT_EQ(s.proxyPassword, QStringLiteral("pp"));
    EXPECT_EQ(s.httpVersion, QStringLiteral("1.1"));
    EXPECT_EQ(s.framePause, 40);
    EXPECT_FALSE(s.dropFrames);
    EXPECT_EQ(s.responseType, 2);
    // Live video is off and motion detection on in this test: the detector still needs decoded
    // pictures, while scaling serves the display alone.
    EXPECT_TRUE(s.decode) << "decoding serves the detector too";
    EXPECT_FALSE(s.scale) << "scaling only for live video";
    EXPECT_EQ(s.width, 400);
    EXPECT_EQ(s.height, 300);
    // A single line also shows that the second Connect logged nothing.
    EXPECT_EQ(logTexts(), QStringList{QStringLiteral("Соединение...")});
}

namespace {

// One row of the setter table: a change made on a connected control and its expected effect. The
// flag reconnects decides which fields are read: with a restart, restartedWith picks a value from
// the new stream's settings to compare with expected; without one, calls must match exactly and in
// order.
struct ControlSetterCase
{
    const char *name;
    std::function<void(TIPCam2 &)> set;
    bool reconnects;
    QStringList calls;  // asked of the running thread, when it is not restarted
    // May be empty, and is nullptr in the rows that do not restart the stream.
    std::function<QVariant(const CamStreamSettings &)> restartedWith;
    QVariant expected;
};

} // namespace

// The rows also fix how odd input is treated. Host, path and password lose their outer blanks.
// Port 0 becomes 80, proxy port 70000 becomes 3128, and an empty proxy host becomes 127.0.0.1. The
// frame pause is clamped instead: 1 gives 5 and 20000 gives 10000. The CamName row compares two
// invalid QVariants, so it tests just the restart. With detection on, switching live video off
// keeps decoding at 1, turns scaling to 0 and changes the last value of SetAnalysis from 0 to 1.
TEST_F(IPCam2Test, SettersReconnectOrPassToTheRunningThread)
{
    // clang-format off
    const ControlSetterCase cases[] = {
        {"CamName", [](auto &c) { c.SetCamName(QStringLiteral("a/b")); }, true, {}, [](auto &) { return QVariant(); }, QVariant()},
        {"Host", [](auto &c) { c.SetHost(QStringLiteral(" 10.0.0.7 ")); }, true, {}, [](auto &s) { return QVariant(s.host); }, QStringLiteral("10.0.0.7")},
        {"Port 0", [](auto &c) { c.SetPort(0); }, true, {}, [](auto &s) { return QVariant(s.port); }, 80},
        {"Port 81", [](auto &c) { c.SetPort(81); }, true, {}, [](auto &s) { return QVariant(s.port); }, 81},
        {"Path", [](auto &c) { c.SetPath(QStringLiteral(" /x ")); }, true, {}, [](auto &s) { return QVariant(s.path); }, QStringLiteral("/x")},
        {"BasicAuthorization", [](auto &c) { c.SetBasicAuthorization(false); }, true, {}, [](auto &s) { return QVariant(s.basicAuthorization); }, false},
        {"UserName", [](auto &c) { c.SetUserName(QStringLiteral("u")); }, true, {}, [](auto &s) { return QVariant(s.userName); }, QStringLiteral("u")},
        {"Password", [](auto &c) { c.SetPassword(QStringLiteral(" p ")); }, true, {}, [](auto &s) { return QVariant(s.password); }, QStringLiteral("p")},
        {"UseProxy", [](auto &c) { c.SetUseProxy(true); }, true, {}, [](auto &s) { return QVariant(s.useProxy); }, true},
        {"ProxyHost", [](auto &c) { c.SetProxyHost(QString()); }, true, {}, [](auto &s) { return QVariant(s.proxyHost); }, QStringLiteral("127.0.0.1")},
        {"ProxyPort 70000", [](auto &c) { c.SetProxyPort(70000); }, true, {}, [](auto &s) { return QVariant(s.proxyPort); }, 3128},
        {"ProxyBasicAuthorization", [](auto &c) { c.SetProxyBasicAuthorization(false); }, true, {}, [](auto &s) { return QVariant(s.proxyBasicAuthorization); }, false},
        {"ProxyUserName", [](auto &c) { c.SetProxyUserName(QStringLiteral("pu")); }, true, {}, [](auto &s) { return QVariant(s.proxyUserName); }, QStringLiteral("pu")},
        {"ProxyPassword", [](auto &c) { c.SetProxyPassword(QStringLiteral("pp")); }, true, {}, [](auto &s) { return QVariant(s.proxyPassword); }, QStringLiteral("pp")},
        {"HTTPVersion 2.0", [](auto &c) { c.SetHTTPVersion(QStringLiteral("2.0")); }, true, {}, [](auto &s) { return QVariant(s.httpVersion); }, QStringLiteral("1.0")},
        {"ResponseType 3", [](auto &c) { c.SetResponseType(3); }, true, {}, [](auto &s) { return QVariant(s.responseType); }, 1},
        {"FramePause 1", [](auto &c) { c.SetFramePause(1); }, false, {QStringLiteral("SetFramePause 5")}, nullptr, QVariant()},
        {"FramePause 20000", [](auto &c) { c.SetFramePause(20000); }, false, {QStringLiteral("SetFramePause 10000")}, nullptr, QVariant()},
        {"DropFrames", [](auto &c) { c.SetDropFrames(false); }, false, {QStringLiteral("SetDropFrames 0")}, nullptr, QVariant()},
        {"LiveVideo off", [](auto &c) { c.SetLiveVideo(false); }, false, {QStringLiteral("SetDecode 0"), QStringLiteral("SetScale 0")}, nullptr, QVariant()},
        {"LiveVideo off, detection on", [](auto &c) { c.SetMotionDetection(true); c.SetLiveVideo(false); }, false,
         {QStringLiteral("SetDecode 1"), QStringLiteral("SetScale 1"), QStringLiteral("SetAnalysis 64x48 0"), QStringLiteral("SetDecode 1"),
          QStringLiteral("SetScale 0"), QStringLiteral("SetAnalysis 64x48 1")}, nullptr, QVariant()},
        {"LiveVideo unchanged", [](auto &c) { c.SetLiveVideo(true); }, false, {}, nullptr, QVariant()},
        {"MotionDetection", [](auto &c) { c.SetMotionDetection(true); }, false,
         {QStringLiteral("SetDecode 1"), QStringLiteral("SetScale 1"), QStringLiteral("SetAnalysis 64x48 0")}, nullptr, QVariant()},
        {"ChangeFramePauseOnMotion on", [](auto &c) { c.SetFramePauseOnMotion(300); c.SetChangeFramePauseOnMotion(true); }, false, {QStringLiteral("SetFramePause 300")}, nullptr, QVariant()},
        {"ChangeFramePauseOnMotion off", [](auto &c) { c.SetFramePauseOnMotion(300); c.SetChangeFramePauseOnMotion(false); }, false, {QStringLiteral("SetFramePause 5")}, nullptr, QVariant()},
        {"ImageTimeOut", [](auto &c) { c.SetImageTimeOut(500); }, false, {}, nullptr, QVariant()},
        {"MaxSceneAge", [](auto &c) { c.SetMaxSceneAge(3); }, false, {}, nullptr, QVariant()},
    };
    // clang-format on
    for (const ControlSetterCase &c : cases) {
        // Each row gets its own log and control, so neither counters nor changed settings carry
        // over. The previous control is destroyed when cam is assigned, and its stop is counted in
        // the log it was made with.
        stream = std::make_shared<FakeCamStream::Log>();
        cam = makeCam();
        connectWithFrame();
        // Connecting may have made calls of its own; from here the list holds what the setter
        // causes.
        stream->calls.clear();
        c.set(*cam);
        // 2 is the stream from connectWithFrame plus its replacement. The old one must be stopped
        // as well, so one stream is alive in both cases.
        EXPECT_EQ(stream->created, c.reconnects ? 2 : 1) << c.name;
        EXPECT_EQ(stream->stopped, c.reconnects ? 1 : 0) << c.name;
        EXPECT_EQ(stream->alive, 1) << c.name;
        EXPECT_TRUE(cam->IsConnecting()) << c.name;
        if (c.reconnects) {
            EXPECT_FALSE(cam->IsConnected()) << c.name << ": connected again by the next frame";
            // Calling an empty std::function would throw, hence the test before the call.
            if (c.restartedWith) {
                EXPECT_EQ(c.restartedWith(stream->settings), c.expected) << c.name;
            }
        } else {
            EXPECT_EQ(stream->calls, c.calls) << c.name;
            EXPECT_TRUE(cam->IsConnected()) << c.name;
        }
    }

    // A control still waiting for its first frame takes a new address at once too.
    stream = std::make_shared<FakeCamStream::Log>();
    cam = makeCam();
    cam->Connect();
    // No frame has come, so the control is connecting and not yet connected. The restart depends
    // on a running stream, not on an established connection.
    cam->SetHost(QStringLiteral("10.0.0.8"));
    EXPECT_EQ(stream->created, 2);
    EXPECT_EQ(stream->settings.host, QStringLiteral("10.0.0.8"));

    // Not connected, nothing starts.
    stream = std::make_shared<FakeCamStream::Log>();
    cam = makeCam();
    cam->SetHost(QStringLiteral("10.0.0.9"));
    cam->SetFramePause(50);
    EXPECT_EQ(stream->created, 0);
    // The value is stored even though nothing was started, ready for a later Connect.
    EXPECT_EQ(cam->Host(), QStringLiteral("10.0.0.9"));
}

// Connect starts the stream, but the connection counts as established with the first frame that
// carries data. OnConnect is sent once for it, while OnNewFrame is sent for each of the two
// frames.
TEST_F(IPCam2Test, FirstFrameConnects)
{
    QSignalSpy connected(cam.get(), &TIPCam2::OnConnect);
    QSignalSpy sizeChanged(cam.get(), &TIPCam2::OnChangeFrameSize);
    QSignalSpy frames(cam.get(), &TIPCam2::OnNewFrame);
    cam->Connect();
    // Separates the time of Connect from that of the first frame; the last connection time checked
    // below must be the later one.
    clock.advanceMs(700);

    TCamFrame empty;
    thread().CamFrame(empty);
    EXPECT_FALSE(cam->IsConnected()) << "a record without data is ignored";
    EXPECT_EQ(frames.count(), 0);

    deliverFrame();
    deliverFrame();
    EXPECT_TRUE(cam->IsConnected());
    EXPECT_EQ(connected.count(), 1);
    // Once for the connection, once more because the first frame is not the initial 320 x 240.
    EXPECT_EQ(sizeChanged.count(), 2);
    EXPECT_EQ(frames.count(), 2);
    // Argument 2 of the signal is the frame's size in bytes: m_jpeg is 22 bytes long.
    EXPECT_EQ(frames.at(0).at(2).toInt(), 22);
    EXPECT_EQ(cam->LastConnectionTime(), clock.now());
    EXPECT_EQ(logTexts(), (QStringList{QStringLiteral("Соединение..."), QStringLiteral("Соединение установлено")}));
}

// A frame the stream dropped arrives without picture dimensions, yet it proves that the camera
// answers. It therefore connects the control and logs the same two lines, and neither a second
// dropped frame nor a delivered one announces the connection again.
TEST_F(IPCam2Test, DroppedFrameConnectsLikeADeliveredOne)
{
    QSignalSpy connected(cam.get(), &TIPCam2::OnConnect);
    cam->Connect();
    const uchar bytes[4] = {0xff, 0xd8, 0xff, 0xd9};
    thread().CamDroppedFrame(bytes, 4);
    EXPECT_TRUE(cam->IsConnected());
    EXPECT_EQ(connected.count(), 1);
    thread().CamDroppedFrame(bytes, 4);
    deliverFrame();
    EXPECT_EQ(connected.count(), 1);
    EXPECT_EQ(logTexts(), (QStringList{QStringLiteral("Соединение..."), QStringLiteral("Соединение установлено")}));
}

// Each mode notice replaces the stored mode and is passed on as argument 1 of OnMode.
TEST_F(IPCam2Test, ModeIsTakenFromTheThread)
{
    QSignalSpy modes(cam.get(), &TIPCam2::OnMode);
    cam->Connect();
    thread().CamMode(MULTI_JPEG);
    EXPECT_EQ(cam->Mode(), MULTI_JPEG);
    thread().CamMode(SINGLE_JPEG);
    EXPECT_EQ(cam->Mode(), SINGLE_JPEG);
    ASSERT_EQ(modes.count(), 2);
    EXPECT_EQ(modes.at(0).at(1).value<TModes>(), MULTI_JPEG);
    // Closing notices change nothing.
    thread().CamClosing();
    thread().CamClosed();
    EXPECT_TRUE(cam->IsConnecting());
}

// Runs through the codes 100 to 114. Code 115, the image time-out, is left out because it does end
// the connection; it has its own test below.
TEST_F(IPCam2Test, StreamErrorsAreCountedLoggedAndShown)
{
    for (int code = 100; code <= 114; ++code) {
        stream = std::make_shared<FakeCamStream::Log>();
        QFile::remove(exeDir.filePath(QStringLiteral("Log/Camera/2024-03-11.log")));
        // The assignment destroys the control of the previous round, which is still connected and
        // so logs its disconnect after the file was removed. From the second round on the log
        // begins with that foreign line, so the check below looks at the last line instead of the
        // whole list.
        cam = makeCam();
        cam->SetLogging(true);
        QSignalSpy errors(cam.get(), &TIPCam2::OnError);
        QSignalSpy bitmaps(cam.get(), &TIPCam2::OnNewBitmap);
        connectWithFrame();
        thread().CamError(code, 104);
        ASSERT_EQ(errors.count(), 1) << code;
        EXPECT_EQ(errors.at(0).at(1).toInt(), code);
        EXPECT_EQ(cam->LastError(), code);
        // Codes 112 to 114 count as bad frames, both in total and for this connection. Codes 100
        // to 111 leave both counters at 0.
        const qint64 bad = code >= 112 ? 1 : 0;
        EXPECT_EQ(cam->BadFramesCount(), bad) << code;
        EXPECT_EQ(cam->ConnectionBadFramesCount(), bad) << code;
        EXPECT_EQ(bitmaps.count(), 1) << "live video shows the new state: " << code;
        EXPECT_EQ(logTexts().last(), CamErrorLogText(code)) << code;
        EXPECT_TRUE(cam->IsConnected()) << "stream errors do not disconnect: " << code;
        EXPECT_EQ(stream->alive, 1);
    }
    // Without live video and recording the picture is left alone.
    cam->SetLiveVideo(false);
    // Created after live video was switched off, so a bitmap sent by the switch itself would not
    // be counted.
    QSignalSpy bitmaps(cam.get(), &TIPCam2::OnNewBitmap);
    thread().CamError(105, 0);
    EXPECT_EQ(bitmaps.count(), 0);
    EXPECT_EQ(TIPCam2::GetErrorText(112), QStringLiteral("Неверный заголовок JPEG"));
}

// The log joins equal errors that follow each other. The first of three 100s is written at once,
// the other two are held back, and the arriving frame writes the total of 3 before the line for
// the connection. The later 109 and 100 differ from their predecessors, so each gets a plain line;
// a run of one gets no total. The signal is not joined: 3 + 1 + 1 = 5.
TEST_F(IPCam2Test, RepeatedErrorIsLoggedOnceAndCountedWhenAFrameComes)
{
    QSignalSpy errors(cam.get(), &TIPCam2::OnError);
    cam->Connect();
    for (int i = 0; i < 3; ++i)
        thread().CamError(100, 0);
    deliverFrame();
    thread().CamError(109, 0);
    thread().CamError(100, 0);
    cam->Disconnect();
    EXPECT_EQ(errors.count(), 5) << "every error is still reported";
    const QString wrongPassword = CamErrorLogText(100);
    EXPECT_EQ(logTexts(), (QStringList{QStringLiteral("Соединение..."), wrongPassword,
                                       wrongPassword + QStringLiteral(" (всего подряд: 3)"),
                                       QStringLiteral("Соединение установлено"), CamErrorLogText(109), wrongPassword,
                                       QStringLiteral("Соединение разорвано")}));
}

// Calls DoError directly instead of waiting for a timer. The time-out ends the connection in the
// control's eyes but leaves the stream running, so a later frame can connect it again without
// another Connect.
TEST_F(IPCam2Test, ImageTimeOutDropsTheConnectionButKeepsTheThread)
{
    QSignalSpy disconnected(cam.get(), &TIPCam2::OnDisconnect);
    QSignalSpy status(cam.get(), &TIPCam2::OnStatus);
    QSignalSpy connected(cam.get(), &TIPCam2::OnConnect);
    connectWithFrame();
    // The values are set by hand to tell two groups apart: the counters of the connection and the
    // frame rate must return to 0, while the overall traffic of 900 must survive.
    cam->counters().ConnectionTrafCount = 500;
    cam->counters().ConnectionFrameCount = 5;
    cam->counters().TrafCount = 900;
    cam->counters().Fps = 12.5;
    cam->adoptScene(openScene(QStringLiteral("10-00-00 (000)")));
    // Connecting may already have reported a status; the count below must come from the time-out
    // alone.
    status.clear();

    cam->DoError(CamError::ImageTimeOut);
    EXPECT_FALSE(cam->IsConnected());
    EXPECT_TRUE(cam->IsConnecting()) << "the thread goes on reconnecting by itself";
    EXPECT_EQ(stream->alive, 1);
    EXPECT_EQ(stream->stopped, 0);
    EXPECT_EQ(cam->ReconnectCount(), 2);
    EXPECT_EQ(cam->ConnectionTrafCount(), 0);
    EXPECT_EQ(cam->ConnectionFrameCount(), 0);
    EXPECT_EQ(cam->Fps(), 0);
    EXPECT_EQ(cam->TrafCount(), 900);
    EXPECT_EQ(cam->LastError(), 115);
    EXPECT_EQ(cam->Scene(), nullptr) << "CloseSceneIfTimeOut is on";
    EXPECT_EQ(disconnected.count(), 1);
    ASSERT_EQ(status.count(), 1);
    EXPECT_EQ(status.at(0).at(1).value<TCamStatus>(), TCamStatus::stDisconnected);
    const QStringList log = logTexts();
    // Protects the access to the last but one entry that follows. The order is part of the check:
    // the scene is closed before the time-out is logged.
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log.at(log.size() - 2), QStringLiteral("Сцена закрыта ") + exeDir.filePath(QStringLiteral("scenes/10-00-00 (000).idx")));
    EXPECT_EQ(log.last(), QStringLiteral("Таймаут соедиения"));

    // Not connected any more: the next time-out announces no second disconnect.
    cam->DoError(CamError::ImageTimeOut);
    EXPECT_EQ(disconnected.count(), 1);
    // Status and reconnect count go on with every time-out, even while OnDisconnect stays silent.
    EXPECT_EQ(status.count(), 2);
    EXPECT_EQ(cam->ReconnectCount(), 3);

    // The next frame connects again.
    deliverFrame();
    EXPECT_TRUE(cam->IsConnected());
    EXPECT_EQ(connected.count(), 2);
}

// Counterpart to the test above: with the option off, the same error leaves the open scene in
// place.
TEST_F(IPCam2Test, ImageTimeOutKeepsTheSceneWhenAsked)
{
    cam->SetCloseSceneIfTimeOut(false);
    connectWithFrame();
    cam->adoptScene(openScene(QStringLiteral("10-00-00 (000)")));
    cam->DoError(CamError::ImageTimeOut);
    EXPECT_NE(cam->Scene(), nullptr);
}

// Unlike an image time-out, Disconnect stops the stream and gives it up, so Thread() is null
// afterwards. The connection's counters go to 0 and the open scene is closed, while the global
// time keeps its 9.
TEST_F(IPCam2Test, DisconnectEndsTheThreadAndClearsTheConnection)
{
    QSignalSpy disconnected(cam.get(), &TIPCam2::OnDisconnect);
    QSignalSpy recording(cam.get(), &TIPCam2::OnRecording);
    QSignalSpy preRecording(cam.get(), &TIPCam2::OnPreRecording);
    connectWithFrame();
    cam->counters().ConnectionTime = 9;
    cam->counters().ConnectionSpeed = 1000;
    cam->counters().RecordConnectionFramesCount = 4;
    cam->counters().GlobalTime = 9;
    cam->adoptScene(openScene(QStringLiteral("10-00-00 (000)")));
    // Every frame starts by announcing that nothing is recorded yet; only the disconnect counts here.
    recording.clear();
    preRecording.clear();

    cam->Disconnect();
    EXPECT_EQ(stream->stopped, 1);
    EXPECT_EQ(stream->alive, 0);
    EXPECT_EQ(cam->Thread(), nullptr);
    EXPECT_FALSE(cam->IsConnected());
    EXPECT_FALSE(cam->IsConnecting());
    EXPECT_EQ(cam->ConnectionTime(), 0);
    EXPECT_EQ(cam->ConnectionSpeed(), 0);
    EXPECT_EQ(cam->RecordConnectionFramesCount(), 0);
    EXPECT_EQ(cam->GlobalTime(), 9);
    EXPECT_EQ(cam->Scene(), nullptr);
    EXPECT_EQ(disconnected.count(), 1);
    ASSERT_EQ(recording.count(), 1);
    // Argument 1 of both recording signals is the on/off state; a disconnect must announce off for
    // each.
    EXPECT_FALSE(recording.at(0).at(1).toBool());
    ASSERT_EQ(preRecording.count(), 1);
    EXPECT_FALSE(preRecording.at(0).at(1).toBool());
    EXPECT_EQ(logTexts().last(), QStringLiteral("Соединение разорвано"));
}

// Disconnect has no check for an existing connection: it sends its signal and logs its line even
// if Connect was never called. A repeated image time-out behaves differently and announces no
// second disconnect.
TEST_F(IPCam2Test, DisconnectWithoutConnectionStillAnnounces)
{
    QSignalSpy disconnected(cam.get(), &TIPCam2::OnDisconnect);
    cam->Disconnect();
    EXPECT_EQ(disconnected.count(), 1);
    EXPECT_EQ(logTexts(), QStringList{QStringLiteral("Соединение разорвано")});
}

// Destroying the control must do the work of Disconnect, including its log line. The counters are
// read after the reset, which works because the fixture still holds the log.
TEST_F(IPCam2Test, DestroyingAConnectedControlStopsItsThread)
{
    connectWithFrame();
    cam.reset();
    EXPECT_EQ(stream->stopped, 1);
    EXPECT_EQ(stream->alive, 0);
    EXPECT_EQ(logTexts().last(), QStringLiteral("Соединение разорвано"));
}

// Looks for the folder rather than a file. SetUp had logging on for a moment, so this also
// requires that switching it on creates nothing by itself.
TEST_F(IPCam2Test, NoLogWithoutLogging)
{
    cam->SetLogging(false);
    connectWithFrame();
    cam->Disconnect();
    EXPECT_FALSE(QDir(exeDir.filePath(QStringLiteral("Log"))).exists());
}

TEST_F(IPCam2Test, PasswordsNeverReachTheLog)
{
    // All three passwords contain the same marker, so one search at the end covers each of them,
    // including the one changed while the stream runs.
    cam->SetPassword(QStringLiteral("Cam-S3cret"));
    cam->SetProxyPassword(QStringLiteral("Proxy-S3cret"));
    cam->SetTitlesServerPass(QStringLiteral("Titles-S3cret"));
    cam->SetHost(QStringLiteral("cam.local"));
    connectWithFrame();
    for (int code = 100; code <= 115; ++code)
        cam->DoError(code);
    cam->SetPassword(QStringLiteral("Cam-S3cret-2"));
    cam->SceneDeletedReport(QStringLiteral("/srv/a.dat"), 1, false);
    cam->SetEnableRecording(true);
    cam->SetEnableRecording(false);
    cam->Disconnect();
    const QString log = logTexts().join(QLatin1Char('\n'));
    // An empty log would pass the search below without proving anything, so a minimum length is
    // required first.
    EXPECT_GT(log.size(), 100);
    EXPECT_FALSE(log.contains(QStringLiteral("S3cret")));
}

// Calls the report methods directly, without the remover's thread. The used space is larger than
// 32 bits can hold, so a narrowed value would fail.
TEST_F(IPCam2Test, RetentionReports)
{
    cam->SceneUsedSpaceReport(123456789012LL);
    EXPECT_EQ(cam->UsedDiskSpace(), 123456789012LL);

    const QString file = QStringLiteral("/srv/video/Camera/2024-03-11/10-00-00 (000).dat");
    cam->SceneDeletedReport(file, 1, false);
    cam->SceneDeletedReport(file, 1, true);
    // Reason 7 has no text: the line is still written and ends after the colon.
    cam->SceneDeletedReport(file, 7, true);
    // An empty file name writes no line, so the five reports yield four lines.
    cam->SceneDeletedReport(QString(), 2, true);
    cam->FreeSpaceUnknownReport(QStringLiteral("/srv/video/Camera/"));
    EXPECT_EQ(logTexts(), (QStringList{
                              QStringLiteral("Сцена ") + file + QStringLiteral(" не удалена. Причина удаления: На диске не осталось свободного места."),
                              QStringLiteral("Сцена ") + file + QStringLiteral(" удалена. Причина удаления: На диске не осталось свободного места."),
                              QStringLiteral("Сцена ") + file + QStringLiteral(" удалена. Причина удаления: "),
                              QStringLiteral("Не удалось определить свободное место на диске: /srv/video/Camera/"),
                          }));
}

// Lets the real remover delete a file and follows its reports back to the control. The work runs
// beside the test, so each result is awaited with a limit instead of being checked at once.
TEST_F(IPCam2Test, TheRetentionThreadReportsReachTheControl)
{
    const QString recordDir = exeDir.filePath(QStringLiteral("rec"));
    cam->SetCamName(QStringLiteral("Door"));
    cam->SetRecordDir(recordDir);
    const QString old = recordDir + QStringLiteral("/Door/2020-01-01/10-00-00 (000).dat");
    exeDir.write(QStringLiteral("rec/Door/2020-01-01/10-00-00 (000).dat"), QByteArray(100, 'x'));
    EXPECT_EQ(cam->SceneRemover()->Folder(), CameraRecordFolder(recordDir, QStringLiteral("Door")));
    // The file was made now; the control's clock says March 2024, so it is far more than a day away.
    cam->SetMaxSceneAge(1);
    // The limit is set before the rule is switched on, so the rule does not start with another
    // age.
    cam->SetUseMaxSceneAge(true);
    ASSERT_TRUE(waitFor([&] { return !QFile::exists(old); }, 10000));
    // Waited for separately: the file can be gone before the report about it has reached the log.
    ASSERT_TRUE(waitFor([&] { return !logTexts(QStringLiteral("Door")).isEmpty(); }, 10000));
    EXPECT_EQ(logTexts(QStringLiteral("Door")).first(), QStringLiteral("Сцена ") + old + QStringLiteral(" удалена. Причина удаления: Файл устарел."));
    exeDir.write(QStringLiteral("rec/Door/2024-03-11/other.bin"), QByteArray(4096, 'y'));
    // The deleted scene's 100 bytes must no longer be included, and the new file counts although
    // it is not a .dat file.
    ASSERT_TRUE(waitFor([&] { return cam->UsedDiskSpace() == 4096; }, 10000));
}

// The relative folder must be resolved against the program's folder: the file is written below
// exeDir, and the reported 100 bytes prove that the remover found it there. The test assumes that
// the disk has more free space than the small limit set here.
TEST_F(IPCam2Test, ARelativeRecordFolderWithAmpleSpaceLosesNothing)
{
    cam->SetCamName(QStringLiteral("Door"));
    cam->SetRecordDir(QStringLiteral("rec"));
    // The control's clock is years away from the file's time: only the free-space rule is in play.
    cam->SetUseMaxSceneAge(false);
    cam->SetMinDiskFreeSpace(1048576);
    cam->SetUseMinDiskFreeSpace(true);
    const QString scene = exeDir.write(QStringLiteral("rec/Door/2024-03-11/10-00-00 (000).dat"), QByteArray(100, 'x'));
    ASSERT_TRUE(waitFor([&] { return cam->UsedDiskSpace() == 100; }, 10000));
    // A pass that reports the next file began after the pass that saw the scene had applied its rules.
    exeDir.write(QStringLiteral("rec/Door/2024-03-11/later.bin"), QByteArray(50, 'y'));
    // 100 + 50 = 150, so both files are still there and counted.
    ASSERT_TRUE(waitFor([&] { return cam->UsedDiskSpace() == 150; }, 10000));
    EXPECT_TRUE(QFile::exists(scene));
    // The searched word is also part of the text for a failed deletion, so a mere attempt would be
    // noticed too.
    EXPECT_TRUE(logTexts(QStringLiteral("Door")).filter(QStringLiteral("удалена")).isEmpty());
}

// Each setter of the control must reach the remover at once, which is why the pointer is fetched a
// single time and read after the changes. Values that are too small are raised: 5 becomes 1048576
// and an age of 0 becomes 1.
TEST_F(IPCam2Test, RetentionSettingsFollowTheControl)
{
    TSceneRemover *remover = cam->SceneRemover();
    cam->SetUseMinDiskFreeSpace(true);
    cam->SetMinDiskFreeSpace(5);
    cam->SetUseMaxCameraUsedDiskSpace(true);
    // 8589934592, beyond 32 bits, so the value must stay 64 bits wide all the way to the remover.
    cam->SetMaxCameraUsedDiskSpace(2147483648LL * 4);
    cam->SetUseMaxSceneAge(false);
    cam->SetMaxSceneAge(0);
    EXPECT_TRUE(remover->UseMinDiskFreeSpace());
    EXPECT_EQ(remover->MinDiskFreeSpace(), 1048576);
    EXPECT_TRUE(remover->UseMaxCameraUsedDiskSpace());
    EXPECT_EQ(remover->MaxCameraUsedDiskSpace(), 2147483648LL * 4);
    EXPECT_FALSE(remover->UseMaxSceneAge());
    EXPECT_EQ(remover->MaxSceneAge(), 1);

    // The remover's folder is made from the record folder and the camera name, so a change of
    // either one has to move it.
    cam->SetCamName(QStringLiteral("Yard"));
    EXPECT_EQ(remover->Folder(), CameraRecordFolder(cam->RecordDir(), QStringLiteral("Yard")));
    cam->SetRecordDir(exeDir.filePath(QStringLiteral("other")));
    EXPECT_EQ(remover->Folder(), CameraRecordFolder(exeDir.filePath(QStringLiteral("other")), QStringLiteral("Yard")));
}

// A running recording is stopped and started again around a change of the folder or of its name
// format. The first change gives three lines (scene closed, stopped, started), the format gives
// two because no scene is open, and the change after recording was switched off gives none.
TEST_F(IPCam2Test, RecordingRestartsAroundAFolderChange)
{
    cam->SetEnableRecording(true);
    EXPECT_TRUE(cam->RecordingStarted());
    cam->adoptScene(openScene(QStringLiteral("10-00-00 (000)")));
    cam->SetRecordDir(exeDir.filePath(QStringLiteral("rec")));
    EXPECT_EQ(cam->Scene(), nullptr) << "the scene of the old folder is closed";
    cam->SetRecordDirNameFormat(QStringLiteral("yyyy"));
    cam->SetEnableRecording(false);
    cam->SetRecordDir(exeDir.filePath(QStringLiteral("rec2")));
    EXPECT_FALSE(cam->EnableRecording());
    EXPECT_EQ(logTexts(), (QStringList{
                              QStringLiteral("Запись запущена"),
                              QStringLiteral("Сцена закрыта ") + exeDir.filePath(QStringLiteral("scenes/10-00-00 (000).idx")),
                              QStringLiteral("Запись остановлена"),
                              QStringLiteral("Запись запущена"),
                              QStringLiteral("Запись остановлена"),
                              QStringLiteral("Запись запущена"),
                              QStringLiteral("Запись остановлена"),
                          }));
}

// Switching the buffer off empties it and announces that pre-recording has ended.
TEST_F(IPCam2Test, PreAlarmBufferSwitchAndLimits)
{
    QSignalSpy preRecording(cam.get(), &TIPCam2::OnPreRecording);
    cam->PreRecordingBuffer()->Add(QByteArray(1000, 'x'));
    cam->SetUsePreAlarmRecordingTime(false);
    EXPECT_EQ(cam->PreRecordingBuffer()->Count(), 0);
    ASSERT_EQ(preRecording.count(), 1);
    EXPECT_FALSE(preRecording.at(0).at(1).toBool());
    cam->SetUsePreAlarmRecordingTime(false);
    EXPECT_EQ(preRecording.count(), 1) << "no change, no notice";

    cam->SetPreAlarmRecordingTime(5000);
    // A value that is too small is ignored and the former one stays. This differs from the frame
    // pause, which is moved to its nearest limit.
    cam->SetPreAlarmRecordingTime(500);
    EXPECT_EQ(cam->PreAlarmRecordingTime(), 5000);
    cam->SetPreAlarmMaxBufferSize(2097152);
    cam->SetPreAlarmMaxBufferSize(100);
    EXPECT_EQ(cam->PreAlarmMaxBufferSize(), 2097152);
}

// The two readers of the text differ: the scene receives it unchanged, while Titles() returns it
// with a line end added.
TEST_F(IPCam2Test, TitlesAndTheirSwitchReachTheOpenScene)
{
    cam->adoptScene(openScene(QStringLiteral("10-00-00 (000)")));
    cam->SetTitles(QStringLiteral("Касса 1: чек 42"));
    EXPECT_EQ(cam->Scene()->Caption(), QStringLiteral("Касса 1: чек 42")) << "the text as written";
    EXPECT_EQ(cam->Titles(), QStringLiteral("Касса 1: чек 42\r\n"));
    cam->SetRecordTitles(false);
    EXPECT_FALSE(cam->Scene()->RecordTitles());
    cam->SetRecordTitles(true);
    EXPECT_TRUE(cam->Scene()->RecordTitles());
}

TEST_F(IPCam2Test, ResizingAConnectedControlRetargetsTheThread)
{
    cam->resize(400, 300);
    // A hidden widget learns of its size when it is shown; a view shows its cameras.
    cam->show();
    connectWithFrame();
    // Drops the calls made while connecting, so that the resize must account for exactly one.
    stream->calls.clear();
    cam->resize(640, 480);
    EXPECT_EQ(stream->calls, QStringList{QStringLiteral("SetTargetSize 640x480")});
}

// The client exists while titles are shown and copies the server settings when it is started, so
// they have to be set before SetShowTitles(true).
TEST_F(IPCam2Test, TitlesClientLivesWhileTitlesAreShown)
{
    QTcpServer server;
    // Port 0 lets the system choose a free port, which is then read back from the server; a fixed
    // number could already be in use.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    cam->SetTitlesServerIP(QStringLiteral("127.0.0.1"));
    cam->SetTitlesServerPort(server.serverPort());
    cam->SetTitlesServerLogin(QStringLiteral("titler"));
    cam->SetTitlesServerPass(QStringLiteral("tp"));
    cam->SetTitlesServerSafePass(true);
    cam->SetShowTitles(true);
    ASSERT_NE(cam->TitlesClient(), nullptr);
    EXPECT_EQ(cam->TitlesClient()->Host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(cam->TitlesClient()->Port(), server.serverPort());
    EXPECT_EQ(cam->TitlesClient()->UserName(), QStringLiteral("titler"));
    EXPECT_EQ(cam->TitlesClient()->Password(), QStringLiteral("tp"));
    EXPECT_EQ(cam->TitlesClient()->AuthMode, 1);
    // Shows that the client really dials the given address and does not just store it.
    ASSERT_TRUE(waitFor([&] { return server.hasPendingConnections(); }, 10000));

    // Later changes of the server settings reach only a client started afterwards.
    cam->SetTitlesServerSafePass(false);
    EXPECT_EQ(cam->TitlesClient()->AuthMode, 1);
    // Switching off and on again replaces the client; the new one picks up the changed setting, so
    // AuthMode goes from 1 to 0.
    cam->SetShowTitles(false);
    EXPECT_EQ(cam->TitlesClient(), nullptr);
    cam->SetShowTitles(true);
    ASSERT_NE(cam->TitlesClient(), nullptr);
    EXPECT_EQ(cam->TitlesClient()->AuthMode, 0);
}
