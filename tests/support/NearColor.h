#pragma once

#include <QColor>

#include <cstdlib>

// Equal colours within the tolerance of a JPEG round trip.
inline bool NearColor(const QColor &a, const QColor &b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}
