#include "util/CamBuff.h"

#include "PageMemory.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Large blocks go straight to the system and back, so that a buffer that grew for one large frame and
// shrank again leaves no memory behind in the allocator.
uchar *allocateBlock(qsizetype capacity)
{
    if (capacity <= 0)
        return nullptr;
    if (capacity < PageMemory::kMinimumBytes)
        return new uchar[size_t(capacity)];
    auto *block = static_cast<uchar *>(PageMemory::Allocate(capacity));
    if (!block)
        throw std::bad_alloc();
    return block;
}

void freeBlock(uchar *block, qsizetype capacity)
{
    if (capacity < PageMemory::kMinimumBytes)
        delete[] block;
    else
        PageMemory::Free(block, capacity);
}

} // namespace

TBuffer::TBuffer(qsizetype initialCapacity)
{
    if (initialCapacity > 0) {
        m_block = allocateBlock(initialCapacity);
        m_capacity = initialCapacity;
    }
    m_read = m_write = m_block;
}

TBuffer::~TBuffer()
{
    freeBlock(m_block, m_capacity);
}

qsizetype TBuffer::Reserve(qsizetype n)
{
    const qsizetype length = GetLength();
    if (n <= 0)
        return length;
    if (length == 0)
        m_read = m_write = m_block;
    const qsizetype consumed = m_read - m_block;
    const qsizetype tail = m_capacity - consumed - length;
    if (n > tail) {
        const qsizetype needed = length + n;
        if (needed < length)
            throw std::bad_alloc();
        if (needed <= m_capacity && consumed >= length) {
            std::memmove(m_block, m_read, size_t(length));
            m_read = m_block;
            m_write = m_block + length;
        } else {
            reallocate(std::max(needed, m_capacity > 0 ? m_capacity * 2 : needed));
        }
    }
    m_write += n;
    return GetLength();
}

void TBuffer::reallocate(qsizetype capacity)
{
    const qsizetype length = GetLength();
    uchar *block = allocateBlock(capacity);
    if (length > 0)
        std::memcpy(block, m_read, size_t(length));
    freeBlock(m_block, m_capacity);
    m_block = block;
    m_capacity = capacity;
    m_read = m_block;
    m_write = m_block + length;
}

qsizetype TBuffer::Unreserve(qsizetype n)
{
    m_write -= std::clamp<qsizetype>(n, 0, GetLength());
    return GetLength();
}

qsizetype TBuffer::Append(const void *data, qsizetype n)
{
    if (n <= 0)
        return GetLength();
    Reserve(n);
    std::memcpy(m_write - n, data, size_t(n));
    return GetLength();
}

qsizetype TBuffer::Skip(qsizetype n)
{
    const qsizetype dropped = std::clamp<qsizetype>(n, 0, GetLength());
    m_read += dropped;
    return dropped;
}

uchar *TBuffer::Take(qsizetype n)
{
    uchar *first = m_read;
    Skip(n);
    return first;
}

void TBuffer::Clear()
{
    m_read = m_write = m_block;
}

void TBuffer::ShrinkTo(qsizetype bound)
{
    const qsizetype length = GetLength();
    const qsizetype capacity = std::max<qsizetype>(std::max<qsizetype>(bound, 0), length);
    if (capacity < m_capacity)
        reallocate(capacity);
}
