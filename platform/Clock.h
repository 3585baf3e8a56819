#pragma once

#include <QDateTime>

// The one source of time for the suite's logic. Components take a Clock so that tests can drive time
// with a fake one; production code uses Clock::system().
class Clock
{
public:
    virtual ~Clock() = default;

    // Local date and time, as the regional settings of the machine show it.
    virtual QDateTime now() const = 0;

    // A monotonic millisecond counter (the tick count): only differences between two readings mean
    // anything.
    virtual qint64 tickMs() const = 0;

    static Clock &system();
};
