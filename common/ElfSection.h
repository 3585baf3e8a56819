#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;

// Reads one named section of an ELF file (32- or 64-bit, either byte order). Every offset and size
// taken from the file is checked against the file before it is used, so a truncated or damaged file
// gives nothing rather than a read outside it. Nothing as well for a section without contents in the
// file or one larger than `maxBytes`.
std::optional<QByteArray> ReadElfSection(QIODevice &file, const QByteArray &name, qint64 maxBytes);
std::optional<QByteArray> ReadElfSection(const QString &fileName, const QByteArray &name, qint64 maxBytes);
