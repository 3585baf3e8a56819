/*
 * Serves a wall time and a millisecond tick under one mutex, so other threads can read them while
 * the test moves them.
 */
#pragma once

#include "Clock.h"

#include <QDateTime>
#include <QMutex>

// A clock the test moves by hand; now() and tickMs() advance together.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 3, 11), QTime(10, 0)))
        : m_now(std::move(start)) {}

    QDateTime now() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_now;
    }
    qint64 tickMs() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_tick;
    }

    void advanceMs(qint64 ms)
    {
        QMutexLocker lock(&m_mutex);
        m_now = m_now.addMSecs(ms);
        m_tick += ms;
    }
    // Sets the wall time alone; the tick stays, so the two can be moved apart, even backwards.
    void setNow(const QDateTime &now)
    {
        QMutexLocker lock(&m_mutex);
        m_now = now;
    }

private:
    mutable QMutex m_mutex;
    QDateTime m_now;
    qint64 m_tick = 1000000;
};
