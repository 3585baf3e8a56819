#pragma once

#include <QObject>

class QSocketNotifier;

// A TCP connection over IPv4 that lives on the thread that made it and reports through that thread's
// event loop, the way a socket bound to a window reports by messages: the end of the connect attempt,
// data (or the end of the stream) waiting to be read, and room to write again. Reading and writing never
// wait. Errors are errno values, so the owner can tell a reset (ECONNRESET) from an orderly close.
//
// One object serves one connection attempt. Its owner may close it, or hand it to deleteLater, from
// within any of its notifications; deleting it directly there is not allowed.
class AsyncTcpSocket : public QObject
{
    Q_OBJECT

public:
    explicit AsyncTcpSocket(QObject *parent = nullptr);
    ~AsyncTcpSocket() override;

    // Opens the socket and starts connecting to the address (network byte order). On success
    // connectFinished follows from the event loop, also when the system completed the connect at once;
    // on failure *error holds the reason and the socket stays closed.
    bool connectTo(quint32 address, quint16 port, int *error);
    bool isOpen() const { return m_fd >= 0; }

    // One read without waiting: > 0 bytes read, 0 when the peer ended the stream in order, -1 on an
    // error in *error (EAGAIN: nothing waiting yet).
    qsizetype read(char *data, qsizetype maxSize, int *error);
    // One send without waiting: the bytes the system took (possibly 0; writable follows once it has
    // room), or -1 on an error in *error. Never raises SIGPIPE.
    qsizetype write(const char *data, qsizetype size, int *error);

    // Shuts both directions down and closes the socket; no notification follows.
    void close();

signals:
    // The connect attempt ended: 0 when connected, else the reason (and the socket is closed).
    void connectFinished(int error);
    void readable();
    void writable();

private:
    void onWriteReady();
    void onReadReady();

    int m_fd = -1;
    bool m_connecting = false;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
};
