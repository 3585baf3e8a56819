#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

// A synchronous call from a worker thread into its owner's thread that the owner can cancel: the worker
// waits until the call has run there, or until the owner cancels, so an owner that stops the worker
// never deadlocks against a worker blocked in the call. A call whose context object is destroyed before
// it runs is dropped and releases the worker too.
class OwnerCall
{
public:
    // Worker side. Queues fn on the context's thread and waits; true when fn ran to its end (an exception
    // from fn counts as run and is swallowed), false when cancelled, dropped or not queued.
    bool Call(QObject *context, std::function<void()> fn);

    // Any thread, usually the owner's stop sequence: releases a waiting worker; later calls return false
    // at once. A call already running on the owner's thread finishes there, but the worker does not wait
    // for it.
    void Cancel();

    bool Cancelled() const;

private:
    struct Pending;
    struct Ticket;

    mutable std::mutex m_mutex;
    std::shared_ptr<Pending> m_pending;
    bool m_cancelled = false;
};
