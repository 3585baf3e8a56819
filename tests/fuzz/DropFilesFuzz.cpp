// Fuzz target for the hand-over block a later start sends to the first instance: any block is read or
// refused without a read outside it, and names read from it make a block that reads back the same.
#include "DropFiles.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray block(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QStringList> names = ParseDropFiles(block);
    if (!names)
        return 0;
    const std::optional<QByteArray> rebuilt = MakeDropFiles(*names);
    if (!rebuilt)
        return 0;
    if (ParseDropFiles(*rebuilt) != names)
        __builtin_trap();
    return 0;
}
