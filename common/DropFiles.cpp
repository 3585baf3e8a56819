/*
 * Packs file names into one byte block and unpacks them again. Both directions share a layout in
 * which the header gives the start of the names and their encoding, and an empty name ends the
 * list. MakeDropFiles looks at all names before writing, since one encoding serves the whole
 * block, while ParseDropFiles checks the block's bounds as it reads.
 */
#include "DropFiles.h"

#include "Cp1251.h"

#include <QtEndian>

namespace {

bool fitsCp1251(const QString &name)
{
    // A name fits when it survives the way there and back unchanged.
    return fromCp1251(toCp1251(name)) == name;
}

void putDword(QByteArray &block, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, block.data() + offset);
}

} // namespace

std::optional<QByteArray> MakeDropFiles(const QStringList &names)
{
    bool wide = false;
    for (const QString &name : names) {
        // An empty name would read as the end of the list, and a zero inside a name would cut it
        // short.
        if (name.isEmpty() || name.contains(QChar(0)))
            return std::nullopt;
        wide = wide || !fitsCp1251(name);
    }
    QByteArray block(kDropFilesHeaderBytes, '\0');
    putDword(block, 0, quint32(kDropFilesHeaderBytes));
    putDword(block, 16, wide ? 1 : 0);
    for (const QString &name : names) {
        if (wide) {
            for (QChar c : name) {
                char unit[2];
                qToLittleEndian(c.unicode(), unit);
                block.append(unit, 2);
            }
            block.append(2, '\0');
        } else {
            block.append(toCp1251(name));
            block.append('\0');
        }
        if (block.size() > kMaxDropFilesBytes)
            return std::nullopt;
    }
    // The names "a" and "b" give 24 + 2 + 2 + 1 = 29 bytes, or 24 + 4 + 4 + 2 = 34 when wide.
    block.append(wide ? 2 : 1, '\0');
    if (block.size() > kMaxDropFilesBytes)
        return std::nullopt;
    return block;
}

std::optional<QStringList> ParseDropFiles(const QByteArray &block)
{
    // The wide flag ends at byte 20, so shorter blocks cannot be read.
    if (block.size() < 20 || block.size() > kMaxDropFilesBytes)
        return std::nullopt;
    const quint32 offset = qFromLittleEndian<quint32>(block.constData());
    const bool wide = qFromLittleEndian<quint32>(block.constData() + 16) != 0;
    if (offset < 20 || offset >= quint32(block.size()))
        return std::nullopt;
    QStringList names;
    const qsizetype unitBytes = wide ? 2 : 1;
    qsizetype at = offset;
    for (;;) {
        // Find the end of this name; none inside the block means a damaged block.
        qsizetype end = at;
        while (end + unitBytes <= block.size()
               && (wide ? qFromLittleEndian<quint16>(block.constData() + end) != 0 : block.at(end) != '\0'))
            end += unitBytes;
        if (end + unitBytes > block.size())
            return std::nullopt;
        // The empty name is the only way out with a result.
        if (end == at)
            return names;
        if (wide) {
            QString name;
            for (qsizetype unit = at; unit < end; unit += 2)
                name.append(QChar(qFromLittleEndian<quint16>(block.constData() + unit)));
            names.append(name);
        } else {
            names.append(fromCp1251(block.mid(at, end - at)));
        }
        at = end + unitBytes;
    }
}

QEvent::Type DropFilesEvent::eventType()
{
    // Registered at the first call and kept, so every event carries the same number.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}
