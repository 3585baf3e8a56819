#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// File-system facts that only the operating system can tell.
namespace FileSystem {

// The nearest folder at or above the path that exists ("" for a relative or empty path).
QString NearestExistingFolder(const QString &path);

// Bytes the caller may still write on the file system of the nearest existing folder; nothing when
// there is no such folder (a relative or empty path) or the file system cannot tell.
std::optional<quint64> AvailableBytes(const QString &path);

// The folder where the file system of the nearest existing folder is mounted ("" when there is none).
QString MountPoint(const QString &path);

// When the file was made, in milliseconds since the epoch: its birth time where the file system records
// it, else its last modification. Nothing when the file does not exist.
std::optional<qint64> BirthTime(const QString &path);

} // namespace FileSystem
