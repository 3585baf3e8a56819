#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// One running process as the process table sees it.
struct ProcessEntry
{
    qint64 pid = 0;
    // Full path of the program file the process runs; a file that was replaced or deleted on disk since
    // the start keeps the path it had.
    QString executable;
    qint64 realUserId = -1;
    // When the process started (clock ticks after boot, 0 when unknown): tells a process from a later one
    // that got the same PID.
    quint64 startTime = 0;
};

// The machine's processes: a snapshot of those that run a program file, and ending one of them.
class ProcessTable
{
public:
    virtual ~ProcessTable() = default;

    // Every process that runs a program file this process may see. Kernel threads and processes that
    // ended but wait for their parent (zombies) run none and are left out.
    virtual QList<ProcessEntry> Snapshot() = 0;
    // Ends the process at once, without letting it clean up; false when it is gone, when its PID now
    // belongs to another process (which is left alone) or when it may not be ended.
    virtual bool Kill(const ProcessEntry &process) = 0;
    // Whether the process still runs: not ended, not a zombie, its PID not taken by another process.
    virtual bool IsAlive(const ProcessEntry &process) = 0;

    virtual qint64 OwnPid() const = 0;
    virtual qint64 OwnRealUserId() const = 0;

    // The machine's own table (/proc); tests pass a fake instead.
    static ProcessTable &system();
};

// Which processes a search finds.
struct ProcessQuery
{
    // The program's file name, compared without regard to case. Empty matches nothing.
    QString fileName;
    // When set, the program file itself: a process matches only when it runs exactly this file (both
    // paths taken with links resolved), and the file name above is not looked at.
    QString fullPath;
    // How the full paths are compared. Without regard to case, a program at the same path spelt in other
    // letters counts too, as on the file systems the suite was first written for.
    Qt::CaseSensitivity pathCase = Qt::CaseSensitive;
    // Only processes of this process's own real user (as root every process is visible).
    bool ownUserOnly = true;
    // Never this process itself.
    bool excludeSelf = true;
};

// The processes of the table that the query matches, in the table's order.
QList<ProcessEntry> FindProcesses(const ProcessQuery &query, ProcessTable &table = ProcessTable::system());

// Whether a process of this user (other than this one) runs a program file of this name, compared
// without regard to case ("ORBSEN" finds "orbsen").
bool IsProcessRunning(const QString &fileName, ProcessTable &table = ProcessTable::system());
// Whether a process of this user (other than this one) runs exactly this program file: a program of
// the same name in another folder does not count.
bool IsProcessRunningAt(const QString &fullPath, ProcessTable &table = ProcessTable::system());
