#pragma once

// The input form of the fuzz targets that read a scene pair: the first two bytes (little-endian, taken
// modulo the rest's length + 1) split the rest into the data file and the index file, which are written
// into a temporary folder for the target to read.

#include "image/JpegCodec.h"
#include "RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace fuzzscene {

inline QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Loads the codec with its registry value kept in the temporary folder; traps when it is missing.
inline void InitCodec()
{
    RegistryStore registry(QDir(workDir().path()).filePath(QStringLiteral("registry.ini")));
    if (!InitJpegCodec(kJpegCodecLibrary, registry))
        __builtin_trap();
}

struct Pair
{
    QString dataName;
    QString indexName;
    // Bytes in the data file.
    size_t dataBytes = 0;
};

inline bool writeFile(const QString &path, const char *data, qsizetype size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(data, size) == size;
}

// Writes the pair; false for inputs shorter than the two split bytes. Traps when the files cannot be
// written.
inline bool WritePair(const uint8_t *data, size_t size, Pair *pair)
{
    if (size < 2)
        return false;
    const size_t rest = size - 2;
    const size_t split = (size_t(data[0]) | size_t(data[1]) << 8) % (rest + 1);
    const auto *bytes = reinterpret_cast<const char *>(data + 2);
    const QDir dir(workDir().path());
    pair->dataName = dir.filePath(QStringLiteral("scene.dat"));
    pair->indexName = dir.filePath(QStringLiteral("scene.idx"));
    pair->dataBytes = split;
    if (!writeFile(pair->dataName, bytes, qsizetype(split)) || !writeFile(pair->indexName, bytes + split, qsizetype(rest - split)))
        __builtin_trap();
    return true;
}

} // namespace fuzzscene
