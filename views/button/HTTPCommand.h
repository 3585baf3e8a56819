#pragma once

#include "button/CommandSet.h"

#include "StopEvent.h"

#include <QMutex>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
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
    Answered,        // the answer's head, and the body its length announces, arrived; the sender closed
    ServerClosed,    // the device closed the connection before its answer was whole (or at once)
    AnswerCut,       // maxAnswerBytes arrived; the rest is not waited for
    AnswerTimedOut,  // the answer wait passed (nothing or not all arrived)
    ReceiveFailed,
    Dropped,         // a repetition still waiting for its turn when a later press or release was made
    Stopped,
};

// How far an answer has come. A device asked for keep-alive leaves the connection open after its
// answer, so the end of the answer is found from the answer itself: the head ends at its empty line,
// and the body with the length the head announces (without one, the head is all that is waited for).
// Only the head is kept, up to kMaxHeadBytes; an answer whose head runs on past that never counts as
// whole, and is read until the device closes, the size bound or the answer wait.
class TAnswerProgress
{
public:
    static constexpr qsizetype kMaxHeadBytes = 16384;

    void Take(const char *data, qsizetype size);
    bool IsWhole() const;

private:
    void headEnded(qsizetype end);

    QByteArray m_head;
    qint64 m_received = 0;
    qint64 m_bodyStart = -1;     // once the head has ended
    qint64 m_contentLength = -1; // none announced
};

// The order in which one button's commands reach its device. Each command takes a place when it is
// made, on the GUI thread; its sender connects only once every command made before it has gone out or
// was given up, so that a release never overtakes its press. A repetition still waiting for its turn
// when a later press or release is made is dropped: sent now, it would only hold that one back, and
// after a release it would set the device going again.
class TSendOrder
{
public:
    enum class Turn { Go, Dropped, Stopped };

    // The place after every place taken so far; a repetition's place is droppable.
    quint64 Take(bool droppable);
    // Until the place's turn comes, the place is dropped or the stop is set.
    Turn Wait(quint64 place, bool droppable, const StopEvent &stop);
    // The command has gone out or never will: the next one may go. Idempotent, and allowed before the
    // place's turn (a command given up early is then passed over).
    void Through(quint64 place);
    // Wakes every wait to look at its stop event again.
    void Wake();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    quint64 m_taken = 0;
    // The earliest place not through yet; places after it that are through already wait in m_through.
    quint64 m_turn = 0;
    std::set<quint64> m_through;
    // One past the latest place that cannot be dropped.
    quint64 m_firmEnd = 0;
};

// A command's place in its button's order; without an order the command goes at once.
struct TSendPlace
{
    std::shared_ptr<TSendOrder> order;
    quint64 place = 0;
    bool droppable = false;
};

struct TCommandOutcome
{
    TCommandEnd end = TCommandEnd::NotRun;
    qint64 answerBytes = 0;
};

// The sender of one command: resolves the target, waits for its turn among its button's commands,
// connects, sends the request whole, reads the answer (counted and dropped, never kept) until it is
// whole and disconnects, on a thread of its own with its own copy of the command set. Nothing is
// reported back to the button.
//
// The set and the socket sit behind the thread's lock. Another thread may only Stop() the sender: that
// ends every wait through the stop event and shuts the socket down; only the sender closes it.
class TCommandThread
{
public:
    explicit TCommandThread(TCommandSet set, TCommandLimits limits = {}, TSendPlace place = {});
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
    void passTurn();

    const TCommandLimits m_limits;
    const TSendPlace m_place;
    mutable QMutex m_lock;
    TCommandSet m_set;
    int m_socket = -1;
    TCommandOutcome m_outcome;
    StopEvent m_stop;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};
