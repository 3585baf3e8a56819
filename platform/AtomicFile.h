#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The file that a write to `path` replaces, as one text for every spelling of it: the path made
// absolute, its folder resolved to its real place, and a symbolic link at the end followed to its
// final target (a relative target read from the link's folder). A link that leads nowhere resolves
// to where it points; a loop of links is left as it stands.
QString ResolvedFilePath(const QString &path);

// Replaces a file's content as one step: the bytes go to a temporary file in the same folder, which is
// flushed and renamed over the old file, so a crash in the middle leaves the previous file whole.
// The new file keeps the owner (where this process may set it) and the permissions of the file it
// replaces; a file that did not exist gets 0666 less the umask, as any file the user makes. Only a
// regular file is replaced: a FIFO, a device or a folder in its place is refused (EINVAL, EISDIR).
// A symbolic link is written through: its target gets the content, and the link stays. A file that
// may not be written (no write permission bit at all, or none for this process) is refused with
// EACCES, even for an account that could replace it anyway, as a read-only file is refused.
// The folder must exist. On failure returns false and leaves errno-style code in *error.
// Goes through the file-operations seam (FileOps::current().Replace), so tests can make it fail.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, int *error = nullptr);

// The replacement itself, on the real file system (what the system's FileOps::Replace does).
bool ReplaceFileOnDisk(const QString &path, const QByteArray &bytes, int *error = nullptr);

// Writes every byte to the open file descriptor and flushes it to the disk; false, with errno set, when
// that fails.
bool WriteAllAndSync(int fd, const QByteArray &bytes);
