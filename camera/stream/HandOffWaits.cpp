/*
 * Keeps process-wide statistics of how long waits last, in atomic counters that threads update
 * without a lock. Note files a wait under a length class and adds it to the sum and the maximum;
 * Now copies the figures out. If SUITE_HANDOFF_LOG names a file, StartLog appends a line to it
 * about once a second.
 */
#include "stream/HandOffWaits.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace HandOffWaits {
namespace {

struct Counters
{
    std::array<std::atomic<qint64>, kClasses> counts{};
    std::atomic<qint64> longestUs{0};
    std::atomic<qint64> totalUs{0};
};

Counters &counters()
{
    static Counters c;
    return c;
}

} // namespace

qint64 Figures::Waits() const
{
    qint64 total = 0;
    for (const qint64 count : counts)
        total += count;
    return total;
}

void Note(qint64 waitedUs)
{
    Counters &c = counters();
    // A wait equal to a bound falls in the next class: 5000 us is not below 5 ms. One that reaches
    // every bound gets the index after the last.
    const auto bound = std::find_if(kBoundsMs.begin(), kBoundsMs.end(),
                                    [&](int ms) { return waitedUs < qint64(ms) * 1000; });
    c.counts[size_t(bound - kBoundsMs.begin())].fetch_add(1, std::memory_order_relaxed);
    c.totalUs.fetch_add(waitedUs, std::memory_order_relaxed);
    qint64 longest = c.longestUs.load(std::memory_order_relaxed);
    // A failed exchange reloads longest, so the loop ends once another thread has stored an equal
    // or larger value.
    while (waitedUs > longest && !c.longestUs.compare_exchange_weak(longest, waitedUs, std::memory_order_relaxed)) {
    }
}

Figures Now()
{
    Counters &c = counters();
    Figures f;
    // Counters are read one by one, so a concurrent Note may be only partly included.
    for (int i = 0; i < kClasses; ++i)
        f.counts[size_t(i)] = c.counts[size_t(i)].load(std::memory_order_relaxed);
    f.longestUs = c.longestUs.load(std::memory_order_relaxed);
    f.totalUs = c.totalUs.load(std::memory_order_relaxed);
    return f;
}

void Reset()
{
    Counters &c = counters();
    for (auto &count : c.counts)
        count.store(0, std::memory_order_relaxed);
    c.longestUs.store(0, std::memory_order_relaxed);
    c.totalUs.store(0, std::memory_order_relaxed);
}

qint64 TakeLongestUs()
{
    return counters().longestUs.exchange(0, std::memory_order_relaxed);
}

void StartLog()
{
    const QString fileName = qEnvironmentVariable("SUITE_HANDOFF_LOG");
    if (fileName.isEmpty())
        return;
    auto *timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, [fileName] {
        const Figures figures = Now();
        QByteArray line = "waits " + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
        for (const qint64 count : figures.counts)
            line += ' ' + QByteArray::number(count);
        // Taking the maximum zeroes it, so it covers the time since the last take, while counts
        // and total accumulate until Reset.
        line += ' ' + QByteArray::number(TakeLongestUs()) + ' ' + QByteArray::number(figures.totalUs) + '\n';
        QFile log(fileName);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write(line);
    });
    timer->start();
}

} // namespace HandOffWaits
