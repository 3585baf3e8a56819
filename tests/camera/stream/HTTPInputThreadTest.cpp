#include "Clip.h"
#include "FakeCamera.h"
#include "FaultCamera.h"
#include "Printers.h"
#include "stream/HTTPInputThread.h"
#include "stream/StreamReaderSupport.h"
#include "TestJpeg.h"
#include "WaitFor.h"


#include <gtest/gtest.h>

#include <QThread>

#include <memory>

namespace {

using Kind = RecordingReceiver::Kind;
using Step = FakeCamera::Step;

const QByteArray kBoundary = "camframe";

QByteArray SmallJpeg(int index = 0)
{
    return MakeTestJpeg(32, 24, index);
}

class StreamReader : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (reader)
            reader->Stop();
        camera.stop();
    }

    // A reader aimed at the fake camera; pauses are recorded and cut to a millisecond unless a test
    // sets its own hook.
    void MakeReader(int responseType = 1)
    {
        auto owned = std::make_unique<TestFrameDecoder>();
        decoder = owned.get();
        if (!options.pauseHook) {
            options.pauseHook = [this](int ms) {
                QMutexLocker lock(&pausesMutex);
                pauses.append(ms);
                return qMin(ms, 1);
            };
        }
        reader = std::make_unique<THTTPInputThread>(true, std::move(owned), options);
        reader->SetHost(QStringLiteral("127.0.0.1"));
        reader->SetPort(camera.port());
        reader->SetPath(QStringLiteral("/video.mjpg"));
        reader->SetHTTPVersion(QStringLiteral("1.0"));
        reader->SetResponseType(responseType);
        reader->SetWindow(&receiver, &receiver);
    }

    QList<int> Pauses()
    {
        QMutexLocker lock(&pausesMutex);
        return pauses;
    }
    // The numbers of numbered frames, in the order reported.
    QList<int> Numbers(Kind kind) const
    {
        QList<int> numbers;
        for (const QByteArray &frame : receiver.data(kind))
            numbers.append(JpegNumber(frame));
        return numbers;
    }

    FakeCamera camera;
    RecordingReceiver receiver;
    THTTPInputThread::Options options;
    QMutex pausesMutex;
    QList<int> pauses;
    TestFrameDecoder *decoder = nullptr;
    std::unique_ptr<THTTPInputThread> reader;
};

// ---- The request on the wire ----

struct RequestCase
{
    const char *name;
    bool basic;
    QString user, password;
    bool proxy, proxyBasic;
    QString proxyUser, proxyPassword;
    QByteArray expected; // with PORT for the camera's port
};

void PrintTo(const RequestCase &c, std::ostream *os) { *os << c.name; }

class StreamRequest : public StreamReader, public ::testing::WithParamInterface<RequestCase>
{
};

TEST_P(StreamRequest, ExactBytes)
{
    const RequestCase &c = GetParam();
    ASSERT_TRUE(camera.start());
    MakeReader();
    reader->SetBasicAuthorization(c.basic);
    reader->SetUserName(c.user);
    reader->SetPassword(c.password);
    if (c.proxy) {
        // The camera is named by a host that is never looked up: the request goes to the proxy.
        reader->SetHost(QStringLiteral("camera.invalid"));
        reader->SetPort(8080);
        reader->SetUseProxy(true);
        reader->SetProxyHost(QStringLiteral("127.0.0.1"));
        reader->SetProxyPort(camera.port());
        reader->SetProxyBasicAuthorization(c.proxyBasic);
        reader->SetProxyUserName(c.proxyUser);
        reader->SetProxyPassword(c.proxyPassword);
        reader->SetHTTPVersion(QStringLiteral("1.1"));
    }
    reader->Resume();
    ASSERT_TRUE(camera.waitForConnections(1, kWaitBoundMs));
    ASSERT_TRUE(waitFor([&] { return !camera.requests().isEmpty(); }));
    QByteArray expected = c.expected;
    expected.replace("PORT", QByteArray::number(camera.port()));
    EXPECT_EQ(camera.requests().first(), expected);
}

const QByteArray kLongCredentials =
    "dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1OnBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcHBwcA==";

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamRequest,
    ::testing::Values(
        RequestCase{"Direct", false, "admin", "secret", false, false, {}, {},
                    "GET /video.mjpg HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\nUser-Agent: Mozilla/5.0\r\n"
                    "Accept: */*\r\nConnection: close\r\n\r\n"},
        RequestCase{"DirectBasic", true, "admin", "secret", false, false, {}, {},
                    "GET /video.mjpg HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\nUser-Agent: Mozilla/5.0\r\n"
                    "Accept: */*\r\nConnection: close\r\nAuthorization: Basic YWRtaW46c2VjcmV0\r\n\r\n"},
        RequestCase{"EmptyPassword", true, "admin", "", false, false, {}, {},
                    "GET /video.mjpg HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\nUser-Agent: Mozilla/5.0\r\n"
                    "Accept: */*\r\nConnection: close\r\nAuthorization: Basic YWRtaW46\r\n\r\n"},
        RequestCase{"SixtyCharactersOneLine", true, QString(30, 'u'), QString(30, 'p'), false, false, {}, {},
                    "GET /video.mjpg HTTP/1.0\r\nHost: 127.0.0.1:PORT\r\nUser-Agent: Mozilla/5.0\r\n"
                    "Accept: */*\r\nConnection: close\r\nAuthorization: Basic " + kLongCredentials + "\r\n\r\n"},
        RequestCase{"Proxy", false, {}, {}, true, false, "proxy", "pw",
                    "GET http://camera.invalid:8080/video.mjpg HTTP/1.1\r\nHost: camera.invalid:8080\r\n"
                    "User-Agent: Mozilla/5.0\r\nAccept: */*\r\nConnection: close\r\n\r\n"},
        RequestCase{"ProxyBothAuthorizations", true, "admin", "secret", true, true, "proxy", "pw",
                    "GET http://camera.invalid:8080/video.mjpg HTTP/1.1\r\nHost: camera.invalid:8080\r\n"
                    "User-Agent: Mozilla/5.0\r\nAccept: */*\r\nConnection: close\r\n"
                    "Authorization: Basic YWRtaW46c2VjcmV0\r\nProxy-Authorization: Basic cHJveHk6cHc=\r\n\r\n"}),
    [](const ::testing::TestParamInfo<RequestCase> &info) { return std::string(info.param.name); });

TEST_F(StreamReader, SettingsGivenAtOnceAreTheOnesUsed)
{
    ASSERT_TRUE(camera.start());
    MakeReader();
    CamStreamSettings s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = camera.port();
    s.path = QStringLiteral("/cgi/mjpg?res=half");
    s.httpVersion = QStringLiteral("1.1");
    s.basicAuthorization = true;
    s.userName = QStringLiteral("admin");
    s.password = QStringLiteral("secret");
    s.framePause = 40;
    s.dropFrames = true;
    s.responseType = 1;
    s.decode = true;
    s.scale = true;
    s.width = 640;
    s.height = 360;
    reader->SetSettings(s);
    EXPECT_EQ(reader->GetSettings(), s);
    EXPECT_EQ(reader->GetPath(), s.path);
    EXPECT_EQ(reader->GetWidth(), 640);
    EXPECT_EQ(reader->GetWindow(), &receiver) << "the receiver is no stream setting";
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return !camera.requests().isEmpty(); }));
    EXPECT_EQ(camera.requests().first(), "GET /cgi/mjpg?res=half HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(camera.port())
                                             + "\r\nUser-Agent: Mozilla/5.0\r\nAccept: */*\r\nConnection: close\r\n"
                                               "Authorization: Basic YWRtaW46c2VjcmV0\r\n\r\n");
}

// ---- Connection failures ----

TEST_F(StreamReader, RefusedConnectionGivesOnlyClosingNoticesOncePerSecond)
{
    ASSERT_TRUE(camera.startRefusing());
    MakeReader();
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Closing) >= 3; }));
    reader->Stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.count(Kind::Error), 0);
    EXPECT_EQ(receiver.count(Kind::Closed), 0);
    EXPECT_EQ(receiver.count(Kind::Frame), 0);
    // Every refused attempt is followed by the one-second pause before the next.
    const QList<int> waited = Pauses();
    EXPECT_GE(waited.size(), receiver.count(Kind::Closing) - 1);
    for (const int ms : waited)
        EXPECT_EQ(ms, THTTPInputThread::kReconnectPauseMs);
}

TEST_F(StreamReader, SilentServerGivesTimeoutErrorAndReconnects)
{
    ASSERT_TRUE(camera.start());
    camera.setScript({{Step::hold()}});
    options.receiveTimeoutMs = 30;
    MakeReader();
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Closed) >= 1 && camera.connectionCount() >= 2; }));
    reader->Stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.codes(Kind::Error).value(0), camErrTimeout);
    EXPECT_EQ(receiver.count(Kind::Frame), 0);
}

TEST_F(StreamReader, ThreeMegabytesWithoutBoundaryEndSilentlyAndReconnect)
{
    ASSERT_TRUE(camera.start());
    const QByteArray endless = "--" + kBoundary + "\r\nContent-Type: image/jpeg\r\n\r\n\xFF\xD8"
                               + QByteArray(3 * 1024 * 1024, 'x');
    camera.setScripts({{{Step::send(FakeCamera::multipartHead(kBoundary)), Step::send(endless, 65536), Step::hold()}},
                       {{Step::hold()}}});
    MakeReader();
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return camera.connectionCount() >= 2 && receiver.count(Kind::Closed) >= 1; }));
    reader->Stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.count(Kind::Error), 0);
    EXPECT_EQ(receiver.count(Kind::Frame), 0);
    EXPECT_EQ(receiver.codes(Kind::Mode).mid(0, 2), (QList<int>{SINGLE_JPEG, MULTI_JPEG}));
}

TEST_F(StreamReader, ErrorStatusIsReportedAndTheReaderConnectsAgain)
{
    ASSERT_TRUE(camera.start());
    camera.setScripts({{{Step::send("HTTP/1.0 401 Unauthorized\r\n\r\n")}}, {{Step::hold()}}});
    MakeReader();
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return camera.connectionCount() >= 2 && receiver.count(Kind::Error) >= 1; }));
    reader->Stop();
    EXPECT_EQ(receiver.codes(Kind::Error).first(), camErrUnauthorized);
}

// ---- Failed answers ----

struct FailedAnswerCase
{
    const char *name;
    QByteArray answer; // then the camera closes
    int error;         // posted for every attempt; 0: none
};

void PrintTo(const FailedAnswerCase &c, std::ostream *os) { *os << c.name; }

class FailedAnswer : public StreamReader, public ::testing::WithParamInterface<FailedAnswerCase>
{
};

// An answer that gives no frame is retried no faster than a refused connection: each attempt is
// reported, then the reconnect pause is waited (cut short here, but asked for every time).
TEST_P(FailedAnswer, EveryAttemptIsReportedAndFollowedByTheReconnectPause)
{
    const FailedAnswerCase &c = GetParam();
    ASSERT_TRUE(camera.start());
    camera.setScript({{Step::send(c.answer), Step::close()}});
    MakeReader();
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return camera.connectionCount() >= 6; }));
    reader->Stop();
    QCoreApplication::processEvents();
    const int attempts = camera.connectionCount();
    int waitedMs = 0;
    for (const int ms : Pauses())
        waitedMs += ms;
    // At most one attempt a second of waiting, the first one aside.
    EXPECT_GE(waitedMs, (attempts - 1) * THTTPInputThread::kReconnectPauseMs) << attempts << " attempts";
    EXPECT_GE(Pauses().count(THTTPInputThread::kReconnectPauseMs), attempts - 1);
    const QList<int> errors = receiver.codes(Kind::Error);
    if (c.error == 0) {
        EXPECT_TRUE(errors.isEmpty());
    } else {
        EXPECT_GE(errors.size(), attempts - 1);
        EXPECT_EQ(errors.count(c.error), errors.size());
    }
    EXPECT_EQ(receiver.count(Kind::Frame), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedAnswer,
    ::testing::Values(
        FailedAnswerCase{"WrongPassword", "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n\r\n",
                         camErrUnauthorized},
        FailedAnswerCase{"NotFound", "HTTP/1.0 404 Not Found\r\nContent-Type: text/html\r\n\r\n<html></html>",
                         camErrStatus},
        FailedAnswerCase{"UnsupportedType", "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<html></html>",
                         camErrContentType},
        FailedAnswerCase{"CloseAfterTheHeaders", FakeCamera::multipartHead(kBoundary), 0},
        FailedAnswerCase{"CloseAtOnce", QByteArray(), 0}),
    [](const ::testing::TestParamInfo<FailedAnswerCase> &info) { return std::string(info.param.name); });

TEST_F(StreamReader, StopEndsTheWaitAfterAFailedAnswerAtOnce)
{
    ASSERT_TRUE(camera.start());
    camera.setScript({{Step::send("HTTP/1.0 401 Unauthorized\r\n\r\n"), Step::close()}});
    std::atomic<int> waiting{0};
    options.pauseHook = [&](int ms) {
        if (ms != THTTPInputThread::kReconnectPauseMs)
            return ms;
        ++waiting;
        return 3600 * 1000; // only a stop can end this wait within the test's time
    };
    MakeReader();
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return waiting > 0 && receiver.count(Kind::Error) > 0; }));
    reader->Stop();
    EXPECT_FALSE(reader->IsRunning());
    EXPECT_EQ(camera.connectionCount(), 1);
    EXPECT_EQ(receiver.codes(Kind::Error), QList<int>{camErrUnauthorized});
}

TEST_F(StreamReader, ConnectionThatGaveFramesIsRetriedAtOnce)
{
    ASSERT_TRUE(camera.start());
    camera.setScript({{Step::send(FakeCamera::multipartHead(kBoundary) + FakeCamera::multipartPart(SmallJpeg(), kBoundary, true)),
                       Step::close()}});
    MakeReader();
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 3; }));
    // Taken before the stop, which may cut a connection attempt short and so ask for a pause.
    const QList<int> waited = Pauses();
    reader->Stop();
    EXPECT_EQ(waited.count(THTTPInputThread::kReconnectPauseMs), 0);
}

// ---- Frames ----

TEST_F(StreamReader, SinglePicturesAreDeliveredOnePerConnectionWithTheirSize)
{
    ASSERT_TRUE(camera.start());
    const QByteArray jpeg = SmallJpeg();
    camera.setScript({{Step::send(FakeCamera::singleJpegAnswer(jpeg, true))}});
    MakeReader();
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 2; }));
    reader->Stop();
    const auto frame = std::find_if(receiver.events.begin(), receiver.events.end(),
                                    [](const auto &e) { return e.kind == Kind::Frame; });
    EXPECT_EQ(frame->data, jpeg);
    EXPECT_EQ(frame->width, 32);
    EXPECT_EQ(frame->height, 24);
    EXPECT_EQ(frame->image, nullptr);
    EXPECT_GE(camera.connectionCount(), 2);
    // Each connection: request (mode 0), single picture (mode 0), closing, closed.
    EXPECT_EQ(receiver.events.first().kind, Kind::Mode);
    EXPECT_EQ(receiver.count(Kind::Error), 0);
}

TEST_F(StreamReader, DecodeAndScaleSettingsReachTheDecoderAtTheNextFrame)
{
    ASSERT_TRUE(camera.start());
    camera.setScript({{Step::send(FakeCamera::singleJpegAnswer(SmallJpeg(), false))}});
    MakeReader();
    reader->SetDecode(true);
    reader->SetScale(true);
    reader->SetWidth(640);
    reader->SetHeight(480);
    receiver.onFrame = [&](const TCamFrame &) {
        reader->SetScale(false);
        reader->SetDecode(false);
    };
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 2; }));
    reader->Stop();
    QMutexLocker lock(&decoder->mutex);
    ASSERT_EQ(decoder->calls.size(), 1);
    const auto &call = decoder->calls.first();
    EXPECT_EQ(call.jpegWidth, 32);
    EXPECT_EQ(call.jpegHeight, 24);
    EXPECT_TRUE(call.scale);
    EXPECT_EQ(call.targetWidth, 640);
    EXPECT_EQ(call.targetHeight, 480);
    QList<const TCamImage *> images;
    for (const auto &e : receiver.events) {
        if (e.kind == Kind::Frame)
            images.append(e.image);
    }
    EXPECT_EQ(images.value(0), decoder->picture());
    EXPECT_EQ(images.value(1), nullptr);
}

TEST_F(StreamReader, TheDetectorsGridGetsEachPictureMeasuredAndAPictureForItAloneDecodedForIt)
{
    ASSERT_TRUE(camera.start());
    // Three pictures, one a connection; later connections are held silent, so no fourth frame comes
    // before the reader stops.
    const FakeCamera::Script picture{{Step::send(FakeCamera::singleJpegAnswer(SmallJpeg(), false))}};
    camera.setScripts({picture, picture, picture, FakeCamera::Script{{Step::hold()}}});
    MakeReader();
    reader->SetDecode(true);
    reader->SetScale(true);
    reader->SetAnalysis(32, 24, false);
    // Shown first, then for the detector alone, then without a detector.
    receiver.onFrame = [&](const TCamFrame &) {
        if (receiver.count(Kind::Frame) == 1)
            reader->SetAnalysis(16, 12, true);
        else
            reader->SetAnalysis(0, 0, false);
    };
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 3; }));
    reader->Stop();
    QList<RecordingReceiver::Event> frames;
    for (const auto &e : receiver.events) {
        if (e.kind == Kind::Frame)
            frames.append(e);
    }
    QMutexLocker lock(&decoder->mutex);
    using Grid = TestFrameDecoder::GridCall;
    EXPECT_EQ(decoder->calls.size(), 2) << "shown at the view's size, then as the plain picture";
    EXPECT_EQ(decoder->analysisCalls, (QList<Grid>{Grid{32, 24, 16, 12}}));
    // The shown picture's cells under its own grid; the detector's picture's under the whole picture's.
    EXPECT_EQ(decoder->measured, (QList<Grid>{Grid{-1, -1, 32, 24}, Grid{32, 24, 16, 12}}));
    EXPECT_EQ(frames.value(0).cells, decoder->cells());
    EXPECT_FALSE(frames.value(0).analysisWhole.isValid());
    EXPECT_EQ(frames.value(1).cells, decoder->cells());
    EXPECT_EQ(frames.value(1).analysisWhole, QSize(32, 24));
    EXPECT_EQ(frames.value(2).cells, nullptr);
    EXPECT_EQ(frames.value(2).image, decoder->picture());
}

TEST_F(StreamReader, WithoutCodecFramesStillArriveWithoutPictureOrSize)
{
    ASSERT_TRUE(camera.start());
    camera.setScript({{Step::send(FakeCamera::singleJpegAnswer(SmallJpeg(), true))}});
    MakeReader();
    decoder->codecLoaded = false;
    reader->SetDecode(true);
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 1; }));
    reader->Stop();
    const auto &frame = *std::find_if(receiver.events.begin(), receiver.events.end(),
                                      [](const auto &e) { return e.kind == Kind::Frame; });
    EXPECT_EQ(frame.width, 0);
    EXPECT_EQ(frame.height, 0);
    EXPECT_EQ(frame.image, nullptr);
    EXPECT_TRUE(decoder->calls.isEmpty());
}

TEST_F(StreamReader, IncompleteFrameIsReportedAndTheStreamGoesOn)
{
    ASSERT_TRUE(camera.start());
    const QByteArray good = SmallJpeg(1);
    const QByteArray cut = good.left(good.size() - 2) + "\x12\x34";
    camera.setScript({{Step::send(FakeCamera::multipartHead(kBoundary) + FakeCamera::multipartPart(cut, kBoundary, true)
                                  + FakeCamera::multipartPart(good, kBoundary, true)),
                       Step::hold()}});
    MakeReader();
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 1; }));
    reader->Stop();
    EXPECT_EQ(receiver.codes(Kind::Error), QList<int>{camErrIncompleteJpeg});
    EXPECT_EQ(receiver.data(Kind::Frame).first(), good);
}

TEST_F(StreamReader, FramesAreExactlyTheCamerasJpegs)
{
    ASSERT_TRUE(camera.start());
    const QList<QByteArray> jpegs{SmallJpeg(1), SmallJpeg(2), SmallJpeg(3), SmallJpeg(4)};
    QByteArray stream = FakeCamera::multipartHead(kBoundary);
    // Without a length the part runs to the next boundary, line end and dashes included.
    stream += FakeCamera::multipartPart(jpegs[0], kBoundary, false);
    // A length too long takes in bytes after the picture.
    stream += "--" + kBoundary + "\r\nContent-Type: image/jpeg\r\nContent-Length: "
              + QByteArray::number(jpegs[1].size() + 9) + "\r\n\r\n" + jpegs[1] + "\r\ntrail\r\n\r\n";
    // A part that holds two pictures: only the first is the frame.
    stream += "--" + kBoundary + "\r\nContent-Type: image/jpeg\r\n\r\n" + jpegs[2] + jpegs[0] + "\r\n";
    stream += FakeCamera::multipartPart(jpegs[3], kBoundary, true);
    camera.setScript({{Step::send(stream, 100), Step::hold()}});
    MakeReader();
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 4; }));
    reader->Stop();
    EXPECT_EQ(receiver.data(Kind::Frame), jpegs);
    EXPECT_EQ(receiver.count(Kind::Error), 0);
}

TEST_F(StreamReader, ChunkedMultipartFramesArriveWhole)
{
    ASSERT_TRUE(camera.start());
    QByteArray body;
    QList<QByteArray> jpegs;
    for (int i = 0; i < 5; ++i) {
        jpegs.append(SmallJpeg(i));
        body += FakeCamera::multipartPart(jpegs.last(), kBoundary, true);
    }
    camera.setScript({{Step::send("HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=" + kBoundary
                                      + "\r\nTransfer-Encoding: chunked\r\n\r\n" + FakeCamera::chunkedBody(body, 333),
                                  100),
                       Step::hold()}});
    MakeReader();
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 5; }));
    reader->Stop();
    // The last chunk ends the answer, and the reader connects again at once: the next connection's first
    // frame may come before the stop.
    EXPECT_EQ(receiver.data(Kind::Frame).mid(0, 5), jpegs);
    EXPECT_EQ(receiver.count(Kind::Error), 0);
}

TEST_F(StreamReader, RawStreamFramesAreCutByMarkers)
{
    ASSERT_TRUE(camera.start());
    QList<QByteArray> jpegs{SmallJpeg(0), SmallJpeg(1), SmallJpeg(2)};
    camera.setScript({{Step::send("HTTP/1.0 200 OK\r\n\r\n" + jpegs[0] + "\r\n" + jpegs[1] + jpegs[2] + "\r\n", 7),
                       Step::hold()}});
    MakeReader(0);
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 3; }));
    reader->Stop();
    EXPECT_EQ(receiver.data(Kind::Frame), jpegs);
}

// ---- Frame pause ----

class FramePause : public StreamReader
{
protected:
    // A 25 frames-per-second camera (by the frame clock) sending numbered frames as fast as it can.
    void ServeNumberedStream(int frames)
    {
        const QByteArray jpeg = SmallJpeg();
        QByteArray stream = FakeCamera::multipartHead(kBoundary);
        for (int i = 0; i < frames; ++i)
            stream += FakeCamera::multipartPart(MakeNumberedJpeg(jpeg, i), kBoundary, true);
        camera.setScript({{Step::send(stream), Step::hold()}});
    }
    void UseFrameClock()
    {
        options.clock = &clock;
        options.pauseHook = [this](int ms) {
            {
                QMutexLocker lock(&pausesMutex);
                pauses.append(ms);
            }
            clock.advance(ms);
            return 0;
        };
    }
    FrameClock clock{40};
};

TEST_F(FramePause, DropFramesOnReportsTheOthersAsDropped)
{
    ASSERT_TRUE(camera.start());
    ServeNumberedStream(60);
    UseFrameClock();
    MakeReader();
    reader->SetFramePause(1000);
    reader->SetDropFrames(true);
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) + receiver.count(Kind::Dropped) >= 60; }));
    reader->Stop();
    // One frame per second of camera time: the first frame at once (nothing came before it to pace it
    // against), then frame 25, the first a full second after it.
    EXPECT_EQ(Numbers(Kind::Frame), (QList<int>{0, 25, 50}));
    EXPECT_EQ(receiver.count(Kind::Dropped), 57);
    EXPECT_EQ(Numbers(Kind::Dropped).first(), 1);
}

TEST_F(FramePause, DropFramesOffSkipsEarlyFramesWithoutFallingBehind)
{
    ASSERT_TRUE(camera.start());
    ServeNumberedStream(60);
    UseFrameClock();
    MakeReader();
    reader->SetFramePause(1000);
    reader->SetDropFrames(false);
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 3; }));
    reader->Stop();
    // Had the reader slept out each pause, the frames waiting in the socket would be shown later and
    // later (frames 0, 2, 4, ...). Reading on, it shows the frame the camera sends a second later.
    EXPECT_EQ(Numbers(Kind::Frame), (QList<int>{0, 25, 50}));
    EXPECT_EQ(receiver.count(Kind::Dropped), 0);
    for (const int ms : Pauses())
        EXPECT_EQ(ms, THTTPInputThread::kIdlePauseMs);
}

TEST_F(FramePause, DropFramesOffSleepsOutThePauseForSinglePictures)
{
    ASSERT_TRUE(camera.start());
    camera.setScript({{Step::send(FakeCamera::singleJpegAnswer(SmallJpeg(), true))}});
    UseFrameClock();
    MakeReader();
    reader->SetFramePause(1000);
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 2; }));
    reader->Stop();
    // The first picture is shown at once. The next connection's comes one frame interval later: the rest
    // of the pause is waited out and the picture discarded; the connection after it gives the next
    // picture shown. (The reader also idles a moment when a connection has ended, and that time counts.)
    QList<int> pacing = Pauses();
    pacing.removeAll(THTTPInputThread::kIdlePauseMs);
    EXPECT_GT(pacing.value(0), 900);
    EXPECT_LT(pacing.value(0), 1000);
    EXPECT_GE(camera.connectionCount(), 3);
    EXPECT_EQ(receiver.count(Kind::Dropped), 0);
}

// ---- Stopping ----

TEST_F(StreamReader, StopsWhileConnecting)
{
    ASSERT_TRUE(camera.startUnanswered());
    MakeReader();
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Mode) >= 1; }));
    reader->Stop();
    EXPECT_FALSE(reader->IsRunning());
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.count(Kind::Error), 0);
}

TEST_F(StreamReader, StopsWhileWaitingForData)
{
    ASSERT_TRUE(camera.start());
    camera.setScript({{Step::hold()}});
    MakeReader(); // the full 20-second receive time-out
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return !camera.requests().isEmpty(); }));
    reader->Stop();
    QCoreApplication::processEvents();
    EXPECT_FALSE(reader->IsRunning());
    EXPECT_EQ(receiver.count(Kind::Error), 0);
    EXPECT_EQ(receiver.count(Kind::Closed), 1);
}

TEST_F(StreamReader, StopsWhileSleepingOutAFramePause)
{
    ASSERT_TRUE(camera.start());
    camera.setScript({{Step::send(FakeCamera::singleJpegAnswer(SmallJpeg(), true))}});
    std::atomic<int> asked{0};
    options.pauseHook = [&](int ms) {
        if (ms > 1000)
            ++asked;
        return ms;
    };
    MakeReader();
    reader->SetFramePause(1000000);
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return asked > 0; }));
    reader->Stop();
    EXPECT_FALSE(reader->IsRunning());
}

TEST_F(StreamReader, StopsWhileBlockedInTheFrameHandOff)
{
    ASSERT_TRUE(camera.start());
    camera.setScript({{Step::send(FakeCamera::singleJpegAnswer(SmallJpeg(), true))}});
    MakeReader();
    reader->Resume();
    // No event loop runs here, so the frame waits for an owner that does not answer.
    ASSERT_TRUE(waitWithoutEvents([&] { return decoder->checked > 0; }));
    reader->Stop();
    EXPECT_FALSE(reader->IsRunning());
    // The cancelled hand-off never reaches the owner afterwards.
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.count(Kind::Frame), 0);
}

TEST_F(StreamReader, OwnerMayStopTheReaderInsideTheFrameHandler)
{
    ASSERT_TRUE(camera.start());
    const QByteArray jpeg = SmallJpeg();
    camera.setScript({{Step::send(FakeCamera::singleJpegAnswer(jpeg, true))}});
    MakeReader();
    QByteArray seenAfterStop;
    receiver.onFrame = [&](const TCamFrame &frame) {
        reader->Stop();
        seenAfterStop = QByteArray(reinterpret_cast<const char *>(frame.data), frame.size);
    };
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 1; }));
    EXPECT_FALSE(reader->IsRunning());
    EXPECT_EQ(seenAfterStop, jpeg);
}

TEST_F(StreamReader, ReleasedHandOffLetsTheReaderGoOnWhileTheOwnerWorks)
{
    ASSERT_TRUE(camera.start());
    camera.setScript(FakeCamera::repeatingStream(SmallJpeg(), 5));
    MakeReader();
    reader->SetDecode(true);
    const auto decodes = [&] {
        QMutexLocker lock(&decoder->mutex);
        return decoder->calls.size();
    };
    bool wentOn = false;
    receiver.onFrame = [&](const TCamFrame &frame) {
        if (receiver.count(Kind::Frame) != 1)
            return;
        EXPECT_EQ(frame.swappable, decoder->picture()) << "the decoder's picture may be swapped away";
        ASSERT_NE(frame.swappableBytes, nullptr);
        EXPECT_EQ(*frame.swappableBytes, SmallJpeg()) << "and so may the frame's bytes";
        EXPECT_EQ(reinterpret_cast<const char *>(frame.data), frame.swappableBytes->constData());
        // Released, the reader decodes the next frame while the handler still runs (without the release
        // it would wait for the handler, and this wait would never end).
        ASSERT_TRUE(frame.release);
        frame.release();
        wentOn = waitWithoutEvents([&] { return decodes() >= 2; });
    };
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 3; }));
    reader->Stop();
    EXPECT_TRUE(wentOn);
}

TEST_F(StreamReader, BufferGivesBackWhatAnOversizeFrameMadeItGrowTo)
{
    ASSERT_TRUE(camera.start());
    // 3 MB of one frame end the first connection; then ordinary frames.
    const QByteArray oversize = "--" + kBoundary + "\r\nContent-Type: image/jpeg\r\n\r\n\xFF\xD8"
                                + QByteArray(3 * 1024 * 1024, 'x');
    FakeCamera::Script frames = FakeCamera::repeatingStream(SmallJpeg(), 5);
    camera.setScripts({{{Step::send(FakeCamera::multipartHead(kBoundary)), Step::send(oversize, 65536), Step::hold()}},
                       frames});
    // The reader pauses after the connection that gave no frame: its buffer then still holds what the
    // oversize frame made it grow to.
    std::atomic<qsizetype> grownTo{0};
    options.pauseHook = [&](int ms) {
        grownTo = qMax(grownTo.load(), reader ? reader->BufferCapacity() : 0);
        return qMin(ms, 1);
    };
    MakeReader();
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 5; }));
    EXPECT_GT(grownTo, THTTPInputThread::kMaxBufferedBytes);
    EXPECT_LE(reader->BufferCapacity(), THTTPInputThread::kKeptBufferBytes);
    EXPECT_EQ(receiver.data(Kind::Frame).first(), SmallJpeg());
    reader->Stop();
}

// ---- An owner that is busy for a moment ----

// A camera playing pictures of about 100 KB at 25 frames a second that keeps little of what it has not
// sent yet, and a reader whose socket holds little: the camera goes on only while the reader reads.
class BusyOwner : public StreamReader
{
protected:
    void SetUp() override
    {
        FaultCamera::Options o;
        o.clip = MakeSyntheticClip(1280, 720, 2);
        o.framesPerSecond = 25;
        o.sendBufferBytes = 32 * 1024;
        clip = o.clip;
        faultCamera = std::make_unique<FaultCamera>(o);
        options.socketReceiveBytes = 32 * 1024;
    }
    void TearDown() override
    {
        StreamReader::TearDown();
        faultCamera->stop();
    }

    void MakeBusyReader()
    {
        ASSERT_TRUE(faultCamera->start());
        MakeReader();
        reader->SetPort(faultCamera->port());
    }
    // The frames the camera skipped so far: those offered minus those sent, less the one on its way.
    qint64 Skipped() const
    {
        const qint64 offered = faultCamera->framesOffered();
        return qMax<qint64>(0, offered - faultCamera->framesSent() - 1);
    }
    // Every delivered frame is the camera's picture of its number, byte for byte.
    void ExpectFramesAsSent() const
    {
        const QList<QByteArray> frames = receiver.data(Kind::Frame);
        for (qsizetype i = 0; i < frames.size(); ++i) {
            const int number = JpegNumber(frames[i]);
            ASSERT_GE(number, 0) << "frame " << i;
            EXPECT_EQ(frames[i], MakeNumberedJpeg(clip[number % clip.size()], number)) << "frame " << i;
        }
    }

    QList<QByteArray> clip;
    std::unique_ptr<FaultCamera> faultCamera;
};

TEST_F(BusyOwner, AQuarterSecondStallOfTheOwnerCostsTheCameraNoFrame)
{
    MakeBusyReader();
    receiver.onFrame = [&](const TCamFrame &) {
        // The owner's thread is busy elsewhere for 300 ms, with the frame not taken yet.
        if (receiver.count(Kind::Frame) == 5)
            QThread::msleep(300);
    };
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 25; }));
    const qint64 skipped = Skipped();
    reader->Stop();
    EXPECT_EQ(skipped, 0) << "the camera had to skip frames while the owner was busy";
    const QList<int> numbers = Numbers(Kind::Frame);
    for (qsizetype i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], i) << "every frame the camera sent is delivered, in order";
    ExpectFramesAsSent();
    EXPECT_EQ(faultCamera->connectionCount(), 1);
}

TEST_F(BusyOwner, ReadingOnStopsAtItsBoundAndTheStreamGoesOnAfterALongerStall)
{
    // Room for about two frames: a stall of a second makes the camera skip, but the reader keeps no more
    // than its bound, keeps its connection and delivers whole frames in order afterwards.
    options.readAheadBytes = 256 * 1024;
    MakeBusyReader();
    receiver.onFrame = [&](const TCamFrame &) {
        if (receiver.count(Kind::Frame) == 3)
            QThread::msleep(1000);
    };
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return receiver.count(Kind::Frame) >= 15; }));
    const qint64 skipped = Skipped();
    reader->Stop();
    EXPECT_GT(skipped, 0);
    EXPECT_GT(reader->ReadAheadPeak(), 0);
    EXPECT_LE(reader->ReadAheadPeak(), options.readAheadBytes);
    const QList<int> numbers = Numbers(Kind::Frame);
    for (qsizetype i = 1; i < numbers.size(); ++i)
        EXPECT_GT(numbers[i], numbers[i - 1]);
    ExpectFramesAsSent();
    EXPECT_EQ(faultCamera->connectionCount(), 1);
    EXPECT_EQ(receiver.count(Kind::Error), 0);
}

TEST_F(StreamReader, FramesThatWaitedInTheSocketBeyondTheBufferBoundAreAllDelivered)
{
    // Frames of 100 KB, 2.4 MB in all, sent at once while the owner holds the first one and the reader
    // does not read on: they wait in the socket until the camera has sent them all and closed. The
    // buffer's bound is for one frame: frames that came together are cut and delivered, not taken for
    // a frame too large.
    const QList<QByteArray> pictures = MakeSyntheticClip(1280, 720, 2);
    QByteArray stream = FakeCamera::multipartHead(kBoundary);
    QList<QByteArray> sent;
    while (stream.size() <= THTTPInputThread::kMaxBufferedBytes + 256 * 1024) {
        sent.append(MakeNumberedJpeg(pictures[sent.size() % 2], int(sent.size())));
        stream += FakeCamera::multipartPart(sent.last(), kBoundary, true);
    }
    ASSERT_TRUE(camera.start());
    camera.setScripts({{{Step::send(stream), Step::close()}}, {{Step::hold()}}});
    options.readAheadBytes = 0;
    MakeReader();
    receiver.onFrame = [&](const TCamFrame &) {
        if (receiver.count(Kind::Frame) == 1) {
            EXPECT_TRUE(camera.waitForFinishedConnections(1, kWaitBoundMs));
        }
    };
    reader->Resume();
    ASSERT_TRUE(waitFor([&] { return camera.connectionCount() >= 2; }));
    reader->Stop();
    QCoreApplication::processEvents();
    const QList<QByteArray> frames = receiver.data(Kind::Frame);
    ASSERT_EQ(frames.size(), sent.size()) << "frames delivered of those sent";
    for (qsizetype i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(frames[i] == sent[i]) << "frame " << i << " is not the camera's";
    EXPECT_EQ(receiver.count(Kind::Error), 0);
}

TEST_F(StreamReader, DestroyedWindowReleasesTheHandOff)
{
    ASSERT_TRUE(camera.start());
    camera.setScript({{Step::send(FakeCamera::singleJpegAnswer(SmallJpeg(), true))}});
    auto window = std::make_unique<QObject>();
    MakeReader();
    reader->SetWindow(window.get(), &receiver);
    reader->Resume();
    ASSERT_TRUE(waitWithoutEvents([&] { return decoder->checked > 0; }));
    // The window goes away with the frame still queued: the reader must not wait for it forever.
    reader->SetWindow(nullptr, nullptr);
    window.reset();
    ASSERT_TRUE(waitFor([&] { return camera.connectionCount() >= 2; }));
    EXPECT_EQ(receiver.count(Kind::Frame), 0);
}

} // namespace
