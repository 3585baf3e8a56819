/*
 * Keeps one descriptor with a shared flock on it and does positioned I/O through that descriptor.
 * Both ways of opening meet in openMarked, which takes the lock first and then asks linkage
 * whether the path still names the locked file, starting over when it does not. Reads and writes
 * carry their own offset, so no file position is shared between calls. Opening, writing,
 * truncating and setting times leave their outcome in m_lastError; Size and ReadAt are const and
 * do not touch it.
 */
#include "SharedFile.h"

#include "FileIo.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Enough for any real contest with a cleanup pass; a file that keeps vanishing is a failure.
constexpr int kOpenAttempts = 8;

bool sameFile(const struct stat &a, const struct stat &b)
{
    // An inode number is unique only within its device, so both must match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Unknown keeps a failed lookup such as EACCES apart from a proven removal: openMarked accepts
// only Linked, while IsLinkedAt says no only for Gone.
enum class Linkage { Linked, Gone, Unknown };

// Whether the open file is still the one its path names: unlinked since (by a cleanup pass, or with its
// folder), or its path naming another file or nothing, it is gone.
Linkage linkage(const struct stat &opened, const char *name)
{
    // A file with a second hard link keeps a count above zero after its name is removed, so the
    // path is compared below as well.
    if (opened.st_nlink == 0)
        return Linkage::Gone;
    struct stat named {};
    if (::stat(name, &named) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Linkage::Gone : Linkage::Unknown;
    return sameFile(opened, named) ? Linkage::Linked : Linkage::Gone;
}

} // namespace

SharedFile::~SharedFile()
{
    Close();
}

bool SharedFile::fail()
{
    // Must run before any other call that could change errno.
    m_lastError = errno;
    return false;
}

bool SharedFile::Open(const QString &path)
{
    return openMarked(path, O_RDWR | O_CREAT);
}

bool SharedFile::OpenForReading(const QString &path)
{
    // Non-blocking, so a named pipe in a scene's place cannot hold the reader in open().
    return openMarked(path, O_RDONLY | O_NONBLOCK);
}

bool SharedFile::openMarked(const QString &path, int flags)
{
    // Drops an earlier file and its lock first, so a failed open leaves the object closed.
    Close();
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        // The mode counts only when O_CREAT makes the file. O_CLOEXEC keeps a started program from
        // inheriting the descriptor, which would hold the lock after our close.
        const int fd = ::open(name.constData(), flags | O_CLOEXEC, 0644);
        if (fd < 0)
            return fail();
        int rc;
        do
            rc = ::flock(fd, LOCK_SH);
        while (rc != 0 && errno == EINTR);
        struct stat opened {};
        if (rc != 0 || ::fstat(fd, &opened) != 0) {
            // Recorded before close, which may overwrite errno.
            fail();
            ::close(fd);
            return false;
        }
        if (!S_ISREG(opened.st_mode)) {
            ::close(fd);
            // No system call failed here, so the code is chosen by hand: EISDIR for a folder,
            // EINVAL for a pipe, device or the like.
            m_lastError = S_ISDIR(opened.st_mode) ? EISDIR : EINVAL;
            return false;
        }
        // A cleanup pass may have unlinked the file while we waited for the lock.
        if (linkage(opened, name.constData()) == Linkage::Linked) {
            m_fd = fd;
            m_lastError = 0;
            return true;
        }
        ::close(fd);
    }
    // Each open succeeded but no attempt ended Linked, so errno holds nothing useful.
    m_lastError = ENOENT;
    return false;
}

bool SharedFile::IsLinkedAt(const QString &path) const
{
    struct stat opened {};
    if (m_fd < 0 || ::fstat(m_fd, &opened) != 0)
        return true;
    return linkage(opened, QFile::encodeName(path).constData()) != Linkage::Gone;
}

void SharedFile::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Makes a second Close, such as the destructor's, harmless: the number may by then belong
        // to another file.
        m_fd = -1;
    }
}

qint64 SharedFile::Size() const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return -1;
    return qint64(st.st_size);
}

bool SharedFile::WriteAt(qint64 offset, const char *data, qint64 size)
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    return FileIo::WriteAt(m_fd, offset, data, size, &m_lastError);
}

bool SharedFile::WriteAt(qint64 offset, std::initializer_list<Piece> pieces)
{
    if (m_fd < 0) {
        m_lastError = EBADF;
        return false;
    }
    constexpr size_t kMaxPieces = 8;
    // The vector has a fixed size, so a longer list goes out piece by piece. A failure midway
    // leaves the earlier pieces written.
    if (pieces.size() > kMaxPieces) {
        for (const Piece &piece : pieces) {
            if (!WriteAt(offset, piece.data, piece.size))
                return false;
            offset += piece.size;
        }
        return true;
    }
    iovec vector[kMaxPieces];
    size_t count = 0;
    for (const Piece &piece : pieces) {
        // Empty pieces are left out, so a result of 0 below means no progress. With nothing but
        // empty pieces the loop is skipped and the call succeeds.
        if (piece.size > 0)
            vector[count++] = {const_cast<char *>(piece.data), size_t(piece.size)};
    }
    size_t first = 0;
    while (first < count) {
        const ssize_t n = ::pwritev(m_fd, vector + first, int(count - first), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail();
        }
        // Bytes are still due here, so retrying on 0 could loop for ever.
        if (n == 0) {
            m_lastError = ENOSPC;
            return false;
        }
        offset += n;
        // Step past what went out; a piece written in part continues from where it stopped.
        size_t left = size_t(n);
        // With pieces of 10 and 20 bytes and n = 15, the first is passed and left becomes 5; the
        // second then starts 5 bytes further on with 15 to go.
        while (first < count && left >= vector[first].iov_len) {
            left -= vector[first].iov_len;
            ++first;
        }
        if (first < count) {
            vector[first].iov_base = static_cast<char *>(vector[first].iov_base) + left;
            vector[first].iov_len -= left;
        }
    }
    m_lastError = 0;
    return true;
}

qint64 SharedFile::ReadAt(qint64 offset, char *data, qint64 size) const
{
    return m_fd < 0 ? -1 : FileIo::ReadAt(m_fd, offset, data, size);
}

bool SharedFile::Truncate(qint64 size)
{
    // Without a descriptor no call sets errno, so EBADF is stored by hand; the comma expression
    // then yields false.
    if (m_fd < 0 || ::ftruncate(m_fd, off_t(size)) != 0)
        return m_fd < 0 ? (m_lastError = EBADF, false) : fail();
    m_lastError = 0;
    return true;
}

bool SharedFile::SetTimes(const QDateTime &time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = time_t(ms / 1000);
    times[0].tv_nsec = long(ms % 1000) * 1000000L;
    // Division truncates toward zero, but tv_nsec must not be negative. For -1500 ms the parts are
    // -1 s and -500000000 ns, which become -2 s and 500000000 ns.
    if (times[0].tv_nsec < 0) {
        times[0].tv_sec -= 1;
        times[0].tv_nsec += 1000000000L;
    }
    times[1] = times[0];
    if (m_fd < 0 || ::futimens(m_fd, times) != 0)
        return m_fd < 0 ? (m_lastError = EBADF, false) : fail();
    m_lastError = 0;
    return true;
}
