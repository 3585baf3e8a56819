/*
 * Writes a file under a temporary name, then renames it into place or removes it. Create opens the
 * descriptor, WriteAt and ReadAt work on it, Finish syncs and closes it, and CommitAs moves the
 * name to its target. The open descriptor and the presence of the name on disk are tracked
 * separately, so a finished file can still be committed or discarded.
 */
#include "NewFile.h"

#include "FileIo.h"
#include "FileOps.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

NewFile::~NewFile()
{
    Discard();
}

bool NewFile::fail()
{
    // Must run before any other call that could change errno.
    m_lastError = errno;
    return false;
}

bool NewFile::Create(const QString &path)
{
    Discard();
    const QByteArray name = QFile::encodeName(path);
    // unlink removes a link itself, never what it points to.
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return fail();
    // If the name is created again after the unlink, O_EXCL makes this fail with EEXIST.
    m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return fail();
    m_path = path;
    m_exists = true;
    m_lastError = 0;
    return true;
}

bool NewFile::WriteAt(qint64 offset, const char *data, qint64 size)
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    return FileIo::WriteAt(m_fd, offset, data, size, &m_lastError);
}

qint64 NewFile::ReadAt(qint64 offset, char *data, qint64 size) const
{
    return m_fd < 0 ? -1 : FileIo::ReadAt(m_fd, offset, data, size);
}

bool NewFile::Finish()
{
    if (m_fd < 0) {
        errno = EBADF;
        return fail();
    }
    const bool synced = ::fsync(m_fd) == 0;
    // close may overwrite errno, so the fsync error is set aside; it is the one reported when both
    // fail.
    const int syncError = errno;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!synced) {
        errno = syncError;
        return fail();
    }
    return closed || fail();
}

bool NewFile::CommitAs(const QString &target, Replace replace)
{
    if (m_fd >= 0 && !Finish())
        return false;
    if (!m_exists) {
        errno = ENOENT;
        return fail();
    }
    if (replace == Replace::Yes) {
        if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) != 0)
            return fail();
    } else if (!FileOps::current().MoveNoReplace(m_path, target, &m_lastError)) {
        return false;
    }
    // The temporary name is gone now, so a later Discard or the destructor must find nothing to
    // unlink.
    m_exists = false;
    m_path.clear();
    m_lastError = 0;
    return true;
}

void NewFile::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_exists) {
        ::unlink(QFile::encodeName(m_path).constData());
        m_exists = false;
    }
    m_path.clear();
}

bool IsSymbolicLink(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool PathTaken(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}
