/*
 * Checks how lists of file names are packed into a drop-files block by MakeDropFiles and read back
 * by ParseDropFiles. The tests build the expected bytes by hand from header() and the names, so an
 * error made the same way in both functions still shows. The list follows a 24-byte header, in one
 * or two bytes per character, each name closed by a zero and the list by one more.
 */
#include "Cp1251.h"
#include "DropFiles.h"
#include "Printers.h"

#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray header(quint32 offset, quint32 wide)
{
    // The names' offset lies at byte 0 and the wide flag at byte 16, both little-endian; every
    // other byte stays zero.
    QByteArray block(24, '\0');
    qToLittleEndian(offset, block.data());
    qToLittleEndian(wide, block.data() + 16);
    return block;
}

} // namespace

TEST(DropFiles, OneNameOfEightCharactersIs34Bytes)
{
    const std::optional<QByteArray> block = MakeDropFiles({QStringLiteral("ABCDEFGH")});
    ASSERT_TRUE(block.has_value());
    // 24 bytes of header, 8 of name, one zero for the name and one for the list: 34.
    EXPECT_EQ(*block, header(24, 0) + QByteArray("ABCDEFGH\0\0", 10));
    EXPECT_EQ(block->size(), 34);
}

TEST(DropFiles, TwoNamesAndRussianNamesStay8Bit)
{
    const QStringList names{QStringLiteral("/home/оператор/Сцена.dat"), QStringLiteral("b.idx")};
    const std::optional<QByteArray> block = MakeDropFiles(names);
    ASSERT_TRUE(block.has_value());
    EXPECT_EQ(*block, header(24, 0) + toCp1251(names[0]) + '\0' + QByteArray("b.idx\0\0", 7));
    // Counting QString characters works because each takes one byte here: 25 (header and final
    // zero) + 24 + 1 + 5 + 1 = 56.
    EXPECT_EQ(block->size(), 25 + names[0].size() + 1 + names[1].size() + 1);
    EXPECT_EQ(ParseDropFiles(*block), names);
}

TEST(DropFiles, NamesOutsideWindows1251GoWide)
{
    // One name that does not fit makes the whole block wide, the plain "a" included.
    const QStringList names{QStringLiteral("/data/日本/scène.dat"), QStringLiteral("a")};
    const std::optional<QByteArray> block = MakeDropFiles(names);
    ASSERT_TRUE(block.has_value());
    QByteArray expected = header(24, 1);
    for (const QString &name : names) {
        // Low byte first, so 'a' becomes 61 00 in hex.
        for (QChar c : name)
            expected.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        expected.append(2, '\0');
    }
    // The zero that ends the list is two bytes wide as well.
    expected.append(2, '\0');
    EXPECT_EQ(*block, expected);
    EXPECT_EQ(ParseDropFiles(*block), names);
    // A name beyond the basic plane survives as its surrogate pair.
    const QStringList emoji{QStringLiteral("/tmp/\U0001F4F7.dat")};
    EXPECT_EQ(ParseDropFiles(MakeDropFiles(emoji).value()), emoji);
}

TEST(DropFiles, NamesThatCannotBeHandedOver)
{
    // An empty name would read as the end of the list, and a zero character would cut its name
    // short. The last name alone fills the limit, leaving no room for the header and zeros.
    EXPECT_FALSE(MakeDropFiles({QString()}).has_value());
    EXPECT_FALSE(MakeDropFiles({QStringLiteral("a"), QString(QChar(0))}).has_value());
    EXPECT_FALSE(MakeDropFiles({QString(kMaxDropFilesBytes, QLatin1Char('x'))}).has_value());
    // An empty list has just the final zero, 25 bytes in all.
    EXPECT_EQ(MakeDropFiles({}), header(24, 0) + QByteArray(1, '\0'));
}

TEST(DropFiles, DamagedBlocksAreRefused)
{
    // The offset rows make blocks of 24 + 3 = 27 bytes, so offset 27 is the first one past the
    // data. The odd wide row holds 'a', its zero and only half of the final zero.
    const struct
    {
        const char *what;
        QByteArray block;
    } rows[] = {
        {"empty", QByteArray()},
        {"header cut", header(24, 0).left(19)},
        {"offset beyond the block", header(40, 0) + QByteArray("a\0\0", 3)},
        {"offset inside the header", header(8, 0) + QByteArray("a\0\0", 3)},
        {"offset at the very end", header(27, 0) + QByteArray("a\0\0", 3)},
        {"name without terminator", header(24, 0) + QByteArray("abc")},
        {"list without its final zero", header(24, 0) + QByteArray("abc\0", 4)},
        {"wide name without terminator", header(24, 1) + QByteArray("a\0b\0", 4)},
        {"wide list with an odd byte", header(24, 1) + QByteArray("a\0\0\0\0", 5)},
        {"too large", header(24, 0) + QByteArray(kMaxDropFilesBytes, 'a') + QByteArray(2, '\0')},
    };
    for (const auto &row : rows)
        EXPECT_FALSE(ParseDropFiles(row.block).has_value()) << row.what;

    // The names may start later than the header, as the offset says.
    EXPECT_EQ(ParseDropFiles(header(28, 0) + QByteArray("....x\0\0", 7)), QStringList{QStringLiteral("x")});
    // An empty list is a valid result, distinct from the nullopt of a damaged block.
    EXPECT_EQ(ParseDropFiles(header(24, 0) + QByteArray(1, '\0')), QStringList());
}
