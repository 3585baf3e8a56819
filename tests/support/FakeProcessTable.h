#pragma once

#include "ProcessTable.h"

#include <QList>

#include <functional>

// A process table the test fills by hand. Killing a process ends it at once, unless the test keeps
// killed processes alive (as a process that takes a while to go) until it ends them itself.
class FakeProcessTable final : public ProcessTable
{
public:
    static constexpr qint64 kOwnPid = 100;
    static constexpr qint64 kOwnUid = 1000;

    // Adds a running process of the own user unless another is given; returns its PID.
    qint64 Add(const QString &executable, qint64 uid = kOwnUid)
    {
        ProcessEntry entry;
        entry.pid = m_nextPid++;
        entry.executable = executable;
        entry.realUserId = uid;
        entry.startTime = quint64(entry.pid) * 7;
        m_running.append(entry);
        return entry.pid;
    }
    // The process ends (crash, exit, or the end of a kill that took a while).
    void End(qint64 pid)
    {
        m_running.removeIf([pid](const ProcessEntry &entry) { return entry.pid == pid; });
    }
    void EndAll() { m_running.clear(); }

    // The table's own process: one added to it, to see that it is never taken for another.
    void SetOwnPid(qint64 pid) { m_ownPid = pid; }
    void KeepKilledAlive(bool keep) { m_keepKilledAlive = keep; }
    void RefuseKills(bool refuse) { m_refuseKills = refuse; }
    // Runs at every kill asked for, before it takes effect.
    std::function<void(const ProcessEntry &)> onKill;

    const QList<qint64> &Killed() const { return m_killed; }
    bool Running(qint64 pid) const
    {
        for (const ProcessEntry &entry : m_running) {
            if (entry.pid == pid)
                return true;
        }
        return false;
    }
    int Count() const { return int(m_running.size()); }

    QList<ProcessEntry> Snapshot() override { return m_running; }
    bool Kill(const ProcessEntry &process) override
    {
        if (onKill)
            onKill(process);
        if (m_refuseKills || !IsAlive(process))
            return false;
        m_killed.append(process.pid);
        if (!m_keepKilledAlive)
            End(process.pid);
        return true;
    }
    bool IsAlive(const ProcessEntry &process) override
    {
        for (const ProcessEntry &entry : m_running) {
            if (entry.pid == process.pid)
                return entry.startTime == process.startTime;
        }
        return false;
    }
    qint64 OwnPid() const override { return m_ownPid; }
    qint64 OwnRealUserId() const override { return kOwnUid; }

private:
    QList<ProcessEntry> m_running;
    QList<qint64> m_killed;
    qint64 m_nextPid = 2000;
    qint64 m_ownPid = kOwnPid;
    bool m_keepKilledAlive = false;
    bool m_refuseKills = false;
};
