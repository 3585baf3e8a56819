#pragma once

#include <QByteArray>
#include <QtGlobal>

class StopEvent;
class WakeEvent;

// TCP over IPv4 for the suite's worker threads: non-blocking sockets whose every wait also watches a
// StopEvent, so a worker ends promptly when its owner stops it. Only the worker that opened a socket
// closes it; another thread may at most shut it down (shutdownBoth), which never frees the number.
//
// Errors are errno values. Addresses are IPv4 in network byte order, ports in host order.
namespace Sockets {

enum class Wait { Ready, TimedOut, Stopped, Failed, Woken };

// A non-blocking, close-on-exec TCP socket, or -1.
int openTcp(int *error);

// Starts connecting a socket from openTcp without waiting: true when the connect completed at once
// (*done) or is under way (the socket turns writable once it ends, and pendingError tells how); false
// with *error when it failed at once.
bool startConnectIPv4(int fd, quint32 address, quint16 port, bool *done, int *error);
// The error pending on a socket, such as the verdict of a connect that has ended; 0 for none.
int pendingError(int fd);

// Connects a socket from openTcp. timeoutMs < 0 leaves the limit to the system's own connect time-out.
Wait connectIPv4(int fd, quint32 address, quint16 port, const StopEvent &stop, int timeoutMs, int *error);

// Waits until data (or the end of the stream) can be read.
Wait waitReadable(int fd, const StopEvent &stop, int timeoutMs, int *error);

// Waits without a time limit until data can be read from fd (a negative fd is not watched) or the wake
// event is raised (Woken). Woken may also come with nothing raised when the wake event has no kernel
// object: the caller looks again at what it waits for and waits again.
Wait waitReadableOrWoken(int fd, const StopEvent &stop, const WakeEvent &wake, int *error);

// The socket's kernel buffers for received and for unsent bytes, asked for before connecting; the
// system caps them (net.core.rmem_max, net.core.wmem_max). Setting one ends the system's own tuning of
// that buffer.
bool setReceiveBuffer(int fd, int bytes);
bool setSendBuffer(int fd, int bytes);

// Bytes that can be read now without waiting; 0 after the peer has closed.
bool availableBytes(int fd, qsizetype *count, int *error);

// One read without waiting: > 0 bytes read, 0 the peer has closed, -1 an error (EAGAIN included).
qsizetype receive(int fd, char *data, qsizetype maxSize, int *error);

// Sends everything, waiting for room as needed; never raises SIGPIPE. timeoutMs >= 0 bounds the whole
// send (ETIMEDOUT when it passes), so a peer that stops reading cannot hold the sender for ever.
bool sendAll(int fd, const char *data, qsizetype size, const StopEvent &stop, int *error, int timeoutMs = -1);

void shutdownBoth(int fd);
void closeSocket(int fd);
// Makes the next close of the socket reset the connection (SO_LINGER with no time) instead of ending it
// in order: for the tools that play a peer failing.
bool resetOnClose(int fd);

// Listening side, for the developer tools that stand in for cameras.
int listenIPv4(quint32 address, quint16 port, int backlog, int *error);
quint16 localPort(int fd);
// A non-blocking accepted connection, or -1 (error, time-out or stop).
int acceptConnection(int listenFd, const StopEvent &stop, int timeoutMs, int *error);

// The classic dotted-address conversion (also the short and hexadecimal forms it accepts); false when
// the text is not one, and for 255.255.255.255, which the conversion cannot tell from a failure.
bool parseDottedIPv4(const QByteArray &text, quint32 *address);

// Blocking name lookup; the first IPv4 address of the name.
bool lookupIPv4(const QByteArray &name, quint32 *address);

} // namespace Sockets
