#pragma once

#include <QtGlobal>

// A microsecond stopwatch for measuring short stretches of work such as one motion analysis. Each thread
// has its own start value.

// Remembers the current moment as the start.
void PerfTimerStart();

// Microseconds since the start (truncated), and makes now the new start.
qint32 PerfTimerElapsedUs();
