#include "stream/OwnerCall.h"

#include "WakeEvent.h"

#include <QMetaObject>
#include <QObject>

#include <condition_variable>

struct OwnerCall::Pending
{
    enum class State { Waiting, Running, Done, Abandoned };

    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Waiting;
    // Shared with the call's owner, which may be gone by the time a dropped call lets go of its ticket.
    std::shared_ptr<WakeEvent> wake;

    bool final() const { return state == State::Done || state == State::Abandoned; }

    // Moves from Waiting or Running to a final state; false when already final.
    bool finish(State final)
    {
        {
            std::lock_guard lock(mutex);
            if (this->final())
                return false;
            state = final;
            changed.notify_all();
        }
        if (wake)
            wake->raise();
        return true;
    }
};

// Rides along with the queued functor: when the event is thrown away unrun (its context object died),
// the last copy of the ticket releases the worker.
struct OwnerCall::Ticket
{
    Handle pending;

    ~Ticket()
    {
        if (!pending)
            return;
        {
            std::lock_guard lock(pending->mutex);
            if (pending->state != Pending::State::Waiting)
                return;
            pending->state = Pending::State::Abandoned;
            pending->changed.notify_all();
        }
        if (pending->wake)
            pending->wake->raise();
    }
};

OwnerCall::Handle OwnerCall::Queue(QObject *context, std::function<void()> fn)
{
    return Queue(context, Releasing([fn = std::move(fn)](const std::function<void()> &) { fn(); }));
}

OwnerCall::Handle OwnerCall::Queue(QObject *context, Releasing fn)
{
    if (!context)
        return nullptr;
    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard lock(m_mutex);
        if (m_cancelled)
            return nullptr;
        pending->wake = m_wake;
        m_pending = pending;
    }
    auto ticket = std::make_shared<Ticket>();
    ticket->pending = pending;
    const bool queued = QMetaObject::invokeMethod(
        context,
        [ticket, fn = std::move(fn)] {
            Pending &p = *ticket->pending;
            {
                std::lock_guard lock(p.mutex);
                if (p.state != Pending::State::Waiting)
                    return;
                p.state = Pending::State::Running;
            }
            const std::function<void()> release = [&p] { p.finish(Pending::State::Done); };
            try {
                fn(release);
            } catch (...) {
                // A handler's exception must not cross into the event loop; the call still counts as run.
            }
            p.finish(Pending::State::Done);
        },
        Qt::QueuedConnection);
    if (!queued) {
        pending->finish(Pending::State::Abandoned);
        return nullptr;
    }
    return pending;
}

bool OwnerCall::Wait(const Handle &pending)
{
    if (!pending)
        return false;
    bool ran = false;
    {
        std::unique_lock lock(pending->mutex);
        pending->changed.wait(lock, [&] { return pending->final(); });
        ran = pending->state == Pending::State::Done;
    }
    std::lock_guard lock(m_mutex);
    if (m_pending == pending)
        m_pending.reset();
    return ran;
}

bool OwnerCall::Finished(const Handle &pending)
{
    if (!pending)
        return true;
    std::lock_guard lock(pending->mutex);
    return pending->final();
}

void OwnerCall::SetWake(std::shared_ptr<WakeEvent> wake)
{
    std::lock_guard lock(m_mutex);
    m_wake = std::move(wake);
}

void OwnerCall::Cancel()
{
    Handle pending;
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        pending = m_pending;
    }
    if (pending)
        pending->finish(Pending::State::Abandoned);
}

bool OwnerCall::Cancelled() const
{
    std::lock_guard lock(m_mutex);
    return m_cancelled;
}
