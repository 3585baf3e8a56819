/*
 * Checks PageMemory through raw Allocate and Free calls and through the owning Block. Both tests
 * compare ProcessUsage::ResidentBytes() before filling a block, while it is filled, and after its
 * release. Pages count as resident once they are touched, so each block is written before it is
 * measured.
 */
#include "PageMemory.h"
#include "ProcessUsage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

TEST(PageMemoryTest, BlocksAreUsableAndGoBackToTheSystem)
{
    constexpr qsizetype kBytes = 64 << 20;
    const qint64 before = ProcessUsage::ResidentBytes();
    auto *block = static_cast<unsigned char *>(PageMemory::Allocate(kBytes));
    ASSERT_NE(block, nullptr);
    std::memset(block, 0x5A, size_t(kBytes));
    EXPECT_EQ(block[0], 0x5A);
    EXPECT_EQ(block[kBytes - 1], 0x5A);
    const qint64 used = ProcessUsage::ResidentBytes();
    // Half the block is the margin: 64 MiB were written, so a rise above 32 MiB passes even if
    // other memory of the process shrinks meanwhile.
    EXPECT_GT(used - before, kBytes / 2) << "the pages are the process's while the block lives";
    PageMemory::Free(block, kBytes);
    EXPECT_LT(ProcessUsage::ResidentBytes(), used - kBytes / 2) << "and the system's again once it is freed";

    EXPECT_EQ(PageMemory::Allocate(0), nullptr);
    PageMemory::Free(nullptr, kBytes);
}

TEST(PageMemoryTest, BlockIsZeroAtEverySizeAndGivesLargeMemoryBack)
{
    // The sizes sit on both sides of kMinimumBytes, one byte below it and exactly on it, so a
    // change at that limit shows.
    for (const qsizetype bytes : {qsizetype(1), PageMemory::kMinimumBytes - 1, PageMemory::kMinimumBytes, qsizetype(3 << 20)}) {
        PageMemory::Block block(bytes);
        ASSERT_TRUE(block) << bytes;
        EXPECT_EQ(block.size(), bytes);
        EXPECT_EQ(std::count(block.data(), block.data() + bytes, 0), bytes) << bytes << " bytes, all zero";
        block.data()[bytes - 1] = 7;
        PageMemory::Block moved(std::move(block));
        EXPECT_FALSE(block);
        EXPECT_EQ(block.size(), 0);
        EXPECT_EQ(moved.data()[bytes - 1], 7);
    }
    EXPECT_FALSE(PageMemory::Block(0));

    constexpr qsizetype kBytes = 64 << 20;
    const qint64 before = ProcessUsage::ResidentBytes();
    qint64 used = 0;
    {
        PageMemory::Block block(kBytes);
        std::memset(block.data(), 0x5A, size_t(kBytes));
        used = ProcessUsage::ResidentBytes();
        EXPECT_GT(used - before, kBytes / 2);
        // Move assignment hands the pages to other, which must release them at the closing brace,
        // before the last reading.
        PageMemory::Block other;
        other = std::move(block);
        EXPECT_EQ(other.data()[kBytes - 1], 0x5A);
    }
    EXPECT_LT(ProcessUsage::ResidentBytes(), used - kBytes / 2) << "a large block leaves nothing behind";
}

} // namespace
