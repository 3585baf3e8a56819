/*
 * Finds a section of an ELF file by its name and returns its bytes. The identification bytes come
 * first, because they settle the field widths and byte order with which a Reader decodes
 * everything after them. The file header then leads to the section table, the table to the section
 * that holds the names, and a walk over the table compares each name with the wanted one. A failed
 * check along the way ends the search without a result.
 */
#include "ElfSection.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr quint32 kSectionWithoutBytes = 8; // SHT_NOBITS
constexpr quint16 kExtendedIndex = 0xFFFF;  // SHN_XINDEX
// Far more than any real program has; keeps a damaged count from making us read for ever.
constexpr quint64 kMaxSections = 1 << 20;

// Bounds-checked reads from the device, and decoding of integers in the file's width and byte
// order. It keeps a reference, so the device must outlive it.
class Reader
{
public:
    Reader(QIODevice &file, bool is64, bool bigEndian) : m_file(file), m_is64(is64), m_bigEndian(bigEndian)
    {
        // The size is taken once; all later bounds checks rest on it.
        m_size = quint64(qMax<qint64>(0, file.size()));
    }

    quint64 size() const { return m_size; }

    // Exactly `length` bytes at `offset`, or nothing when they are not all in the file.
    std::optional<QByteArray> read(quint64 offset, quint64 length) const
    {
        // Written as a subtraction because offset + length could wrap around. In a file of 100
        // bytes, 20 bytes at offset 90 fail, as only 10 are left.
        if (offset > m_size || length > m_size - offset)
            return std::nullopt;
        if (!m_file.seek(qint64(offset)))
            return std::nullopt;
        QByteArray bytes = m_file.read(qint64(length));
        if (quint64(bytes.size()) != length)
            return std::nullopt;
        return bytes;
    }

    // Does not check the offset: the caller must hold enough bytes. A width other than 2 or 4 is
    // read as 8.
    quint64 field(const QByteArray &bytes, qsizetype offset, int width) const
    {
        const char *at = bytes.constData() + offset;
        switch (width) {
        case 2:
            return m_bigEndian ? qFromBigEndian<quint16>(at) : qFromLittleEndian<quint16>(at);
        case 4:
            return m_bigEndian ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
        default:
            return m_bigEndian ? qFromBigEndian<quint64>(at) : qFromLittleEndian<quint64>(at);
        }
    }
    // A field that is 32 bits wide in 32-bit files and 64 bits in 64-bit files.
    quint64 word(const QByteArray &bytes, qsizetype offset32, qsizetype offset64) const
    {
        return m_is64 ? field(bytes, offset64, 8) : field(bytes, offset32, 4);
    }
    bool is64() const { return m_is64; }

private:
    QIODevice &m_file;
    bool m_is64;
    bool m_bigEndian;
    quint64 m_size = 0;
};

// The fields needed here, in types wide enough for both 32- and 64-bit files.
struct SectionHeader
{
    // Offset of the name within the names section, not the name itself.
    quint32 name = 0;
    quint32 type = 0;
    quint64 offset = 0;
    quint64 size = 0;
    // Used only from the first header, where it can stand for the names section's index.
    quint32 link = 0;
};

std::optional<SectionHeader> sectionHeader(const Reader &reader, quint64 tableOffset, quint64 entrySize,
                                           quint64 index)
{
    // The step is the file's own entry size, which may exceed the fields known here. The caller
    // has made sure it is not smaller, so the field reads below stay inside the bytes.
    const std::optional<QByteArray> bytes = reader.read(tableOffset + index * entrySize, entrySize);
    if (!bytes)
        return std::nullopt;
    SectionHeader header;
    header.name = quint32(reader.field(*bytes, 0, 4));
    header.type = quint32(reader.field(*bytes, 4, 4));
    header.offset = reader.word(*bytes, 16, 24);
    header.size = reader.word(*bytes, 20, 32);
    header.link = quint32(reader.field(*bytes, reader.is64() ? 40 : 24, 4));
    return header;
}

} // namespace

std::optional<QByteArray> ReadElfSection(QIODevice &file, const QByteArray &name, qint64 maxBytes)
{
    if (!file.isOpen() || name.isEmpty())
        return std::nullopt;
    // The identification is read as plain bytes, so the width and order given to this reader do
    // not matter.
    Reader probe(file, false, false);
    const std::optional<QByteArray> ident = probe.read(0, 16);
    if (!ident || !ident->startsWith("\x7F" "ELF"))
        return std::nullopt;
    const char elfClass = ident->at(4);
    const char byteOrder = ident->at(5);
    if ((elfClass != 1 && elfClass != 2) || (byteOrder != 1 && byteOrder != 2))
        return std::nullopt;
    const Reader reader(file, elfClass == 2, byteOrder == 2);
    const std::optional<QByteArray> header = reader.read(0, reader.is64() ? 64 : 52);
    if (!header)
        return std::nullopt;
    const quint64 tableOffset = reader.word(*header, 32, 40);
    const quint64 entrySize = reader.field(*header, reader.is64() ? 58 : 46, 2);
    quint64 count = reader.field(*header, reader.is64() ? 60 : 48, 2);
    quint64 namesIndex = reader.field(*header, reader.is64() ? 62 : 50, 2);
    // The lower bound covers every field that sectionHeader reads, and keeps the division below
    // from meeting a zero.
    if (tableOffset == 0 || entrySize < quint64(reader.is64() ? 64 : 40))
        return std::nullopt;

    // Large files keep the real count and the names section's index in the first section header.
    const std::optional<SectionHeader> first = sectionHeader(reader, tableOffset, entrySize, 0);
    if (!first)
        return std::nullopt;
    if (count == 0)
        count = first->size;
    if (namesIndex == kExtendedIndex)
        namesIndex = first->link;
    // The first header was read, so the table starts inside the file and the subtraction cannot
    // wrap. With 10000 bytes, a table at 8000 and entries of 64, at most 31 sections are accepted.
    if (count > kMaxSections || count > (reader.size() - tableOffset) / entrySize || namesIndex >= count)
        return std::nullopt;

    const std::optional<SectionHeader> names = sectionHeader(reader, tableOffset, entrySize, namesIndex);
    if (!names || names->type == kSectionWithoutBytes)
        return std::nullopt;
    // With the closing zero included, ".text" does not match the beginning of ".text.hot".
    const QByteArray wanted = name + '\0';
    for (quint64 index = 0; index < count; ++index) {
        const std::optional<SectionHeader> section = sectionHeader(reader, tableOffset, entrySize, index);
        if (!section)
            return std::nullopt;
        // A name outside the names section cannot match; skipping it also keeps the next
        // subtraction from wrapping.
        if (section->name >= names->size)
            continue;
        // Cut at the end of the names section; a shortened piece can never equal the wanted name.
        const quint64 nameLength = qMin<quint64>(quint64(wanted.size()), names->size - section->name);
        if (names->offset > reader.size() || section->name > reader.size() - names->offset)
            return std::nullopt;
        // A failed read compares as unequal too, and the walk goes on.
        if (reader.read(names->offset + section->name, nameLength) != wanted)
            continue;
        // The first section with the name decides; if its contents cannot be given, no later one
        // is tried.
        if (section->type == kSectionWithoutBytes || maxBytes < 0 || section->size > quint64(maxBytes))
            return std::nullopt;
        return reader.read(section->offset, section->size);
    }
    return std::nullopt;
}

std::optional<QByteArray> ReadElfSection(const QString &fileName, const QByteArray &name, qint64 maxBytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return ReadElfSection(file, name, maxBytes);
}
