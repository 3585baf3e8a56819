#pragma once

#include "PageMemory.h"

#include <QtGlobal>

// A growable first-in-first-out byte buffer: bytes are appended at the write position and consumed at
// the read position. Consuming only moves the read position, so pointers into the held bytes (and the
// bytes returned by Take) stay valid until the next Reserve, Append or Clear.
//
// Growth is geometric and the held bytes are moved to the front only when the consumed space before
// them is at least as large as they are, so appending costs amortised constant time per byte.
class TBuffer
{
public:
    explicit TBuffer(qsizetype initialCapacity = 0);
    ~TBuffer();
    TBuffer(const TBuffer &) = delete;
    TBuffer &operator=(const TBuffer &) = delete;

    qsizetype GetLength() const { return m_write - m_read; }
    qsizetype GetCapacity() const { return m_block.size(); }

    // Makes room for n more bytes and counts them as held (their content is undefined until written);
    // returns the new length.
    qsizetype Reserve(qsizetype n);
    // Gives back the last n held bytes (at most the length), as when fewer bytes arrived than were
    // reserved for them; returns the new length.
    qsizetype Unreserve(qsizetype n);
    qsizetype Append(const void *data, qsizetype n);

    // Drops min(n, length) bytes from the front; returns how many were dropped.
    qsizetype Skip(qsizetype n);
    // The same, returning the first dropped byte (it stays in memory until the next change).
    uchar *Take(qsizetype n);

    uchar *ReadPosition() const { return m_read; }
    uchar *WritePosition() const { return m_write; }

    // Length 0, capacity kept.
    void Clear();
    // Gives back the capacity beyond the bound, or beyond the length when more is held: the held bytes
    // then move into a block of that size. A buffer that grew for one large piece of data holds its
    // memory only until then.
    void ShrinkTo(qsizetype bound);

private:
    // The held bytes into a new block of that capacity (at least the length).
    void reallocate(qsizetype capacity);

    // Large blocks come from whole pages, so that a buffer that grew for an oversize frame and shrank
    // again leaves no memory behind in the allocator.
    PageMemory::Block m_block;
    uchar *m_read = nullptr;
    uchar *m_write = nullptr;
};
