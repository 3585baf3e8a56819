#pragma once

#include "vktp/VKTPFraming.h"
#include "vktp/VKTPMessages.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class AsyncTcpSocket;
class Clock;

struct VktpClientTimings
{
    int tickPeriodMs = 5000;    // keep-alive timer: a ping per tick once logged in
    int silenceLimitMs = 10000; // a connection without data for this long is restarted
    qsizetype maxMessageBytes = VktpMessageSplitter::DefaultMaxMessageBytes;
};

// One TCP connection to a VKTP server, living on the thread that created it (the GUI thread). It logs in
// by itself when the server says hello, pings every tick once logged in and restarts a connection that is
// down or silent. Every event and response reaches the owner through the signals below, which must be
// connected directly (the message objects live only while the signal runs). A handler may disconnect,
// reconnect or delete the client; the client then stops handling what it was handling.
//
// Owner's order: construct, connect the signals, set the settings, EventMask and AuthMode, Connect().
class TVKTPBaseClient : public QObject
{
    Q_OBJECT

public:
    explicit TVKTPBaseClient(QObject *parent = nullptr);
    TVKTPBaseClient(const Clock &clock, const VktpClientTimings &timings, QObject *parent = nullptr);
    // Sends the Logoff when logged in and raises OnDisconnect; a handler must not delete the client
    // again from there.
    ~TVKTPBaseClient() override;

    // Settings. A changed value while connected, or while an attempt is under way, restarts the
    // connection at once (an attempt is no longer abandoned at the next tick, so it would otherwise go
    // on to the old target); otherwise it takes effect at the next connect.
    const QString &Host() const { return m_host; }
    void SetHost(const QString &host);
    int Port() const { return m_port; }
    void SetPort(int port); // values outside 1..65535 are ignored
    const QString &UserName() const { return m_userName; }
    void SetUserName(const QString &userName);
    const QString &Password() const { return m_password; }
    void SetPassword(const QString &password);

    // Set directly by the owner before it connects.
    QString EventMask = QStringLiteral("on");
    // 0: the login sends the password itself; 1: the MD5 digest of challenge and password; 2: the digest
    // when the hello carries a challenge, else the password.
    quint8 AuthMode = 2;

    bool Connected() const { return m_connected; }
    // A connect attempt is under way: its socket is open and its connect notification has not come yet.
    bool Connecting() const { return m_connecting; }
    bool LoggedIn() const { return m_loggedIn; }
    const QDateTime &LastActivity() const { return m_lastActivity; }
    const QByteArray &SendQueue() const { return m_sendQueue; }
    bool TimerActive() const { return m_timer.isActive(); }

    // Starts the keep-alive timer and, unless a connection is up or an attempt is under way, opens a new
    // one.
    void Connect();
    // Ends the connection (Logoff first when logged in) and stops the timer; no reconnect follows.
    void Disconnect();
    void Reconnect();
    // Queues the text as Windows-1251 bytes and hands it to the socket once the connection is up.
    void SendText(const QString &text);

    // The keep-alive timer's work: ping when logged in, restart a connection that is down or silent, and
    // an attempt that has not come through within the silence limit. Public so that tests can step it
    // instead of waiting for the timer.
    void TimerTick();

    // Message factories: the object of the right class, already parsed, or nothing for a text without
    // a "Response" (or "Event") key. ParseResponse raises OnLogin when it recognises the login accept.
    std::unique_ptr<TServerResponse> ParseResponse(const QString &text);
    std::unique_ptr<TServerEvent> ParseEvent(const QString &text);

    // Request builders; an empty ActionID gets a fresh one.
    QString MakeActionID() const;
    void AddActionID(QString &message, const QString &actionId) const;
    void Login(const QString &userName, const QString &password, const QString &actionId,
               const QString &challenge, const QString &eventMask);
    void Logoff(const QString &actionId);
    void Ping(const QString &actionId);

signals:
    void OnConnect(TVKTPBaseClient *sender);
    void OnDisconnect(TVKTPBaseClient *sender);
    // Raised while the accept is recognised, before LoggedIn() turns true.
    void OnLogin(TVKTPBaseClient *sender);
    void OnEvent(TVKTPBaseClient *sender, const TServerEvent &event);
    void OnResponse(TVKTPBaseClient *sender, const TServerResponse &response);
    void OnError(TVKTPBaseClient *sender, int errorCode);

protected:
    const Clock &clock() const { return m_clock; }

    // Dialect hooks: a new, unparsed object of a class the dialect knows, or nothing. Names are
    // lower-cased.
    virtual std::unique_ptr<TServerEvent> CreateEvent(const QString &name);
    virtual std::unique_ptr<TServerResponse> CreateResponse(const QString &response,
                                                            const QString &message);

    // Dispatchers of the notifications.
    virtual void DoResponse(const TServerResponse *response);
    virtual void DoEvent(const TServerEvent &event);
    virtual void DoConnect();
    virtual void DoLogin();
    virtual void DoDisconnect();
    virtual void DoError(int errorCode);

    void timerEvent(QTimerEvent *event) override;

private:
    void openSocket();
    void dropSocket();
    void flushSendQueue();
    void loseConnection(int errorCode);
    void handleConnectFinished(int error);
    void handleReadable();
    void handleClosed();
    bool processInput();
    void handleEventText(const QString &text);
    void handleResponseText(const QString &text);

    const Clock &m_clock;
    VktpClientTimings m_timings;

    QString m_host = QStringLiteral("127.0.0.1");
    int m_port = 111;
    QString m_userName;
    QString m_password;

    bool m_connected = false;
    bool m_connecting = false;
    bool m_loggedIn = false;
    QDateTime m_lastActivity;
    QDateTime m_attemptStarted;
    VktpMessageSplitter m_receiveBuffer;
    QByteArray m_sendQueue;
    AsyncTcpSocket *m_socket = nullptr;
    // Grows with every socket opened or dropped; socket notifications of an older socket, and work that a
    // handler made stale by reconnecting, are recognised by it.
    quint64 m_generation = 0;
    QBasicTimer m_timer;
};
