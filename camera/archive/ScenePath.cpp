/*
 * Turns camera settings and a moment into a scene's folder and file names, creating nothing. The
 * record folder is resolved first, and an empty result passes up through the callers as "nowhere".
 * Below that root, each name goes through safeName before it is joined.
 */
#include "archive/ScenePath.h"

#include "DelphiFormat.h"
#include "ExeDir.h"
#include "util/FilesUtils.h"

#include <QDir>
#include <QRegularExpression>

namespace {

QString safeName(QString name)
{
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    // Tested after the replacement: "../x" is already the harmless ".._x", so only a whole name
    // can still be special.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QStringLiteral("_");
    return name;
}

QString withTrailingSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

QString ResolvedRecordDir(const QString &recordDir)
{
    if (recordDir.isEmpty() || !WindowsDrive(recordDir).isEmpty())
        return {};
    return QDir::isAbsolutePath(recordDir) ? recordDir : ExePath(recordDir);
}

QString CameraRecordFolder(const QString &recordDir, const QString &cameraName)
{
    const QString root = ResolvedRecordDir(recordDir);
    if (root.isEmpty())
        return {};
    return withTrailingSlash(root) + safeName(cameraName) + QLatin1Char('/');
}

SceneFiles SceneFilesFor(const QString &recordDir, const QString &cameraName, const QString &dirNameFormat,
                         const QDateTime &time, const QLocale &locale)
{
    QString pattern = dirNameFormat.trimmed();
    if (pattern.isEmpty())
        pattern = QLatin1String(kDefaultRecordDirNameFormat);
    QString folder = CameraRecordFolder(recordDir, cameraName);
    if (folder.isEmpty())
        return {};
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Formatting comes before splitting, so separators in the formatted text also make levels;
    // skipping empty parts keeps a doubled slash from adding a "_" folder.
    const QStringList levels = FormatDateTime(pattern, time, locale).split(separators, Qt::SkipEmptyParts);
    for (const QString &level : levels)
        folder += safeName(level) + QLatin1Char('/');
    // 14:05:09.037 gives "14-05-09 (037)"; scenes of the same millisecond share their names.
    const QString base = folder + safeName(FormatDateTime(QStringLiteral("hh-mm-ss (zzz)"), time, locale));
    return {folder, base + QStringLiteral(".dat"), base + QStringLiteral(".idx")};
}
