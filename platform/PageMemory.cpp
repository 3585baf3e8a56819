/*
 * Hands out zeroed memory, from private anonymous mappings for large blocks and from new[] for
 * small ones. A Block keeps no record of which it used: its size alone tells the destructor how to
 * give the memory back.
 */
#include "PageMemory.h"

#include <sys/mman.h>

#include <new>
#include <utility>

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

Block::Block(qsizetype bytes)
{
    if (bytes <= 0)
        return;
    if (bytes < kMinimumBytes) {
        m_data = new uchar[size_t(bytes)]();
    } else {
        // Fresh pages from the system are zero.
        m_data = static_cast<uchar *>(Allocate(bytes));
        if (!m_data)
            throw std::bad_alloc();
    }
    m_size = bytes;
}

Block::~Block()
{
    // A default-made or moved-from block has size 0 and comes here, where delete[] on nullptr does
    // nothing.
    if (m_size < kMinimumBytes)
        delete[] m_data;
    else
        Free(m_data, m_size);
}

void Block::swap(Block &other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
}

} // namespace PageMemory
