#include "SystemFacts.h"

#include <QFile>

#include <limits>
#include <vector>

#include <unistd.h>

QString RunningProgramPath()
{
    // readlink does not say whether it cut the name, so grow the buffer until the name fits.
    std::vector<char> buffer(512);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return {};
        if (size_t(length) < buffer.size())
            return QFile::decodeName(QByteArray(buffer.data(), qsizetype(length)));
        if (buffer.size() >= (size_t(1) << 20))
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

namespace {

// "MemTotal:       16314780 kB" -> bytes; nothing for another key or a value that is not a count.
std::optional<qint64> meminfoBytes(const QByteArray &line, const QByteArray &key)
{
    if (!line.startsWith(key + ':'))
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(key.size() + 1).simplified().split(' ');
    bool ok = false;
    const qint64 value = fields.value(0).toLongLong(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    const bool kilobytes = fields.value(1) == "kB";
    if (kilobytes && value > std::numeric_limits<qint64>::max() / 1024)
        return std::nullopt;
    return kilobytes ? value * 1024 : value;
}

} // namespace

std::optional<PhysicalMemory> ReadPhysicalMemory(const QString &meminfoPath)
{
    QFile file(meminfoPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // /proc files report no size; the few keys we need stand in the first lines.
    const QByteArray text = file.read(64 * 1024);
    std::optional<qint64> total, available, free;
    for (const QByteArray &line : text.split('\n')) {
        if (!total)
            total = meminfoBytes(line, "MemTotal");
        if (!available)
            available = meminfoBytes(line, "MemAvailable");
        if (!free)
            free = meminfoBytes(line, "MemFree");
    }
    if (!total)
        return std::nullopt;
    return PhysicalMemory{*total, available ? *available : free.value_or(0)};
}
