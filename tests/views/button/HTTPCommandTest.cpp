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
        EXPECT_EQ(outcome.end, TCommandEnd::ServerClosed);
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
    EXPECT_EQ(runToEnd(set, limits).end, TCommandEnd::ServerClosed);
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
    ASSERT_TRUE(camera.start());   // holds every connection silent
    TCommandSenders::Options options;
    options.limits.answerWaitMs = kForeverMs;
    TCommandSenders senders(options);
    const auto button = senders.NewButtonSender();
    const auto other = senders.NewButtonSender();
    const TCommandSet set = setFor(camera.port());

    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(button->Send(set, TSendAdmission::WithinBound)) << i;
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
