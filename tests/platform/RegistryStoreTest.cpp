/*
 * Checks RegistryStore, which keeps registry keys and values as lines of an ini file, by writing
 * through it and reading back. The fixture gives each test a fresh folder with no file in it, so
 * the first successful write creates registry.ini. Some tests look at the raw bytes or write the
 * file themselves, which pins the format as well as the round trip. Reads return an optional, so a
 * missing value differs from an empty one.
 */
#include "Printers.h"
#include "RegistryStore.h"
#include "TempExeDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Product");

// Opened without QIODevice::Text, so the line ends come back as stored. A file that cannot be
// opened gives an empty array.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RegistryStoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("registry.ini")); }
};

}  // namespace

TEST_F(RegistryStoreTest, DwordsAndStringsRoundTrip)
{
    RegistryStore store(path());
    EXPECT_TRUE(store.WriteDword(kKey, QStringLiteral("Count"), 6));
    // The largest 32-bit value shows that numbers are handled as unsigned all the way.
    EXPECT_TRUE(store.WriteDword(kKey, QStringLiteral("Max"), 0xFFFFFFFFu));
    EXPECT_TRUE(store.WriteString(kKey, QStringLiteral("Name"), QStringLiteral("Камера \"1\" = дверь")));
    EXPECT_TRUE(store.WriteString(kKey, QStringLiteral("Empty"), QString()));

    // A second store on the same path must get the values from the file, not from the memory of
    // the first.
    RegistryStore again(path());
    EXPECT_EQ(again.ReadDword(kKey, QStringLiteral("Count")), 6u);
    EXPECT_EQ(again.ReadDword(kKey, QStringLiteral("Max")), 0xFFFFFFFFu);
    EXPECT_EQ(again.ReadString(kKey, QStringLiteral("Name")), QStringLiteral("Камера \"1\" = дверь"));
    // Compares an optional with a string: an empty value that was stored passes, while a missing
    // one, std::nullopt, would fail.
    EXPECT_EQ(again.ReadString(kKey, QStringLiteral("Empty")), QString());
}

TEST_F(RegistryStoreTest, StoredAsRegFileValues)
{
    RegistryStore store(path());
    ASSERT_TRUE(store.WriteDword(kKey, QStringLiteral("USECPU"), 42));
    ASSERT_TRUE(store.WriteString(kKey, QStringLiteral("Path"), QStringLiteral("C:\\x")));
    // 42 is 2a in hex, padded to eight lower-case digits. The backslash in the string is stored
    // single, and the second value joins the section already there.
    EXPECT_EQ(readAll(path()), QByteArray("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Product]\r\n"
                                          "USECPU=dword:0000002a\r\nPath=\"C:\\x\"\r\n"));
}

TEST_F(RegistryStoreTest, NamesIgnoreCaseAndOverwrite)
{
    RegistryStore store(path());
    ASSERT_TRUE(store.WriteDword(kKey, QStringLiteral("Value"), 1));
    ASSERT_TRUE(store.WriteDword(kKey.toLower(), QStringLiteral("VALUE"), 2));
    EXPECT_EQ(store.ReadDword(kKey.toUpper(), QStringLiteral("value")), 2u);
    // One "dword:" in the file means that the second write replaced the line, although key and
    // name were spelt differently.
    EXPECT_EQ(QString::fromLatin1(readAll(path())).count(QStringLiteral("dword:")), 1);
}

TEST_F(RegistryStoreTest, MissingOrOtherKindReadsAsNothing)
{
    RegistryStore store(path());
    EXPECT_EQ(store.ReadDword(kKey, QStringLiteral("Nothing")), std::nullopt) << "no file yet";
    ASSERT_TRUE(store.WriteDword(kKey, QStringLiteral("Number"), 7));
    // The text looks like a number line, but it is stored in quotes, and these decide the kind
    // when it is read.
    ASSERT_TRUE(store.WriteString(kKey, QStringLiteral("Text"), QStringLiteral("dword:00000001")));
    EXPECT_EQ(store.ReadString(kKey, QStringLiteral("Number")), std::nullopt);
    EXPECT_EQ(store.ReadDword(kKey, QStringLiteral("Text")), std::nullopt);
    EXPECT_EQ(store.ReadString(kKey, QStringLiteral("Text")), QStringLiteral("dword:00000001"));
    // A subkey does not take over values from the key above it.
    EXPECT_EQ(store.ReadDword(kKey + QStringLiteral("\\Sub"), QStringLiteral("Number")), std::nullopt);

    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::Append));
    // Appended lines fall under kKey, the last section in the file. They hold digits that are not
    // hex, nine digits where 32 bits fit eight, and a text without quotes.
    f.write("Bad=dword:xyz\r\nLong=dword:123456789\r\nBare=plain\r\n");
    f.close();
    EXPECT_EQ(store.ReadDword(kKey, QStringLiteral("Bad")), std::nullopt);
    EXPECT_EQ(store.ReadDword(kKey, QStringLiteral("Long")), std::nullopt);
    EXPECT_EQ(store.ReadString(kKey, QStringLiteral("Bare")), std::nullopt);
}

TEST_F(RegistryStoreTest, RefusesWhatOneLineCannotHold)
{
    RegistryStore store(path());
    // A name ends at the equals sign of its line, so one that contains it could not be read back.
    EXPECT_FALSE(store.WriteDword(kKey, QStringLiteral("a=b"), 1));
    EXPECT_FALSE(store.WriteDword(kKey, QString(), 1));
    // Written as it stands, this key would close its header and open a second section.
    EXPECT_FALSE(store.WriteDword(QStringLiteral("Key]\r\n[Other"), QStringLiteral("v"), 1));
    EXPECT_FALSE(store.WriteString(kKey, QStringLiteral("v"), QStringLiteral("two\nlines")));
    // A refused write must not even create the file.
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(RegistryStoreTest, UnwritableStoreReportsFalse)
{
    // A plain file where the folder should be cannot be written into, not even by root.
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    RegistryStore store(notAFolder + QStringLiteral("/registry.ini"));
    EXPECT_FALSE(store.WriteDword(kKey, QStringLiteral("v"), 1));
    EXPECT_EQ(store.ReadDword(kKey, QStringLiteral("v")), std::nullopt);
}

TEST(RegistryStoreDefault, LivesBesideTheProgram)
{
    TempExeDir exeDir;
    EXPECT_EQ(RegistryStore().FileName(), exeDir.filePath(QStringLiteral("registry.ini")));
}

TEST_F(RegistryStoreTest, KeysAndValuesOfAnyKindExist)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first key has a header and no values, so KeyExists has to go by the header. The hex line
    // is a kind that neither read function returns.
    file.write("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Empty]\r\n"
               "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor\\Product]\r\nBinary=hex:01,02\r\nCount=dword:00000001\r\n");
    file.close();

    RegistryStore store(path());
    EXPECT_TRUE(store.KeyExists(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Empty")));
    EXPECT_TRUE(store.KeyExists(kKey.toLower()));
    EXPECT_FALSE(store.KeyExists(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Missing")));
    EXPECT_TRUE(store.ValueExists(kKey, QStringLiteral("binary")));
    EXPECT_TRUE(store.ValueExists(kKey, QStringLiteral("Count")));
    EXPECT_FALSE(store.ValueExists(kKey, QStringLiteral("Name")));
    // A value of a kind the store does not read is there, yet reads as neither kind.
    EXPECT_EQ(store.ReadString(kKey, QStringLiteral("Binary")), std::nullopt);
    EXPECT_EQ(store.ReadDword(kKey, QStringLiteral("Binary")), std::nullopt);

    // Nothing was written at this path, and both questions are answered with false, without an
    // error.
    RegistryStore missing(dir.filePath(QStringLiteral("none.ini")));
    EXPECT_FALSE(missing.KeyExists(kKey));
    EXPECT_FALSE(missing.ValueExists(kKey, QStringLiteral("Count")));
}
