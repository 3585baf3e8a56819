#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// File and folder routines shared by the camera engine, the views and the programs. None of them raises
// for a missing file or folder; they answer false, 0 or an empty text.

// Creates every missing folder of the path; false for an empty path or when a creation fails.
bool CreateDirectoryTree(const QString &path);

// Replaces a file's content as one step (WriteFileAtomically), creating its missing folders first. False
// when a folder cannot be made or the write fails; the old file is then left as it was.
bool WriteFileCreatingFolders(const QString &path, const QByteArray &bytes);

bool RemoveFile(const QString &path);

// Size of the file the path names (the first match in name order when the name is a pattern with * or
// ?); 0 when nothing is found.
quint64 GetFileSize64(const QString &path);

// Byte count as text with Russian unit words: "512 Байт", "0,5 Кбайт", "1,5 МБайт".
QString FormatByteSize(qint64 bytes);

// The drive part of a path: "C:" for a drive letter, "\\server\share" for a share, and for a Linux
// path the mount point of the file system that holds it.
QString ExtractDrive(const QString &path);

// The drive letter ("C:") or share ("\\server\share") that begins a path written for Windows; "" for
// any other path. Such a place does not exist on this machine.
QString WindowsDrive(const QString &path);

// The file name without folder and extension.
QString ExtractFileNameNoExt(const QString &path);

// Bytes the caller may write on the file system that holds the path (its nearest existing folder);
// 0 when it cannot be found.
quint64 GetDiskFreeSpace64(const QString &path);
// The same reading, with nothing when it cannot be found: a rule that acts on low free space must not
// take "unknown" for "none".
std::optional<quint64> DiskFreeSpace(const QString &path);

// The wanted name when no such file exists; otherwise the first free "<base> (<n>)<ext>", counting on
// from a number the name already ends with.
QString MakeUniqueFileName(const QString &wanted);
// The same with the caller's test of existence (the configurator's ignores letter case).
QString MakeUniqueFileName(const QString &wanted, const std::function<bool(const QString &path)> &exists);

// Every character that cannot stand in a file name on Windows, the full stop and every control character
// (a tab, a line break) replaced by "_".
QString MakeValidFileName(const QString &text);

// When the file was made, in local time and on the two-second grain of a DOS time; day 0
// (1899-12-30 00:00) when the file is not found, which makes it older than anything.
QDateTime GetFileCreationTime(const QString &path);
// The same time, but invalid when the file is not found (it vanished, so it is older than nothing).
QDateTime FileCreationTime(const QString &path);
