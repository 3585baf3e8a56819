#include "vktp/VKTPClient.h"

#include "AsyncTcpSocket.h"
#include "Clock.h"
#include "Cp1251.h"
#include "DelphiFormat.h"
#include "InstallSettings.h"
#include "util/NetUtils.h"
#include "vktp/VKTPRequests.h"
#include "vktp/VKTPSocketErrors.h"

#include <QPointer>
#include <QTimerEvent>

#include <cerrno>
#include <exception>

namespace {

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

constexpr qsizetype readChunkBytes = 64 * 1024;
// What one read notification takes from the socket before it lets the event loop run again; the rest
// waits in the system (and, beyond that, in the server: TCP flow control) for the next notification.
constexpr qsizetype readBytesPerNotification = 256 * 1024;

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
    if (m_connected || m_connecting)
        Reconnect();
}

void TVKTPBaseClient::SetPort(int port)
{
    if (port < 1 || port > 65535 || port == m_port)
        return;
    m_port = port;
    if (m_connected || m_connecting)
        Reconnect();
}

void TVKTPBaseClient::SetUserName(const QString &userName)
{
    if (userName == m_userName)
        return;
    m_userName = userName;
    if (m_connected || m_connecting)
        Reconnect();
}

void TVKTPBaseClient::SetPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    if (m_connected || m_connecting)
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
    // Only dotted IPv4 text is a target: the client does no name lookup.
    quint32 address = 0;
    if (!ParseDottedIPv4(m_host, &address)) {
        DoError(VktpSocketError::AddressNotAvailable);
        return;
    }
    auto *socket = new AsyncTcpSocket(this);
    int error = 0;
    if (!socket->connectTo(address, quint16(m_port), &error)) {
        delete socket;
        DoError(VktpSocketError::FromErrno(error));
        return;
    }
    m_socket = socket;
    m_connecting = true;
    m_attemptStarted = m_clock.now();
    const quint64 generation = ++m_generation;
    // Notifications of a socket that a handler has since dropped (by reconnecting) are not this one's.
    const auto current = [this, generation] { return generation == m_generation && m_socket; };
    connect(socket, &AsyncTcpSocket::connectFinished, this, [this, current](int failure) {
        if (current())
            guarded("connect notification", [this, failure] { handleConnectFinished(failure); });
    });
    connect(socket, &AsyncTcpSocket::readable, this, [this, current] {
        if (current())
            guarded("read notification", [this] { handleReadable(); });
    });
    connect(socket, &AsyncTcpSocket::writable, this, [this, current] {
        if (current())
            guarded("write notification", [this] { flushSendQueue(); });
    });
}

void TVKTPBaseClient::dropSocket()
{
    if (!m_socket)
        return;
    AsyncTcpSocket *socket = m_socket;
    m_socket = nullptr;
    ++m_generation;
    QObject::disconnect(socket, nullptr, this, nullptr);
    // What was sent (the Logoff) is already with the system, which delivers it before the close.
    socket->close();
    // The socket may be the one notifying right now, and a handler may be deleting this client: it
    // leaves this client's children and goes once the notification is over.
    socket->setParent(nullptr);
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
    int error = 0;
    const qsizetype taken = m_socket->write(m_sendQueue.constData(), m_sendQueue.size(), &error);
    if (taken < 0) {
        loseConnection(VktpSocketError::FromErrno(error));
        return;
    }
    // The rest goes at the next write notification or the next SendText.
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

void TVKTPBaseClient::handleConnectFinished(int error)
{
    if (error != 0) {
        loseConnection(VktpSocketError::FromErrno(error));
        return;
    }
    m_lastActivity = m_clock.now();
    m_connecting = false;
    m_connected = true;
    QPointer<TVKTPBaseClient> self(this);
    const quint64 generation = m_generation;
    DoConnect();
    if (self && generation == m_generation)
        flushSendQueue();
}

void TVKTPBaseClient::handleReadable()
{
    m_lastActivity = m_clock.now();
    QPointer<TVKTPBaseClient> self(this);
    const quint64 generation = m_generation;
    // Read in bounded chunks so that a flood is cut into messages (and checked against the limit) as it
    // comes, not gathered whole first.
    QByteArray chunk(readChunkBytes, Qt::Uninitialized);
    for (qsizetype taken = 0; m_socket && taken < readBytesPerNotification;) {
        int error = 0;
        const qsizetype got = m_socket->read(chunk.data(), chunk.size(), &error);
        if (got == 0) {
            handleClosed();
            return;
        }
        if (got < 0) {
            // A reset by the server is an error of its own (10054), not a close.
            if (error != EAGAIN && error != EWOULDBLOCK)
                loseConnection(VktpSocketError::FromErrno(error));
            return;
        }
        taken += got;
        m_receiveBuffer.append(chunk.first(got));
        if (!processInput() || !self || generation != m_generation)
            return;
        if (m_receiveBuffer.overflowed()) {
            loseConnection(VktpSocketError::MessageTooLong);
            return;
        }
    }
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
    // An attempt under way is left to finish, never doubled; one that has hung for as long as a silent
    // connection may be is abandoned and started afresh.
    if (m_connecting && MillisecondsBetween(m_clock.now(), m_attemptStarted) < m_timings.silenceLimitMs)
        return;
    Reconnect();
}
