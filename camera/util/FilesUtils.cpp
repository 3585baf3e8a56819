/*
 * Creates, writes, removes, measures and names files and folders, and reports failure through
 * return values. Writing makes the missing folders first and then hands the bytes to the atomic
 * writer. The drive is read from the text of a path written for Windows and otherwise asked of the
 * file system layer, which also supplies free space and creation time. The search for a unique
 * name takes its test of existence as a parameter, so one way of counting serves different ideas
 * of which names are taken.
 */
#include "util/FilesUtils.h"

#include "AtomicFile.h"
#include "DelphiFormat.h"
#include "FileSystem.h"
#include "util/ByteSizeText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool isUncPath(const QString &path)
{
    return path.startsWith(QLatin1String("\\\\"));
}

} // namespace

bool CreateDirectoryTree(const QString &path)
{
    QString p = path;
    // The root "/" keeps its slash and so is not mistaken for an empty path.
    while (p.endsWith(QLatin1Char('/')) && p.size() > 1)
        p.chop(1);
    if (p.isEmpty())
        return false;
    // Shares are not folders of this machine: their first levels cannot be created.
    if (isUncPath(p))
        return false;
    // The closing slash lets the loop treat the last folder like the others: "/a/b/" yields "/a"
    // and then "/a/b". The slash at 0 is skipped, because the text before it is empty.
    p += QLatin1Char('/');
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p.at(i) != QLatin1Char('/') || i == 0)
            continue;
        const QString folder = p.left(i);
        if (QFileInfo(folder).isDir())
            continue;
        // A failed mkdir is accepted when the folder exists by now, as when another thread or
        // process made it after the test above.
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            return false;
    }
    return true;
}

bool WriteFileCreatingFolders(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && !CreateDirectoryTree(folder))
        return false;
    return WriteFileAtomically(path, bytes);
}

bool RemoveFile(const QString &path)
{
    return QFile::remove(path);
}

quint64 GetFileSize64(const QString &path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'))) {
        const QFileInfoList matches = QDir(info.path()).entryInfoList({name}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        return matches.isEmpty() ? 0 : quint64(matches.first().size());
    }
    // A folder has no size here: it answers 0, like a missing file.
    return info.isFile() ? quint64(info.size()) : 0;
}

QString FormatByteSize(qint64 bytes)
{
    return ByteSizeText(bytes, {" Байт", " Кбайт", " МБайт", " ГБайт", " ТБайт"});
}

QString WindowsDrive(const QString &path)
{
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        return path.left(2);
    if (isUncPath(path)) {
        // \\server\share, without the backslash that follows the share name.
        const qsizetype serverEnd = path.indexOf(QLatin1Char('\\'), 2);
        if (serverEnd < 0)
            return path;
        // For \\nas\video\a.avi the server ends at 5 and the share at 11, so the first 11
        // characters remain: \\nas\video. A path that stops at the server or the share is returned
        // whole.
        const qsizetype shareEnd = path.indexOf(QLatin1Char('\\'), serverEnd + 1);
        return shareEnd < 0 ? path : path.left(shareEnd);
    }
    return {};
}

QString ExtractDrive(const QString &path)
{
    const QString drive = WindowsDrive(path);
    return drive.isEmpty() ? FileSystem::MountPoint(path) : drive;
}

QString ExtractFileNameNoExt(const QString &path)
{
    // Without a slash the index is -1 and the whole text is the name. Just the last extension
    // goes: "a.tar.gz" gives "a.tar", and ".cfg" gives an empty text.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

quint64 GetDiskFreeSpace64(const QString &path)
{
    return DiskFreeSpace(path).value_or(0);
}

std::optional<quint64> DiskFreeSpace(const QString &path)
{
    return FileSystem::AvailableBytes(path);
}

QString MakeUniqueFileName(const QString &wanted)
{
    return MakeUniqueFileName(wanted, [](const QString &path) { return QFileInfo::exists(path); });
}

QString MakeUniqueFileName(const QString &wanted, const std::function<bool(const QString &path)> &exists)
{
    QString path = wanted;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const QFileInfo info(path);
    const QString folder = info.path();
    // In a folder that does not exist no name can be taken, so the caller's test is not even
    // asked.
    if (!QFileInfo(folder).isDir())
        return wanted;

    const QString fileName = info.fileName();
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString name = dot >= 0 ? fileName.left(dot) : fileName;
    const QString ext = dot >= 0 ? fileName.mid(dot) : QString();

    // Finds where the closing run of digits begins. "cam7.avi" splits into "cam" and 7, so the
    // first candidate is "cam (8).avi". A name of digits alone stays whole and counts from 0:
    // "2024.avi" leads to "2024 (1).avi". Digits of other scripts are left in the base.
    qsizetype baseEnd = name.size();
    while (baseEnd > 0 && name.at(baseEnd - 1).isDigit() && name.at(baseEnd - 1).unicode() < 128)
        --baseEnd;
    QString base = name;
    qint64 number = 0;
    if (baseEnd > 0 && baseEnd < name.size()) {
        base = name.left(baseEnd);
        // 18 digits always fit a qint64, with ample room for counting on.
        number = name.mid(baseEnd, 18).toLongLong();
    }

    QString result = wanted;
    // A bare name has the folder "." but gets no prefix, so the result is bare too, while
    // "./a.avi" keeps its "./".
    const QString prefix = folder == QLatin1String(".") && !path.contains(QLatin1Char('/')) ? QString() : folder + QLatin1Char('/');
    // The loop ends only when the test answers false, so a test that never does would keep it
    // running.
    while (exists(result)) {
        ++number;
        result = prefix + base + QStringLiteral(" (") + QString::number(number) + QLatin1Char(')') + ext;
    }
    return result;
}

QString MakeValidFileName(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        switch (c.unicode()) {
        // The full stop is replaced as well: "clip.avi" becomes "clip_avi", so an extension has to
        // be added after this call.
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|': case '.':
            c = QLatin1Char('_');
            break;
        default:
            if (c.category() == QChar::Other_Control)
                c = QLatin1Char('_');
            break;
        }
    }
    return out;
}

QDateTime GetFileCreationTime(const QString &path)
{
    const QDateTime made = FileCreationTime(path);
    return made.isValid() ? made : DayNumberToDateTime(0);
}

QDateTime FileCreationTime(const QString &path)
{
    const std::optional<qint64> made = FileSystem::BirthTime(path);
    if (!made)
        return {};
    // A DOS time counts seconds in steps of two. Local time lies an even number of seconds from UTC, so the
    // step is taken on the moment itself: one conversion to local time (the retention thread asks for every
    // file of a camera's folder), and no second one from the local fields, which a repeated hour would
    // make ambiguous.
    constexpr qint64 kStepMs = 2000;
    // The second remainder keeps the value within 0 to 1999 for moments before 1970 too, so the
    // time is always rounded down: 5300 gives 1300 and becomes 4000, and -500 gives 1500 and
    // becomes -2000.
    const qint64 into = ((*made % kStepMs) + kStepMs) % kStepMs;
    return QDateTime::fromMSecsSinceEpoch(*made - into);
}
