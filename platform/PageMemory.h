#pragma once

#include <QtGlobal>

#include <utility>

// Large blocks taken from the system in whole pages and given back to it when freed. The allocator
// keeps freed large blocks for later use once it has seen one come back (and each thread's arena keeps
// its own), so memory that is given up and taken again in another thread, as a stream thread's picture
// is on every new connection, would leave its size in the process again and again; these blocks leave
// nothing.
namespace PageMemory {

// Blocks of at least this size are worth taking whole pages for.
inline constexpr qsizetype kMinimumBytes = 128 * 1024;

// A block of the given size, or nullptr when the system has no memory for it.
void *Allocate(qsizetype bytes);
// Gives back a block of Allocate with the size it was asked for; nullptr is ignored.
void Free(void *block, qsizetype bytes);

// Bytes owned by one holder, all zero when made: from whole pages when there are at least kMinimumBytes
// of them, from the allocator when fewer.
class Block
{
public:
    Block() = default;
    // Throws std::bad_alloc when there is no memory for it.
    explicit Block(qsizetype bytes);
    ~Block();
    Block(Block &&other) noexcept { swap(other); }
    Block &operator=(Block &&other) noexcept
    {
        Block(std::move(other)).swap(*this);
        return *this;
    }
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;

    uchar *data() const { return m_data; }
    qsizetype size() const { return m_size; }
    explicit operator bool() const { return m_data != nullptr; }
    void swap(Block &other) noexcept;

private:
    uchar *m_data = nullptr;
    qsizetype m_size = 0;
};

} // namespace PageMemory
