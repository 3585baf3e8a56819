#include "vktp/VKTPClient.h"

#include "Clock.h"
#include "Cp1251.h"
#include "DelphiFormat.h"
#include "InstallSettings.h"
#include "util/NetUtils.h"
#include "vktp/VKTPRequests.h"
#include "vktp/VKTPSocketErrors.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimerEvent>

#include <exception>

namespace {

// Only dotted IPv4 text is a target: the client does no name lookup.
bool parseDottedIPv4(const QString &text, QHostAddress *address)
{
    if (!IsValidIPv4(text))
        return false;
    QString trimmed = text;
    while (!trimmed.isEmpty() && trimmed.front().unicode() <= u' ')
        trimmed.remove(0, 1);
    while (!trimmed.isEmpty() && trimmed.back().unicode() <= u' ')
        trimmed.chop(1);
    quint32 value = 0;
    for (const QString &part : trimmed.split(QLatin1Char('.')))
        value = (value << 8) | part.toUInt(nullptr, 10);
    *address = QHostAddress(value);
    return true;
}

bool startsWithWord(const QByteArray &text, const char *word)
{
    const qsizetype size = qsizetype(qstrlen(word));
    return text.size() >= size && qstrnicmp(text.constData(), word, size) == 0;
}

// Socket notifications and timer ticks call the owner's handlers; whatever they throw must not unwind
// into the event loop.
template <class Work>
void guarded(const char *what, Work &&work)
{
    try {
        work();
    } catch (const std::exception &error) {
        qWarning("VKTP client: %s failed: %s", what, error.what());
    } catch (...) {
        qWarning("VKTP client: %s failed", what);
    }
}

constexpr qint64 readChunkBytes = 64 * 1024;
// What the socket may hold before the client reads it; beyond that the server waits (TCP flow control)
// instead of the program's memory growing.
constexpr qint64 socketReadBufferBytes = 256 * 1024;

} // namespace

TVKTPBaseClient::TVKTPBaseClient(QObject *parent)
    : TVKTPBaseClient(Clock::system(), VktpClientTimings{}, parent)
{
}

TVKTPBaseClient::TVKTPBaseClient(const Clock &clock, const VktpClientTimings &timings, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timings(timings)
    , m_userName(InstallSettings::vktpUserName())
    , m_password(InstallSettings::vktpPassword())
    , m_receiveBuffer(timings.maxMessageBytes)
{
}

TVKTPBaseClient::~TVKTPBaseClient()
{
    m_timer.stop();
    guarded("disconnect on destruction", [this] { Disconnect(); });
}

void TVKTPBaseClient::SetHost(const QString &host)
{
    if (host == m_host)
        return;
    m_host = host;
    if (m_connected)
        Reconnect();
}

void TVKTPBaseClient::SetPort(int port)
{
    if (port < 1 || port > 65535 || port == m_port)
        return;
    m_port = port;
    if (m_connected)
        Reconnect();
}

void TVKTPBaseClient::SetUserName(const QString &userName)
{
    if (userName == m_userName)
        return;
    m_userName = userName;
    if (m_connected)
        Reconnect();
}

void TVKTPBaseClient::SetPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    if (m_connected)
        Reconnect();
}

void TVKTPBaseClient::Connect()
{
    m_timer.start(m_timings.tickPeriodMs, this);
    if (m_connected || m_connecting)
        return;
    // A pending attempt is abandoned, not left open beside the new one.
    dropSocket();
    m_connected = m_connecting = m_loggedIn = false;
    m_receiveBuffer.clear();
    m_sendQueue.clear();
    openSocket();
}

void TVKTPBaseClient::openSocket()
{
    QHostAddress address;
    if (!parseDottedIPv4(m_host, &address)) {
        DoError(VktpSocketError::AddressNotAvailable);
        return;
    }
    m_socket = new QTcpSocket(this);
    m_socket->setReadBufferSize(socketReadBufferBytes);
    const quint64 generation = ++m_generation;
    // Notifications arrive queued, as messages to a window would: the owner's handlers then never run
    // inside the socket's own signal, so they may delete or reconnect the client safely.
    const auto current = [this, generation] { return generation == m_generation && m_socket; };
    connect(m_socket, &QTcpSocket::connected, this, [this, current] {
        if (current())
            guarded("connect notification", [this] { handleConnected(); });
    }, Qt::QueuedConnection);
    connect(m_socket, &QTcpSocket::readyRead, this, [this, current] {
        if (current())
            guarded("read notification", [this] { handleReadyRead(); });
    }, Qt::QueuedConnection);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this, current](QAbstractSocket::SocketError error) {
        if (current())
            guarded("error notification", [this, error] { handleSocketError(int(error)); });
    }, Qt::QueuedConnection);
    connect(m_socket, &QTcpSocket::disconnected, this, [this, current] {
        if (current())
            guarded("close notification", [this] { handleClosed(); });
    }, Qt::QueuedConnection);
    m_socket->connectToHost(address, quint16(m_port));
}

void TVKTPBaseClient::dropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    ++m_generation;
    QObject::disconnect(socket, nullptr, this, nullptr);
    // Hand what is queued (the Logoff) to the system before the socket goes.
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->flush();
    socket->abort();
    socket->deleteLater();
}

void TVKTPBaseClient::Disconnect()
{
    QPointer<TVKTPBaseClient> self(this);
    if (m_loggedIn) {
        Logoff(QString());
        if (!self)
            return;
    }
    m_timer.stop();
    dropSocket();
    m_connected = m_connecting = m_loggedIn = false;
    DoDisconnect();
}

void TVKTPBaseClient::Reconnect()
{
    QPointer<TVKTPBaseClient> self(this);
    Disconnect();
    if (self)
        Connect();
}

void TVKTPBaseClient::SendText(const QString &text)
{
    if (text.isEmpty())
        return;
    m_sendQueue += toCp1251(text);
    flushSendQueue();
}

void TVKTPBaseClient::flushSendQueue()
{
    // Before the connection stands the queue waits; the connect notification flushes it.
    if (!m_socket || !m_connected || m_sendQueue.isEmpty())
        return;
    const qint64 taken = m_socket->write(m_sendQueue);
    if (taken < 0) {
        loseConnection(VktpSocketError::FromQt(m_socket->error()));
        return;
    }
    m_sendQueue.remove(0, taken);
}

void TVKTPBaseClient::loseConnection(int errorCode)
{
    QPointer<TVKTPBaseClient> self(this);
    const quint64 generation = m_generation;
    DoError(errorCode);
    if (!self || generation != m_generation)
        return;
    dropSocket();
    m_connected = m_connecting = m_loggedIn = false;
    DoDisconnect();
}

void TVKTPBaseClient::handleConnected()
{
    m_lastActivity = m_clock.now();
    m_connecting = false;
    m_connected = true;
    QPointer<TVKTPBaseClient> self(this);
    const quint64 generation = m_generation;
    DoConnect();
    if (self && generation == m_generation)
        flushSendQueue();
}

void TVKTPBaseClient::handleReadyRead()
{
    m_lastActivity = m_clock.now();
    QPointer<TVKTPBaseClient> self(this);
    const quint64 generation = m_generation;
    // Read in bounded chunks so that a flood is cut into messages (and checked against the limit) as it
    // comes, not gathered whole first.
    while (m_socket && m_socket->bytesAvailable() > 0) {
        const QByteArray chunk = m_socket->read(readChunkBytes);
        if (chunk.isEmpty())
            break;
        m_receiveBuffer.append(chunk);
        if (!processInput() || !self || generation != m_generation)
            return;
        if (m_receiveBuffer.overflowed()) {
            loseConnection(VktpSocketError::MessageTooLong);
            return;
        }
    }
}

void TVKTPBaseClient::handleSocketError(int qtError)
{
    const auto error = QAbstractSocket::SocketError(qtError);
    // The server closing the connection is the close notification, not an error.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        handleClosed();
        return;
    }
    loseConnection(VktpSocketError::FromQt(error));
}

void TVKTPBaseClient::handleClosed()
{
    dropSocket();
    m_connected = m_connecting = m_loggedIn = false;
    DoDisconnect();
}

bool TVKTPBaseClient::processInput()
{
    QPointer<TVKTPBaseClient> self(this);
    const quint64 generation = m_generation;
    while (std::optional<QByteArray> message = m_receiveBuffer.takeMessage()) {
        if (message->isEmpty())
            continue;
        if (startsWithWord(*message, "Event"))
            handleEventText(fromCp1251(*message));
        else if (startsWithWord(*message, "Response"))
            handleResponseText(fromCp1251(*message));
        else
            continue;
        if (!self || generation != m_generation)
            return false;
    }
    return true;
}

void TVKTPBaseClient::handleEventText(const QString &text)
{
    const std::unique_ptr<TServerEvent> event = ParseEvent(text);
    if (event)
        DoEvent(*event);
}

void TVKTPBaseClient::handleResponseText(const QString &text)
{
    QPointer<TVKTPBaseClient> self(this);
    const quint64 generation = m_generation;
    const std::unique_ptr<TServerResponse> response = ParseResponse(text);
    // A handler of OnLogin that restarted the connection made this accept stale.
    if (!self || generation != m_generation)
        return;
    DoResponse(response.get());
}

std::unique_ptr<TServerResponse> TVKTPBaseClient::ParseResponse(const QString &text)
{
    TAttributes pairs;
    pairs.SetText(text);
    if (!pairs.HasKey(QStringLiteral("Response")))
        return nullptr;
    const QString response = pairs.GetValue(QStringLiteral("Response")).toLower();
    const QString message = pairs.GetValue(QStringLiteral("Message")).toLower();

    std::unique_ptr<TServerResponse> result = CreateBaseResponse(response, message);
    if (result && AsExactClass<TAuthAcceptResponse>(*result)) {
        QPointer<TVKTPBaseClient> self(this);
        const Clock &clock = m_clock;
        DoLogin();
        if (!self)
            return nullptr;
        result->Parse(text, clock);
        return result;
    }
    if (!result)
        result = CreateResponse(response, message);
    if (!result)
        result = std::make_unique<TServerResponse>();
    result->Parse(text, m_clock);
    return result;
}

std::unique_ptr<TServerEvent> TVKTPBaseClient::ParseEvent(const QString &text)
{
    TAttributes pairs;
    pairs.SetText(text);
    if (!pairs.HasKey(QStringLiteral("Event")))
        return nullptr;
    const QString name = pairs.GetValue(QStringLiteral("Event")).toLower();
    std::unique_ptr<TServerEvent> result = CreateBaseEvent(name);
    if (!result)
        result = CreateEvent(name);
    if (!result)
        result = std::make_unique<TServerEvent>();
    result->Parse(text, m_clock);
    return result;
}

std::unique_ptr<TServerEvent> TVKTPBaseClient::CreateEvent(const QString &)
{
    return nullptr;
}

std::unique_ptr<TServerResponse> TVKTPBaseClient::CreateResponse(const QString &, const QString &)
{
    return nullptr;
}

QString TVKTPBaseClient::MakeActionID() const
{
    return VktpActionID(m_clock);
}

void TVKTPBaseClient::AddActionID(QString &message, const QString &actionId) const
{
    VktpAddActionID(message, actionId, m_clock);
}

void TVKTPBaseClient::Login(const QString &userName, const QString &password, const QString &actionId,
                            const QString &challenge, const QString &eventMask)
{
    SendText(VktpLoginRequest(actionId, userName, VktpLoginSecret(AuthMode, challenge, password),
                              eventMask, m_clock));
}

void TVKTPBaseClient::Logoff(const QString &actionId)
{
    SendText(VktpLogoffRequest(actionId, m_clock));
}

void TVKTPBaseClient::Ping(const QString &actionId)
{
    SendText(VktpPingRequest(actionId, m_clock));
}

void TVKTPBaseClient::DoResponse(const TServerResponse *response)
{
    if (!response)
        return;
    QPointer<TVKTPBaseClient> self(this);
    if (const THelloResponse *hello = AsExactClass<THelloResponse>(*response)) {
        Login(m_userName, m_password, QString(), hello->MD5, EventMask);
        if (!self)
            return;
    } else if (AsExactClass<TAuthAcceptResponse>(*response)) {
        m_loggedIn = true;
    }
    emit OnResponse(this, *response);
}

void TVKTPBaseClient::DoEvent(const TServerEvent &event)
{
    emit OnEvent(this, event);
}

void TVKTPBaseClient::DoConnect()
{
    emit OnConnect(this);
}

void TVKTPBaseClient::DoLogin()
{
    emit OnLogin(this);
}

void TVKTPBaseClient::DoDisconnect()
{
    emit OnDisconnect(this);
}

void TVKTPBaseClient::DoError(int errorCode)
{
    emit OnError(this, errorCode);
}

void TVKTPBaseClient::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    guarded("keep-alive tick", [this] { TimerTick(); });
}

void TVKTPBaseClient::TimerTick()
{
    QPointer<TVKTPBaseClient> self(this);
    if (m_loggedIn) {
        Ping(QString());
        if (!self)
            return;
    }
    if (m_connected && MillisecondsBetween(m_clock.now(), m_lastActivity) < m_timings.silenceLimitMs)
        return;
    if (!m_connecting)
        Reconnect();
}
