#include "SingleRun.h"

#include "DropFiles.h"
#include "NamedFileLock.h"
#include "RuntimeFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>
#include <QtEndian>

#include <cstring>
#include <memory>
#include <utility>

namespace {

// A request: magic, message number and block length (32-bit little-endian each), then the block.
constexpr char kMagic[] = "SRN1";
constexpr qsizetype kRequestHeaderBytes = 12;
constexpr int kConnectTimeoutMs = 2000;
constexpr int kWriteTimeoutMs = 2000;
// Requests that arrive before the main form registers; more than a user could start by hand.
constexpr qsizetype kMaxQueuedRequests = 64;

// The mapping name as a file name: anything but letters, digits, "-", "_" and "." becomes "_".
QString safeName(const QString &name)
{
    QString safe;
    for (QChar c : name)
        safe.append((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('-') || c == QLatin1Char('_')
                            || c == QLatin1Char('.')
                        ? c
                        : QLatin1Char('_'));
    if (safe.isEmpty() || safe.startsWith(QLatin1Char('.')))
        safe.prepend(QLatin1Char('_'));
    return safe;
}

QByteArray makeRequest(quint32 message, const QByteArray &block)
{
    QByteArray request(kRequestHeaderBytes, '\0');
    std::memcpy(request.data(), kMagic, 4);
    qToLittleEndian(message, request.data() + 4);
    qToLittleEndian(quint32(block.size()), request.data() + 8);
    return request + block;
}

} // namespace

QEvent::Type SingleRunMessageEvent::eventType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

TSingleRun::TSingleRun(QString mappingName, QObject *parent) : QObject(parent), m_mappingName(std::move(mappingName)) {}

TSingleRun::~TSingleRun()
{
    Unregister();
}

QString TSingleRun::SocketPath() const
{
    const QString name = safeName(m_mappingName);
    const QString folder = PrivateRuntimeFolder(name);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + name + QStringLiteral(".instance");
}

bool TSingleRun::ActivatePrevInstance(quint32 message)
{
    const QStringList arguments = QCoreApplication::arguments();
    return ActivatePrevInstance(message, arguments.value(1));
}

bool TSingleRun::ActivatePrevInstance(quint32 message, const QString &firstArgument)
{
    if (m_server)
        return false;
    QByteArray block;
    if (message == 0 && !firstArgument.isEmpty()) {
        // The first instance runs in another folder; a relative name would point elsewhere there.
        const QString name = QDir::isRelativePath(firstArgument) ? QFileInfo(firstArgument).absoluteFilePath()
                                                                  : firstArgument;
        // A block that cannot be made still activates the first instance.
        block = MakeDropFiles({name}).value_or(QByteArray());
    }
    const QByteArray request = makeRequest(message, block);
    return findFirstOrClaim(&request);
}

bool TSingleRun::findFirstOrClaim(const QByteArray *request)
{
    const QString path = SocketPath();
    if (path.isEmpty())
        return false;
    NamedFileLock lock(path, QFileInfo(path).path());
    NamedFileLockGuard guard(lock);

    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(kConnectTimeoutMs)) {
        if (request) {
            socket.write(*request);
            while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(kWriteTimeoutMs)) {
            }
        }
        socket.disconnectFromServer();
        return true;
    }
    // Only a socket that refuses (its process died) or none at all may be taken over; one that does
    // not answer in time may still belong to a living first instance.
    if (socket.error() != QLocalSocket::ConnectionRefusedError && socket.error() != QLocalSocket::ServerNotFoundError)
        return false;
    QLocalServer::removeServer(path);
    auto server = std::make_unique<QLocalServer>(this);
    if (!server->listen(path))
        return false;
    m_server = server.release();
    connect(m_server, &QLocalServer::newConnection, this, &TSingleRun::acceptConnections);
    return false;
}

void TSingleRun::acceptConnections()
{
    while (QLocalSocket *peer = m_server->nextPendingConnection()) {
        auto received = std::make_shared<QByteArray>();
        auto *deadline = new QTimer(peer);
        deadline->setSingleShot(true);
        // A peer that sends nothing, or too little, must not hold a connection for ever.
        connect(deadline, &QTimer::timeout, peer, &QLocalSocket::abort);
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer, received] {
            received->append(peer->read(kMaxRequestBytes + 1 - received->size()));
            if (received->size() < kRequestHeaderBytes)
                return;
            const quint32 blockBytes = qFromLittleEndian<quint32>(received->constData() + 8);
            if (!received->startsWith(kMagic) || blockBytes > quint64(kMaxRequestBytes - kRequestHeaderBytes)
                || received->size() > kRequestHeaderBytes + qsizetype(blockBytes)) {
                peer->abort();
                return;
            }
            if (received->size() < kRequestHeaderBytes + qsizetype(blockBytes))
                return;
            const QByteArray request = *received;
            peer->disconnectFromServer();
            handleRequest(request);
        });
        deadline->start(kRequestTimeoutMs);
    }
}

void TSingleRun::handleRequest(const QByteArray &bytes)
{
    Request request;
    request.message = qFromLittleEndian<quint32>(bytes.constData() + 4);
    const QByteArray block = bytes.mid(kRequestHeaderBytes);
    if (!block.isEmpty()) {
        // Only message 0 hands files over; a damaged block makes the whole request suspect.
        const std::optional<QStringList> names = ParseDropFiles(block);
        if (request.message != 0 || !names)
            return;
        request.names = *names;
    }
    if (m_registered) {
        deliver(request);
        return;
    }
    if (m_queued.size() >= kMaxQueuedRequests)
        m_queued.removeFirst();
    m_queued.append(request);
}

void TSingleRun::deliver(const Request &request)
{
    QWidget *form = m_mainForm;
    if (!form)
        return;
    if (request.message != 0) {
        QCoreApplication::postEvent(form, new SingleRunMessageEvent(request.message));
        return;
    }
    // A plain show, as the hand-over always did: a minimised form is shown, not restored.
    if (form->isMinimized())
        form->show();
    form->raise();
    form->activateWindow();
    if (!request.names.isEmpty())
        QCoreApplication::postEvent(form, new DropFilesEvent(request.names));
}

void TSingleRun::deliverQueued()
{
    const QList<Request> queued = std::exchange(m_queued, {});
    for (const Request &request : queued)
        deliver(request);
}

void TSingleRun::Register(QWidget *mainForm)
{
    if (m_registered)
        return;
    if (!m_server && findFirstOrClaim(nullptr))
        return;
    if (!m_server)
        return;
    m_mainForm = mainForm;
    m_registered = true;
    // The main form may still be in its constructor; waiting requests reach it from the event loop.
    QTimer::singleShot(0, this, &TSingleRun::deliverQueued);
}

void TSingleRun::Unregister()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    m_registered = false;
    m_mainForm = nullptr;
    m_queued.clear();
}
