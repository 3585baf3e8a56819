/*
 * Stateless arithmetic for the playback loop, which asks for the pause after a frame, then for the
 * next position, and ends when none comes back.
 */
#include "PlayRules.h"

#include "DelphiFormat.h"

#include <cmath>

namespace PlayRules {

bool IsPlayableSpeed(double speed)
{
    return std::isfinite(speed) && speed != 0.0;
}

std::optional<int> NextPosition(int position, int count, double speed, bool repeat)
{
    if (position > count && speed > 0)
        return repeat ? 1 : count;
    if (position < 1 && speed < 0)
        return repeat ? count : 1;
    if (position == 1 && speed < 0) {
        if (repeat)
            return count;
        return std::nullopt;
    }
    if (position == count && speed > 0) {
        if (repeat)
            return 1;
        return std::nullopt;
    }
    if (!IsPlayableSpeed(speed))
        return position;
    const double magnitude = std::fabs(speed);
    // Capped while still a double, because a huge speed would not fit the integer; 2.7 steps by 2.
    const qint64 step = magnitude >= 1 ? qint64(std::min(std::trunc(magnitude), double(count) + 2.0)) : 1;
    const qint64 next = qint64(position) + (speed > 0 ? step : -step);
    // From 9 of 10 at speed 4, 13 becomes 11, which the next turn brings to 10 or 1.
    return int(qBound<qint64>(0, next, qint64(count) + 1));
}

int PauseMs(int spanMs, double speed)
{
    if (!IsPlayableSpeed(speed))
        return 0;
    const double magnitude = std::fabs(speed);
    const double pause = magnitude >= 1 ? double(spanMs) : double(spanMs) / magnitude;
    if (!(pause > 0) || pause >= 10000)
        return 0;
    const qint64 rounded = RoundHalfEven(pause);
    // Rounding can reach the limit: 9999.6 becomes 10000, so no pause.
    return rounded > 0 && rounded < 10000 ? int(rounded) : 0;
}

} // namespace PlayRules
