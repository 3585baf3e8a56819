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

    const QByteArray fallback = "/tmp/" + QFile::encodeName(name) + '-' + QByteArray::number(::geteuid());
    if (::mkdir(fallback.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isOurFolder(fallback, true) ? QFile::decodeName(fallback) : QString();
}
