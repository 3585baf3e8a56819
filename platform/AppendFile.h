#pragma once

#include <QByteArray>
#include <QString>

// Appends the bytes at the end of the file, creating the file when it is missing (not its folder).
// The bytes go out in one write on a file opened for appending, so lines that several processes append
// to one file at the same time never overwrite or split one another. False when the file cannot be
// opened or not every byte was written.
bool AppendToFile(const QString &path, const QByteArray &bytes);
