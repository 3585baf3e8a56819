#pragma once

#include <QDir>
#include <QFile>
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

// The name a thread goes by ("Thread (pooled)" for a worker of a Qt thread pool).
inline QString ThreadName(const QString &id)
{
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(id));
    return comm.open(QIODevice::ReadOnly) ? QString::fromLatin1(comm.readAll()).trimmed() : QString();
}

// Threads started in between and still running, without the workers of Qt's thread pools: Qt starts
// them for its own picture work (scaling, format conversion) and keeps them for half a minute after.
inline QSet<QString> OwnThreadsStartedSince(const QSet<QString> &before)
{
    QSet<QString> started = ThreadsStartedSince(before);
    for (auto it = started.begin(); it != started.end();) {
        if (ThreadName(*it) == QLatin1String("Thread (pooled)"))
            it = started.erase(it);
        else
            ++it;
    }
    return started;
}
