#include "FileOps.h"

#include "AtomicFile.h"
#include "FolderListing.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files may be written from any thread, so the pointer is read atomically; tests set it while no other
// thread writes.
std::atomic<FileOps *> g_current{nullptr};

bool failWith(int code, int *error)
{
    if (error)
        *error = code;
    return false;
}

bool succeed(int *error)
{
    if (error)
        *error = 0;
    return true;
}

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/'));
}

bool entryExists(const QByteArray &path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

} // namespace

FileOps &FileOps::current()
{
    FileOps *ops = g_current.load();
    return ops ? *ops : SystemFileOps::instance();
}

void FileOps::setCurrent(FileOps *ops)
{
    g_current.store(ops);
}

SystemFileOps &SystemFileOps::instance()
{
    static SystemFileOps ops;
    return ops;
}

bool SystemFileOps::ExistsNoCase(const QString &folder, const QString &name, QString *found)
{
    if (!isPlainName(name))
        return false;
    // The exact spelling first: it also finds what a listing leaves out (a symbolic link, a pipe), which
    // takes the name all the same.
    const QString exact = QDir(folder).filePath(name);
    QString path = entryExists(QFile::encodeName(exact)) ? exact : FolderListing::FindEntryNoCase(folder, name);
    if (path.isEmpty())
        return false;
    if (found)
        *found = path;
    return true;
}

bool SystemFileOps::MoveNoReplace(const QString &from, const QString &to, int *error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return succeed(error);
    if (errno != EINVAL && errno != ENOSYS)
        return failWith(errno, error);
    // A file system without the exclusive rename: a hard link takes the new name only if it is free.
    if (::link(source.constData(), target.constData()) == 0) {
        if (::unlink(source.constData()) == 0)
            return succeed(error);
        const int code = errno;
        ::unlink(target.constData());
        return failWith(code, error);
    }
    if (errno == EEXIST || (errno != EPERM && errno != ENOTSUP && errno != EOPNOTSUPP))
        return failWith(errno, error);
    // Nor hard links: look first, then rename (the narrow gap between the two is accepted here only).
    if (entryExists(target))
        return failWith(EEXIST, error);
    if (::rename(source.constData(), target.constData()) != 0)
        return failWith(errno, error);
    return succeed(error);
}

bool SystemFileOps::Remove(const QString &path, int *error)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return failWith(errno, error);
    if (S_ISDIR(st.st_mode))
        return failWith(EISDIR, error);
    if (::unlink(name.constData()) != 0)
        return failWith(errno, error);
    return succeed(error);
}

bool SystemFileOps::Replace(const QString &path, const QByteArray &bytes, int *error)
{
    return ReplaceFileOnDisk(path, bytes, error);
}

bool SystemFileOps::CreateExclusive(const QString &path, const QByteArray &bytes, int *error)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return failWith(errno, error);
    const auto undo = [&](int code) {
        ::close(fd);
        ::unlink(name.constData());
        return failWith(code, error);
    };
    if (!WriteAllAndSync(fd, bytes))
        return undo(errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(name.constData());
        return failWith(code, error);
    }
    return succeed(error);
}
