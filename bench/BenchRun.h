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

// Processor time each kind of thread used between two readings of a process's threads, in nanoseconds,
// by name: the one whose id is guiThreadId is "GUI thread", the stream threads are "QThread", Qt's own
// pool "Thread (pooled)". A thread that started after the first reading counts from nothing.
std::map<QString, qint64> threadTimeByName(const QList<ProcessUsage::ThreadCpu> &before,
                                           const QList<ProcessUsage::ThreadCpu> &after, int guiThreadId);

// "  cpu per <what> by thread: NAME x.xx ms; ..." for the kinds that used at least 0.05 ms a frame.
void printThreadTimes(QTextStream &o, const QString &what, const std::map<QString, qint64> &byName, qint64 frames);
