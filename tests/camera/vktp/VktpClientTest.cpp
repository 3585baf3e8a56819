/*
 * Runs the titles client against a fake server over real local sockets, and checks what the client
 * sends and which notifications it raises in which order. Recorder turns each notification into a
 * line of text, and waitFor bridges the time the sockets need. Time itself is driven by hand: a
 * FakeClock is moved on and TimerTick called directly, so pings, silence limits and retries happen
 * exactly when a test wants them. The last part frees or reconnects the client from inside its own
 * notifications.
 */
#include "FakeClock.h"
#include "FakeVktpServer.h"
#include "Printers.h"
#include "TempExeDir.h"
#include "WaitFor.h"
#include "vktp/VKTPClient.h"
#include "vktp/VKTPSocketErrors.h"
#include "vktp/VKTPTitles.h"

#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <cxxabi.h>

namespace {

// The argument is a reference to a base class, so typeid yields the class of the actual object.
// The demangled name is allocated with malloc and must go back through free; if demangling fails,
// the raw name is used and free gets a null pointer, which it accepts.
QString className(const TReplica &message)
{
    int status = 0;
    char *name = abi::__cxa_demangle(typeid(message).name(), nullptr, nullptr, &status);
    const QString result = QString::fromLatin1(status == 0 ? name : typeid(message).name());
    std::free(name);
    return result;
}

// Every notification of a client as one line, in the order raised.
struct Recorder
{
    QStringList log;

    // The lambdas keep a pointer to this recorder and are not tied to its lifetime, so it must
    // neither move nor go before the client. Lines for logins and responses also note LoggedIn()
    // as it is during the notification, which shows whether the state changed before or after it.
    void attach(TVKTPBaseClient *client)
    {
        QObject::connect(client, &TVKTPBaseClient::OnConnect, [this](TVKTPBaseClient *) { log << "connect"; });
        QObject::connect(client, &TVKTPBaseClient::OnDisconnect, [this](TVKTPBaseClient *) { log << "disconnect"; });
        QObject::connect(client, &TVKTPBaseClient::OnLogin, [this](TVKTPBaseClient *sender) {
            log << QStringLiteral("login loggedIn=%1").arg(sender->LoggedIn());
        });
        QObject::connect(client, &TVKTPBaseClient::OnResponse,
                         [this](TVKTPBaseClient *sender, const TServerResponse &response) {
                             log << QStringLiteral("response %1 loggedIn=%2")
                                        .arg(className(response))
                                        .arg(sender->LoggedIn());
                         });
        QObject::connect(client, &TVKTPBaseClient::OnEvent, [this](TVKTPBaseClient *, const TServerEvent &event) {
            log << "event " + className(event);
        });
        QObject::connect(client, &TVKTPBaseClient::OnError,
                         [this](TVKTPBaseClient *, int code) { log << QStringLiteral("error %1").arg(code); });
    }
    int count(const QString &line) const { return int(log.count(line)); }
};

const QString helloLine = QStringLiteral("response THelloResponse loggedIn=0");
// The client already counts as logged in when the accept is passed on, while OnLogin before it
// still sees 0.
const QString acceptLine = QStringLiteral("response TAuthAcceptResponse loggedIn=1");

class VktpClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The port is known only once the server listens, so this comes before the client is set
        // up.
        ASSERT_TRUE(server.listen());
        client = std::make_unique<TVKTPTitlesClient>(clock, timings);
        client->SetPort(server.port());
        recorder.attach(client.get());
    }

    // Brings the client to the logged-in state and forgets how it got there, so a test sees only
    // what follows. The server's count of accepted connections is not reset: the first reconnect
    // is number 2.
    void connectAndLogIn()
    {
        client->Connect();
        ASSERT_TRUE(waitFor([&] { return client->LoggedIn(); }));
        recorder.log.clear();
        server.clearReceived();
    }

    // Steps the keep-alive timer by hand: the real one is set far away so tests decide when it ticks.
    void tickAfter(qint64 ms)
    {
        clock.advanceMs(ms);
        client->TimerTick();
    }

    FakeClock clock;
    // One hour between real ticks, a silence limit of 10 seconds, and the usual bound on the size
    // of a message.
    VktpClientTimings timings{3600 * 1000, 10000, VktpMessageSplitter::DefaultMaxMessageBytes};
    FakeVktpServer server;
    Recorder recorder; // outlives the client, which notifies while it is destroyed
    // Members are destroyed in reverse order, so the client, declared last, goes while the clock,
    // server and recorder still exist.
    std::unique_ptr<TVKTPTitlesClient> client;
};

TEST_F(VktpClient, HelloLoginAcceptInOrder)
{
    client->Connect();
    ASSERT_TRUE(waitFor([&] { return client->LoggedIn(); }));
    EXPECT_EQ(recorder.log, QStringList({"connect", helloLine, "login loggedIn=0", acceptLine}));
    EXPECT_TRUE(client->Connected());
    EXPECT_TRUE(client->TimerActive());
    // The fake clock has not moved since the connect, so the last activity equals the present.
    EXPECT_EQ(client->LastActivity(), clock.now());

    const QList<FakeVktpRequest> logins = server.receivedActions("Login");
    ASSERT_EQ(logins.size(), 1);
    EXPECT_EQ(logins[0].value("Username"), "root");
    EXPECT_EQ(logins[0].value("Secret"), server.expectedDigestSecret());
    EXPECT_EQ(logins[0].value("EventMask"), "on");
    // The value of the ActionID is left open; it only has to be there.
    EXPECT_FALSE(logins[0].value("ActionID").isEmpty());
}

// The modes differ in when the password itself is sent: mode 0 does so even with a challenge, mode
// 1 sends the MD5 form even without one, and mode 2 lets the presence of a challenge decide.
struct AuthCase
{
    const char *name;
    quint8 authMode;
    QString challenge;
    bool digest; // whether the secret is the MD5 form
};

// GoogleTest finds this overload by argument type and prints the name of the case instead of its
// raw bytes.
void PrintTo(const AuthCase &c, std::ostream *os) { *os << c.name; }

class VktpClientAuth : public VktpClient, public ::testing::WithParamInterface<AuthCase> {};

TEST_P(VktpClientAuth, SendsTheSecretOfItsMode)
{
    const AuthCase &c = GetParam();
    const QString password = QString::fromUtf8("Пароль-1");
    server.setChallenge(c.challenge);
    server.setCredentials("оператор", password);
    client->AuthMode = c.authMode;
    client->SetUserName(QString::fromUtf8("оператор"));
    client->SetPassword(password);
    client->EventMask = "off";
    client->Connect();
    ASSERT_TRUE(waitFor([&] { return client->LoggedIn(); }));
    // For an empty list value(0) gives a default request, so a missing login fails the checks
    // below instead of reading out of range.
    const FakeVktpRequest login = server.receivedActions("Login").value(0);
    EXPECT_EQ(login.value("Username"), QString::fromUtf8("оператор"));
    EXPECT_EQ(login.value("Secret"), c.digest ? server.expectedDigestSecret() : password);
    EXPECT_EQ(login.value("EventMask"), "off");
}

INSTANTIATE_TEST_SUITE_P(
    Vktp, VktpClientAuth,
    ::testing::Values(AuthCase{"Mode0WithChallenge", 0, "c0ffee", false},
                      AuthCase{"Mode1WithChallenge", 1, "c0ffee", true},
                      AuthCase{"Mode1WithoutChallenge", 1, "", true},
                      AuthCase{"Mode2WithChallenge", 2, "c0ffee", true},
                      AuthCase{"Mode2WithoutChallenge", 2, "", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VktpClient, DeniedLoginStartsNoPingsAndRestartsAfterTenSeconds)
{
    server.setLoginReply(FakeVktpServer::LoginReply::Deny);
    client->Connect();
    ASSERT_TRUE(waitFor([&] { return recorder.count("response TAuthFailedResponse loggedIn=0") == 1; }));
    EXPECT_TRUE(client->Connected());
    EXPECT_FALSE(client->LoggedIn());
    // OnLogin belongs to an accepted login, so a denial must not raise it.
    EXPECT_EQ(recorder.count("login loggedIn=0"), 0);

    tickAfter(5000);
    // 5000 + 4999 = 9999 ms since the denial, one short of the limit, so the connection is left
    // alone. The next tick lands on 10000 and restarts it.
    tickAfter(4999);
    EXPECT_EQ(server.acceptedConnections(), 1);
    EXPECT_FALSE(recorder.log.contains("disconnect"));

    tickAfter(1);
    ASSERT_TRUE(waitFor([&] { return server.receivedActions("Login").size() == 2; }));
    EXPECT_EQ(server.acceptedConnections(), 2);
    EXPECT_TRUE(server.receivedActions("Ping").isEmpty());
    // The client was never logged in, so it closes without a Logoff.
    EXPECT_TRUE(server.receivedActions("Logoff").isEmpty());
    EXPECT_EQ(recorder.count("disconnect"), 1);
    EXPECT_EQ(recorder.count("connect"), 2);
}

TEST_F(VktpClient, LoggedInClientPingsEveryTickAndStaysWhileServerAnswers)
{
    connectAndLogIn();
    for (int i = 1; i <= 6; ++i) {
        tickAfter(5000);
        // Each pong has to arrive before the clock moves again, because it counts as activity. Six
        // ticks cover 30 seconds, three times the silence limit, without a restart.
        ASSERT_TRUE(waitFor([&] { return recorder.count("response TPongResponse loggedIn=1") == i; }));
    }
    EXPECT_EQ(server.receivedActions("Ping").size(), 6);
    EXPECT_EQ(server.acceptedConnections(), 1);
    EXPECT_FALSE(recorder.log.contains("disconnect"));
}

TEST_F(VktpClient, SilenceForTenSecondsRestartsWithPingThenLogoff)
{
    connectAndLogIn();
    server.setAnswerPings(false);
    // The first unanswered ping leaves 5 seconds of silence, which is still allowed.
    tickAfter(5000);
    ASSERT_TRUE(waitFor([&] { return server.receivedActions("Ping").size() == 1; }));
    EXPECT_EQ(server.acceptedConnections(), 1);

    tickAfter(5000);
    ASSERT_TRUE(waitFor([&] { return server.acceptedConnections() == 2 && client->LoggedIn(); }));
    QStringList connectionOne;
    for (const FakeVktpRequest &request : server.received()) {
        if (request.connection == 1)
            connectionOne << request.action();
    }
    // The tick that reaches 10 seconds sends its ping before it acts on the silence, hence two
    // pings and then the Logoff of the restart.
    EXPECT_EQ(connectionOne, QStringList({"Ping", "Ping", "Logoff"}));
    EXPECT_EQ(recorder.log.mid(0, 4), QStringList({"disconnect", "connect", helloLine, "login loggedIn=0"}));
}

TEST_F(VktpClient, ServerClosingIsADisconnectAndTheNextTickReconnects)
{
    connectAndLogIn();
    server.closeConnections();
    ASSERT_TRUE(waitFor([&] { return !client->Connected(); }));
    // An orderly close by the server brings no error, unlike a reset.
    EXPECT_EQ(recorder.log, QStringList({"disconnect"}));
    EXPECT_FALSE(client->LoggedIn());
    EXPECT_TRUE(client->TimerActive());

    tickAfter(5000);
    ASSERT_TRUE(waitFor([&] { return client->LoggedIn(); }));
    // The first line is the close itself. The tick then restarts the connection, and that raises a
    // disconnect again even though nothing was connected.
    EXPECT_EQ(recorder.log.mid(0, 3), QStringList({"disconnect", "disconnect", "connect"}));
    EXPECT_EQ(server.acceptedConnections(), 2);
    EXPECT_TRUE(server.receivedActions("Logoff").isEmpty());
}

TEST_F(VktpClient, AnAttemptUnderWayIsNeverDoubled)
{
    client->Connect();
    EXPECT_TRUE(client->Connecting());
    EXPECT_FALSE(client->Connected());
    // Before the attempt can report back: a second Connect and a tick leave it alone.
    client->Connect();
    // No event loop runs between these calls, so the attempt stays pending however fast the local
    // server is. The two ticks add up to 9999 ms, just under the limit for a hanging attempt.
    tickAfter(5000);
    tickAfter(4999);
    EXPECT_TRUE(client->Connecting());
    ASSERT_TRUE(waitFor([&] { return client->LoggedIn(); }));
    EXPECT_FALSE(client->Connecting());
    EXPECT_EQ(recorder.log, QStringList({"connect", helloLine, "login loggedIn=0", acceptLine}));
    EXPECT_EQ(server.acceptedConnections(), 1);
    EXPECT_EQ(server.receivedActions("Login").size(), 1);
}

TEST_F(VktpClient, ANewPortDuringAnAttemptRestartsItThere)
{
    FakeVktpServer other;
    ASSERT_TRUE(other.listen());
    client->Connect();
    client->SetPort(other.port());
    // The setter has raised this by the time it returns; no waiting is needed.
    EXPECT_EQ(recorder.log, QStringList({"disconnect"}));
    EXPECT_TRUE(client->Connecting());
    ASSERT_TRUE(waitFor([&] { return client->LoggedIn(); }));
    EXPECT_EQ(other.receivedActions("Login").size(), 1);
    EXPECT_TRUE(server.receivedActions("Login").isEmpty());
}

TEST_F(VktpClient, AnAttemptThatHangsForTheSilenceLimitIsStartedAfresh)
{
    client->Connect();
    // With no event loop run since Connect, the attempt still looks unfinished when the tick comes
    // 10 seconds later.
    tickAfter(10000);
    EXPECT_EQ(recorder.log, QStringList({"disconnect"}));
    EXPECT_TRUE(client->Connecting());
    ASSERT_TRUE(waitFor([&] { return client->LoggedIn(); }));
    EXPECT_EQ(recorder.log.mid(1, 2), QStringList({"connect", helloLine}));
    EXPECT_EQ(server.receivedActions("Login").size(), 1);
    // The abandoned attempt may have reached the server as well, so the test waits until a single
    // connection is left open.
    ASSERT_TRUE(waitFor([&] { return server.openConnections() == 1; }));
}

TEST_F(VktpClient, ServerResettingIsAnErrorThenADisconnect)
{
    connectAndLogIn();
    server.resetConnections();
    ASSERT_TRUE(waitFor([&] { return !client->Connected(); }));
    // A reset is reported first by its code and then as a disconnect; an orderly close raises the
    // disconnect alone.
    EXPECT_EQ(recorder.log, QStringList({QStringLiteral("error %1").arg(VktpSocketError::ConnectionReset),
                                         "disconnect"}));
    EXPECT_FALSE(client->LoggedIn());
    EXPECT_TRUE(client->TimerActive());

    tickAfter(5000);
    ASSERT_TRUE(waitFor([&] { return client->LoggedIn(); }));
    EXPECT_EQ(server.acceptedConnections(), 2);
}

TEST_F(VktpClient, MessagesSplitByteByByteOrSharingAWriteAreAllHandled)
{
    // Without a hello the client does not log in, so the log holds nothing but the messages sent
    // by hand.
    server.setSendHello(false);
    client->Connect();
    ASSERT_TRUE(waitFor([&] { return client->Connected(); }));
    const QByteArray split = "Event: Titles\r\nTitlesChannelID: 1\r\nTitlesText: split\r\n\r\n";
    for (char byte : split) {
        server.sendRaw(QByteArray(1, byte));
        // Running the event loop after each byte lets it go out and be read by itself, so a
        // message is cut at every possible place, even between '\r' and '\n'.
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(waitFor([&] { return recorder.count("event TVKTPTitlesEvent") == 1; }));

    // One write carries several messages. The extra blank line after Pong, the block that is
    // neither event nor response, and "Event:" without a space after the colon are expected to
    // raise nothing.
    server.sendRaw("Event: TitlesClear\r\nTitlesChannelID: 1\r\n\r\nResponse: Pong\r\n\r\n\r\n"
                   "Event: Shutdown\r\n\r\nGarbage: x\r\n\r\nEvent:NoKey\r\n\r\n");
    ASSERT_TRUE(waitFor([&] { return recorder.count("event TShutdownEvent") == 1; }));
    EXPECT_EQ(recorder.log, QStringList({"connect", "event TVKTPTitlesEvent", "event TVKTPTitlesClearEvent",
                                         "response TPongResponse loggedIn=0", "event TShutdownEvent"}));
}

TEST_F(VktpClient, LargeBurstOfMessagesIsDeliveredWhole)
{
    server.setSendHello(false);
    int lines = 0;
    int lastChannel = -1;
    QObject::connect(client.get(), &TVKTPBaseClient::OnEvent, [&](TVKTPBaseClient *, const TServerEvent &event) {
        if (const auto *line = AsExactClass<TVKTPTitlesEvent>(event)) {
            ++lines;
            lastChannel = line->TitlesChannelID;
        }
    });
    client->Connect();
    ASSERT_TRUE(waitFor([&] { return client->Connected(); }));
    QByteArray burst;
    for (int i = 0; i < 5000; ++i)
        burst += FakeVktpServer::encode({{"Event", "Titles"}, {"TitlesChannelID", QString::number(i)},
                                         {"TitlesText", QString(150, QLatin1Char('x'))}});
    // With 150 characters of text in each of 5000 messages the burst is over 750,000 bytes. The
    // check keeps it large in relation to the limit for a single message, should either be
    // changed.
    ASSERT_GT(burst.size(), 4 * VktpMessageSplitter::DefaultMaxMessageBytes / 5);
    server.sendRaw(burst);
    ASSERT_TRUE(waitFor([&] { return lines == 5000; }));
    // Together with the count this shows that the end of the burst was delivered too.
    EXPECT_EQ(lastChannel, 4999);
    EXPECT_TRUE(client->Connected());
}

TEST_F(VktpClient, TitlesEventsCarryNameAndChannel)
{
    struct Seen
    {
        QString kind;
        int channel;
        QString text;
    };
    QList<Seen> seen;
    QObject::connect(client.get(), &TVKTPBaseClient::OnEvent, [&](TVKTPBaseClient *, const TServerEvent &event) {
        // AsExactClass gives a null pointer for any other class, so each event falls into one
        // branch, and unknown kinds end in the last.
        if (const auto *line = AsExactClass<TVKTPTitlesEvent>(event))
            seen.append({"line", line->TitlesChannelID, line->TitlesText});
        else if (const auto *clear = AsExactClass<TVKTPTitlesClearEvent>(event))
            seen.append({"clear", clear->TitlesChannelID, {}});
        else
            seen.append({"other", -1, event.GetAttribute("Event")});
    });
    connectAndLogIn();
    server.sendTitles(3, QString::fromUtf8("Касса 3: чек 123"));
    server.sendTitles(7, "other channel");
    server.sendTitlesClear(3);
    // The name must match exactly: "title" is not "Titles", so this arrives as a general event
    // despite its titles fields.
    server.sendEvent("title", {{"TitlesChannelID", "3"}, {"TitlesText", "not titles"}});
    ASSERT_TRUE(waitFor([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen[0].kind, "line");
    EXPECT_EQ(seen[0].channel, 3);
    EXPECT_EQ(seen[0].text, QString::fromUtf8("Касса 3: чек 123"));
    EXPECT_EQ(seen[1].channel, 7);
    EXPECT_EQ(seen[2].kind, "clear");
    EXPECT_EQ(seen[2].channel, 3);
    EXPECT_EQ(seen[3].kind, "other");
    EXPECT_EQ(seen[3].text, "title");
}

TEST_F(VktpClient, HelloSubclassesStartNoLogin)
{
    server.setSendHello(false);
    client->Connect();
    ASSERT_TRUE(waitFor([&] { return client->Connected(); }));
    // Both answers carry an MD5 field, and still neither may set off a login.
    server.sendRaw("Response: Error\r\nMessage: Server busy\r\nMD5: abc\r\n\r\n"
                   "Response: Error\r\nMessage: Access denied\r\nMD5: abc\r\n\r\n");
    ASSERT_TRUE(waitFor([&] { return recorder.count("response TAccessDeniedResponse loggedIn=0") == 1; }));
    // Anything the client sent before this marker would have been sent while it handled the two answers.
    client->SendText("Action: Marker\r\n\r\n");
    ASSERT_TRUE(waitFor([&] { return !server.receivedActions("Marker").isEmpty(); }));
    // TCP keeps the order, so a Login would have arrived before the marker. The marker alone means
    // that none was sent.
    EXPECT_EQ(server.received().size(), 1);
}

TEST_F(VktpClient, SettersWhileConnectedReconnectAtOnce)
{
    connectAndLogIn();
    // The same host, port 0 and a port above 65535 change nothing, so the connection stays up and
    // no line is logged.
    client->SetHost(client->Host());
    client->SetPort(0);
    client->SetPort(70000);
    EXPECT_EQ(client->Port(), server.port());
    EXPECT_TRUE(recorder.log.isEmpty());

    // The server has to know the new login first, because the setter reconnects at once.
    server.setCredentials("guard", "mulo");
    client->SetUserName("guard");
    // Checked without waiting: the old connection is dropped inside the setter, and only the new
    // login takes time.
    EXPECT_EQ(recorder.log.value(0), "disconnect");
    EXPECT_FALSE(client->LoggedIn());
    ASSERT_TRUE(waitFor([&] { return client->LoggedIn(); }));
    EXPECT_EQ(server.acceptedConnections(), 2);
    EXPECT_EQ(server.receivedActions("Logoff").size(), 1);
    EXPECT_EQ(server.receivedActions("Login").value(0).value("Username"), "guard");

    server.setCredentials("guard", "new");
    client->SetPassword("new");
    ASSERT_TRUE(waitFor([&] { return server.acceptedConnections() == 3 && client->LoggedIn(); }));
}

TEST_F(VktpClient, SettersWhileDownWaitForTheNextConnect)
{
    client->SetUserName("guard");
    client->SetPassword("x");
    // Two real changes of port, whatever port the server was given: away from it and back again.
    // Neither may start a connection.
    client->SetPort(server.port() == 1 ? 2 : 1);
    client->SetPort(server.port());
    EXPECT_TRUE(recorder.log.isEmpty());
    EXPECT_EQ(server.acceptedConnections(), 0);
    EXPECT_EQ(client->UserName(), "guard");
}

TEST_F(VktpClient, DisconnectStopsTheTimerAndAlwaysNotifies)
{
    client->Disconnect();
    // The notification comes even though the client was never connected, so handlers must cope
    // with a disconnect that follows no connect.
    EXPECT_EQ(recorder.log, QStringList({"disconnect"}));
    connectAndLogIn();
    client->Disconnect();
    EXPECT_EQ(recorder.log, QStringList({"disconnect"}));
    EXPECT_FALSE(client->TimerActive());
    EXPECT_FALSE(client->Connected());
    // The Logoff is written just before the socket closes and must still reach the server.
    ASSERT_TRUE(waitFor([&] { return server.receivedActions("Logoff").size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return server.openConnections() == 0; }));
}

TEST_F(VktpClient, FreeingAConnectedClientSendsLogoffAndNotifies)
{
    connectAndLogIn();
    // Destroying the client raises the disconnect, with the recorder still there to note it.
    client.reset();
    EXPECT_EQ(recorder.log, QStringList({"disconnect"}));
    ASSERT_TRUE(waitFor([&] { return server.receivedActions("Logoff").size() == 1; }));
}

TEST_F(VktpClient, RefusedConnectionIsAnErrorThenADisconnect)
{
    // Listening and closing again yields a port that was free a moment ago, so a connection to it
    // is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    client->SetPort(port);
    client->Connect();
    ASSERT_TRUE(waitFor([&] { return recorder.log.size() == 2; }));
    EXPECT_EQ(recorder.log, QStringList({QStringLiteral("error %1").arg(VktpSocketError::ConnectionRefused),
                                         "disconnect"}));
    tickAfter(5000);
    // Two lines from the first attempt and three from the tick: the disconnect of the restart,
    // then the error and disconnect of the second refusal.
    ASSERT_TRUE(waitFor([&] { return recorder.log.size() == 5; }));
    EXPECT_EQ(recorder.log.mid(2), QStringList({"disconnect",
                                                QStringLiteral("error %1").arg(VktpSocketError::ConnectionRefused),
                                                "disconnect"}));
}

TEST_F(VktpClient, HostThatIsNoIPv4AddressFailsAndIsRetriedEachTick)
{
    client->SetHost("titles.local");
    client->Connect();
    const QString error = QStringLiteral("error %1").arg(VktpSocketError::AddressNotAvailable);
    // The failure is reported inside Connect, before any event loop runs, and without a disconnect
    // because no connection had begun. The timer runs all the same and brings the retry.
    EXPECT_EQ(recorder.log, QStringList({error}));
    EXPECT_TRUE(client->TimerActive());
    tickAfter(5000);
    // The tick first disconnects, which always notifies, and then fails in the same way again.
    EXPECT_EQ(recorder.log, QStringList({error, "disconnect", error}));
    EXPECT_EQ(server.acceptedConnections(), 0);
}

TEST_F(VktpClient, ConnectionThatNeverHearsAHelloIsRestartedAfterTenSeconds)
{
    server.setSendHello(false);
    client->Connect();
    ASSERT_TRUE(waitFor([&] { return client->Connected(); }));
    // A single tick at the full limit is enough; the client need not be logged in for silence to
    // count.
    tickAfter(10000);
    ASSERT_TRUE(waitFor([&] { return server.acceptedConnections() == 2 && client->Connected(); }));
    EXPECT_EQ(recorder.log, QStringList({"connect", "disconnect", "connect"}));
}

TEST_F(VktpClient, MessageThatNeverEndsIsCutOff)
{
    timings.maxMessageBytes = 4096;
    // The timings are handed over on construction, so a changed limit needs a new client.
    client = std::make_unique<TVKTPTitlesClient>(clock, timings);
    client->SetPort(server.port());
    // Replacing the old client destroyed it, and that wrote a disconnect to the log.
    recorder.log.clear();
    recorder.attach(client.get());
    server.setSendHello(false);
    client->Connect();
    ASSERT_TRUE(waitFor([&] { return client->Connected(); }));
    // 8192 bytes without the blank line that ends a message, twice the limit of 4096 set above.
    server.sendRaw("Event: Titles\r\nTitlesText: " + QByteArray(8192, 'x'));
    ASSERT_TRUE(waitFor([&] { return !client->Connected(); }));
    EXPECT_EQ(recorder.log, QStringList({"connect", QStringLiteral("error %1").arg(VktpSocketError::MessageTooLong),
                                         "disconnect"}));
    ASSERT_TRUE(waitFor([&] { return server.openConnections() == 0; }));
}

TEST_F(VktpClient, TextSentBeforeTheConnectionStandsWaitsForIt)
{
    server.setSendHello(false);
    client->SendText("Action: Early\r\n\r\n"); // no socket: dropped by the next connect
    EXPECT_FALSE(client->SendQueue().isEmpty());
    client->Connect();
    // Connect starts with an empty queue, so text left from before cannot reach the new connection
    // ahead of the login.
    EXPECT_TRUE(client->SendQueue().isEmpty());
    // The attempt is under way now, so this text is kept and goes out once the connection stands.
    client->SendText("Action: Pending\r\n\r\n");
    ASSERT_TRUE(waitFor([&] { return !server.receivedActions("Pending").isEmpty(); }));
    EXPECT_TRUE(server.receivedActions("Early").isEmpty());
    EXPECT_TRUE(client->SendQueue().isEmpty());
}

TEST_F(VktpClient, RealTimerSendsPings)
{
    // The real timer ticks every 20 ms here while the fake clock stands still. The silence limit
    // is therefore never reached, and the pings all use one connection.
    timings.tickPeriodMs = 20;
    client = std::make_unique<TVKTPTitlesClient>(clock, timings);
    client->SetPort(server.port());
    client->Connect();
    ASSERT_TRUE(waitFor([&] { return server.receivedActions("Ping").size() >= 2; }));
    EXPECT_EQ(server.acceptedConnections(), 1);
}

TEST(VktpClientSettings, DefaultLoginComesFromTheInstallationSettings)
{
    {
        // This folder has no installation.ini, so the built-in defaults apply.
        TempExeDir exeDir;
        TVKTPBaseClient client;
        EXPECT_EQ(client.UserName(), "root");
        EXPECT_EQ(client.Password(), "mulo");
        EXPECT_EQ(client.Host(), "127.0.0.1");
        EXPECT_EQ(client.Port(), 111);
        EXPECT_EQ(client.EventMask, "on");
        EXPECT_EQ(client.AuthMode, 2);
        EXPECT_FALSE(client.TimerActive());
    }
    TempExeDir exeDir;
    // The settings are read while the client is constructed, so the file has to be written first.
    exeDir.write("installation.ini", "[VKTP]\r\nUserName=titles\r\nPassword=secret\r\n");
    TVKTPBaseClient client;
    EXPECT_EQ(client.UserName(), "titles");
    EXPECT_EQ(client.Password(), "secret");
}

// ---- handlers that free or restart the client while it notifies ------------------------------------

enum class Moment { Connect, HelloResponse, Login, AcceptResponse, FirstEvent, ServerClose, Error };

// One notification in which the client is to be freed, with the name under which the test is
// listed.
struct FreeCase
{
    const char *name;
    Moment moment;
};

void PrintTo(const FreeCase &c, std::ostream *os) { *os << c.name; }

class VktpClientFreedInHandler : public VktpClient, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(VktpClientFreedInHandler, DoesNotCrash)
{
    const Moment moment = GetParam().moment;
    bool freed = false;
    // Destroying the client raises OnDisconnect, which can lead back here. The flag is set before
    // the reset so that this second call does nothing.
    auto freeNow = [&] {
        if (!freed) {
            freed = true;
            client.reset();
        }
    };
    TVKTPBaseClient *raw = client.get();
    QObject::connect(raw, &TVKTPBaseClient::OnConnect, [&](auto *) { if (moment == Moment::Connect) freeNow(); });
    QObject::connect(raw, &TVKTPBaseClient::OnLogin, [&](auto *) { if (moment == Moment::Login) freeNow(); });
    QObject::connect(raw, &TVKTPBaseClient::OnResponse, [&](auto *, const TServerResponse &response) {
        // Hello and accept both come through OnResponse, so the exact class tells which of the two
        // moments this is.
        if ((moment == Moment::HelloResponse && AsExactClass<THelloResponse>(response))
            || (moment == Moment::AcceptResponse && AsExactClass<TAuthAcceptResponse>(response)))
            freeNow();
    });
    QObject::connect(raw, &TVKTPBaseClient::OnEvent, [&](auto *, const TServerEvent &) {
        if (moment == Moment::FirstEvent) freeNow();
    });
    QObject::connect(raw, &TVKTPBaseClient::OnDisconnect, [&](auto *) {
        if (moment == Moment::ServerClose && !freed) freeNow();
    });
    QObject::connect(raw, &TVKTPBaseClient::OnError, [&](auto *, int) { if (moment == Moment::Error) freeNow(); });

    // A host that is not an IPv4 address fails inside Connect, so the client is freed while its
    // own Connect is still running.
    if (moment == Moment::Error)
        client->SetHost("no.such.address");
    client->Connect();
    // Only these two moments come after the login. In the other cases the client may already be
    // gone here, so it must not be touched.
    if (moment == Moment::FirstEvent || moment == Moment::ServerClose) {
        ASSERT_TRUE(waitFor([&] { return client->LoggedIn(); }));
        // Two more messages follow the first event in the same write, so the client is freed with
        // input still waiting to be handled.
        if (moment == Moment::FirstEvent)
            server.sendRaw("Event: Titles\r\n\r\nEvent: Titles\r\n\r\nResponse: Pong\r\n\r\n");
        else
            server.closeConnections();
    }
    ASSERT_TRUE(waitFor([&] { return freed; }));
    EXPECT_EQ(client, nullptr);
    // Let whatever was queued for the freed client (and its socket) come through.
    server.sendTitles(1, "after");
    QTest::qWait(0);
    // Handling one queued event can post another, so the loop is run several times.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(
    Vktp, VktpClientFreedInHandler,
    ::testing::Values(FreeCase{"OnConnect", Moment::Connect}, FreeCase{"OnResponseHello", Moment::HelloResponse},
                      FreeCase{"OnLogin", Moment::Login}, FreeCase{"OnResponseAccept", Moment::AcceptResponse},
                      FreeCase{"OnEvent", Moment::FirstEvent}, FreeCase{"OnDisconnect", Moment::ServerClose},
                      FreeCase{"OnError", Moment::Error}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VktpClient, ReconnectInOnLoginDropsTheStaleAccept)
{
    bool restarted = false;
    QObject::connect(client.get(), &TVKTPBaseClient::OnLogin, [&](TVKTPBaseClient *sender) {
        // The second connection raises OnLogin as well; without the flag the client would
        // reconnect for ever.
        if (!restarted) {
            restarted = true;
            sender->Reconnect();
        }
    });
    client->Connect();
    ASSERT_TRUE(waitFor([&] { return client->LoggedIn(); }));
    EXPECT_EQ(server.acceptedConnections(), 2);
    // The accept of the first connection reached no OnResponse and set nothing on the second one.
    EXPECT_EQ(recorder.log, QStringList({"connect", helloLine, "login loggedIn=0", "disconnect", "connect",
                                         helloLine, "login loggedIn=0", acceptLine}));
}

TEST_F(VktpClient, ReconnectInOnEventDropsTheRestOfTheOldStream)
{
    connectAndLogIn();
    bool restarted = false;
    QObject::connect(client.get(), &TVKTPBaseClient::OnEvent, [&](TVKTPBaseClient *sender, const TServerEvent &) {
        if (!restarted) {
            restarted = true;
            sender->Reconnect();
        }
    });
    // Both events go out in one write, so the second can already be in the client's buffer when
    // the first one triggers the reconnect. It belongs to the old connection and must not be
    // raised.
    server.sendRaw("Event: Titles\r\n\r\nEvent: Shutdown\r\n\r\n");
    ASSERT_TRUE(waitFor([&] { return server.acceptedConnections() == 2 && client->LoggedIn(); }));
    EXPECT_EQ(recorder.count("event TVKTPTitlesEvent"), 1);
    EXPECT_EQ(recorder.count("event TShutdownEvent"), 0);
}

} // namespace
