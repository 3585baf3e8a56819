#pragma once

#include "button/CommandSet.h"

#include "StopEvent.h"

#include <QMutex>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Bounds of one send. The defaults are the suite's; tests shorten them.
struct TCommandLimits
{
    int connectLimitMs = 5000;
    // From the start of the send until the answer is over; a silent device ends the sender after it.
    int answerWaitMs = 30000;
    qsizetype chunkBytes = 262144;
    // The answer is read and dropped up to this many bytes; an endless answer is cut there.
    qsizetype maxAnswerBytes = 2097152;
    // Host name to IPv4 address in network byte order; ResolveHost when empty. Tests answer without
    // asking the system's resolver.
    std::function<quint32(const QString &host, const StopEvent &stop)> resolve;
};

// How a send ended. Nobody is told in the running suite; the tests read it.
enum class TCommandEnd {
    NotRun,
    NoTarget,        // no bytes (see BuildCommandRequest), a port outside 1..65535, or a host not found
    ConnectFailed,   // refused or unreachable
    ConnectTimedOut,
    SendFailed,
    ServerClosed,    // the device closed the connection after its answer (or at once)
    AnswerCut,       // maxAnswerBytes arrived; the rest is not waited for
    AnswerTimedOut,  // the answer wait passed (nothing or not all arrived)
    ReceiveFailed,
    Stopped,
};

struct TCommandOutcome
{
    TCommandEnd end = TCommandEnd::NotRun;
    qint64 answerBytes = 0;
};

// The sender of one command: resolves the target, connects, sends the request whole, reads the answer
// (counted and dropped, never kept) and disconnects, on a thread of its own with its own copy of the
// command set. Nothing is reported back to the button.
//
// The set and the socket sit behind the thread's lock. Another thread may only Stop() the sender: that
// ends every wait through the stop event and shuts the socket down; only the sender closes it.
class TCommandThread
{
public:
    explicit TCommandThread(TCommandSet set, TCommandLimits limits = {});
    // Stops and joins.
    ~TCommandThread();
    TCommandThread(const TCommandThread &) = delete;
    TCommandThread &operator=(const TCommandThread &) = delete;

    // Once; false when no thread could be had (the command is then dropped).
    bool Start();
    void Stop();
    void Wait();
    bool IsFinished() const { return m_finished.load(std::memory_order_acquire); }

    TCommandSet Settings() const;
    TCommandOutcome Outcome() const;

private:
    void Execute();
    TCommandEnd Send(qint64 *answerBytes);
    TCommandEnd Receive(int fd, std::chrono::steady_clock::time_point deadline, qint64 *answerBytes);
    void SetSocket(int fd);
    void Disconnect();

    const TCommandLimits m_limits;
    mutable QMutex m_lock;
    TCommandSet m_set;
    int m_socket = -1;
    TCommandOutcome m_outcome;
    StopEvent m_stop;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};
