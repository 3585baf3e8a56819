#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// Small ELF files for the version-block reader: an ELF header, the given sections' bytes, a section
// name table and the section header table (section 0 empty, then the given ones, the names last).
struct ElfLayout
{
    bool is64 = true;
    bool bigEndian = false;
};

QByteArray MakeElf(const QList<QPair<QByteArray, QByteArray>> &sections, ElfLayout layout = {});

// Offset of section `index`'s header in a 64-bit little-endian file made by MakeElf.
qsizetype SectionHeaderOffset(const QByteArray &elf, int index);
// Overwrites a 64-bit little-endian field of the file.
void Patch64(QByteArray &elf, qsizetype offset, quint64 value);
void Patch32(QByteArray &elf, qsizetype offset, quint32 value);
void Patch16(QByteArray &elf, qsizetype offset, quint16 value);
