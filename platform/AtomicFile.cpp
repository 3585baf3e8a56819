#include "AtomicFile.h"

#include "FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links in a row as the system itself follows.
constexpr int kMaxLinks = 40;

QString inRealFolder(const QString &absolute)
{
    const QFileInfo info(absolute);
    const QString folder = QFileInfo(info.path()).canonicalFilePath();
    return folder.isEmpty() ? absolute : QDir(folder).filePath(info.fileName());
}

} // namespace

QString ResolvedFilePath(const QString &path)
{
    const QString start = inRealFolder(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    QString current = start;
    for (int links = 0; links < kMaxLinks; ++links) {
        struct stat st {};
        if (::lstat(QFile::encodeName(current).constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t length = ::readlink(QFile::encodeName(current).constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size())
            return current;
        target.truncate(length);
        current = inRealFolder(QDir::cleanPath(QFileInfo(current).dir().absoluteFilePath(QFile::decodeName(target))));
    }
    return start;
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, int *error)
{
    return FileOps::current().Replace(path, bytes, error);
}

bool ReplaceFileOnDisk(const QString &path, const QByteArray &bytes, int *error)
{
    const QByteArray target = QFile::encodeName(ResolvedFilePath(path));
    QByteArray temp = target + ".XXXXXX";
    const auto fail = [&](int fd, bool unlinkTemp) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        if (unlinkTemp)
            ::unlink(temp.constData());
        if (error)
            *error = code;
        return false;
    };

    // The rename needs only the folder's permission, so the file's own is checked here.
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && ((old.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)) {
        errno = EACCES;
        return fail(-1, false);
    }

    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return fail(-1, false);

    // Keep the permissions of the file we replace; a new file gets the usual ones.
    const mode_t mode = exists ? (old.st_mode & 07777) : mode_t(0644);
    if (::fchmod(fd, mode) != 0)
        return fail(fd, true);

    if (!WriteAllAndSync(fd, bytes))
        return fail(fd, true);
    if (::close(fd) != 0)
        return fail(-1, true);
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail(-1, true);
    if (error)
        *error = 0;
    return true;
}

bool WriteAllAndSync(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += n;
    }
    return ::fsync(fd) == 0;
}
