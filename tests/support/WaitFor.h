#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

// The bound of every wait in the tests. It is generous: it only ends a test that would otherwise hang,
// so a busy machine never fails a test that a quiet one passes.
inline constexpr int kWaitBoundMs = 20000;

namespace waitdetail {

template <typename Condition, typename Step>
bool until(Condition &condition, int timeoutMs, Step step)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        step();
    }
    return true;
}

} // namespace waitdetail

// Runs the event loop until the condition holds or the bound passes; false when it never held.
template <typename Condition>
bool waitFor(Condition condition, int timeoutMs = kWaitBoundMs)
{
    return waitdetail::until(condition, timeoutMs, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); });
}

// The same wait for a test whose point is that no event is handled meanwhile: the condition is polled.
template <typename Condition>
bool waitWithoutEvents(Condition condition, int timeoutMs = kWaitBoundMs)
{
    return waitdetail::until(condition, timeoutMs, [] { QThread::msleep(5); });
}
