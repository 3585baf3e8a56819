// Fuzz target for the ELF section lookup that finds a program's version block: whatever the file, the
// lookup ends, reads nothing outside the file, never returns more than it was allowed, and a block it
// finds reads without harm.
#include "ElfSection.h"
#include "VersionInfo.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray file(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&file);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    for (const char *name : {kVersionSectionName, ".shstrtab"}) {
        const std::optional<QByteArray> section = ReadElfSection(buffer, name, kMaxVersionBlockBytes);
        if (!section)
            continue;
        if (section->size() > kMaxVersionBlockBytes || section->size() > file.size() || !file.contains(*section))
            __builtin_trap();
        const TVersionInfo info = TVersionInfo::FromBlock(*section);
        (void)info.GetProductName();
        (void)info.GetProductVersion();
    }
    return 0;
}
