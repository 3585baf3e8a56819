/*
 * Builds version blocks, packs them into small ELF files and reads them back through TVersionInfo.
 * A block is a tree of nodes, each with its length, value length and key, so one wrong length can
 * hide whatever comes after it. Damage is tested in two layers: first mostly in the ELF structure
 * around a good block, where nothing may be read, then inside the block through FromBlock, where
 * undamaged parts may survive. The damage is always done to a copy, and nodes are located by key
 * in the intact block.
 */
#include "ElfSection.h"
#include "ElfTestFile.h"
#include "Printers.h"
#include "SystemInfo.h"
#include "VersionInfo.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Language and code page are left at their defaults, which the tests expect to read back as
// 041904E3.
VersionBlockContent sampleContent()
{
    VersionBlockContent content;
    content.major = 1;
    content.minor = 2;
    content.release = 3;
    content.build = 4;
    content.fileFlags = VS_FF_DEBUG | VS_FF_SPECIALBUILD;
    content.strings = {
        {QStringLiteral("FileDescription"), QStringLiteral("Станция наблюдения")},
        {QStringLiteral("LegalCopyright"), QStringLiteral("© 2024 Авторы, все права защищены")},
        {QStringLiteral("ProductName"), QStringLiteral("KestrolVane Orbisentry")},
        {QStringLiteral("Comments"), QString()},
    };
    return content;
}

// The block sits between two other sections, so it has to be found by name. It gets index 2,
// because an ELF section table starts with an empty entry 0 and .text takes 1.
QByteArray elfWith(const QByteArray &block)
{
    return MakeElf({{".text", QByteArray(40, '\x90')}, {kVersionSectionName, block}, {".data", "abc"}});
}

// Gives each test its own temporary folder, removed with everything in it when the test ends.
class VersionFiles : public ::testing::Test
{
protected:
    // The counter gives each file a new name, so one test can write many without overwriting an
    // earlier one.
    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QString::number(++m_count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
    int m_count = 0;
};

// Where a node with this key starts in a block.
qsizetype nodeStart(const QByteArray &block, const QString &key)
{
    // The key as it lies in the block, in UTF-16 with the low byte first: T becomes 54 00.
    QByteArray units;
    for (QChar c : key) {
        units.append(char(c.unicode() & 0xFF));
        units.append(char(c.unicode() >> 8));
    }
    // The terminator is part of the search, so a longer key that merely begins with this one does
    // not match.
    units.append(2, '\0');
    const qsizetype at = block.indexOf(units);
    // Three words, 6 bytes in all, stand ahead of the key: length, value length and type. A key
    // that is not found gives -1 and fails here too.
    EXPECT_GE(at, 6) << qPrintable(key);
    return at - 6;
}

// The offset is not checked; both bytes must lie inside the block.
quint16 wordAt(const QByteArray &block, qsizetype offset)
{
    return qFromLittleEndian<quint16>(block.constData() + offset);
}

// Writing through data() first separates the array from any copy sharing its bytes, so the intact
// block keeps its content. The offset is not checked here either.
void setWord(QByteArray &block, qsizetype offset, quint16 value)
{
    qToLittleEndian(value, block.data() + offset);
}

} // namespace

TEST_F(VersionFiles, GeneratedBlockReadsBack)
{
    const TVersionInfo info(write(elfWith(BuildVersionBlock(sampleContent()))));
    ASSERT_TRUE(info.Valid());
    // The language is in the low word and the code page in the high word, while the text below
    // puts the language first: 0x04E30419 becomes 041904E3.
    EXPECT_EQ(info.GetTranslationTable(), QList<quint32>{0x04E30419});
    EXPECT_EQ(info.GetTranslation(), QStringLiteral("041904E3"));
    EXPECT_EQ(info.GetProductName(), QStringLiteral("KestrolVane Orbisentry"));
    EXPECT_EQ(info.GetLegalCopyright(), QStringLiteral("© 2024 Авторы, все права защищены"));
    // String names are found regardless of case.
    EXPECT_EQ(info.GetStringValue(QStringLiteral("filedescription")), QStringLiteral("Станция наблюдения"));
    // An empty string and a name that is not there cannot be told apart by the result.
    EXPECT_EQ(info.GetStringValue(QStringLiteral("Comments")), QString());
    EXPECT_EQ(info.GetStringValue(QStringLiteral("CompanyName")), QString());

    const std::optional<FixedFileInfo> fixed = info.GetFixedFileInfo();
    ASSERT_TRUE(fixed.has_value());
    EXPECT_EQ(fixed->signature, kFixedFileInfoSignature);
    // Two numbers to a word pair, the first in the upper half: 1 and 2 give 0x00010002, 3 and 4
    // give 0x00030004.
    EXPECT_EQ(fixed->productVersionMS, 0x00010002u);
    EXPECT_EQ(fixed->productVersionLS, 0x00030004u);
    const TVersionNumber version = info.GetProductVersion();
    EXPECT_EQ(version.Major, 1);
    EXPECT_EQ(version.Minor, 2);
    EXPECT_EQ(version.Release, 3);
    EXPECT_EQ(version.Build, 4);
    // Debug is 0x01 and special build 0x20, together 0x21.
    EXPECT_EQ(version.Flags, 0x21);
    EXPECT_EQ(VersionToText(version), QStringLiteral("1.2.3.4 Debug Build Special Build"));
}

TEST_F(VersionFiles, EnglishUnicodeTranslation)
{
    VersionBlockContent content = sampleContent();
    // A translation other than the default one; the strings must be found under it as well.
    content.language = 0x0409;
    content.codePage = 0x04B0;
    const TVersionInfo info(write(elfWith(BuildVersionBlock(content))));
    EXPECT_EQ(info.GetTranslation(), QStringLiteral("040904B0"));
    EXPECT_EQ(info.GetProductName(), QStringLiteral("KestrolVane Orbisentry"));
}

TEST_F(VersionFiles, OtherElfLayoutsReadTheSame)
{
    const QByteArray block = BuildVersionBlock(sampleContent());
    // The same block bytes go into every layout. Only the ELF headers change width and byte order,
    // and the words inside the block stay little-endian even in a big-endian file.
    for (const ElfLayout layout : {ElfLayout{false, false}, ElfLayout{true, true}, ElfLayout{false, true}}) {
        const TVersionInfo info(write(MakeElf({{kVersionSectionName, block}}, layout)));
        EXPECT_TRUE(info.Valid()) << layout.is64 << layout.bigEndian;
        EXPECT_EQ(info.GetProductName(), QStringLiteral("KestrolVane Orbisentry"));
    }
}

TEST(VersionText, FlagsInTheirOrder)
{
    // Four bits have a text, added from the lowest bit up: 0x2B is 0x01, 0x02, 0x08 and 0x20.
    // Other bits are ignored, so 0x14 adds nothing and 0xFFFF reads like 0x2B.
    const struct
    {
        quint16 flags;
        const char *text;
    } rows[] = {
        {0, "1.2.3.4"},
        {0x01, "1.2.3.4 Debug Build"},
        {0x02, "1.2.3.4 Prerelease Build"},
        {0x08, "1.2.3.4 Private Build"},
        {0x20, "1.2.3.4 Special Build"},
        {0x21, "1.2.3.4 Debug Build Special Build"},
        {0x2B, "1.2.3.4 Debug Build Prerelease Build Private Build Special Build"},
        {0x14, "1.2.3.4"},
        {0xFFFF, "1.2.3.4 Debug Build Prerelease Build Private Build Special Build"},
    };
    for (const auto &row : rows) {
        TVersionNumber version;
        version.Major = 1;
        version.Minor = 2;
        version.Release = 3;
        version.Build = 4;
        version.Flags = row.flags;
        EXPECT_EQ(VersionToText(version), QString::fromLatin1(row.text)) << row.flags;
    }
    // The members are declared in another order than they are printed: minor 7, major 65535, build
    // 0, release 12, flags 0. The text is major, minor, release, build. It also shows that 65535
    // does not turn negative.
    EXPECT_EQ(VersionToText(TVersionNumber{7, 65535, 0, 12, 0}), QStringLiteral("65535.7.12.0"));
}

TEST(VersionInfo, TheTestProgramCarriesItsOwnBlock)
{
    // This test program is built with suite_version_block (version 1.2.3.4, flags $21).
    EXPECT_EQ(GetModuleName(), QFile::symLinkTarget(QStringLiteral("/proc/self/exe")));
    // Reads the file of the running program, so these values come from the build and not from
    // sampleContent.
    const std::unique_ptr<TVersionInfo> info = CreateAppVersionInfo();
    ASSERT_TRUE(info->Valid());
    EXPECT_EQ(info->FileName(), GetModuleName());
    EXPECT_EQ(info->GetTranslation(), QStringLiteral("041904E3"));
    EXPECT_EQ(info->GetProductName(), QStringLiteral("Проверка оболочки"));
    EXPECT_EQ(info->GetLegalCopyright(), QStringLiteral("Проверочная строка авторских прав"));
    EXPECT_EQ(info->GetStringValue(QStringLiteral("ProductVersion")), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(VersionToText(info->GetProductVersion()), QStringLiteral("1.2.3.4 Debug Build Special Build"));
}

TEST_F(VersionFiles, FilesWithoutAReadableBlock)
{
    const QByteArray block = BuildVersionBlock(sampleContent());
    const QByteArray good = elfWith(block);
    // Must match the place of the version section in elfWith, counting the empty entry 0.
    const int versionIndex = 2;
    // Works on a copy, so each row starts from the good file and has just its own damage.
    const auto patched = [&](const std::function<void(QByteArray &)> &change) {
        QByteArray elf = good;
        change(elf);
        return elf;
    };
    // The patches use 64-bit ELF offsets. In the file header, byte 4 is the class, 40 the position
    // of the section table, 58 its entry size, 60 the section count and 62 the index of the name
    // table. In a section header, 0 is the name, 4 the type, where 8 means NOBITS, and 24 the
    // position of the content. An entry takes 64 bytes, so a size of 16 cannot hold one.
    const struct
    {
        const char *what;
        // The whole file. In the row with the offset past the end, the offset is 5 below 2 to the
        // power of 64, so adding the section size wraps round to a small number; comparing that
        // sum with the file size would let it through.
        QByteArray bytes;
    } rows[] = {
        {"empty file", QByteArray()},
        {"not ELF", QByteArray("MZ\x90\0", 4) + block},
        {"ELF header only", good.left(64)},
        {"truncated inside the section table", good.left(good.size() - 10)},
        {"no version section", MakeElf({{".text", "x"}, {".suite_versio", block}})},
        {"section larger than 64 KiB", MakeElf({{kVersionSectionName, block + QByteArray(64 * 1024, '\0')}})},
        {"section beyond the file",
         patched([&](QByteArray &e) { Patch64(e, SectionHeaderOffset(e, versionIndex) + 24, quint64(e.size()) - 8); })},
        {"section offset past the end",
         patched([&](QByteArray &e) { Patch64(e, SectionHeaderOffset(e, versionIndex) + 24, ~quint64(0) - 4); })},
        {"section without contents (NOBITS)",
         patched([&](QByteArray &e) { Patch32(e, SectionHeaderOffset(e, versionIndex) + 4, 8); })},
        {"name table index out of range", patched([](QByteArray &e) { Patch16(e, 62, 200); })},
        {"section table beyond the file", patched([](QByteArray &e) { Patch64(e, 40, quint64(e.size()) + 100); })},
        {"section count beyond the file", patched([](QByteArray &e) { Patch16(e, 60, 0xFF00); })},
        {"entry size too small", patched([](QByteArray &e) { Patch16(e, 58, 16); })},
        {"unknown ELF class", patched([](QByteArray &e) { e[4] = 3; })},
        {"section name offset past the names",
         patched([&](QByteArray &e) { Patch32(e, SectionHeaderOffset(e, versionIndex), 0x7FFFFFFF); })},
        {"block that is no version block", elfWith(QByteArray(200, 'x'))},
        {"empty section", elfWith(QByteArray())},
    };
    for (const auto &row : rows) {
        // Constructing from a bad file has to succeed; the failure shows only in Valid() and in
        // empty or zero results.
        const TVersionInfo info(write(row.bytes));
        EXPECT_FALSE(info.Valid()) << row.what;
        EXPECT_EQ(info.GetProductName(), QString()) << row.what;
        EXPECT_EQ(info.GetTranslation(), QString()) << row.what;
        EXPECT_FALSE(info.GetFixedFileInfo().has_value()) << row.what;
        EXPECT_EQ(info.GetProductVersion().Major, 0) << row.what;
    }
    // A path that cannot be read as a file ends the same way as one with bad content.
    EXPECT_FALSE(TVersionInfo(m_dir.filePath(QStringLiteral("missing"))).Valid());
    EXPECT_FALSE(TVersionInfo(m_dir.path()).Valid()) << "a folder";
}

TEST(ElfSection, ReadsFromAnyDevice)
{
    QByteArray elf = MakeElf({{".a", "first"}, {".b", "second"}});
    QBuffer buffer(&elf);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // The later section is read first, so a read must not depend on where the previous one left
    // the device.
    EXPECT_EQ(ReadElfSection(buffer, ".b", 100), QByteArray("second"));
    EXPECT_EQ(ReadElfSection(buffer, ".a", 100), QByteArray("first"));
    // The content has 6 bytes, one more than the limit. It is refused as a whole, not cut to 5.
    EXPECT_FALSE(ReadElfSection(buffer, ".b", 5).has_value()) << "larger than allowed";
    // Both names begin with a dot, but only a full match counts.
    EXPECT_FALSE(ReadElfSection(buffer, ".", 100).has_value());
    // The name table can be read like other sections. Its length is 1 + 3 + 3 + 10 = 17 bytes and
    // has to be given, because the text begins with a zero byte and would otherwise end there.
    EXPECT_EQ(ReadElfSection(buffer, ".shstrtab", 100), QByteArray("\0.a\0.b\0.shstrtab\0", 17));
}

TEST(VersionBlock, DamagedBlocksGiveEmptyValuesForTheDamagedParts)
{
    const QByteArray good = BuildVersionBlock(sampleContent());
    const qsizetype root = 0;
    // The positions are taken from the intact block, as a damaged one may no longer contain the
    // key.
    const qsizetype strings = nodeStart(good, QStringLiteral("StringFileInfo"));
    const qsizetype translation = nodeStart(good, QStringLiteral("Translation"));
    const qsizetype productName = nodeStart(good, QStringLiteral("ProductName"));
    const qsizetype copyright = nodeStart(good, QStringLiteral("LegalCopyright"));

    // What is still readable after the damage. Empty text means that the value must come back
    // empty.
    struct Expect
    {
        bool valid, fixed;
        const char *translation;
        const char *product, *copyright;
    };
    // Applies one damage to a fresh copy, so the rows do not affect each other.
    const auto change = [&](const std::function<void(QByteArray &)> &f) {
        QByteArray block = good;
        f(block);
        return block;
    };
    const char *name = "KestrolVane Orbisentry";
    const char *legal = "© 2024 Авторы, все права защищены";
    // Damage to the root's own lengths or name makes the block invalid. The fixed information
    // begins at byte 40: 6 bytes of header and 32 of key with terminator make 38, rounded up to a
    // multiple of 4. Clearing byte 40 therefore breaks its signature and nothing else. A root
    // value as long as the root itself runs past the end, since it starts only at 40.
    const struct
    {
        const char *what;
        QByteArray block;
        Expect expect;
    } rows[] = {
        {"intact", good, {true, true, "041904E3", name, legal}},
        {"root longer than its section", change([&](QByteArray &b) { setWord(b, root, quint16(b.size() + 4)); }),
         {false, false, "", "", ""}},
        {"cut short", good.left(good.size() / 2), {false, false, "", "", ""}},
        {"root of another name", change([](QByteArray &b) { b[6] = 'X'; }), {false, false, "", "", ""}},
        {"root value beyond the root",
         change([&](QByteArray &b) { setWord(b, root + 2, wordAt(b, root)); }), {false, false, "", "", ""}},
        {"root length odd", change([&](QByteArray &b) { setWord(b, root, wordAt(b, root) - 1); }),
         {false, false, "", "", ""}},
        {"root shorter than its header", change([&](QByteArray &b) { setWord(b, root, 4); }),
         {false, false, "", "", ""}},
        {"wrong fixed-information signature", change([](QByteArray &b) { b[40] = 0; }),
         {true, false, "041904E3", name, legal}},
        // The children are then looked for inside the fixed information, which holds none.
        {"fixed information too short", change([&](QByteArray &b) { setWord(b, root + 2, 20); }),
         {true, false, "", "", ""}},
        {"child longer than its parent",
         change([&](QByteArray &b) { setWord(b, strings, quint16(wordAt(b, root) + 8)); }),
         {true, true, "", "", ""}},
        {"translation value shorter than 4 bytes", change([&](QByteArray &b) { setWord(b, translation + 2, 2); }),
         {true, true, "", "", ""}},
        {"translation value beyond its node", change([&](QByteArray &b) { setWord(b, translation + 2, 400); }),
         {true, true, "", "", ""}},
        {"string without its terminator",
         change([&](QByteArray &b) {
             // The node's length ends right behind the value, so its last word is the terminator.
             // Here 6 bytes of header, 24 of key, 2 of padding and 46 of value make 78, which puts
             // the terminator at 76 from the start of the node.
             const qsizetype end = productName + wordAt(b, productName);
             setWord(b, end - 2, 'X');
         }),
         {true, true, "041904E3", "", legal}},
        {"string value longer than its node",
         change([&](QByteArray &b) { setWord(b, productName + 2, 300); }), {true, true, "041904E3", "", legal}},
        {"odd string length", change([&](QByteArray &b) { setWord(b, productName, wordAt(b, productName) + 1); }),
         {true, true, "041904E3", "", legal}},
        {"odd length ahead of the product name",
         change([&](QByteArray &b) { setWord(b, copyright, wordAt(b, copyright) - 1); }),
         {true, true, "041904E3", "", ""}},
        {"key without terminator", change([&](QByteArray &b) { setWord(b, copyright, 8); }),
         {true, true, "041904E3", "", ""}},
    };
    for (const auto &row : rows) {
        // Hands over the block directly, so no ELF check can reject it before the node rules are
        // reached.
        const TVersionInfo info = TVersionInfo::FromBlock(row.block);
        EXPECT_EQ(info.Valid(), row.expect.valid) << row.what;
        EXPECT_EQ(info.GetFixedFileInfo().has_value(), row.expect.fixed) << row.what;
        EXPECT_EQ(info.GetTranslation(), QString::fromUtf8(row.expect.translation)) << row.what;
        EXPECT_EQ(info.GetProductName(), QString::fromUtf8(row.expect.product)) << row.what;
        EXPECT_EQ(info.GetLegalCopyright(), QString::fromUtf8(row.expect.copyright)) << row.what;
    }
}
