#include "PageMemory.h"
#include "ProcessUsage.h"

#include <gtest/gtest.h>

#include <cstring>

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
    EXPECT_GT(used - before, kBytes / 2) << "the pages are the process's while the block lives";
    PageMemory::Free(block, kBytes);
    EXPECT_LT(ProcessUsage::ResidentBytes(), used - kBytes / 2) << "and the system's again once it is freed";

    EXPECT_EQ(PageMemory::Allocate(0), nullptr);
    PageMemory::Free(nullptr, kBytes);
}

} // namespace
