// The camera control end to end: real stream thread, real clock, real scenes on disk, fed by the fake
// camera and by ffmpeg serving an MJPEG stream on 127.0.0.1.
#include "ui/IPCam2.h"

#include "archive/SceneFiles.h"
#include "Clip.h"
#include "FakeCamera.h"
#include "FaultCamera.h"
#include "image/JpegCodec.h"
#include "Printers.h"
#include "Sockets.h"
#include "stream/HttpCamStream.h"
#include "TempExeDir.h"
#include "TestJpeg.h"
#include "WaitFor.h"

#include "DelphiFormat.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>

namespace {

quint16 freePort()
{
    int error = 0;
    const int fd = Sockets::listenIPv4(htonl(INADDR_LOOPBACK), 0, 1, &error);
    const quint16 port = fd >= 0 ? Sockets::localPort(fd) : 0;
    Sockets::closeSocket(fd);
    return port;
}

// A grey picture, optionally with a bright block: the detector sees motion between the two.
QByteArray greyJpeg(bool withBlock)
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(100, 100, 100));
    if (withBlock)
        for (int y = 30; y < 90; ++y)
            for (int x = 40; x < 120; ++x)
                image.setPixel(x, y, qRgb(230, 230, 230));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

struct StoredFrame
{
    QDateTime time;
    QByteArray bytes;  // as stored, with the scene's comment
};

// Every scene below the folder, in name order, read back through its index.
std::vector<std::vector<StoredFrame>> readScenes(const QString &folder)
{
    QStringList indexes;
    QDirIterator it(folder, {QStringLiteral("*.idx")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        indexes << it.next();
    indexes.sort();
    std::vector<std::vector<StoredFrame>> scenes;
    for (const QString &idx : indexes) {
        const QByteArray data = scenetest::ReadFile(idx.chopped(4) + QStringLiteral(".dat"));
        const auto records = scenetest::ReadIndex(idx);
        std::vector<StoredFrame> frames;
        for (size_t i = 0; i < records.size(); ++i) {
            const qint64 end = i + 1 < records.size() ? records[i + 1].offset : data.size();
            frames.push_back({DayNumberToDateTime(records[i].dayNumber), data.mid(records[i].offset, end - records[i].offset)});
        }
        scenes.push_back(std::move(frames));
    }
    return scenes;
}

class IPCam2RecordingLiveTest : public ::testing::Test
{
protected:
    void SetUp() override { InitJpegCodec(); }

    void TearDown() override
    {
        cam.reset();
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(5000);
        }
    }

    void makeCam(quint16 port)
    {
        cam = std::make_unique<TIPCam2>();
        cam->SetHost(QStringLiteral("127.0.0.1"));
        cam->SetPort(port);
        cam->SetPath(QStringLiteral("/"));
        cam->SetRecordDir(exeDir.filePath(QStringLiteral("rec")));
        cam->SetEnableRecording(true);
    }

    QString cameraFolder() const { return exeDir.filePath(QStringLiteral("rec/Camera")); }

    // Every stored frame decodes and the times of a scene never go backwards; the frames on disk are
    // those the control counted.
    void checkScenes()
    {
        const auto scenes = readScenes(cameraFolder());
        ASSERT_FALSE(scenes.empty());
        qint64 stored = 0;
        for (const auto &scene : scenes) {
            for (size_t i = 0; i < scene.size(); ++i) {
                EXPECT_TRUE(scenetest::DecodesAsJpeg(scene[i].bytes)) << "frame " << i;
                if (i > 0) {
                    EXPECT_LE(scene[i - 1].time, scene[i].time) << "frame " << i;
                }
            }
            stored += qint64(scene.size());
        }
        EXPECT_EQ(stored, recorded);
    }

    TempExeDir exeDir;
    FakeCamera camera;
    QProcess server;
    std::unique_ptr<TIPCam2> cam;
    qint64 recorded = 0;
};

TEST_F(IPCam2RecordingLiveTest, FakeCameraStreamIsRecordedFrameForFrame)
{
    ASSERT_TRUE(camera.start());
    FakeCamera::Script script;
    script.steps.append(FakeCamera::Step::send(FakeCamera::multipartHead("frame")));
    for (int i = 0; i < 8; ++i) {
        script.steps.append(FakeCamera::Step::send(FakeCamera::multipartPart(MakeTestJpeg(160, 120, i), "frame", true)));
        script.steps.append(FakeCamera::Step::pause(15));
    }
    script.loopFrom = 1;
    camera.setScript(script);
    makeCam(camera.port());
    cam->Connect();
    ASSERT_TRUE(waitFor([&] { return cam->RecordFramesCount() >= 30; }, 30000));
    cam->Disconnect();
    recorded = cam->RecordFramesCount();
    EXPECT_EQ(cam->RecordingFault(), SceneRecorder::Fault::None);
    checkScenes();
}

// Counts the frames that came with a decoded picture.
class PictureCountingCam final : public TIPCam2
{
public:
    std::atomic<int> withPicture{0};

protected:
    void DoNewFrame(const TCamFrame &frame) override
    {
        withPicture += frame.image ? 1 : 0;
        TIPCam2::DoNewFrame(frame);
    }
};

TEST_F(IPCam2RecordingLiveTest, HiddenControlDecodesNothingAndRecordsEveryFrameAsSent)
{
    ASSERT_TRUE(camera.start());
    QList<QByteArray> sent;
    FakeCamera::Script script;
    script.steps.append(FakeCamera::Step::send(FakeCamera::multipartHead("frame")));
    for (int i = 0; i < 8; ++i) {
        sent.append(MakeNumberedJpeg(MakeTestJpeg(160, 120, i), i));
        script.steps.append(FakeCamera::Step::send(FakeCamera::multipartPart(sent.last(), "frame", true)));
        script.steps.append(FakeCamera::Step::pause(15));
    }
    script.loopFrom = 1;
    camera.setScript(script);

    // Live video on but the control not shown, no detection: nothing needs the picture.
    auto owned = std::make_unique<PictureCountingCam>();
    PictureCountingCam &control = *owned;
    cam = std::move(owned);
    cam->SetHost(QStringLiteral("127.0.0.1"));
    cam->SetPort(camera.port());
    cam->SetPath(QStringLiteral("/"));
    cam->SetRecordDir(exeDir.filePath(QStringLiteral("rec")));
    cam->SetEnableRecording(true);
    ASSERT_TRUE(cam->LiveVideo());
    ASSERT_FALSE(cam->MotionDetection());
    cam->Connect();
    ASSERT_TRUE(waitFor([&] { return cam->RecordFramesCount() >= 20; }, 30000));
    EXPECT_EQ(control.withPicture, 0) << "no frame of a hidden control is decoded";

    // Shown, the same control decodes again.
    cam->show();
    ASSERT_TRUE(waitFor([&] { return control.withPicture > 0; }, 30000));
    cam->Disconnect();
    recorded = cam->RecordFramesCount();
    checkScenes();
    // Every frame handled is in a scene, byte for byte as the camera sent it.
    qint64 stored = 0;
    for (const auto &scene : readScenes(cameraFolder()))
        for (const StoredFrame &frame : scene) {
            const QByteArray bytes = scenetest::WithoutComment(frame.bytes);
            const int number = JpegNumber(bytes);
            ASSERT_GE(number, 0);
            ASSERT_LT(number, sent.size());
            EXPECT_EQ(bytes, sent[number]) << "frame " << stored;
            ++stored;
        }
    EXPECT_EQ(stored, cam->FramesCount() - cam->DropFramesCount());
}

TEST_F(IPCam2RecordingLiveTest, AStallOfTheGuiThreadCostsNoFrameAndEveryFrameSentIsRecorded)
{
    // A camera of 100 KB pictures at 25 frames a second that skips frames as soon as its client stops
    // reading (it keeps little of what it has not sent), and a stream thread whose socket holds little:
    // only the stream thread reading on while its frame waits keeps the camera going.
    FaultCamera::Options o;
    o.clip = MakeSyntheticClip(1280, 720, 2);
    o.framesPerSecond = 25;
    o.sendBufferBytes = 32 * 1024;
    FaultCamera faultCamera(o);
    ASSERT_TRUE(faultCamera.start());
    THTTPInputThread::Options reader;
    reader.socketReceiveBytes = 32 * 1024;
    cam = std::make_unique<TIPCam2>(nullptr, Clock::system(), HttpCamStreamFactory(reader));
    cam->SetHost(QStringLiteral("127.0.0.1"));
    cam->SetPort(faultCamera.port());
    cam->SetPath(QStringLiteral("/"));
    cam->SetRecordDir(exeDir.filePath(QStringLiteral("rec")));
    cam->SetEnableRecording(true);
    cam->Connect();
    ASSERT_TRUE(waitFor([&] { return cam->RecordFramesCount() >= 5; }, 30000));
    // The GUI thread is busy elsewhere for 300 ms.
    QThread::msleep(300);
    ASSERT_TRUE(waitFor([&] { return cam->RecordFramesCount() >= 20; }, 30000));
    faultCamera.stop();
    const qint64 sent = faultCamera.framesSent();
    // The camera skipped nothing; the one frame its stop cut short was never sent.
    EXPECT_LE(faultCamera.framesOffered() - sent, 1);
    ASSERT_TRUE(waitFor([&] { return cam->RecordFramesCount() >= sent; }, 30000));
    cam->Disconnect();
    recorded = cam->RecordFramesCount();
    EXPECT_EQ(recorded, sent);
    checkScenes();
    // Every frame sent is in a scene, in the order sent, byte for byte as the camera sent it.
    int expected = 0;
    for (const auto &scene : readScenes(cameraFolder()))
        for (const StoredFrame &frame : scene) {
            const QByteArray bytes = scenetest::WithoutComment(frame.bytes);
            ASSERT_EQ(JpegNumber(bytes), expected);
            EXPECT_TRUE(bytes == MakeNumberedJpeg(o.clip[expected % 2], expected)) << "frame " << expected;
            ++expected;
        }
    EXPECT_EQ(expected, sent);
}

TEST_F(IPCam2RecordingLiveTest, FfmpegStreamIsRecordedFrameForFrame)
{
    QFile clip(exeDir.filePath(QStringLiteral("clip.mjpeg")));
    ASSERT_TRUE(clip.open(QIODevice::WriteOnly));
    for (int i = 0; i < 12; ++i)
        clip.write(MakeTestJpeg(160, 120, i));
    clip.close();
    const quint16 port = freePort();
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // At the clip's own rate (25 frames a second), as a camera sends: a burst would fall within the
    // control's frame pause.
    server.start(ffmpeg, {"-v", "error", "-nostdin", "-re", "-f", "mjpeg", "-i", clip.fileName(), "-c", "copy", "-f", "mpjpeg",
                          "-content_type", "multipart/x-mixed-replace;boundary=ffmpeg", "-listen", "1",
                          QStringLiteral("http://127.0.0.1:%1/").arg(port)});
    ASSERT_TRUE(server.waitForStarted(10000));
    makeCam(port);
    cam->SetHTTPVersion(QStringLiteral("1.1"));
    cam->Connect();
    ASSERT_TRUE(waitFor([&] { return cam->FramesCount() >= 12; }, 30000))
        << cam->FramesCount() << " frames, error " << cam->LastError() << ", bad " << cam->BadFramesCount();
    cam->Disconnect();
    recorded = cam->RecordFramesCount();
    // A frame within the frame pause of the one before it may be dropped; every other one is recorded.
    EXPECT_EQ(recorded, cam->FramesCount() - cam->DropFramesCount());
    EXPECT_GE(recorded, 11);
    checkScenes();
}

TEST_F(IPCam2RecordingLiveTest, SceneStartsWithTheFramesFromBeforeTheMotion)
{
    ASSERT_TRUE(camera.start());
    const QByteArray still = greyJpeg(false);
    const QByteArray moved = greyJpeg(true);
    constexpr int kStillFrames = 30;
    FakeCamera::Script script;
    script.steps.append(FakeCamera::Step::send(FakeCamera::multipartHead("frame")));
    for (int i = 0; i < kStillFrames; ++i) {
        script.steps.append(FakeCamera::Step::send(FakeCamera::multipartPart(MakeNumberedJpeg(still, i), "frame", true)));
        script.steps.append(FakeCamera::Step::pause(15));
    }
    // Then the picture changes with every frame.
    const int loopStart = int(script.steps.size());
    for (int i = 0; i < 2; ++i) {
        const QByteArray picture = MakeNumberedJpeg(i == 0 ? moved : still, 1000 + i);
        script.steps.append(FakeCamera::Step::send(FakeCamera::multipartPart(picture, "frame", true)));
        script.steps.append(FakeCamera::Step::pause(15));
    }
    script.loopFrom = loopStart;
    camera.setScript(script);

    makeCam(camera.port());
    cam->SetMotionDetection(true);
    cam->Connect();
    ASSERT_TRUE(waitFor([&] { return cam->RecordFramesCount() >= kStillFrames / 2 + 10; }, 30000));
    cam->Disconnect();
    recorded = cam->RecordFramesCount();
    checkScenes();

    const auto scenes = readScenes(cameraFolder());
    ASSERT_FALSE(scenes.empty());
    const auto &first = scenes.front();
    std::vector<int> numbers;
    for (const StoredFrame &frame : first)
        numbers.push_back(JpegNumber(scenetest::WithoutComment(frame.bytes)));
    ASSERT_FALSE(numbers.empty());
    EXPECT_LT(numbers.front(), kStillFrames) << "the scene begins with a buffered frame from before the motion";
    const auto firstMoved = std::find(numbers.begin(), numbers.end(), 1000);
    ASSERT_NE(firstMoved, numbers.end()) << "the motion frame follows the buffered ones";
    EXPECT_GT(firstMoved - numbers.begin(), 1);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), firstMoved)) << "buffered frames oldest first";
}

} // namespace
