#include "button/CommandSenders.h"

#include <QCoreApplication>
#include <QMutexLocker>

namespace {

class ButtonSender final : public TCommandSender
{
public:
    ButtonSender(TCommandSenders &senders, quint64 buttonId) : m_senders(senders), m_buttonId(buttonId) {}

    bool Send(const TCommandSet &set, TSendAdmission admission) override
    {
        return m_senders.Send(m_buttonId, m_order, set, admission);
    }

private:
    TCommandSenders &m_senders;
    const quint64 m_buttonId;
    // Shared with the button's senders, which may outlive the button.
    const std::shared_ptr<TSendOrder> m_order = std::make_shared<TSendOrder>();
};

void stopProgramSenders()
{
    TCommandSenders::Instance().StopAll();
}

} // namespace

TCommandSenders::TCommandSenders() : TCommandSenders(Options()) {}

TCommandSenders::TCommandSenders(Options options) : m_options(std::move(options)) {}

TCommandSenders::~TCommandSenders()
{
    StopAll();
}

TCommandSenders &TCommandSenders::Instance()
{
    // A thread still running when main returns ends the process abnormally, so the senders stop with
    // the application object; the registry's own destruction at exit catches any started after that.
    static TCommandSenders instance;
    static const bool registered = [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(stopProgramSenders);
        return true;
    }();
    Q_UNUSED(registered);
    return instance;
}

std::unique_ptr<TCommandSender> TCommandSenders::NewButtonSender()
{
    QMutexLocker lock(&m_mutex);
    return std::make_unique<ButtonSender>(*this, m_nextButtonId++);
}

std::list<TCommandSenders::Entry> TCommandSenders::takeFinished()
{
    std::list<Entry> finished;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const auto next = std::next(it);
        if (it->thread->IsFinished())
            finished.splice(finished.end(), m_entries, it);
        it = next;
    }
    return finished;
}

int TCommandSenders::runningLocked(quint64 buttonId) const
{
    int count = 0;
    for (const Entry &entry : m_entries) {
        if (entry.buttonId == buttonId && !entry.thread->IsFinished())
            ++count;
    }
    return count;
}

bool TCommandSenders::Send(quint64 buttonId, const std::shared_ptr<TSendOrder> &order, const TCommandSet &set,
                           TSendAdmission admission)
{
    std::list<Entry> finished;
    bool started = false;
    {
        QMutexLocker lock(&m_mutex);
        finished = takeFinished();
        if (admission == TSendAdmission::Always || runningLocked(buttonId) < m_options.perButtonLimit) {
            TSendPlace place;
            place.order = order;
            place.droppable = admission == TSendAdmission::WithinBound;
            if (order)
                place.place = order->Take(place.droppable);
            Entry entry{buttonId, std::make_unique<TCommandThread>(set, m_options.limits, place)};
            started = entry.thread->Start();
            if (started)
                m_entries.push_back(std::move(entry));
            else if (order)
                order->Through(place.place);
        }
    }
    // The ended threads are joined here, outside the lock (a join of an ended thread is immediate).
    finished.clear();
    return started;
}

int TCommandSenders::Running(quint64 buttonId)
{
    QMutexLocker lock(&m_mutex);
    return runningLocked(buttonId);
}

int TCommandSenders::Running()
{
    QMutexLocker lock(&m_mutex);
    int count = 0;
    for (const Entry &entry : m_entries)
        count += entry.thread->IsFinished() ? 0 : 1;
    return count;
}

void TCommandSenders::StopAll()
{
    std::list<Entry> all;
    {
        QMutexLocker lock(&m_mutex);
        all.swap(m_entries);
    }
    // The newest first: a sender stopped before the ones made after it would let them take their turn.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        it->thread->Stop();
    // Destroying each thread object joins it.
    all.clear();
}
