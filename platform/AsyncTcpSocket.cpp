#include "AsyncTcpSocket.h"

#include "Sockets.h"

#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <sys/socket.h>

AsyncTcpSocket::AsyncTcpSocket(QObject *parent)
    : QObject(parent)
{
}

AsyncTcpSocket::~AsyncTcpSocket()
{
    close();
}

bool AsyncTcpSocket::connectTo(quint32 address, quint16 port, int *error)
{
    close();
    const int fd = Sockets::openTcp(error);
    if (fd < 0)
        return false;
    bool done = false;
    if (!Sockets::startConnectIPv4(fd, address, port, &done, error)) {
        Sockets::closeSocket(fd);
        return false;
    }
    m_fd = fd;
    m_connecting = true;
    // Writable means the attempt has ended, either way; a connect that completed at once is reported the
    // same way, from the event loop, so the owner never hears of it inside its own call.
    m_readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    m_readNotifier->setEnabled(false);
    m_writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &AsyncTcpSocket::onReadReady);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &AsyncTcpSocket::onWriteReady);
    return true;
}

void AsyncTcpSocket::onWriteReady()
{
    m_writeNotifier->setEnabled(false);
    if (!m_connecting) {
        emit writable();
        return;
    }
    m_connecting = false;
    const int failure = Sockets::pendingError(m_fd);
    if (failure == 0)
        m_readNotifier->setEnabled(true);
    else
        close();
    emit connectFinished(failure);
}

void AsyncTcpSocket::onReadReady()
{
    // Off while the owner reads, so that a nested event loop in its handlers does not report the same
    // data again; on again afterwards for whatever the owner left or what comes next.
    m_readNotifier->setEnabled(false);
    QPointer<AsyncTcpSocket> self(this);
    emit readable();
    if (self && m_fd >= 0)
        m_readNotifier->setEnabled(true);
}

qsizetype AsyncTcpSocket::read(char *data, qsizetype maxSize, int *error)
{
    if (m_fd < 0 || m_connecting) {
        *error = ENOTCONN;
        return -1;
    }
    return Sockets::receive(m_fd, data, maxSize, error);
}

qsizetype AsyncTcpSocket::write(const char *data, qsizetype size, int *error)
{
    if (m_fd < 0 || m_connecting) {
        *error = ENOTCONN;
        return -1;
    }
    for (;;) {
        const ssize_t sent = ::send(m_fd, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent >= 0) {
            if (sent < size)
                m_writeNotifier->setEnabled(true);
            return sent;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            m_writeNotifier->setEnabled(true);
            return 0;
        }
        *error = errno;
        return -1;
    }
}

void AsyncTcpSocket::close()
{
    if (m_fd < 0)
        return;
    // The notifiers let go of the number before it is closed (and maybe reused); they may be the ones
    // notifying right now, so they go later.
    for (QSocketNotifier *notifier : {m_readNotifier, m_writeNotifier}) {
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
    m_readNotifier = m_writeNotifier = nullptr;
    Sockets::shutdownBoth(m_fd);
    Sockets::closeSocket(m_fd);
    m_fd = -1;
    m_connecting = false;
}
