#pragma once

#include <QString>

// Values that several writers store under one key while others read it: each names its writer and
// round and is long enough to span two or three chunks, so a reader can tell a whole value from a torn
// one.
QString WriterValue(int writer, int round);

// True when the text is exactly WriterValue(writer, round) for the writer and round it names.
bool IsWholeWriterValue(const QString &text, int *writer = nullptr, int *round = nullptr);

// The number of items the schedule writer saves in a round: it changes from round to round, so the
// section tells which round was saved last.
inline int ScheduleItems(int round)
{
    return 1 + round % 5;
}
