#include "AtomicFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, int *error)
{
    const QByteArray target = QFile::encodeName(path);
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

    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return fail(-1, false);

    // Keep the permissions of the file we replace; a new file gets the usual ones.
    struct stat old {};
    const mode_t mode = ::stat(target.constData(), &old) == 0 ? (old.st_mode & 07777) : mode_t(0644);
    if (::fchmod(fd, mode) != 0)
        return fail(fd, true);

    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(fd, true);
        }
        written += n;
    }
    if (::fsync(fd) != 0)
        return fail(fd, true);
    if (::close(fd) != 0)
        return fail(-1, true);
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail(-1, true);
    if (error)
        *error = 0;
    return true;
}
