/*
 * Appends through plain POSIX calls, repeating open and write when a signal interrupts them.
 */
#include "AppendFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool AppendToFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return false;
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    ssize_t written = -1;
    do {
        // Repeated only if nothing was written; a short write is not continued, as the rest could
        // land behind another process's line.
        written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    } while (written < 0 && errno == EINTR);
    ::close(fd);
    return written == ssize_t(bytes.size());
}
