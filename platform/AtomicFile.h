#pragma once

#include <QByteArray>
#include <QString>

// Replaces a file's content as one step: the bytes go to a temporary file in the same folder, which is
// flushed and renamed over the old file, so a crash in the middle leaves the previous file whole.
// The folder must exist. On failure returns false and leaves errno-style code in *error.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, int *error = nullptr);
