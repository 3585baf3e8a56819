#pragma once

#include <functional>
#include <memory>
#include <mutex>

class QObject;
class WakeEvent;

// A synchronous call from a worker thread into its owner's thread that the owner can cancel: the worker
// waits until the call has run there, or until the owner cancels, so an owner that stops the worker
// never deadlocks against a worker blocked in the call. A call whose context object is destroyed before
// it runs is dropped and releases the worker too.
//
// Queue and Wait are separate so that the worker can queue while holding the lock under which the
// owner changes the context object (the context then cannot go away in between), and wait without it.
class OwnerCall
{
public:
    struct Pending;
    using Handle = std::shared_ptr<Pending>;

    // Worker side. Queues fn on the context's thread; a null handle when cancelled or not queued.
    Handle Queue(QObject *context, std::function<void()> fn);
    // The same for a function that may release the worker before it ends, by calling the function it is
    // given: the worker's Wait then returns true at once while fn goes on on the owner's thread.
    using Releasing = std::function<void(const std::function<void()> &release)>;
    Handle Queue(QObject *context, Releasing fn);
    // Worker side, without locks held. True when fn ran to its end (an exception from fn counts as run
    // and is swallowed), false when cancelled or dropped.
    bool Wait(const Handle &handle);
    // Worker side: whether the call has ended (run to its end, released, cancelled or dropped), so that
    // Wait would return at once.
    static bool Finished(const Handle &handle);
    // Raised whenever a queued call ends, so that a worker can do other work while it waits (waiting on
    // the event beside its sockets) and look with Finished. Set before the first call is queued.
    void SetWake(std::shared_ptr<WakeEvent> wake);
    bool Call(QObject *context, std::function<void()> fn) { return Wait(Queue(context, std::move(fn))); }

    // Any thread, usually the owner's stop sequence: releases a waiting worker; later calls return false
    // at once. A call already running on the owner's thread finishes there, but the worker does not wait
    // for it.
    void Cancel();
    bool Cancelled() const;

private:
    struct Ticket;

    mutable std::mutex m_mutex;
    Handle m_pending;
    bool m_cancelled = false;
    std::shared_ptr<WakeEvent> m_wake;
};
