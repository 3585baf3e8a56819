/*
 * Checks the conversion between Unicode text and Windows-1251 bytes in both directions.
 */
#include "Cp1251.h"
#include "Printers.h"

#include <gtest/gtest.h>

TEST(Cp1251, CyrillicAndSymbolsMapToTheirBytes)
{
    EXPECT_EQ(toCp1251(QStringLiteral("Соединение")), QByteArray("\xD1\xEE\xE5\xE4\xE8\xED\xE5\xED\xE8\xE5"));
    EXPECT_EQ(toCp1251(QStringLiteral("Ёё№€")), QByteArray("\xA8\xB8\xB9\x88"));
    EXPECT_EQ(fromCp1251(QByteArray("\xC0\xFF\x96")), QStringLiteral("Ая–"));
}

TEST(Cp1251, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Decoding must give each of the 256 bytes, even the unassigned 0x98, a character that encodes
    // back to it.
    EXPECT_EQ(toCp1251(fromCp1251(all)), all);
}

TEST(Cp1251, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(toCp1251(QStringLiteral("a中b")), QByteArray("a?b"));
}
