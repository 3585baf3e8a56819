/*
 * Runs the server side of a text protocol of "Key: Value" lines on Qt's event loop. Incoming bytes
 * collect in a buffer per client, are cut at each empty line and parsed, and the request is
 * recorded, announced by a signal and only then answered as the settings say. The client table
 * decides which connections count as open: accepting adds to it, disconnecting and closing remove
 * from it, and the sending methods pick their socket from it. Signal handlers may close
 * connections at any point, so an entry must be looked up again after a signal.
 */
#include "FakeVktpServer.h"

#include "Cp1251.h"
#include "Sockets.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QTcpSocket>

namespace {

FakeVktpRequest parseRequest(int connection, const QByteArray &raw)
{
    FakeVktpRequest request;
    request.connection = connection;
    request.raw = raw;
    // Splitting at LF and dropping one CR accepts both line endings inside a message, although
    // readFrom needs CR LF twice to see its end.
    for (const QByteArray &line : raw.split('\n')) {
        const QString text = fromCp1251(line.endsWith('\r') ? line.chopped(1) : line);
        // The first ": " separates, so "Message: a: b" gives the key "Message" and the value "a:
        // b". Lines without a separator, or with nothing before it, are ignored.
        const qsizetype separator = text.indexOf(QStringLiteral(": "));
        if (separator > 0)
            request.pairs.append({text.left(separator).trimmed(), text.mid(separator + 2).trimmed()});
    }
    return request;
}

} // namespace

QString FakeVktpRequest::value(const QString &key) const
{
    for (const auto &pair : pairs) {
        if (pair.first.compare(key, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return QString();
}

FakeVktpServer::FakeVktpServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeVktpServer::acceptPending);
}

FakeVktpServer::~FakeVktpServer()
{
    // The sockets are children of m_server, which is destroyed after m_clients. Closing them here,
    // while both exist, keeps a late disconnected signal from reaching the lambda that uses the
    // table.
    closeConnections();
}

bool FakeVktpServer::listen(quint16 port)
{
    return m_server.listen(QHostAddress::LocalHost, port);
}

void FakeVktpServer::setCredentials(const QString &userName, const QString &password)
{
    m_userName = userName;
    m_password = password;
}

QString FakeVktpServer::expectedDigestSecret() const
{
    // The order is challenge first, then password, hashed as Windows-1251 bytes and given as
    // lower-case hex. With an empty challenge this is the hash of the password alone.
    return QString::fromLatin1(
        QCryptographicHash::hash(toCp1251(m_challenge + m_password), QCryptographicHash::Md5).toHex());
}

QByteArray FakeVktpServer::encode(const QList<QPair<QString, QString>> &pairs)
{
    // A Response of "Pong" with ActionID "7" becomes "Response: Pong\r\nActionID: 7\r\n\r\n".
    // Nothing is escaped, so a key or value must not contain line breaks: they would start a new
    // line or end the message early.
    QByteArray bytes;
    for (const auto &pair : pairs)
        bytes += toCp1251(pair.first) + ": " + toCp1251(pair.second) + "\r\n";
    return bytes + "\r\n";
}

void FakeVktpServer::acceptPending()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Numbers start at 1 and only grow, which newest() relies on both for its order and for 0
        // meaning none.
        const int connection = ++m_accepted;
        // The entry exists before clientConnected is emitted, so a handler can already send to
        // this connection; its message then goes out ahead of the hello.
        m_clients.insert(socket, Client{connection, {}});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // This handles a close that starts at the peer. endConnections removes these slots and
        // emits clientDisconnected itself, so the signal comes once per connection.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            const auto found = m_clients.find(socket);
            if (found == m_clients.end())
                return;
            // The number is copied because erasing invalidates the iterator. The socket is deleted
            // later since it is still emitting its signal.
            const int number = found->connection;
            m_clients.erase(found);
            socket->deleteLater();
            emit clientDisconnected(number);
        });
        emit clientConnected(connection);
        if (m_sendHello) {
            QList<QPair<QString, QString>> hello{{QStringLiteral("Response"), QStringLiteral("Hello")},
                                                 {QStringLiteral("Message"), QStringLiteral("Welcome")}};
            if (!m_challenge.isEmpty())
                hello.append({QStringLiteral("MD5"), m_challenge});
            hello.append({QStringLiteral("Version"), QStringLiteral("1.0")});
            socket->write(encode(hello));
        }
    }
}

void FakeVktpServer::readFrom(QTcpSocket *socket)
{
    const auto found = m_clients.find(socket);
    if (found == m_clients.end())
        return;
    const int connection = found->connection;
    // A message may arrive in pieces, or several at once. An unfinished one stays in the buffer
    // until the next read.
    found->buffer += socket->readAll();
    for (;;) {
        // The entry may be gone once a handler of requestReceived closed connections.
        const auto client = m_clients.find(socket);
        if (client == m_clients.end())
            return;
        const qsizetype end = client->buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // For "Action: Ping\r\n\r\nAct" the end is at 12: 12 bytes are taken, 16 removed, and
        // "Act" waits for the rest.
        const QByteArray raw = client->buffer.left(end);
        client->buffer.remove(0, end + 4);
        if (raw.trimmed().isEmpty())
            continue;
        const FakeVktpRequest request = parseRequest(connection, raw);
        // Recording comes first, so a handler already finds the request in received(). The local
        // copy stays valid even if that handler clears the record.
        m_received.append(request);
        emit requestReceived(request);
        // A handler may have closed this connection, in which case the socket must no longer be
        // written to.
        if (m_clients.contains(socket))
            answer(socket, request);
    }
}

bool FakeVktpServer::secretAccepted(const FakeVktpRequest &request) const
{
    if (request.value(QStringLiteral("Username")) != m_userName)
        return false;
    const QString secret = request.value(QStringLiteral("Secret"));
    // The comparison is case-sensitive, so an MD5 secret in upper-case hex is refused.
    return secret == expectedDigestSecret() || secret == m_password;
}

void FakeVktpServer::answer(QTcpSocket *socket, const FakeVktpRequest &request)
{
    const QString action = request.action().toLower();
    const QString actionId = request.value(QStringLiteral("ActionID"));
    if (action == u"login") {
        bool accept = false;
        switch (m_loginReply) {
        // The login goes unanswered but has already been recorded and announced.
        case LoginReply::Silent: return;
        case LoginReply::Accept: accept = true; break;
        case LoginReply::Deny: accept = false; break;
        case LoginReply::CheckSecret: accept = secretAccepted(request); break;
        }
        socket->write(encode({{QStringLiteral("Response"), accept ? QStringLiteral("Success")
                                                                   : QStringLiteral("Error")},
                              {QStringLiteral("Message"), accept ? QStringLiteral("Authentication accepted")
                                                                 : QStringLiteral("Authentication failed")},
                              {QStringLiteral("ActionID"), actionId}}));
    } else if (action == u"ping" && m_answerPings) {
        socket->write(encode({{QStringLiteral("Response"), QStringLiteral("Pong")},
                              {QStringLiteral("ActionID"), actionId}}));
    } else if (action == u"logoff" && m_answerLogoff) {
        // An action that matches no branch, or whose answer is switched off, gets no reply here; a
        // listener of requestReceived may still send one.
        socket->write(encode({{QStringLiteral("Response"), QStringLiteral("Goodbye")},
                              {QStringLiteral("ActionID"), actionId}}));
    }
}

QTcpSocket *FakeVktpServer::newest() const
{
    QTcpSocket *best = nullptr;
    int bestNumber = 0;
    // The hash has no useful order, so the highest number is searched for. With 1, 2 and 3
    // accepted and 3 closed, the result is 2.
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        if (it->connection > bestNumber) {
            best = it.key();
            bestNumber = it->connection;
        }
    }
    return best;
}

bool FakeVktpServer::sendRaw(const QByteArray &bytes)
{
    QTcpSocket *socket = newest();
    if (!socket)
        return false;
    socket->write(bytes);
    socket->flush();
    // True means that an open connection was found, not that the peer has received the bytes.
    return true;
}

bool FakeVktpServer::sendMessage(const QList<QPair<QString, QString>> &pairs)
{
    return sendRaw(encode(pairs));
}

bool FakeVktpServer::sendMessageTo(int connection, const QList<QPair<QString, QString>> &pairs)
{
    for (auto it = m_clients.cbegin(); it != m_clients.cend(); ++it) {
        if (it->connection == connection) {
            it.key()->write(encode(pairs));
            it.key()->flush();
            return true;
        }
    }
    return false;
}

bool FakeVktpServer::sendEvent(const QString &name, const QList<QPair<QString, QString>> &pairs)
{
    QList<QPair<QString, QString>> all{{QStringLiteral("Event"), name}};
    all += pairs;
    return sendMessage(all);
}

bool FakeVktpServer::sendTitles(int channel, const QString &text)
{
    return sendEvent(QStringLiteral("Titles"), {{QStringLiteral("TitlesChannelID"), QString::number(channel)},
                                                 {QStringLiteral("TitlesText"), text}});
}

bool FakeVktpServer::sendTitlesClear(int channel)
{
    return sendEvent(QStringLiteral("TitlesClear"),
                     {{QStringLiteral("TitlesChannelID"), QString::number(channel)}});
}

void FakeVktpServer::closeConnections()
{
    endConnections(false);
}

void FakeVktpServer::resetConnections()
{
    endConnections(true);
}

void FakeVktpServer::endConnections(bool reset)
{
    // The table is emptied before any signal goes out, so handlers of clientDisconnected see no
    // open connections, and changes they make to the table cannot upset this loop over the copy.
    const auto clients = m_clients;
    m_clients.clear();
    for (auto it = clients.cbegin(); it != clients.cend(); ++it) {
        QTcpSocket *socket = it.key();
        socket->disconnect(this);
        if (reset) {
            // This needs the open descriptor, so it has to come before abort, which closes the
            // socket.
            Sockets::resetOnClose(int(socket->socketDescriptor()));
            socket->abort();
        } else {
            // Flushing first passes on as much as possible of what was already written before the
            // orderly close begins.
            socket->flush();
            socket->disconnectFromHost();
        }
        socket->deleteLater();
        emit clientDisconnected(it->connection);
    }
}

QList<FakeVktpRequest> FakeVktpServer::receivedActions(const QString &action) const
{
    QList<FakeVktpRequest> result;
    for (const FakeVktpRequest &request : m_received) {
        if (request.action().compare(action, Qt::CaseInsensitive) == 0)
            result.append(request);
    }
    return result;
}
