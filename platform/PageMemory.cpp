#include "PageMemory.h"

#include <sys/mman.h>

namespace PageMemory {

void *Allocate(qsizetype bytes)
{
    if (bytes <= 0)
        return nullptr;
    void *block = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

void Free(void *block, qsizetype bytes)
{
    if (block && bytes > 0)
        munmap(block, size_t(bytes));
}

} // namespace PageMemory
