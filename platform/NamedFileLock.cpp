#include "NamedFileLock.h"

#include "RuntimeFolder.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

struct NamedFileLock::Shared
{
    QString filePath;
    int fd = -1;

    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner;
    int depth = 0;

    ~Shared()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

namespace {

// Every object of one process that names the same lock shares one open lock file: `flock` belongs to
// the open file, so separate opens inside one process would shut each other out and break re-entry.
struct Registry
{
    std::mutex mutex;
    std::map<QString, std::weak_ptr<NamedFileLock::Shared>> locks;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// A real folder (not a link) of ours that no one else may write to. A folder of ours that others may
// write to (an older version of the suite made its lock folder open to all) is closed first.
bool ensurePrivateFolder(const QByteArray &folder)
{
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (::lstat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    return (st.st_mode & 022) == 0 || ::chmod(folder.constData(), 0700) == 0;
}

// O_NONBLOCK and O_NOFOLLOW keep a planted FIFO or link from hanging or redirecting us.
int openLockFile(const QByteArray &path)
{
    const int common = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | common, 0600);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.constData(), O_RDONLY | common); // flock needs no write access
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Only we use the file; one left open to all by an older version is closed too.
    if (st.st_uid == ::geteuid() && (st.st_mode & 077) != 0)
        ::fchmod(fd, 0600);
    return fd;
}

} // namespace

namespace {

bool isOwnFolder(const QString &path, bool mustBeOwned)
{
    struct stat st {};
    if (!path.startsWith(QLatin1Char('/')) || ::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && (!mustBeOwned || st.st_uid == ::geteuid());
}

} // namespace

QString NamedFileLock::defaultLockFolder()
{
    const QString subfolder = QStringLiteral("/orbsen-ini-locks");
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (isOwnFolder(runtime, false))
        return runtime + subfolder;
    const QString userRuntime = QStringLiteral("/run/user/%1").arg(::geteuid());
    if (isOwnFolder(userRuntime, true))
        return userRuntime + subfolder;
    return PrivateTempFolder(subfolder.mid(1));
}

NamedFileLock::NamedFileLock(const QString &name, const QString &lockFolder)
{
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString filePath = lockFolder + QLatin1Char('/') + QString::fromLatin1(digest) + QStringLiteral(".lock");

    Registry &reg = registry();
    std::lock_guard guard(reg.mutex);
    std::weak_ptr<Shared> &slot = reg.locks[filePath];
    m_shared = slot.lock();
    if (m_shared)
        return;
    m_shared = std::make_shared<Shared>();
    if (!lockFolder.isEmpty() && ensurePrivateFolder(QFile::encodeName(lockFolder))) {
        m_shared->fd = openLockFile(QFile::encodeName(filePath));
        if (m_shared->fd >= 0)
            m_shared->filePath = filePath;
    }
    slot = m_shared;
    // Drop entries whose locks are all gone, so a long run over many files does not grow the table.
    for (auto it = reg.locks.begin(); it != reg.locks.end();)
        it = it->second.expired() ? reg.locks.erase(it) : std::next(it);
}

NamedFileLock::~NamedFileLock()
{
    // The table entry expires with the last owner; the next constructor sweeps it away.
    std::lock_guard guard(registry().mutex);
    m_shared.reset();
}

void NamedFileLock::lock()
{
    Shared &s = *m_shared;
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock guard(s.mutex);
    if (s.depth > 0 && s.owner == self) {
        ++s.depth;
        return;
    }
    s.released.wait(guard, [&] { return s.depth == 0; });
    s.owner = self;
    s.depth = 1;
    guard.unlock();
    // Only the owning thread reaches this point, so no one else in this process uses the descriptor's
    // lock until our unlock() has released it.
    if (s.fd >= 0)
        while (::flock(s.fd, LOCK_EX) != 0 && errno == EINTR) {
        }
}

void NamedFileLock::unlock()
{
    Shared &s = *m_shared;
    std::unique_lock guard(s.mutex);
    if (s.depth == 0 || s.owner != std::this_thread::get_id())
        return;
    if (--s.depth > 0)
        return;
    // Released before another thread of ours may take the lock: flock on a shared descriptor would
    // otherwise let that thread's lock be undone by this unlock.
    if (s.fd >= 0)
        ::flock(s.fd, LOCK_UN);
    s.owner = std::thread::id();
    guard.unlock();
    s.released.notify_one();
}

bool NamedFileLock::isGuardedAcrossProcesses() const
{
    return m_shared->fd >= 0;
}

QString NamedFileLock::lockFilePath() const
{
    return m_shared->filePath;
}
