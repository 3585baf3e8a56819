#pragma once

#include <QDir>
#include <QSet>
#include <QStringList>

// The ids of the process's threads alive now. A thread that appears between two readings was started in
// between and still runs; threads ending meanwhile (a worker of an earlier test winding down) do not count.
inline QSet<QString> LiveThreadIds()
{
    const QStringList ids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return QSet<QString>(ids.begin(), ids.end());
}

inline QSet<QString> ThreadsStartedSince(const QSet<QString> &before)
{
    return LiveThreadIds() - before;
}
