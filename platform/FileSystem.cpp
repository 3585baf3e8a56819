/*
 * Answers questions about a path by asking the kernel. The space and mount queries first climb to
 * a folder that exists, so they also work for a path still to be created; the time query needs the
 * file itself.
 */
#include "FileSystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace FileSystem {

QString NearestExistingFolder(const QString &path)
{
    if (!QDir::isAbsolutePath(path))
        return {};
    QString current = QDir::cleanPath(path);
    for (;;) {
        const QFileInfo info(current);
        if (info.exists() && info.isDir())
            return current;
        // The parent of "/" is "/" itself, which ends the climb.
        const QString parent = info.path();
        if (parent == current)
            return {};
        current = parent;
    }
}

std::optional<quint64> AvailableBytes(const QString &path)
{
    const QString folder = NearestExistingFolder(path);
    if (folder.isEmpty())
        return std::nullopt;
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return std::nullopt;
    // f_bavail counts blocks open to unprivileged users, in units of f_frsize: 1000 blocks of 4096
    // give 4096000 bytes. Widening both factors first keeps the product in 64 bits.
    return quint64(fs.f_bavail) * quint64(fs.f_frsize);
}

QString MountPoint(const QString &path)
{
    QString current = NearestExistingFolder(path);
    if (current.isEmpty())
        return {};
    struct stat st {};
    if (::stat(QFile::encodeName(current).constData(), &st) != 0)
        return {};
    // Climbs while the parent is on the same device; the last folder before the device changes is
    // the mount point.
    const dev_t device = st.st_dev;
    while (current != QLatin1String("/")) {
        const QString parent = QFileInfo(current).path();
        struct stat up {};
        if (::stat(QFile::encodeName(parent).constData(), &up) != 0 || up.st_dev != device)
            break;
        current = parent;
    }
    return current;
}

std::optional<qint64> BirthTime(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct statx sx {};
    if (::statx(AT_FDCWD, name.constData(), 0, STATX_BTIME | STATX_MTIME, &sx) == 0) {
        // statx can succeed without a birth time; the mask tells whether the field was filled.
        const statx_timestamp &ts = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_mtime;
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return std::nullopt;
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

} // namespace FileSystem
