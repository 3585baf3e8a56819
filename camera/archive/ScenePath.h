#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Where a camera's scenes lie: <RecordDir>/<camera name>/<F>/<N>.dat and <N>.idx, F being the scene's
// time in the camera's folder-name pattern ("yyyy-mm-dd" by default; a backslash or slash in it makes
// several folder levels) and N the time as "hh-mm-ss (zzz)". Names from the camera's settings never
// become "..", "." or extra separators, so a scene cannot land outside the camera's folder.

inline constexpr const char *kDefaultRecordDirNameFormat = "yyyy-mm-dd";

struct SceneFiles
{
    QString folder;          // with a trailing "/"
    QString dataFileName;
    QString indexFileName;
};

// The camera's own folder below the record folder, with a trailing "/"; the retention thread works here.
QString CameraRecordFolder(const QString &recordDir, const QString &cameraName);

SceneFiles SceneFilesFor(const QString &recordDir, const QString &cameraName, const QString &dirNameFormat,
                         const QDateTime &time, const QLocale &locale = QLocale());
