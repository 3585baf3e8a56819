#pragma once

#include <QtGlobal>

#include <array>

// How long the stream readers of this process waited for their owners to take a frame: from the moment
// a frame is queued to the owner's thread until the owner has taken it. A long wait is a stall of the
// owner's thread (the GUI thread), which every camera meets at once; the benchmarks print these figures.
namespace HandOffWaits {

// Upper bounds of the histogram's classes in milliseconds; the last class holds every longer wait.
inline constexpr std::array<int, 10> kBoundsMs = {1, 2, 5, 10, 20, 50, 100, 250, 500, 1000};
inline constexpr int kClasses = int(kBoundsMs.size()) + 1;

struct Figures
{
    std::array<qint64, kClasses> counts{};
    qint64 longestUs = 0;
    qint64 totalUs = 0;

    qint64 Waits() const;
};

// Any thread.
void Note(qint64 waitedUs);
Figures Now();
// The figures since the last reset: for a measuring window.
void Reset();
// The longest wait since the last call (or reset), starting over: for a log of one line a second.
qint64 TakeLongestUs();

// When the environment variable SUITE_HANDOFF_LOG names a file, a program that has an event loop can
// append the figures to it once a second (StartLog, on the thread of that loop): for benchmarks that
// run the station as a program of its own. A line: "waits", the milliseconds since the epoch, the
// count of each class, the longest wait of that second and the total, both in microseconds.
void StartLog();

} // namespace HandOffWaits
