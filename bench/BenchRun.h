#pragma once

#include "ProcessUsage.h"

#include <QSize>
#include <QString>

#include <map>

class QTextStream;

namespace HandOffWaits {
struct Figures;
}

// Small pieces every benchmark program's run uses.

// "WxH" as a size; parts that are no number are 0.
QSize parseSize(const QString &text);

// Lets the program work for a while; the thread sleeps while nothing is to be done, as a program's would.
void runEvents(int ms);

// The program's standard output, where every figure is printed.
QTextStream &benchOut();

// The stream readers' waits for the GUI thread to take a frame: the longest, the mean and the histogram.
void printHandOffWaits(QTextStream &o, const HandOffWaits::Figures &figures);

// The processor time each thread of the later reading used since the earlier one (a thread that started
// in between counts from nothing).
QList<ProcessUsage::ThreadCpu> threadTimeBetween(const QList<ProcessUsage::ThreadCpu> &before,
                                                 const QList<ProcessUsage::ThreadCpu> &after);

// A thread's kind: "GUI thread" for the one whose id is guiThreadId, else its name (the stream threads
// are "QThread", Qt's own pool "Thread (pooled)").
QString threadKind(const ProcessUsage::ThreadCpu &thread, int guiThreadId);

// Those times summed by kind of thread, in nanoseconds.
std::map<QString, qint64> threadTimeByName(const QList<ProcessUsage::ThreadCpu> &used, int guiThreadId);

// "  cpu per <what> by thread: NAME x.xx ms; ..." for the kinds that used at least 0.05 ms a frame.
void printThreadTimes(QTextStream &o, const QString &what, const std::map<QString, qint64> &byName, qint64 frames);
