#include "RuntimeFolder.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A real folder (not a link) of ours that we can write to. With `privateOnly`, group and others must
// have no access at all, so no one else can claim a name in it or talk to a socket there.
bool isOurFolder(const QByteArray &path, bool privateOnly)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if (privateOnly && (st.st_mode & 077) != 0)
        return false;
    return ::access(path.constData(), W_OK | X_OK) == 0;
}

} // namespace

QString PrivateRuntimeFolder(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && runtime.startsWith('/') && isOurFolder(runtime, false))
        return QFile::decodeName(runtime);
    return PrivateTempFolder(name);
}

QString PrivateTempFolder(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')))
        return {};
    QByteArray temp = qgetenv("TMPDIR");
    struct stat st {};
    if (!temp.startsWith('/') || ::stat(temp.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        temp = "/tmp";
    while (temp.size() > 1 && temp.endsWith('/'))
        temp.chop(1);
    const QByteArray folder = temp + '/' + QFile::encodeName(name) + '-' + QByteArray::number(::geteuid());
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isOurFolder(folder, true) ? QFile::decodeName(folder) : QString();
}
