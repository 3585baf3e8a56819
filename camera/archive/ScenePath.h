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

// The record folder as this machine uses it: a relative one lies below `<exe dir>`, as the suite's other
// relative paths do. A folder named by a Windows drive letter or share (a camera file carried over
// from Windows, "D:\Video") is nowhere on this machine: "".
QString ResolvedRecordDir(const QString &recordDir);

// The camera's own folder below the record folder, with a trailing "/"; the retention thread works here.
// "" when the record folder is nowhere.
QString CameraRecordFolder(const QString &recordDir, const QString &cameraName);

// All three empty when the record folder is nowhere.
SceneFiles SceneFilesFor(const QString &recordDir, const QString &cameraName, const QString &dirNameFormat,
                         const QDateTime &time, const QLocale &locale = QLocale());
