/*
 * Supplies the local time and a millisecond counter through one shared object, whose counter
 * starts at the first Clock::system() call.
 */
#include "Clock.h"

#include <QElapsedTimer>

namespace {

class SystemClock final : public Clock
{
public:
    SystemClock() { m_monotonic.start(); }

    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 tickMs() const override { return m_monotonic.elapsed(); }

private:
    QElapsedTimer m_monotonic;
};

} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}
