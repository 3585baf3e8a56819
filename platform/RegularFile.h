#pragma once

#include <QByteArray>
#include <QString>

// Files named by configuration may be anything on this system: a folder, a FIFO whose open would block
// the GUI thread, a device. These helpers only ever touch regular files (a symbolic link counts as what
// it points to).

// True when the path names an existing regular file.
bool IsRegularFile(const QString &path);

// Reads a whole regular file of at most maxBytes bytes. False, and *bytes empty, when the path names no
// regular file, the file is larger, or it cannot be read.
bool ReadRegularFile(const QString &path, qint64 maxBytes, QByteArray *bytes);
