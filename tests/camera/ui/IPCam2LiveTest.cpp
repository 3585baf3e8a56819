// The camera control on its real stream thread, against the fake camera on 127.0.0.1.
#include "ui/IPCam2.h"

#include "FakeCamera.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "Printers.h"
#include "TempExeDir.h"
#include "TestJpeg.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Notes what the stream thread lent with each frame.
class LiveCam : public TIPCam2
{
public:
    QSize lastPicture;
    QSize lastJpeg;

protected:
    void DoNewFrame(const TCamFrame &frame) override
    {
        lastJpeg = QSize(frame.width, frame.height);
        lastPicture = frame.image ? QSize(frame.image->Width(), frame.image->Height()) : QSize();
        TIPCam2::DoNewFrame(frame);
    }
};

// Stopping must never hang on the stream thread; the reader itself promises about 100 ms, so this bound
// only tells a prompt stop from a deadlock.
constexpr qint64 kStopBoundMs = 5000;

class IPCam2LiveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitJpegCodec();
        ASSERT_TRUE(camera.start());
        jpeg = MakeTestJpeg(160, 120, 1);
        camera.setScript(FakeCamera::repeatingStream(jpeg, 10));
    }

    std::unique_ptr<LiveCam> makeCam()
    {
        auto cam = std::make_unique<LiveCam>();
        cam->SetHost(QStringLiteral("127.0.0.1"));
        cam->SetPort(camera.port());
        cam->SetPath(QStringLiteral("/video.mjpg"));
        cam->SetFramePause(5);
        return cam;
    }

    TempExeDir exeDir;
    FakeCamera camera;
    QByteArray jpeg;
};

} // namespace

TEST_F(IPCam2LiveTest, ReceivesFramesAndDisconnectsFromInsideAHandOff)
{
    auto cam = makeCam();
    QSignalSpy connected(cam.get(), &TIPCam2::OnConnect);
    int frames = 0;
    bool sameBytes = true;
    qint64 disconnectMs = -1;
    QObject::connect(cam.get(), &TIPCam2::OnNewFrame, cam.get(), [&](TIPCam2 *sender, const uchar *data, int size) {
        ++frames;
        sameBytes = sameBytes && QByteArray(reinterpret_cast<const char *>(data), size) == jpeg;
        if (frames == 5) {
            // The reader waits inside this very hand-off; the control must still stop it at once.
            QElapsedTimer timer;
            timer.start();
            sender->Disconnect();
            disconnectMs = timer.elapsed();
        }
    });
    cam->Connect();
    ASSERT_TRUE(waitFor([&] { return disconnectMs >= 0; }));
    EXPECT_LT(disconnectMs, kStopBoundMs);
    EXPECT_EQ(connected.count(), 1);
    EXPECT_TRUE(sameBytes) << "frames are lent exactly as the camera sent them";
    EXPECT_EQ(cam->lastJpeg, QSize(160, 120));
    EXPECT_EQ(cam->lastPicture, QSize(320, 240)) << "decoded and scaled to the control's size";
    EXPECT_EQ(cam->Mode(), MULTI_JPEG);
    EXPECT_FALSE(cam->IsConnecting());
    EXPECT_FALSE(cam->IsConnected());
    EXPECT_EQ(cam->Thread(), nullptr);
    EXPECT_TRUE(camera.requests().value(0).startsWith("GET /video.mjpg HTTP/1.0\r\n"));
}

TEST_F(IPCam2LiveTest, DisconnectWhileTheReaderWaitsForTheGuiThread)
{
    auto cam = makeCam();
    int frames = 0;
    QObject::connect(cam.get(), &TIPCam2::OnNewFrame, cam.get(), [&] { ++frames; });
    cam->Connect();
    ASSERT_TRUE(waitFor([&] { return frames >= 3; }));
    // From here the GUI thread takes no events: the camera goes on sending, so the reader's next
    // hand-off waits for the GUI thread, and Disconnect has to release it.
    QElapsedTimer timer;
    timer.start();
    cam->Disconnect();
    EXPECT_LT(timer.elapsed(), kStopBoundMs);
    EXPECT_EQ(cam->Thread(), nullptr);
    const int seen = frames;
    QCoreApplication::processEvents();
    EXPECT_EQ(frames, seen) << "no frame reaches a disconnected control";
}

TEST_F(IPCam2LiveTest, DestroyingAConnectedControlReturnsPromptly)
{
    auto cam = makeCam();
    int frames = 0;
    QObject::connect(cam.get(), &TIPCam2::OnNewFrame, cam.get(), [&] { ++frames; });
    cam->Connect();
    ASSERT_TRUE(waitFor([&] { return frames >= 2; }));
    QElapsedTimer timer;
    timer.start();
    cam.reset();
    EXPECT_LT(timer.elapsed(), kStopBoundMs);
    QCoreApplication::processEvents();
}

TEST_F(IPCam2LiveTest, ACameraThatNeverAnswersStopsPromptly)
{
    FakeCamera silent;
    ASSERT_TRUE(silent.start());  // no script: every connection is held silent
    auto cam = makeCam();
    cam->SetPort(silent.port());
    cam->Connect();
    ASSERT_TRUE(silent.waitForConnections(1, 10000));
    QElapsedTimer timer;
    timer.start();
    cam->Disconnect();
    EXPECT_LT(timer.elapsed(), kStopBoundMs);
    EXPECT_FALSE(cam->IsConnected());
}
