#include "stream/CamCommand.h"

#include "Cp1251.h"
#include "DelphiFormat.h"
#include "Sockets.h"
#include "util/Base64.h"
#include "util/NetUtils.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

TURLParts ParseURL(const QString &url)
{
    TURLParts parts;
    QString rest = url;
    const qsizetype schemeEnd = url.indexOf(QLatin1String("://"));
    if (schemeEnd >= 0) {
        parts.scheme = url.left(schemeEnd);
        rest = url.mid(schemeEnd + 3);
    }
    const QString upperScheme = parts.scheme.toUpper();
    if (upperScheme == QLatin1String("HTTPS"))
        parts.port = QStringLiteral("443");
    else if (upperScheme == QLatin1String("FTP"))
        parts.port = QStringLiteral("21");

    const qsizetype at = rest.indexOf(QLatin1Char('@'));
    const qsizetype firstSlash = rest.indexOf(QLatin1Char('/'));
    if (at >= 0 && (firstSlash < 0 || at < firstSlash)) {
        const QString userInfo = rest.left(at);
        rest = rest.mid(at + 1);
        const qsizetype colon = userInfo.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            parts.user = userInfo.left(colon);
            parts.password = userInfo.mid(colon + 1);
        } else {
            parts.user = userInfo;
        }
    }

    QString hostPart = rest;
    QString pathPart;
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        hostPart = rest.left(slash);
        pathPart = rest.mid(slash + 1);
    }

    if (hostPart.startsWith(QLatin1Char('['))) {
        const qsizetype close = hostPart.indexOf(QLatin1Char(']'));
        if (close >= 0) {
            parts.host = hostPart.mid(1, close - 1);
            const QString after = hostPart.mid(close + 1);
            if (after.startsWith(QLatin1Char(':')))
                parts.port = after.mid(1);
        } else {
            parts.host = hostPart.mid(1);
        }
    } else {
        const qsizetype colon = hostPart.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            parts.host = hostPart.left(colon);
            parts.port = hostPart.mid(colon + 1);
        } else {
            parts.host = hostPart;
        }
    }

    const qsizetype question = pathPart.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        parts.path = QLatin1Char('/') + pathPart.left(question);
        parts.query = pathPart.mid(question + 1);
    } else {
        parts.path = QLatin1Char('/') + pathPart;
    }

    if (parts.host.isEmpty())
        parts.host = QStringLiteral("localhost");
    return parts;
}

TURLParts URLPartsOf(const TCamCommandTarget &target)
{
    // Benign stand-in credentials keep the command text's reading exactly that of a full URL.
    TURLParts parts = ParseURL(QLatin1String("http://u:p@") + target.host + QLatin1Char(':')
                               + QString::number(target.port) + target.commandText);
    parts.user = target.userName;
    parts.password = target.password;
    return parts;
}

namespace {

bool isBlankOrControl(uchar c)
{
    return c <= 0x20 || c == 0x7F;
}

// A request line holds no blank and no control character: those of a command text go as %XX escapes of
// their bytes, so that no text can split the line or add lines of its own to the request.
QByteArray requestTarget(const QString &text)
{
    QByteArray target;
    for (const char c : toCp1251(text)) {
        if (isBlankOrControl(uchar(c)))
            target += '%' + QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
        else
            target += c;
    }
    return target;
}

} // namespace

QByteArray TCamCommand::BuildRequest(const TURLParts &parts, int *port)
{
    int number = 0;
    if (!TryStrToInt(parts.port, &number) || number < 0 || number > 0xFFFF)
        return {};
    // A host that holds a blank or a control character names no camera; it is not put on a line.
    const QByteArray host = toCp1251(parts.host);
    if (std::any_of(host.cbegin(), host.cend(), [](char c) { return isBlankOrControl(uchar(c)); }))
        return {};
    *port = number;
    return "GET " + requestTarget(parts.path + QLatin1Char('?') + parts.query) + " HTTP/1.1\r\n"
           + "Accept: */*\r\n"
           + "Pragma: no-cache\r\n"
           + "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Win32)\r\n"
           + "Host: " + host + ':' + QByteArray::number(number) + "\r\n"
           + "Authorization: Basic " + BasicCredentials(parts.user, parts.password) + "\r\n"
           + "Connection: Keep-Alive\r\n\r\n";
}

TCamCommand::TCamCommand() : TCamCommand(Options()) {}

TCamCommand::TCamCommand(Options options) : m_options(std::move(options))
{
    m_thread.reset(QThread::create([this] {
        try {
            Execute();
        } catch (...) {
            // Nothing may escape the thread function.
        }
    }));
    m_thread->start();
}

TCamCommand::~TCamCommand()
{
    m_stop.set();
    m_thread->wait();
    ClearQueue();
}

void TCamCommand::AddCommand(const QString &url)
{
    if (url.isEmpty())
        return;
    QMutexLocker lock(&m_queueMutex);
    m_queue.append(TCommandData{url, false, {}});
}

void TCamCommand::AddCommand(const TCamCommandTarget &target)
{
    QMutexLocker lock(&m_queueMutex);
    m_queue.append(TCommandData{QString(), true, target});
}

void TCamCommand::ClearQueue()
{
    QMutexLocker lock(&m_queueMutex);
    m_queue.clear();
}

int TCamCommand::QueuedCount() const
{
    QMutexLocker lock(&m_queueMutex);
    return int(m_queue.size());
}

void TCamCommand::pause(int ms, bool interruptible)
{
    const int actual = m_options.pauseHook ? m_options.pauseHook(ms) : ms;
    if (interruptible)
        m_stop.sleepMs(actual);
    else if (actual > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(actual));
}

void TCamCommand::Execute()
{
    while (!m_stop.isSet()) {
        SendNext();
        pause(m_options.idleMs, true);
    }
}

void TCamCommand::SendNext()
{
    TCommandData command;
    {
        QMutexLocker lock(&m_queueMutex);
        if (m_queue.isEmpty())
            return;
        command = m_queue.takeFirst();
    }
    SendCommand(command);
}

void TCamCommand::SendCommand(const TCommandData &command)
{
    try {
        const TURLParts parts = command.byParts ? URLPartsOf(command.target) : ParseURL(command.url);
        int port = 0;
        const QByteArray request = BuildRequest(parts, &port);
        if (!request.isEmpty()) {
            const auto start = std::chrono::steady_clock::now();
            const quint32 address = ResolveHost(parts.host, m_stop);
            int error = 0;
            const int fd = address == kInAddrNone ? -1 : Sockets::openTcp(&error);
            if (fd >= 0) {
                const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(
                                       std::chrono::steady_clock::now() - start).count();
                const int left = int(qMax<qint64>(0, m_options.connectLimitMs - spent));
                if (Sockets::connectIPv4(fd, address, quint16(port), m_stop, left, &error) == Sockets::Wait::Ready
                    && Sockets::sendAll(fd, request.constData(), request.size(), m_stop, &error)) {
                    pause(m_options.afterSendMs, false);
                }
                Sockets::closeSocket(fd);
            }
        }
    } catch (const std::exception &) {
        // The command is dropped; the next one goes on.
    }
    pause(m_options.afterCommandMs, true);
}
