// The reader against real MJPEG servers from Debian's packages, on 127.0.0.1. A test skips itself when
// its server program is not installed.
#include "FakeCamera.h"
#include "Printers.h"
#include "Sockets.h"
#include "stream/HTTPInputThread.h"
#include "stream/StreamReaderSupport.h"
#include "TestJpeg.h"
#include "WaitFor.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace {

using Kind = RecordingReceiver::Kind;

// A port that was free a moment ago, for servers that cannot be told to take port 0.
quint16 FreePort()
{
    // Listening on port 0 makes the kernel pick a free port; the socket is closed again so that
    // the server can bind it. Returns 0 if listening failed.
    int error = 0;
    const int fd = Sockets::listenIPv4(htonl(INADDR_LOOPBACK), 0, 1, &error);
    const quint16 port = fd >= 0 ? Sockets::localPort(fd) : 0;
    Sockets::closeSocket(fd);
    return port;
}

class RealPeer : public ::testing::Test
{
protected:
    // Runs after a failed ASSERT or a skip too, hence the checks for a reader or server that never
    // started. The reader stops first, so it does not see the server's death as a lost connection.
    void TearDown() override
    {
        if (reader)
            reader->Stop();
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(5000);
        }
    }

    // False means the program is not on the PATH or did not start within 10 seconds; the tests
    // skip in both cases. The server's error output goes to the test's own.
    bool StartServer(const QString &name, const QStringList &arguments)
    {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty())
            return false;
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(program, arguments);
        return server.waitForStarted(10000);
    }

    // A reader that keeps trying until the server listens.
    void StartReader(quint16 port)
    {
        THTTPInputThread::Options options;
        // Caps pauses at 50 ms, so 1000 becomes 50 and 20 stays 20; retries while the server is
        // still starting then follow quickly.
        options.pauseHook = [](int ms) { return qMin(ms, 50); };
        reader = std::make_unique<THTTPInputThread>(true, std::make_unique<TestFrameDecoder>(), options);
        reader->SetHost(QStringLiteral("127.0.0.1"));
        reader->SetPort(port);
        reader->SetPath(QStringLiteral("/"));
        reader->SetHTTPVersion(QStringLiteral("1.1"));
        reader->SetResponseType(1);
        reader->SetWindow(&receiver, &receiver);
        reader->Resume();
    }

    QTemporaryDir dir;
    QProcess server;
    RecordingReceiver receiver;
    // Declared last and so destroyed first, while the receiver it reports to still exists.
    std::unique_ptr<THTTPInputThread> reader;
};

// ffmpeg answers with chunked transfer coding; copying the clip keeps every JPEG as it was.
TEST_F(RealPeer, FfmpegChunkedStreamDeliversTheClipsJpegsUnchanged)
{
    QList<QByteArray> clip;
    QFile file(dir.filePath("clip.mjpeg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int i = 0; i < 12; ++i) {
        clip.append(MakeTestJpeg(160, 120, i));
        file.write(clip.last());
    }
    // Closing flushes the clip to disk before ffmpeg opens it.
    file.close();

    const quint16 port = FreePort();
    if (!StartServer("ffmpeg", {"-v", "error", "-nostdin", "-f", "mjpeg", "-i", file.fileName(), "-c", "copy", "-f",
                                "mpjpeg", "-content_type", "multipart/x-mixed-replace;boundary=ffmpeg", "-listen", "1",
                                QStringLiteral("http://127.0.0.1:%1/").arg(port)}))
        GTEST_SKIP() << "ffmpeg is not installed";
    StartReader(port);
    // The wait also ends if too many frames come; comparing whole lists below then catches extra,
    // lost or reordered ones.
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= clip.size(); }, 30000));
    reader->Stop();

    EXPECT_EQ(receiver.data(Kind::Frame), clip);
    EXPECT_EQ(receiver.count(Kind::Error), 0);
    EXPECT_TRUE(receiver.codes(Kind::Mode).contains(MULTI_JPEG));
}

// motion re-encodes what it serves, without chunking, with padded Content-Length values.
TEST_F(RealPeer, MotionStreamPortDeliversDecodableFrames)
{
    FakeCamera source;
    ASSERT_TRUE(source.start());
    FakeCamera::Script script;
    script.steps.append(FakeCamera::Step::send(FakeCamera::multipartHead("src")));
    for (int i = 0; i < 25; ++i) {
        script.steps.append(FakeCamera::Step::send(FakeCamera::multipartPart(MakeTestJpeg(160, 120, i), "src", true)));
        script.steps.append(FakeCamera::Step::pause(40));
    }
    // Step 0 is the multipart head, which must not be repeated, so the loop returns to step 1, the
    // first part. One round of 25 pictures at 40 ms takes about a second, which matches framerate
    // 25 in the config.
    script.loopFrom = 1;
    source.setScript(script);

    const quint16 port = FreePort();
    QFile config(dir.filePath("motion.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // With daemon off, motion stays the process that was started, so TearDown can kill it. It
    // reads netcam_url and serves the result on stream_port, where the reader connects.
    config.write("daemon off\nsetup_mode off\nlog_level 1\nwidth 160\nheight 120\nframerate 25\n"
                 "stream_localhost on\nstream_quality 75\nstream_maxrate 25\nwebcontrol_port 0\n"
                 "picture_output off\nmovie_output off\n");
    config.write("netcam_url http://127.0.0.1:" + QByteArray::number(source.port()) + "/\n");
    config.write("stream_port " + QByteArray::number(port) + "\n");
    config.write("target_dir " + dir.path().toUtf8() + "\n");
    config.write("log_file " + dir.filePath("motion.log").toUtf8() + "\n");
    config.close();
    if (!StartServer("motion", {"-n", "-c", config.fileName()}))
        GTEST_SKIP() << "motion is not installed";

    StartReader(port);
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 10; }, 30000));
    reader->Stop();
    source.stop();

    for (const QByteArray &frame : receiver.data(Kind::Frame)) {
        // A frame that cannot be decoded gives a null image of size 0x0, so the size check also
        // proves decoding.
        const QImage picture = QImage::fromData(frame, "JPG");
        EXPECT_EQ(picture.size(), QSize(160, 120));
    }
    EXPECT_EQ(receiver.count(Kind::Error), 0);
}

} // namespace
