/*
 * Works out where a program's autostart entry lives, and reads, writes or removes it there. The
 * file on disk is the only state: IsAutostartEnabled parses it afresh on each call, and
 * SetAutostart creates or removes it. Both take the path from AutostartFile, and the check expects
 * exactly the program path that AutostartEntryText puts into Exec, so the two must change
 * together.
 */
#include "Autostart.h"

#include "AtomicFile.h"
#include "DesktopEntry.h"
#include "FileOps.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace {

// A desktop entry of a few lines; anything much larger is no entry of ours.
constexpr qint64 kMaxEntryBytes = 64 * 1024;

// Gives the caller the code (0: done); true when it is 0.
bool outcome(int code, int *error)
{
    if (error)
        *error = code;
    return code == 0;
}

} // namespace

QString AutostartFolder()
{
    const QString config = XdgConfigHome();
    return config.isEmpty() ? QString() : QDir(config).filePath(QStringLiteral("autostart"));
}

QString AutostartFile(const AutostartEntry &entry)
{
    const QString folder = AutostartFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(entry.fileName);
}

QByteArray AutostartEntryText(const AutostartEntry &entry)
{
    const QString exec = DesktopExecArgument(entry.program);
    if (exec.isEmpty())
        return {};
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n")
        .arg(DesktopStringValue(entry.name), exec)
        .toUtf8();
}

bool IsAutostartEnabled(const AutostartEntry &entry)
{
    QByteArray bytes;
    if (!ReadRegularFile(AutostartFile(entry), kMaxEntryBytes, &bytes))
        return false;
    const auto keys = DesktopEntryKeys(bytes);
    if (!keys || keys->value(QStringLiteral("Hidden")) == QLatin1String("true"))
        return false;
    const auto exec = keys->constFind(QStringLiteral("Exec"));
    if (exec == keys->cend())
        return false;
    // Comparing the parsed arguments rather than the raw line lets another way of quoting pass,
    // while an extra argument still counts as off.
    const auto arguments = DesktopExecArguments(*exec);
    return arguments && *arguments == QStringList{entry.program};
}

bool SetAutostart(const AutostartEntry &entry, bool on, int *error)
{
    const QString file = AutostartFile(entry);
    if (file.isEmpty())
        return outcome(ENOENT, error);
    struct stat st {};
    // lstat looks at a link itself, so a link that leads nowhere still counts as present and can
    // be removed.
    const bool present = ::lstat(QFile::encodeName(file).constData(), &st) == 0;
    if (!present && errno != ENOENT && errno != ENOTDIR)
        return outcome(errno, error);
    if (present && S_ISDIR(st.st_mode))
        return outcome(EISDIR, error);
    if (present && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return outcome(EEXIST, error);
    if (!on) {
        if (!present)
            return outcome(0, error);
        return FileOps::current().Remove(file, error);
    }
    // Built before the folder is made, so a refused program path leaves nothing on disk.
    const QByteArray text = AutostartEntryText(entry);
    if (text.isEmpty())
        return outcome(EINVAL, error);
    // mkpath only returns a bool. Clearing errno first keeps an older error from being reported as
    // its cause.
    errno = 0;
    if (!QDir().mkpath(AutostartFolder()))
        return outcome(errno != 0 ? errno : EACCES, error);
    // The entry belongs in this folder: a link is replaced, not written through to where it leads.
    if (present && S_ISLNK(st.st_mode) && !FileOps::current().Remove(file, error))
        return false;
    return WriteFileAtomically(file, text, error);
}
