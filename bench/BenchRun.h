#pragma once

#include <QSize>
#include <QString>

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
