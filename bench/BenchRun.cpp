/*
 * Parses sizes, runs the event loop for a set time and turns raw counters into printed figures.
 * For thread times, two readings are subtracted per thread id, the differences are summed by kind
 * of thread, and the sums are divided by the frame count when printed.
 */
#include "BenchRun.h"

#include "stream/HandOffWaits.h"

#include <QEventLoop>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

QSize parseSize(const QString &text)
{
    // A missing part reads as an empty string and so becomes 0: "640" gives 640x0.
    const QStringList parts = text.split(QLatin1Char('x'));
    return QSize(parts.value(0).toInt(), parts.value(1).toInt());
}

void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QTextStream &benchOut()
{
    static QTextStream stream(stdout);
    return stream;
}

void printHandOffWaits(QTextStream &o, const HandOffWaits::Figures &figures)
{
    const qint64 waits = figures.Waits();
    o << "  frame hand-offs waiting for the GUI thread: " << waits << ", longest "
      << QString::number(double(figures.longestUs) / 1000.0, 'f', 1) << " ms, mean "
      << QString::number(waits > 0 ? double(figures.totalUs) / 1000.0 / double(waits) : 0.0, 'f', 2) << " ms;";
    // The lower bound of the current class, carried over from the upper bound of the one before.
    // The last class is open-ended, so no bound is read for it.
    int from = 0;
    for (int i = 0; i < HandOffWaits::kClasses; ++i) {
        const bool last = i == HandOffWaits::kClasses - 1;
        o << (i == 0 ? " " : ", ");
        if (last)
            o << ">= " << from << " ms ";
        else
            o << from << "-" << HandOffWaits::kBoundsMs[size_t(i)] << " ms ";
        o << figures.counts[size_t(i)];
        if (!last)
            from = HandOffWaits::kBoundsMs[size_t(i)];
    }
    o << "\n";
}

QList<ProcessUsage::ThreadCpu> threadTimeBetween(const QList<ProcessUsage::ThreadCpu> &before,
                                                 const QList<ProcessUsage::ThreadCpu> &after)
{
    std::map<int, qint64> earlier;
    for (const ProcessUsage::ThreadCpu &thread : before)
        earlier[thread.threadId] = thread.cpuNanoseconds;
    // Starting from the later reading leaves out threads that ended in between.
    QList<ProcessUsage::ThreadCpu> used = after;
    for (ProcessUsage::ThreadCpu &thread : used) {
        const auto found = earlier.find(thread.threadId);
        thread.cpuNanoseconds -= found != earlier.end() ? found->second : 0;
    }
    return used;
}

QString threadKind(const ProcessUsage::ThreadCpu &thread, int guiThreadId)
{
    return thread.threadId == guiThreadId ? QStringLiteral("GUI thread") : thread.name;
}

std::map<QString, qint64> threadTimeByName(const QList<ProcessUsage::ThreadCpu> &used, int guiThreadId)
{
    std::map<QString, qint64> byName;
    // Threads of the same name share one entry, so a pool's workers appear as one sum.
    for (const ProcessUsage::ThreadCpu &thread : used)
        byName[threadKind(thread, guiThreadId)] += thread.cpuNanoseconds;
    return byName;
}

void printThreadTimes(QTextStream &o, const QString &what, const std::map<QString, qint64> &byName, qint64 frames)
{
    o << "  cpu per " << what << " by thread:";
    for (const auto &[name, used] : byName) {
        // With 100 frames, 10 ms in total prints as 0.10 ms, while 4 ms (0.04 a frame) is left
        // out. With no frames only the label is printed.
        if (frames > 0 && double(used) / 1e6 / double(frames) >= 0.05)
            o << " " << name << " " << QString::number(double(used) / 1e6 / double(frames), 'f', 2) << " ms;";
    }
    o << "\n";
}
