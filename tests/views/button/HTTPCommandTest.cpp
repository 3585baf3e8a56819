#include "button/CommandSenders.h"
#include "button/HTTPCommand.h"
#include "FakeCamera.h"
#include "Printers.h"
#include "util/NetUtils.h"
#include "WaitFor.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace {

const quint32 kLoopback = htonl(INADDR_LOOPBACK);

// Long enough that a test which waited for one of them would fail by its wait bound instead.
constexpr int kForeverMs = 10 * 60 * 1000;

TCommandSet setFor(quint16 port)
{
    TCommandSet set;
    set.Host = QStringLiteral("127.0.0.1");
    set.Port = port;
    set.Path = QStringLiteral("/ptz.cgi?move=left");
    set.User = QStringLiteral("admin");
    set.Password = QStringLiteral("secret");
    return set;
}

FakeCamera::Script answerAndClose(QByteArray answer)
{
    FakeCamera::Script script;
    script.steps = {FakeCamera::Step::send(std::move(answer)), FakeCamera::Step::close()};
    return script;
}

// Runs one sender to its end (bounded by the shared wait) and gives its outcome.
TCommandOutcome runToEnd(const TCommandSet &set, const TCommandLimits &limits)
{
    TCommandThread sender(set, limits);
    EXPECT_TRUE(sender.Start());
    EXPECT_TRUE(waitFor([&] { return sender.IsFinished(); }));
    return sender.Outcome();
}

TEST(CommandThread, EachSendIsOneConnectionCarryingTheRequestBytes)
{
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    camera.setScript(answerAndClose("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK"));

    TCommandSet get = setFor(camera.port());
    TCommandSet post = get;
    post.CommandMethod = QStringLiteral("POST");
    post.User = QStringLiteral("Оператор");
    for (const TCommandSet &set : {get, post}) {
        const TCommandOutcome outcome = runToEnd(set, {});
        EXPECT_EQ(outcome.end, TCommandEnd::Answered);
        EXPECT_EQ(outcome.answerBytes, 40);
    }
    ASSERT_TRUE(camera.waitForFinishedConnections(2, 20000));
    EXPECT_EQ(camera.connectionCount(), 2);
    EXPECT_EQ(camera.requests(), (QList<QByteArray>{BuildCommandRequest(get).bytes, BuildCommandRequest(post).bytes}));
    EXPECT_TRUE(camera.requests().at(1).endsWith("\r\n\r\nmove=left&"));
}

TEST(CommandThread, ProxySendsGoToTheProxyWithoutLookingUpTheDevice)
{
    FakeCamera proxy;
    ASSERT_TRUE(proxy.start());
    proxy.setScript(answerAndClose("HTTP/1.0 200 OK\r\n\r\n"));

    QMutex mutex;
    QStringList asked;
    TCommandLimits limits;
    limits.resolve = [&](const QString &host, const StopEvent &) {
        QMutexLocker lock(&mutex);
        asked << host;
        return host == QLatin1String("proxy.test") ? kLoopback : kInAddrNone;
    };
    TCommandSet set = setFor(80);
    set.Host = QStringLiteral("camera.test");
    set.UseProxy = true;
    set.ProxyHost = QStringLiteral("proxy.test");
    set.ProxyPort = proxy.port();
    set.ProxyBasicAuthorization = true;
    EXPECT_EQ(runToEnd(set, limits).end, TCommandEnd::Answered);
    EXPECT_EQ(asked, QStringList{QStringLiteral("proxy.test")});
    ASSERT_EQ(proxy.requests().size(), 1);
    EXPECT_EQ(proxy.requests().at(0), BuildCommandRequest(set).bytes);
    EXPECT_TRUE(proxy.requests().at(0).startsWith("GET http://camera.test:80/ptz.cgi?move=left HTTP/1.0\r\n"));
}

TEST(CommandThread, TargetsThatCannotBeReachedEndTheSenderQuietly)
{
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    TCommandLimits limits;
    limits.resolve = [](const QString &host, const StopEvent &) {
        return host == QLatin1String("127.0.0.1") ? kLoopback : kInAddrNone;
    };
    const struct { const char *host; int port; } cases[] = {
        {"127.0.0.1", 0}, {"127.0.0.1", 65536}, {"127.0.0.1", -1}, {"", 80}, {"camera.unknown", 80},
    };
    for (const auto &c : cases) {
        TCommandSet set = setFor(camera.port());
        set.Host = QString::fromLatin1(c.host);
        set.Port = c.port;
        EXPECT_EQ(runToEnd(set, limits).end, TCommandEnd::NoTarget) << c.host << ":" << c.port;
    }
    // The shared resolver answers an empty host without any lookup.
    TCommandSet empty = setFor(camera.port());
    empty.Host.clear();
    EXPECT_EQ(runToEnd(empty, {}).end, TCommandEnd::NoTarget);
    EXPECT_EQ(camera.connectionCount(), 0);
}

TEST(CommandThread, ConnectionsThatFailEndWithinTheirLimits)
{
    // Refused: the connect says so at once, long before a connect limit that the wait bound cannot cover.
    FakeCamera refusing;
    ASSERT_TRUE(refusing.startRefusing());
    TCommandLimits patient;
    patient.connectLimitMs = kForeverMs;
    EXPECT_EQ(runToEnd(setFor(refusing.port()), patient).end, TCommandEnd::ConnectFailed);

    // Unanswered: the connect limit ends it.
    FakeCamera unanswered;
    ASSERT_TRUE(unanswered.startUnanswered());
    TCommandLimits shortConnect;
    shortConnect.connectLimitMs = 200;
    shortConnect.answerWaitMs = kForeverMs;
    EXPECT_EQ(runToEnd(setFor(unanswered.port()), shortConnect).end, TCommandEnd::ConnectTimedOut);
}

TEST(CommandThread, AnswersEndTheSenderWithinTheirBounds)
{
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    const QByteArray huge(3 * 1024 * 1024, 'j');
    camera.setScripts({
        FakeCamera::Script{{FakeCamera::Step::close()}},
        FakeCamera::Script{{FakeCamera::Step::hold()}},
        FakeCamera::Script{{FakeCamera::Step::send(huge), FakeCamera::Step::hold()}},
        FakeCamera::Script{{FakeCamera::Step::send("HTTP/1.0 200 OK\r\n"), FakeCamera::Step::hold()}},
    });
    TCommandLimits limits;
    limits.answerWaitMs = kForeverMs;

    // Closed at once.
    TCommandOutcome outcome = runToEnd(setFor(camera.port()), limits);
    EXPECT_EQ(outcome.end, TCommandEnd::ServerClosed);
    EXPECT_EQ(outcome.answerBytes, 0);

    // Silent: the answer wait ends it, and the device sees the sender close.
    limits.answerWaitMs = 300;
    outcome = runToEnd(setFor(camera.port()), limits);
    EXPECT_EQ(outcome.end, TCommandEnd::AnswerTimedOut);
    EXPECT_EQ(outcome.answerBytes, 0);
    EXPECT_TRUE(camera.waitForFinishedConnections(2, 20000));

    // Endless: of 3 MiB and no close, exactly 2 MiB are read, and the sender closes the connection.
    limits.answerWaitMs = kForeverMs;
    outcome = runToEnd(setFor(camera.port()), limits);
    EXPECT_EQ(outcome.end, TCommandEnd::AnswerCut);
    EXPECT_EQ(outcome.answerBytes, 2 * 1024 * 1024);
    EXPECT_TRUE(camera.waitForFinishedConnections(3, 20000));

    // A first line and then silence: the same answer wait ends it, counting what came (the wait is
    // generous so that a busy machine still delivers the line within it).
    limits.answerWaitMs = 2000;
    outcome = runToEnd(setFor(camera.port()), limits);
    EXPECT_EQ(outcome.end, TCommandEnd::AnswerTimedOut);
    EXPECT_EQ(outcome.answerBytes, 17);
}

TEST(CommandThread, AWholeAnswerEndsTheSenderThoughTheDeviceKeepsTheConnectionOpen)
{
    using Step = FakeCamera::Step;
    const QByteArray withLength = "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 2\r\n\r\nOK";
    const QByteArray noLength = "HTTP/1.1 204 No Content\r\nConnection: keep-alive\r\n\r\n";
    const QByteArray lineFeeds = "HTTP/1.0 200 OK\ncontent-length:  5 \n\nhello";
    const QByteArray bigHead = "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n";
    const QByteArray badLengthHead = "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\n";
    const struct {
        const char *name;
        QList<Step> answer;
        qint64 answerBytes;
        bool gated;
    } cases[] = {
        {"whole at once", {Step::send(withLength)}, withLength.size(), false},
        {"in pieces across reads", {Step::send(withLength, 7, 5)}, withLength.size(), false},
        {"no length: the head", {Step::send(noLength)}, noLength.size(), false},
        {"lone line feeds, a length in lower case", {Step::send(lineFeeds)}, lineFeeds.size(), false},
        {"a body longer than a read", {Step::send(bigHead), Step::send(QByteArray(300000, 'b'), 100000, 5)},
         bigHead.size() + 300000, false},
        // Its body is sent only once the test lets it, after the sender has gone.
        {"a length that is no number: the head", {Step::send(badLengthHead), Step::gate(), Step::send("0123456789ab")},
         badLengthHead.size(), true},
    };
    FakeCamera camera;
    camera.setConcurrent(true);
    QList<FakeCamera::Script> scripts;
    for (const auto &c : cases)
        scripts.append(FakeCamera::Script{c.answer + QList<Step>{Step::hold()}});
    camera.setScripts(scripts);
    ASSERT_TRUE(camera.start());
    TCommandLimits limits;
    limits.answerWaitMs = kForeverMs;

    int index = 0;
    for (const auto &c : cases) {
        const TCommandOutcome outcome = runToEnd(setFor(camera.port()), limits);
        EXPECT_EQ(outcome.end, TCommandEnd::Answered) << c.name;
        EXPECT_EQ(outcome.answerBytes, c.answerBytes) << c.name;
        if (c.gated)
            camera.releaseGate();
        // The sender closed the connection the device held open.
        EXPECT_TRUE(camera.waitForFinishedConnections(++index, kWaitBoundMs)) << c.name;
    }
}

TEST(AnswerProgress, AnAnswerIsWholeOnceItsHeadAndAnnouncedBodyHaveArrived)
{
    const struct {
        QList<QByteArray> reads;
        bool whole;
    } cases[] = {
        {{"HTTP/1.0 200 OK\r\n\r\n"}, true},
        {{"HTTP/1.0 200 OK\r\n", "\r", "\n"}, true},
        {{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nab"}, false},
        {{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nab", "cd"}, true},
        {{"HTTP/1.0 200 OK\r\nContent-Length: 0\r\n\r\n"}, true},
        {{"HTTP/1.0 200 OK\r\nContent-Length: -4\r\n\r\n"}, true},
        {{"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n"}, true},
        // The first length counts.
        {{"HTTP/1.0 200 OK\r\nContent-Length: 3\r\nContent-Length: 1\r\n\r\nx"}, false},
        {{"HTTP/1.0 200 OK\n\n"}, true},
        {{"HTTP/1.0 200 OK\r\nX: y\r\n"}, false},
        {{"HTTP/1.0 200 OK"}, false},
        {{""}, false},
        // A head without end beyond the bound never counts as whole, though an empty line follows.
        {{"HTTP/1.0 200 OK\r\nX: " + QByteArray(TAnswerProgress::kMaxHeadBytes, 'x'), "\r\n\r\n"}, false},
    };
    for (const auto &c : cases) {
        TAnswerProgress progress;
        for (const QByteArray &read : c.reads)
            progress.Take(read.constData(), read.size());
        EXPECT_EQ(progress.IsWhole(), c.whole) << c.reads.join("|").left(80).toStdString();
    }
}

TEST(CommandThread, StopEndsEveryWaitAtOnce)
{
    FakeCamera silent;
    ASSERT_TRUE(silent.start());
    FakeCamera unanswered;
    ASSERT_TRUE(unanswered.startUnanswered());
    TCommandLimits patient;
    patient.connectLimitMs = kForeverMs;
    patient.answerWaitMs = kForeverMs;

    for (quint16 port : {silent.port(), unanswered.port()}) {
        TCommandThread sender(setFor(port), patient);
        ASSERT_TRUE(sender.Start());
        if (port == silent.port()) {
            ASSERT_TRUE(silent.waitForConnections(1, 20000));
        }
        sender.Stop();
        EXPECT_TRUE(waitFor([&] { return sender.IsFinished(); })) << port;
        EXPECT_EQ(sender.Outcome().end, TCommandEnd::Stopped) << port;
    }
}

TEST(CommandSenders, TicksBeyondTheButtonsBoundAreSkippedPressesAndReleasesAlwaysGo)
{
    FakeCamera camera;
    camera.setConcurrent(true);
    ASSERT_TRUE(camera.start());   // holds every connection silent
    TCommandSenders::Options options;
    options.limits.answerWaitMs = kForeverMs;
    TCommandSenders senders(options);
    const auto button = senders.NewButtonSender();
    const auto other = senders.NewButtonSender();
    const TCommandSet set = setFor(camera.port());

    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(button->Send(set, TSendAdmission::WithinBound)) << i;
    // Every tick has gone out (a press made while one still waits for its turn would drop it).
    ASSERT_TRUE(waitFor([&] { return camera.requests().size() == 8; }));
    EXPECT_FALSE(button->Send(set, TSendAdmission::WithinBound));
    EXPECT_TRUE(button->Send(set, TSendAdmission::Always));
    EXPECT_TRUE(button->Send(set, TSendAdmission::Always));
    EXPECT_FALSE(button->Send(set, TSendAdmission::WithinBound));
    // Another button has a bound of its own.
    EXPECT_TRUE(other->Send(set, TSendAdmission::WithinBound));
    EXPECT_EQ(senders.Running(), 11);

    // Stopping at exit ends every sender within a moment, though each would wait for ever.
    auto stopped = std::async(std::launch::async, [&] { senders.StopAll(); });
    EXPECT_TRUE(waitFor([&] { return stopped.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(senders.Running(), 0);
}

TEST(CommandSenders, EndedSendersMakeRoomForTicks)
{
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    camera.setScript(answerAndClose("HTTP/1.0 204 No Content\r\n\r\n"));
    TCommandSenders::Options options;
    options.perButtonLimit = 1;
    TCommandSenders senders(options);
    const auto button = senders.NewButtonSender();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(button->Send(setFor(camera.port()), TSendAdmission::WithinBound)) << i;
        EXPECT_TRUE(waitFor([&] { return senders.Running() == 0; })) << i;
    }
    EXPECT_TRUE(camera.waitForFinishedConnections(3, 20000));
}

} // namespace

namespace {

TCommandSet commandTo(const QString &host, quint16 port, const QString &path)
{
    TCommandSet set = setFor(port);
    set.Host = host;
    set.Path = path;
    return set;
}

QString pathOf(const QByteArray &request)
{
    return QString::fromLatin1(request.mid(4, request.indexOf(" HTTP/") - 4));
}

QStringList pathsOf(const QList<QByteArray> &requests)
{
    QStringList paths;
    for (const QByteArray &request : requests)
        paths << pathOf(request);
    return paths;
}

// A name that is looked up only once the test lets it, or the sender is stopped.
struct HeldLookup
{
    std::atomic<bool> released{false};

    quint32 operator()(const QString &host, const StopEvent &stop)
    {
        if (host == QLatin1String("slow.test")) {
            while (!released.load() && stop.sleepMs(2)) {
            }
        }
        return kLoopback;
    }
};

TEST(CommandSenders, ARepetitionStillWaitingWhenTheButtonIsLetGoIsDropped)
{
    FakeCamera device;
    device.setScript(answerAndClose("HTTP/1.0 200 OK\r\n\r\n"));
    ASSERT_TRUE(device.start());
    HeldLookup lookup;
    TCommandSenders::Options options;
    options.limits.resolve = [&lookup](const QString &host, const StopEvent &stop) { return lookup(host, stop); };
    TCommandSenders senders(options);
    const auto button = senders.NewButtonSender();

    const TCommandSet press = commandTo(QStringLiteral("slow.test"), device.port(), QStringLiteral("/on"));
    const TCommandSet tick = commandTo(QStringLiteral("127.0.0.1"), device.port(), QStringLiteral("/tick"));
    const TCommandSet release = commandTo(QStringLiteral("127.0.0.1"), device.port(), QStringLiteral("/off"));
    ASSERT_TRUE(button->Send(press, TSendAdmission::Always));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(button->Send(tick, TSendAdmission::WithinBound));
    ASSERT_TRUE(button->Send(release, TSendAdmission::Always));
    // The repetitions end; the release waits for the press, which waits for its lookup.
    ASSERT_TRUE(waitFor([&] { return senders.Running() == 2; }));
    EXPECT_EQ(device.connectionCount(), 0);

    lookup.released = true;
    ASSERT_TRUE(waitFor([&] { return senders.Running() == 0; }));
    ASSERT_TRUE(device.waitForFinishedConnections(2, kWaitBoundMs));
    EXPECT_EQ(pathsOf(device.requests()), (QStringList{QStringLiteral("/on"), QStringLiteral("/off")}));

    // Another button's commands do not wait for this one's.
    lookup.released = false;
    const auto other = senders.NewButtonSender();
    ASSERT_TRUE(button->Send(press, TSendAdmission::Always));
    ASSERT_TRUE(other->Send(release, TSendAdmission::Always));
    ASSERT_TRUE(device.waitForFinishedConnections(3, kWaitBoundMs));
    EXPECT_EQ(pathOf(device.requests().value(2)), QStringLiteral("/off"));
    EXPECT_TRUE(waitFor([&] { return senders.Running() == 1; }));

    // Stopping at exit ends the waits for a turn at once too.
    ASSERT_TRUE(button->Send(tick, TSendAdmission::WithinBound));
    ASSERT_TRUE(button->Send(release, TSendAdmission::Always));
    auto stopped = std::async(std::launch::async, [&] { senders.StopAll(); });
    EXPECT_TRUE(waitFor([&] { return stopped.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(senders.Running(), 0);
    EXPECT_EQ(device.connectionCount(), 3);
}

TEST(CommandSenders, AReleaseGoesOnceThePressBeforeItWasGivenUp)
{
    FakeCamera device;
    device.setScript(answerAndClose("HTTP/1.0 200 OK\r\n\r\n"));
    ASSERT_TRUE(device.start());
    FakeCamera refusing;
    ASSERT_TRUE(refusing.startRefusing());
    FakeCamera unanswered;
    ASSERT_TRUE(unanswered.startUnanswered());
    TCommandSenders::Options options;
    options.limits.connectLimitMs = 300;
    options.limits.resolve = [](const QString &host, const StopEvent &) {
        return host == QLatin1String("127.0.0.1") ? kLoopback : kInAddrNone;
    };
    TCommandSenders senders(options);
    const auto button = senders.NewButtonSender();

    const struct { const char *name; QString host; quint16 port; } presses[] = {
        {"refused", QStringLiteral("127.0.0.1"), refusing.port()},
        {"unanswered", QStringLiteral("127.0.0.1"), unanswered.port()},
        {"not found", QStringLiteral("camera.unknown"), device.port()},
        {"no port", QStringLiteral("127.0.0.1"), 0},
    };
    int released = 0;
    for (const auto &p : presses) {
        ASSERT_TRUE(button->Send(commandTo(p.host, p.port, QStringLiteral("/on")), TSendAdmission::Always));
        ASSERT_TRUE(button->Send(commandTo(QStringLiteral("127.0.0.1"), device.port(), QStringLiteral("/off")),
                                 TSendAdmission::Always));
        EXPECT_TRUE(device.waitForFinishedConnections(++released, kWaitBoundMs)) << p.name;
    }
    EXPECT_EQ(device.connectionCount(), 4);
}

} // namespace
