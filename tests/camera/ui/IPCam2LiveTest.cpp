// The camera control on its real stream thread, against the fake camera on 127.0.0.1.
#include "ui/IPCam2.h"

#include "control/CamErrors.h"
#include "control/CamLog.h"
#include "Cp1251.h"
#include "FakeCamera.h"
#include "FakeClock.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "Printers.h"
#include "stream/CamImageFrameDecoder.h"
#include "stream/HttpCamStream.h"
#include "TempExeDir.h"
#include "TestJpeg.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Notes what the stream thread lent with each frame.
class LiveCam : public TIPCam2
{
public:
    using TIPCam2::TIPCam2;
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
    // On the screen, so that its frames are decoded.
    cam->show();
    QSignalSpy connected(cam.get(), &TIPCam2::OnConnect);
    int frames = 0;
    bool sameBytes = true;
    qint64 disconnectMs = -1;
    QObject::connect(cam.get(), &TIPCam2::OnNewFrame, cam.get(), [&](TIPCam2 *sender, const uchar *data, int size) {
        ++frames;
        sameBytes = sameBytes && QByteArray(reinterpret_cast<const char *>(data), size) == jpeg;
        if (frames == 5) {
            // Inside the handling of a frame; the control must still stop the reader at once.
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

// A camera that fails every attempt in the same way, for half a minute of the reader's time: the reader
// waits the reconnect pause after each failed answer (cut short here, but counted), every attempt's error
// still reaches the control, and the camera log tells the run once at its start and once with its count.
TEST_F(IPCam2LiveTest, CameraFailingEveryAttemptLogsTheRunNotEveryAttempt)
{
    const struct
    {
        const char *name;
        QByteArray answer;
        int error; // 0: none
    } cases[] = {
        {"wrong password", "HTTP/1.0 401 Unauthorized\r\n\r\n", CamError::BadCredentials},
        {"not found", "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html></html>", 109},
        {"unsupported type", "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nbusy", 110},
        {"close after the headers", FakeCamera::multipartHead("frame"), 0},
    };
    for (const auto &c : cases) {
        FakeCamera failing;
        ASSERT_TRUE(failing.start());
        failing.setScript({{FakeCamera::Step::send(c.answer), FakeCamera::Step::close()}});
        std::atomic<qint64> waitedMs{0};
        THTTPInputThread::Options options;
        // Half a minute of waits, then the reader waits until the control stops it.
        options.pauseHook = [&](int ms) {
            waitedMs += ms;
            return waitedMs < 30'000 ? qMin(ms, 1) : 3600 * 1000;
        };
        FakeClock clock;
        QFile::remove(CamLog::FilePath(QStringLiteral("Camera"), clock.now().date())); // the case before's
        auto cam = std::make_unique<LiveCam>(nullptr, clock, HttpCamStreamFactory(options));
        cam->SetHost(QStringLiteral("127.0.0.1"));
        cam->SetPort(failing.port());
        cam->SetLogging(true);
        QSignalSpy errors(cam.get(), &TIPCam2::OnError);
        cam->Connect();
        ASSERT_TRUE(waitFor([&] {
            return waitedMs >= 30'000 && (c.error == 0 || errors.count() == failing.connectionCount());
        })) << c.name;
        cam->Disconnect();
        const int attempts = failing.connectionCount();
        EXPECT_GE(attempts, 30) << c.name;
        EXPECT_LE(attempts, 31) << c.name << ": one attempt a second";

        QFile log(CamLog::FilePath(cam->CamName(), clock.now().date()));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << c.name;
        QStringList texts;
        for (const QString &line : fromCp1251(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            texts << line.section(QStringLiteral(" - "), 1);
        log.close();
        if (c.error == 0) {
            EXPECT_EQ(errors.count(), 0) << c.name;
            EXPECT_EQ(texts, (QStringList{QStringLiteral("Соединение..."), QStringLiteral("Соединение разорвано")})) << c.name;
            continue;
        }
        EXPECT_EQ(errors.count(), attempts) << c.name << ": every attempt's error is posted";
        const QString text = CamErrorLogText(c.error);
        ASSERT_EQ(texts.size(), 4) << c.name << ": " << texts.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(texts[0], QStringLiteral("Соединение..."));
        EXPECT_EQ(texts[1], text);
        EXPECT_EQ(texts[2], QStringLiteral("%1 (всего подряд: %2)").arg(text).arg(errors.count())) << c.name;
        EXPECT_EQ(texts[3], QStringLiteral("Соединение разорвано"));
    }
}

namespace {

// The frame image's decoder, watched: the size each picture came out of the decoder at, for the target
// size it was asked for.
struct DecodeNotes
{
    struct Note
    {
        QSize target, decoded, lent;
    };
    QMutex mutex;
    QList<Note> notes;

    QList<Note> taken()
    {
        QMutexLocker lock(&mutex);
        return notes;
    }
};

class WatchedDecoder final : public TCamFrameDecoder
{
public:
    explicit WatchedDecoder(std::shared_ptr<DecodeNotes> notes) : m_notes(std::move(notes)) {}

    bool IsCompleteJpeg(const uchar *data, int size) override { return m_inner.IsCompleteJpeg(data, size); }
    bool ReadJpegSize(const uchar *data, int size, int *width, int *height) override
    {
        return m_inner.ReadJpegSize(data, size, width, height);
    }
    bool CodecLoaded() override { return m_inner.CodecLoaded(); }
    TCamImage *Decode(const uchar *data, int size, int jpegWidth, int jpegHeight, bool scale, int targetWidth,
                      int targetHeight) override
    {
        TCamImage *picture = m_inner.Decode(data, size, jpegWidth, jpegHeight, scale, targetWidth, targetHeight);
        QMutexLocker lock(&m_notes->mutex);
        m_notes->notes.append({QSize(targetWidth, targetHeight), m_inner.DecodedSize(),
                               picture ? QSize(picture->Width(), picture->Height()) : QSize()});
        return picture;
    }

private:
    TCamImageFrameDecoder m_inner;
    std::shared_ptr<DecodeNotes> m_notes;
};

} // namespace

TEST_F(IPCam2LiveTest, TheControlsSizeChoosesTheScaledDecode)
{
    // A 640 x 480 camera shown at sizes smaller than, equal to and larger than its picture, and zoomed.
    camera.setScript(FakeCamera::repeatingStream(MakeTestJpeg(640, 480, 3), 10));
    auto notes = std::make_shared<DecodeNotes>();
    FakeClock clock;
    LiveCam cam(nullptr, clock,
                HttpCamStreamFactory(THTTPInputThread::Options(), [notes] { return std::make_unique<WatchedDecoder>(notes); }));
    cam.SetHost(QStringLiteral("127.0.0.1"));
    cam.SetPort(camera.port());
    cam.SetFramePause(5);
    cam.resize(160, 120);
    cam.show();
    cam.Connect();
    const struct
    {
        const char *name;
        QSize control, decoded;
    } cases[] = {
        {"a quarter: decoded at a quarter", {160, 120}, {160, 120}},
        {"between two steps: the larger one, stretched", {200, 150}, {240, 180}},
        {"zoomed to half: decoded at half", {320, 240}, {320, 240}},
        {"the picture's own size: whole", {640, 480}, {640, 480}},
        {"larger: whole, stretched", {800, 600}, {640, 480}},
    };
    for (const auto &c : cases) {
        cam.resize(c.control);
        // Two frames decoded for the new size: the first may have been asked for before it.
        qsizetype seen = notes->taken().size();
        ASSERT_TRUE(waitFor([&] {
            const auto all = notes->taken();
            qsizetype matching = 0;
            for (qsizetype i = seen; i < all.size(); ++i)
                matching += all[i].target == c.control ? 1 : 0;
            return matching >= 2;
        })) << c.name;
        const auto note = notes->taken().last();
        EXPECT_EQ(note.decoded, c.decoded) << c.name;
        EXPECT_EQ(note.lent, c.control) << c.name << ": the picture lent has the control's size";
        ASSERT_TRUE(waitFor([&] { return cam.lastPicture == c.control; })) << c.name;
        EXPECT_EQ(cam.Bitmap()->Format(), TCamImage::PixelFormat::Rgb32) << c.name << ": in the window's own form";
    }
    cam.Disconnect();
}
