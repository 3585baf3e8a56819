#include "AtomicFile.h"

#include "FileOps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links in a row as the system itself follows.
constexpr int kMaxLinks = 40;

// A new file beside `target` that no one else has opened, made with mode 0666 so that the system takes
// off the user's umask (and applies the folder's default permissions) as for any file the user makes.
// mkstemp would make it 0600, and a mode chosen here would have to read the umask, which no thread may
// do safely while another changes it.
int createTempBeside(const QByteArray &target, QByteArray *temp)
{
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = target + '.';
        for (int i = 0; i < 6; ++i)
            name += kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters - 1))];
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0 || errno != EEXIST) {
            *temp = name;
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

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
    QByteArray temp;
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

    // The rename needs only the folder's permission, so the file's own is checked here. Only a regular
    // file is ever replaced: a link to a device or a FIFO must not make us put a file in its place.
    struct stat old {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
        return fail(-1, false);
    }
    if (exists && ((old.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0)) {
        errno = EACCES;
        return fail(-1, false);
    }

    const int fd = createTempBeside(target, &temp);
    if (fd < 0)
        return fail(-1, false);

    // The file we replace keeps its owner (where we may give it away: as its owner we may still set
    // its group) and its permissions; a new file keeps what the umask left. The owner goes first, as
    // a change of owner clears the set-user and set-group bits.
    if (exists) {
        const bool othersOwn = old.st_uid != ::geteuid() || old.st_gid != ::getegid();
        if (othersOwn && ::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, uid_t(-1), old.st_gid) != 0) {
            // Neither is ours to give: the new file stays ours, with the old file's permissions.
        }
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return fail(fd, true);
    }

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
