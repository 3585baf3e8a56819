/*
 * Builds small ELF images in memory and overwrites single fields in them. MakeElf gathers the
 * section bytes and the name table first, because the ELF header in front has to state where the
 * section header table starts. Offsets count from the start of the file, so the header size is
 * added to each position in the body. SectionHeaderOffset and the Patch functions work on 64-bit
 * little-endian images only, whatever layouts MakeElf can produce.
 */
#include "ElfTestFile.h"

#include <QtEndian>

namespace {

class Writer
{
public:
    explicit Writer(ElfLayout layout) : m_layout(layout) {}

    // The width may be at most 8, the size of the buffer. For 0x0102 in two bytes, big-endian
    // shifts by 8 then 0 and gives 01 02; little-endian gives 02 01.
    void put(QByteArray &out, quint64 value, int width) const
    {
        char bytes[8];
        for (int i = 0; i < width; ++i) {
            const int shift = m_layout.bigEndian ? (width - 1 - i) * 8 : i * 8;
            bytes[i] = char((value >> shift) & 0xFF);
        }
        out.append(bytes, width);
    }
    // For fields whose size follows the ELF class: 8 bytes in a 64-bit file, 4 in a 32-bit one.
    void word(QByteArray &out, quint64 value) const { put(out, value, m_layout.is64 ? 8 : 4); }

private:
    ElfLayout m_layout;
};

} // namespace

QByteArray MakeElf(const QList<QPair<QByteArray, QByteArray>> &sections, ElfLayout layout)
{
    const Writer w(layout);
    // These sizes must match the bytes written below, or every offset computed from them is off.
    const int headerSize = layout.is64 ? 64 : 52;
    const int entrySize = layout.is64 ? 64 : 40;

    QByteArray body;
    QList<quint64> offsets;
    // The leading zero makes name offset 0 the empty name, which section 0 uses.
    QByteArray names("\0", 1);
    QList<quint32> nameOffsets;
    for (const auto &[name, bytes] : sections) {
        // Alignment is that of the file offset, not of the body: after a 52-byte header the first
        // section starts at 56.
        while ((headerSize + body.size()) % 8)
            body.append('\0');
        offsets.append(quint64(headerSize + body.size()));
        body.append(bytes);
        nameOffsets.append(quint32(names.size()));
        names.append(name).append('\0');
    }
    const quint32 namesName = quint32(names.size());
    names.append(".shstrtab").append('\0');
    const quint64 namesOffset = quint64(headerSize + body.size());
    body.append(names);
    while ((headerSize + body.size()) % 8)
        body.append('\0');
    const quint64 tableOffset = quint64(headerSize + body.size());
    // The empty section 0 and the name table are added, so given section i has header i + 1 and
    // the names have count - 1.
    const int count = int(sections.size()) + 2;

    // The literal is split because E is a hex digit and would otherwise join the \x escape.
    QByteArray elf("\x7F" "ELF", 4);
    elf.append(char(layout.is64 ? 2 : 1)).append(char(layout.bigEndian ? 2 : 1)).append(char(1));
    // Fills the identification up to 16 bytes.
    elf.append(9, '\0');
    w.put(elf, 2, 2);                       // type: executable
    w.put(elf, layout.is64 ? 62 : 3, 2);    // machine
    w.put(elf, 1, 4);                       // version
    w.word(elf, 0);                         // entry
    w.word(elf, 0);                         // program headers
    w.word(elf, tableOffset);               // section headers
    w.put(elf, 0, 4);                       // flags
    w.put(elf, quint64(headerSize), 2);
    w.put(elf, 0, 2);
    w.put(elf, 0, 2);
    w.put(elf, quint64(entrySize), 2);
    w.put(elf, quint64(count), 2);
    w.put(elf, quint64(count - 1), 2);      // names section index
    elf.append(body);

    auto header = [&](quint32 name, quint32 type, quint64 offset, quint64 size) {
        const qsizetype start = elf.size();
        w.put(elf, name, 4);
        w.put(elf, type, 4);
        w.word(elf, 0); // flags
        w.word(elf, 0); // address
        w.word(elf, offset);
        w.word(elf, size);
        w.put(elf, 0, 4); // link
        w.put(elf, 0, 4); // info
        w.word(elf, 1);   // alignment
        w.word(elf, 0);   // entry size
        // Four 4-byte fields and six words make 64 bytes, or 40 in a 32-bit file.
        Q_ASSERT(elf.size() - start == entrySize);
    };
    header(0, 0, 0, 0);
    for (qsizetype i = 0; i < sections.size(); ++i)
        header(nameOffsets[i], 1, offsets[i], quint64(sections[i].second.size()));
    header(namesName, 3, namesOffset, quint64(names.size()));
    return elf;
}

qsizetype SectionHeaderOffset(const QByteArray &elf, int index)
{
    // Byte 40 of a 64-bit header holds the table's offset; each entry takes 64 bytes. Index 1 is
    // the first section given to MakeElf.
    return qsizetype(qFromLittleEndian<quint64>(elf.constData() + 40)) + index * 64;
}

void Patch64(QByteArray &elf, qsizetype offset, quint64 value)
{
    // Overwrites in place, so the other offsets stay valid; the whole field must lie inside the
    // array.
    qToLittleEndian(value, elf.data() + offset);
}

void Patch32(QByteArray &elf, qsizetype offset, quint32 value)
{
    qToLittleEndian(value, elf.data() + offset);
}

void Patch16(QByteArray &elf, qsizetype offset, quint16 value)
{
    qToLittleEndian(value, elf.data() + offset);
}
