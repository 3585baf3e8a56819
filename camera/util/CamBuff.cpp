/*
 * Keeps the held bytes between two pointers into one block: writing moves the write pointer,
 * consuming moves the read pointer, and their distance is the length. Reserve finds the room, and
 * Append copies into what it reserved. Both pointers must be set anew whenever the block is
 * replaced or its bytes are moved.
 */
#include "util/CamBuff.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

TBuffer::TBuffer(qsizetype initialCapacity) : m_block(initialCapacity)
{
    m_read = m_write = m_block.data();
}

TBuffer::~TBuffer() = default;

qsizetype TBuffer::Reserve(qsizetype n)
{
    const qsizetype length = GetLength();
    if (n <= 0)
        return length;
    // An empty buffer starts again at the front, so its whole capacity becomes tail.
    if (length == 0)
        m_read = m_write = m_block.data();
    const qsizetype consumed = m_read - m_block.data();
    const qsizetype tail = m_block.size() - consumed - length;
    if (n > tail) {
        const qsizetype needed = length + n;
        if (needed < length)
            throw std::bad_alloc();
        // With capacity 100, 70 consumed and 20 held, reserving 30 exceeds the tail of 10, but 50
        // fit and 70 >= 20, so the bytes slide to the front. Had less been consumed than is held,
        // the block would grow instead.
        if (needed <= m_block.size() && consumed >= length) {
            std::memmove(m_block.data(), m_read, size_t(length));
            m_read = m_block.data();
            m_write = m_read + length;
        } else {
            reallocate(std::max(needed, m_block.size() > 0 ? m_block.size() * 2 : needed));
        }
    }
    m_write += n;
    return GetLength();
}

void TBuffer::reallocate(qsizetype capacity)
{
    const qsizetype length = GetLength();
    PageMemory::Block block(capacity);
    if (length > 0)
        std::memcpy(block.data(), m_read, size_t(length));
    // The copy has to come first, because m_read still points into the old block.
    m_block = std::move(block);
    m_read = m_block.data();
    m_write = m_read + length;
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
    // Reserve has already moved the write position past the new bytes, so they start n before it.
    // The data must not lie in this buffer, since Reserve may move the held bytes.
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
    m_read = m_write = m_block.data();
}

void TBuffer::ShrinkTo(qsizetype bound)
{
    const qsizetype length = GetLength();
    // A negative bound counts as 0, and no held byte is ever cut off.
    const qsizetype capacity = std::max<qsizetype>(std::max<qsizetype>(bound, 0), length);
    if (capacity < m_block.size())
        reallocate(capacity);
}
