#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// One request a client sent, as the fake server read it (its own reading, independent of the client's).
struct FakeVktpRequest
{
    int connection = 0; // 1 for the first connection accepted, 2 for the next...
    QByteArray raw;     // the bytes before the ending empty line
    QList<QPair<QString, QString>> pairs;

    // The first value of a key (key compared without regard to case), empty when missing.
    QString value(const QString &key) const;
    QString action() const { return value(QStringLiteral("Action")); }
};

// A scriptable VKTP server on 127.0.0.1 for tests and manual trials. It greets every new connection with
// a hello (with or without an MD5 challenge, or not at all), answers a login by checking the secret or as
// told, answers pings, pushes events and raw bytes, stays silent or closes connections when asked, and
// records every request it receives. It runs on the thread that created it.
class FakeVktpServer : public QObject
{
    Q_OBJECT

public:
    enum class LoginReply {
        CheckSecret, // accept when the secret is the MD5 form or the password itself, else deny
        Accept,
        Deny,        // "Error" / "Authentication failed"
        Silent,      // no answer at all
    };

    explicit FakeVktpServer(QObject *parent = nullptr);
    ~FakeVktpServer() override;

    // Listens on 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_server.serverPort(); }

    // The script. Defaults: hello with challenge "3f1c2ab0", user "root", password "mulo", check the
    // secret, answer pings.
    void setSendHello(bool send) { m_sendHello = send; }
    void setChallenge(const QString &challenge) { m_challenge = challenge; } // empty: no MD5 key
    void setCredentials(const QString &userName, const QString &password);
    void setLoginReply(LoginReply reply) { m_loginReply = reply; }
    void setAnswerPings(bool answer) { m_answerPings = answer; }
    void setAnswerLogoff(bool answer) { m_answerLogoff = answer; }

    // What the secret of a login must be for this server's challenge and password (the MD5 form).
    QString expectedDigestSecret() const;

    // Sending to the newest open connection; false when none is open.
    bool sendRaw(const QByteArray &bytes);
    bool sendMessage(const QList<QPair<QString, QString>> &pairs);
    bool sendEvent(const QString &name, const QList<QPair<QString, QString>> &pairs = {});
    // Sending to one connection (as numbered in FakeVktpRequest); false when it is not open.
    bool sendMessageTo(int connection, const QList<QPair<QString, QString>> &pairs);
    bool sendTitles(int channel, const QString &text);
    bool sendTitlesClear(int channel);
    // Closes every open connection from the server's side.
    void closeConnections();
    // Resets every open connection (the peer sees a reset, not an orderly close).
    void resetConnections();

    const QList<FakeVktpRequest> &received() const { return m_received; }
    QList<FakeVktpRequest> receivedActions(const QString &action) const;
    int acceptedConnections() const { return m_accepted; }
    int openConnections() const { return int(m_clients.size()); }
    void clearReceived() { m_received.clear(); }

    // A message text in the wire form: "Key: Value" lines, CR LF, an empty line; Windows-1251.
    static QByteArray encode(const QList<QPair<QString, QString>> &pairs);

signals:
    void clientConnected(int connection);
    void clientDisconnected(int connection);
    void requestReceived(const FakeVktpRequest &request);

private:
    struct Client
    {
        int connection = 0;
        QByteArray buffer;
    };

    void acceptPending();
    void readFrom(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const FakeVktpRequest &request);
    bool secretAccepted(const FakeVktpRequest &request) const;
    QTcpSocket *newest() const;
    void endConnections(bool reset);

    QTcpServer m_server;
    QHash<QTcpSocket *, Client> m_clients;
    QList<FakeVktpRequest> m_received;
    int m_accepted = 0;

    bool m_sendHello = true;
    QString m_challenge = QStringLiteral("3f1c2ab0");
    QString m_userName = QStringLiteral("root");
    QString m_password = QStringLiteral("mulo");
    LoginReply m_loginReply = LoginReply::CheckSecret;
    bool m_answerPings = true;
    bool m_answerLogoff = true;
};
