#pragma once

#include "CpuStat.h"
#include "Rebooter.h"
#include "WindowProbe.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

// A window system for the watchdog: each title answers, hangs or is missing as the test says. A test
// may hold the answers back, as a real test does for the seconds it waits, and give them later.
class FakeWindowProbe final : public WindowProbe
{
public:
    void SetAnswering(const QString &title, bool answering) { m_answers[title] = answering; }
    void HoldAnswers(bool hold) { m_hold = hold; }

    void Probe(const QString &title, Done done) override
    {
        ++probes;
        titles.append(title);
        m_pending = std::move(done);
        m_pendingTitle = title;
        if (!m_hold)
            Answer();
    }
    void Cancel() override
    {
        m_pending = nullptr;
        ++cancels;
    }

    bool Waiting() const { return bool(m_pending); }
    // Gives the held answer: the title's, or not answering for a title it does not know.
    void Answer()
    {
        if (!m_pending)
            return;
        Done done = std::move(m_pending);
        m_pending = nullptr;
        done(m_answers.value(m_pendingTitle, false));
    }

    int probes = 0;
    int cancels = 0;
    QStringList titles;

private:
    QHash<QString, bool> m_answers;
    bool m_hold = false;
    Done m_pending;
    QString m_pendingTitle;
};

// Processor counters that move by 1000 ticks at every read, with the load the test set as the busy
// share (97.5 % → 975 busy ticks, 25 idle). Lines put into `lines` are read first, as they stand.
class FakeCpuStat final : public CpuStatSource
{
public:
    QByteArray ReadCpuLine() override
    {
        if (!lines.isEmpty())
            return lines.takeFirst();
        m_busy += m_stepBusy;
        m_idle += 1000 - m_stepBusy;
        return Line(m_busy, m_idle);
    }
    void SetLoad(double percent) { m_stepBusy = quint64(percent * 10 + 0.5); }

    // A line with these busy and idle times: busy as user time, idle split over idle and iowait.
    static QByteArray Line(quint64 busy, quint64 idle)
    {
        return "cpu  " + QByteArray::number(busy) + " 0 0 " + QByteArray::number(idle - idle / 4) + ' '
            + QByteArray::number(idle / 4) + " 0 0 0 0 0";
    }

    QList<QByteArray> lines;

private:
    quint64 m_busy = 0;
    quint64 m_idle = 0;
    quint64 m_stepBusy = 0;
};

class FakeRebooter final : public Rebooter
{
public:
    bool Reboot() override
    {
        ++reboots;
        return succeed;
    }
    int reboots = 0;
    bool succeed = true;
};
