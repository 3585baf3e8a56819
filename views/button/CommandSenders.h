#pragma once

#include "button/HTTPCommand.h"

#include <QMutex>

#include <list>
#include <memory>

// Whether a send may be refused because its button already has the most senders running.
enum class TSendAdmission {
    Always,      // a press or a release: the device must hear both
    WithinBound, // a repeat tick: skipped while the button's bound is reached, dropped when a later press
                 // or release is made before its turn has come
};

// What a button sends its command sets through. The suite's own is a TCommandSenders group; tests
// record instead.
class TCommandSender
{
public:
    virtual ~TCommandSender() = default;
    // False when the send was skipped or could not start.
    virtual bool Send(const TCommandSet &set, TSendAdmission admission) = 0;
};

// Every running sender thread of the program. A sender runs on by itself after its button is gone (the
// device still gets its release), but none outlives the registry: StopAll, which also runs when the
// registry is destroyed, stops every sender (its waits end, its socket is shut down) and joins it.
// Senders that have ended are joined as new ones start. A button's commands reach its device in the
// order in which they were made (see TSendOrder); the senders of different buttons do not wait for
// each other.
class TCommandSenders
{
public:
    struct Options
    {
        int perButtonLimit = 8;
        TCommandLimits limits;
    };

    TCommandSenders();
    explicit TCommandSenders(Options options);
    ~TCommandSenders();
    TCommandSenders(const TCommandSenders &) = delete;
    TCommandSenders &operator=(const TCommandSenders &) = delete;

    // The program's registry; stopped when the application object goes, or at the latest at exit.
    static TCommandSenders &Instance();

    // A sender for one button: its sends count against that button's bound. It refers to this registry,
    // which must outlive it.
    std::unique_ptr<TCommandSender> NewButtonSender();

    // The button's sends count against its bound and go out in its order.
    bool Send(quint64 buttonId, const std::shared_ptr<TSendOrder> &order, const TCommandSet &set,
              TSendAdmission admission);
    int Running(quint64 buttonId);
    int Running();
    void StopAll();

private:
    struct Entry
    {
        quint64 buttonId = 0;
        std::unique_ptr<TCommandThread> thread;
    };

    // Under m_mutex; the ended threads are moved out and joined without the lock.
    std::list<Entry> takeFinished();
    int runningLocked(quint64 buttonId) const;

    const Options m_options;
    QMutex m_mutex;
    std::list<Entry> m_entries;
    quint64 m_nextButtonId = 1;
};
