/*
 * Pins down the results of the byte search helpers at their edges: zero counts, empty sets, a null
 * pointer, matches cut off by the count and data holding zero bytes. Finders answer with a pointer
 * into the data or null, and span functions with a number of bytes.
 */
#include "util/CamMemUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(CamMemUtils, ScanAnyFindsFirstByteOfSet)
{
    const char data[] = "abc\r\ndef";
    EXPECT_EQ(MemScanAny(data, "\r\n", 8), data + 3);
    // The count of 3 ends just before the '\r' at offset 3.
    EXPECT_EQ(MemScanAny(data, "\r\n", 3), nullptr);
    EXPECT_EQ(MemScanAny(data, "", 8), nullptr);
    EXPECT_EQ(MemScanAny(data, "\r", 0), nullptr);
    EXPECT_EQ(MemScanAny(nullptr, "\r", 5), nullptr);
}

TEST(CamMemUtils, FindRespectsCountAndEmptyText)
{
    const char data[] = "xx--myb--myb";
    EXPECT_EQ(MemFind(data, "myb", 12), data + 4);
    // Six bytes end in "my", so the match at offset 4 is incomplete.
    EXPECT_EQ(MemFind(data, "myb", 6), nullptr);
    EXPECT_EQ(MemFind(data, "myb", 2), nullptr);
    EXPECT_EQ(MemFind(data, "", 12), nullptr);
    const char binary[] = {'\0', 'a', '\0', 'b'};
    // Explicit lengths let both data and text hold zero bytes.
    EXPECT_EQ(MemFind(binary, 4, "\0b", 2), binary + 2);
}

TEST(CamMemUtils, FindPairLooksUpToTheLastPair)
{
    const char data[] = "\x01\xFF\xD9";
    EXPECT_EQ(MemFindPair(data, "\xFF\xD9", 3), data + 1);
    // The pair starts inside the count, but its second byte is outside.
    EXPECT_EQ(MemFindPair(data, "\xFF\xD9", 2), nullptr);
    EXPECT_EQ(MemFindPair(data, "\xFF\xD9", 1), nullptr);
    const char repeated[] = "\xFF\xFF\xD9";
    // The first FF is followed by another FF, and the search must still try that second one as a
    // start.
    EXPECT_EQ(MemFindPair(repeated, "\xFF\xD9", 3), repeated + 1);
}

TEST(CamMemUtils, SpansCountLeadingBytes)
{
    EXPECT_EQ(MemSpanAny("\r\n\r\nX", "\r\n", 5), 4);
    EXPECT_EQ(MemSpanAny("\r\n", "\r\n", 2), 2);
    EXPECT_EQ(MemSpanAny("\r\n", "", 2), 0);
    EXPECT_EQ(MemSpanAny("\r\n", "\r\n", 0), 0);
    EXPECT_EQ(MemCSpanAny("abc\r", "\r\n", 4), 3);
    EXPECT_EQ(MemCSpanAny("abc", "\r\n", 3), 3);
    EXPECT_EQ(MemCSpanAny("abc", "", 3), 3);
    EXPECT_EQ(MemCSpanAny("abc", "a", 0), 0);
    EXPECT_EQ(StrSpanAny("  x", " "), 2);
    EXPECT_EQ(StrCSpanAny("ab;c", ";"), 2);
}

TEST(CamMemUtils, ScanCharOfZeroIsTheTextItself)
{
    const char text[] = "a=b";
    EXPECT_EQ(StrScanChar(text, '='), text + 1);
    // Unlike strchr, which would answer with the terminator at text + 3.
    EXPECT_EQ(StrScanChar(text, '\0'), text);
    EXPECT_EQ(StrScanChar(text, '#'), nullptr);
    EXPECT_TRUE(MemEqual("abc", "abd", 2));
    EXPECT_FALSE(MemEqual("abc", "abd", 3));
}

} // namespace
