#pragma once

#include <QString>

#include <memory>

// A lock shared by every thread and every process of the machine that uses the same name, like a
// named mutex: re-entrant for the thread that holds it (in whichever object it took it), exclusive
// between threads of one process, and between processes through `flock` on a lock file in a lock
// folder. The lock file's name is a hash of the lock name, so any text may serve as a name. A process
// that dies while holding the lock releases it: the system drops its `flock`.
//
// When the lock file cannot be opened, the lock still serialises the threads of this process but no
// longer guards against other processes (isGuardedAcrossProcesses() is false).
class NamedFileLock
{
public:
    // "orbsen-ini-locks" in the user's runtime folder: XDG_RUNTIME_DIR, or /run/user/<uid> when that is
    // not set, which the system empties when the user's last session ends. Only a user without a
    // runtime folder falls back to a folder of his own in the temporary folder,
    // PrivateTempFolder("orbsen-ini-locks"); empty when that cannot be used. Lock files are never
    // removed while a program may use them, so they belong where they are cleaned up for us.
    static QString defaultLockFolder();

    // The lock folder is the user's own: made with mode 0700 when missing, closed to others when they
    // may write to it, and not used (no guard across processes) when it is a link or another account's.
    // Lock files in it are made with mode 0600.
    explicit NamedFileLock(const QString &name, const QString &lockFolder = defaultLockFolder());
    ~NamedFileLock();
    NamedFileLock(const NamedFileLock &) = delete;
    NamedFileLock &operator=(const NamedFileLock &) = delete;

    // Waits without a time-out. Each lock() must be paired with one unlock() on the same thread.
    void lock();
    void unlock();

    bool isGuardedAcrossProcesses() const;
    // The file `flock` works on; empty when there is none.
    QString lockFilePath() const;

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
};

// Holds a NamedFileLock for the lifetime of a scope.
class NamedFileLockGuard
{
public:
    explicit NamedFileLockGuard(NamedFileLock &lock) : m_lock(lock) { m_lock.lock(); }
    ~NamedFileLockGuard() { m_lock.unlock(); }
    NamedFileLockGuard(const NamedFileLockGuard &) = delete;
    NamedFileLockGuard &operator=(const NamedFileLockGuard &) = delete;

private:
    NamedFileLock &m_lock;
};
