/*
 * Table and example tests for the small helpers: IPv4 parsing, text replacement, hex coding, size
 * texts, file names, folders and disk space. The pure functions are compared with fixed results,
 * while those that touch the disk work in a QTemporaryDir that is removed at the end of its test.
 * Several tests set two similar functions side by side to hold on to the difference between them,
 * mostly in how a failure is reported.
 */
#include "Printers.h"
#include "util/FilesUtils.h"
#include "util/NetUtils.h"
#include "util/StringUtils.h"
#include "util/utils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

TEST(IsValidIPv4, Cases)
{
    // Blanks around the address are accepted but not inside it, each number must be present and at
    // most 255, and a leading zero does not make a number octal.
    const struct { const char *text; bool valid; } cases[] = {
        {"192.168.0.20", true}, {"  192.168.0.20  ", true}, {"010.0.0.1", true}, {"255.255.255.255", true},
        {"1.2.3", false}, {"1.2.3.4.5", false}, {"1.2.3.256", false}, {"256.1.1.1", false}, {"1..2.3", false},
        {"1.2.3.", false}, {".1.2.3", false}, {"1. 2.3.4", false}, {"1.2.3.4 x", false}, {"", false},
        {"   ", false}, {"1.2.3.99999999999999", false}, {"a.b.c.d", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidIPv4(QLatin1String(c.text)), c.valid) << c.text;
}

TEST(ParseDottedIPv4, ReadsEachNumberInDecimal)
{
    const struct { const char *text; bool valid; quint32 hostOrder; } cases[] = {
        {"192.168.0.20", true, 0xC0A80014}, {"\t 010.0.0.1\x01 ", true, 0x0A000001},
        {"255.255.255.255", true, 0xFFFFFFFF}, {"0.0.0.0", true, 0}, {"1.2.3", false, 0}, {"1.2.3.4 x", false, 0},
    };
    for (const auto &c : cases) {
        // A recognisable start value shows that rejected text leaves the output untouched.
        quint32 address = 0x12345678;
        EXPECT_EQ(ParseDottedIPv4(QLatin1String(c.text), &address), c.valid) << c.text;
        EXPECT_EQ(address, c.valid ? qToBigEndian(c.hostOrder) : 0x12345678u) << c.text;
    }
}

TEST(ReplaceAll, DoesNotSearchInsertedText)
{
    // The first two letters become "b" and the search goes on behind them, where a single "a" is
    // no match. The next line would never end if inserted text were searched again.
    EXPECT_EQ(ReplaceAll(QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("b")), QStringLiteral("ba"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("ab"), QStringLiteral("a"), QStringLiteral("aa")), QStringLiteral("aab"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("Ab"), QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("Ab"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
}

TEST(HexXor, EncodeDecode)
{
    // An empty key changes nothing, so the result is the plain hex codes of 'a', 'b' and 'c'.
    EXPECT_EQ(HexXorEncode(QString(), QStringLiteral("abc")), QStringLiteral("616263"));
    const QString key = QStringLiteral("5A1C9E07B3D2486F0E9C7A15D3B8264E");
    // 'p' (0x70) ^ '5' (0x35) = 0x45, 'w' (0x77) ^ 'A' (0x41) = 0x36
    EXPECT_EQ(HexXorEncode(key, QStringLiteral("pw")), QStringLiteral("4536"));
    // At 52 characters this text runs past the 32 of the key, and it holds Cyrillic letters, so
    // the round trip covers both.
    const QString secret = QStringLiteral("Пароль с пробелом и длиннее ключа на много символов!");
    EXPECT_EQ(HexXorDecode(key, HexXorEncode(key, secret)), secret);
    // The seventh digit has no partner and is dropped.
    EXPECT_EQ(HexXorDecode(QString(), QStringLiteral("6162636")), QStringLiteral("abc"));
    // A pair that is not hex decodes to a space instead of failing.
    EXPECT_EQ(HexXorDecode(QString(), QStringLiteral("zz")), QStringLiteral(" "));
    EXPECT_EQ(HexXorDecode(QString(), QStringLiteral("4A4a")), QStringLiteral("JJ"));
}

TEST(BoolInt, OnlyOneIsTrue)
{
    EXPECT_TRUE(IntToBool(1));
    EXPECT_FALSE(IntToBool(2));
    EXPECT_FALSE(IntToBool(-1));
    EXPECT_FALSE(IntToBool(0));
    EXPECT_EQ(BoolToInt(true), 1);
    EXPECT_EQ(BoolToInt(false), 0);
}

TEST(ByteSizes, BothSpellings)
{
    // Both functions move to the next unit just above half of it: 512 stays in bytes, while 513 /
    // 1024 = 0.501 is shown as 0,5. They differ in the spelling of the kilobyte, and BytesToText
    // stops at gigabytes, so 2^40 bytes give 1024 of them.
    const struct { qint64 v; const char *format; const char *text; } cases[] = {
        {512, "512 Байт", "512 Байт"},
        {513, "0,5 Кбайт", "0,5 КБайт"},
        {1572864, "1,5 МБайт", "1,5 МБайт"},
        {524288, "512 Кбайт", "512 КБайт"},
        {536870913, "0,5 ГБайт", "0,5 ГБайт"},
        {1099511627776LL, "1 ТБайт", "1024 ГБайт"},
        {1000, "0,98 Кбайт", "0,98 КБайт"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(FormatByteSize(c.v), QString::fromUtf8(c.format)) << c.v;
        EXPECT_EQ(BytesToText(c.v), QString::fromUtf8(c.text)) << c.v;
    }
}

TEST(FileNames, ValidAndWithoutExtension)
{
    // The dot is replaced too, so this takes a name without its extension; passing "Door.cam"
    // would lose the dot.
    EXPECT_EQ(MakeValidFileName(QStringLiteral("a\\b/c:d*e?f\"g<h>i|j.k")), QStringLiteral("a_b_c_d_e_f_g_h_i_j_k"));
    EXPECT_EQ(MakeValidFileName(QStringLiteral("a\tb\nc\u007Fd Вход")), QStringLiteral("a_b_c_d Вход"));
    EXPECT_EQ(ExtractFileNameNoExt(QStringLiteral("/opt/cfg/IPCams/Door.cam")), QStringLiteral("Door"));
    // Only the last extension goes, and the dot in the folder name does not count.
    EXPECT_EQ(ExtractFileNameNoExt(QStringLiteral("/opt/a.b/Door.x.cam")), QStringLiteral("Door.x"));
    EXPECT_EQ(ExtractFileNameNoExt(QStringLiteral("Door")), QStringLiteral("Door"));
}

TEST(MakeUniqueFileName, CountsOn)
{
    QTemporaryDir dir;
    // ASSERT_TRUE returns from this lambda only, so a failed touch is reported but the test runs
    // on.
    const auto touch = [&](const char *name) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    const auto unique = [&](const char *name) {
        return QFileInfo(MakeUniqueFileName(dir.filePath(QString::fromUtf8(name)))).fileName();
    };
    EXPECT_EQ(unique("Door.cam"), QStringLiteral("Door.cam"));
    touch("Door.cam");
    EXPECT_EQ(unique("Door.cam"), QStringLiteral("Door (1).cam"));
    touch("Door (1).cam");
    EXPECT_EQ(unique("Door.cam"), QStringLiteral("Door (2).cam"));
    touch("Cam2.cam");
    // Digits at the end of a taken name are counted on: "Cam2" is split into "Cam" and 2, and the
    // next number goes in brackets.
    EXPECT_EQ(unique("Cam2.cam"), QStringLiteral("Cam (3).cam"));
    touch("Cam 2.cam");
    // The space before the 2 stays part of the name and another is added before the bracket, hence
    // two spaces.
    EXPECT_EQ(unique("Cam 2.cam"), QStringLiteral("Cam  (3).cam"));
    touch("New (1).vw");
    // This name ends in a bracket, not a digit, so its number is not counted on and a new one
    // starts at 1.
    EXPECT_EQ(unique("New (1).vw"), QStringLiteral("New (1) (1).vw"));
    touch("123.cam");
    // Taking the digits off would leave no name at all, so the number is kept whole.
    EXPECT_EQ(unique("123.cam"), QStringLiteral("123 (1).cam"));
    const QString missing = dir.filePath(QStringLiteral("nofolder/Door.cam"));
    // Nothing exists in a folder that is not there, so the path comes back unchanged.
    EXPECT_EQ(MakeUniqueFileName(missing), missing);

    // The caller decides what exists: here a name taken in other letter case.
    const auto takenNoCase = [&](const QString &path) { return QFileInfo(path).fileName().toLower() == QStringLiteral("вход.cam"); };
    // No such file is on the disk; only the predicate says the name is taken. "Вход (1).cam" does
    // not match it and is accepted.
    EXPECT_EQ(QFileInfo(MakeUniqueFileName(dir.filePath(QStringLiteral("Вход.cam")), takenNoCase)).fileName(), QStringLiteral("Вход (1).cam"));
}

TEST(Folders, CreateTreeAndRemove)
{
    QTemporaryDir dir;
    const QString deep = dir.filePath(QStringLiteral("a/b/c/"));
    EXPECT_TRUE(CreateDirectoryTree(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_TRUE(CreateDirectoryTree(deep)) << "existing folders are fine";
    EXPECT_FALSE(CreateDirectoryTree(QString()));
    // On Linux a backslash is an ordinary character in a name, so a plain mkdir could create one
    // oddly named folder here. The share path has to be refused instead.
    EXPECT_FALSE(CreateDirectoryTree(QStringLiteral("\\\\server\\share\\folder")));
    // A plain file standing where a parent folder is needed must make the creation fail.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(CreateDirectoryTree(dir.filePath(QStringLiteral("file/sub"))));
    EXPECT_TRUE(RemoveFile(blocker.fileName()));
    EXPECT_FALSE(RemoveFile(blocker.fileName()));
}

TEST(Files, SizeAndCreationTime)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("b.dat")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1234, 'x'));
    f.close();
    EXPECT_EQ(GetFileSize64(f.fileName()), 1234u);
    // A pattern is accepted as well as a name; b.dat is the one file it matches here.
    EXPECT_EQ(GetFileSize64(dir.filePath(QStringLiteral("*.dat"))), 1234u);
    EXPECT_EQ(GetFileSize64(dir.filePath(QStringLiteral("*.idx"))), 0u);
    EXPECT_EQ(GetFileSize64(dir.filePath(QStringLiteral("none"))), 0u);

    const QDateTime made = GetFileCreationTime(f.fileName());
    EXPECT_LE(qAbs(made.secsTo(QDateTime::currentDateTime())), 5);
    // Times come in steps of two seconds without milliseconds, which the tolerance of 5 seconds
    // above leaves room for.
    EXPECT_EQ(made.time().second() % 2, 0);
    EXPECT_EQ(made.time().msec(), 0);
    // GetFileCreationTime answers a missing file with a real date, FileCreationTime with an
    // invalid one. Code that must notice a vanished file needs the second.
    EXPECT_EQ(GetFileCreationTime(dir.filePath(QStringLiteral("none"))), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    EXPECT_EQ(FileCreationTime(f.fileName()), made);
    EXPECT_FALSE(FileCreationTime(dir.filePath(QStringLiteral("none"))).isValid()) << "gone is not day 0";
}

TEST(Disk, FreeSpaceAndDriveOfLinuxPaths)
{
    QTemporaryDir dir;
    EXPECT_GT(GetDiskFreeSpace64(dir.path()), 0u);
    EXPECT_GT(GetDiskFreeSpace64(dir.filePath(QStringLiteral("not/yet/made"))), 0u) << "nearest existing folder";
    EXPECT_EQ(GetDiskFreeSpace64(QStringLiteral("Q:\\video")), 0u);
    EXPECT_EQ(ExtractDrive(QStringLiteral("Q:\\video")), QStringLiteral("Q:"));
    EXPECT_EQ(ExtractDrive(QStringLiteral("\\\\server\\share\\folder")), QStringLiteral("\\\\server\\share"));
    const QString mount = ExtractDrive(dir.path());
    EXPECT_FALSE(mount.isEmpty());
    // The root already ends in a slash; adding another would give "//", which no path here starts
    // with.
    EXPECT_TRUE(dir.path().startsWith(mount == QLatin1String("/") ? QStringLiteral("/") : mount + QLatin1Char('/')));
    EXPECT_EQ(ExtractDrive(QStringLiteral("relative/path")), QString());

    // Unknown is told apart from none.
    ASSERT_TRUE(DiskFreeSpace(dir.path()).has_value());
    EXPECT_GT(*DiskFreeSpace(dir.path()), 0u);
    // GetDiskFreeSpace64 gives 0 for this same path, which looks like a full disk; the optional
    // keeps the two apart.
    EXPECT_EQ(DiskFreeSpace(QStringLiteral("Q:\\video")), std::nullopt);
    EXPECT_EQ(DiskFreeSpace(QStringLiteral("relative/path")), std::nullopt);
    EXPECT_EQ(DiskFreeSpace(QString()), std::nullopt);
    EXPECT_EQ(WindowsDrive(QStringLiteral("Q:\\video")), QStringLiteral("Q:"));
    EXPECT_EQ(WindowsDrive(QStringLiteral("\\\\server\\share\\folder")), QStringLiteral("\\\\server\\share"));
    // WindowsDrive knows only drive letters and share paths, while ExtractDrive finds the mount
    // point for a Linux path.
    EXPECT_EQ(WindowsDrive(dir.path()), QString());
    EXPECT_EQ(WindowsDrive(QStringLiteral("relative/path")), QString());
}
