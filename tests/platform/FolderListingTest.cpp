// Listings in NTFS order, hidden entries, lookups without regard to case, and reading only regular files.
#include "FolderListing.h"
#include "Printers.h"
#include "RegularFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class FolderListingTest : public ::testing::Test
{
protected:
    // Creates the parent folders as well, so "Sub/x" is enough to make the folder Sub.
    QString touch(const QString &relative, const QByteArray &content = QByteArray())
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    // Turns each entry into one text, with a slash after folders and a mark on hidden ones, so a
    // single comparison covers order, kind and visibility.
    QStringList names(const QString &relative = QString())
    {
        std::vector<FolderListing::Entry> entries;
        EXPECT_TRUE(FolderListing::List(dir.path(), relative, &entries));
        QStringList list;
        for (const FolderListing::Entry &entry : entries)
            list << entry.name + (entry.isFolder ? QStringLiteral("/") : QString()) + (entry.hidden ? QStringLiteral(" (hidden)") : QString());
        return list;
    }

    QTemporaryDir dir;
};

} // namespace

TEST(FolderListingOrder, NamesCompareUpperCasedCodeUnitByCodeUnit)
{
    // Upper-cased first: "a" before "B", and "_" (0x5F) after "Z" (0x5A) though before "a" (0x61).
    const QStringList sorted = {"1", "a.cam", "B.cam", "b2", "Z", "_x", "~", "Ё", "Вход", "вход2", "Я"};
    // Each pair of neighbours is compared both ways, because a sort needs a strict order: true
    // forwards and false backwards.
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i) {
        EXPECT_TRUE(FolderListing::NtfsLess(sorted[i], sorted[i + 1])) << sorted[i].toStdString();
        EXPECT_FALSE(FolderListing::NtfsLess(sorted[i + 1], sorted[i])) << sorted[i].toStdString();
    }
    // A prefix comes first; names equal but for case still have an order of their own.
    EXPECT_TRUE(FolderListing::NtfsLess("ab", "ABC"));
    // Exactly one of the two must be true. If both were false, names differing only in case would
    // count as equal, and their place in a listing could depend on the order the disk returns
    // them.
    EXPECT_NE(FolderListing::NtfsLess("abc", "ABC"), FolderListing::NtfsLess("ABC", "abc"));
    EXPECT_FALSE(FolderListing::NtfsLess("abc", "abc"));
    // One code unit at a time: no "ß" to "SS" expansion.
    EXPECT_TRUE(FolderListing::NtfsLess(QStringLiteral("SS"), QStringLiteral("ß")));
}

TEST_F(FolderListingTest, ListsInNtfsOrderWithHiddenEntriesAndNoLinks)
{
    touch(QStringLiteral("b.txt"));
    touch(QStringLiteral("A.txt"));
    touch(QStringLiteral("_z.txt"));
    touch(QStringLiteral(".hidden"));
    touch(QStringLiteral("Sub/x"));
    touch(QStringLiteral(".conf/y"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("Sub")), dir.filePath(QStringLiteral("link"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600), 0);
    // Folders are not grouped: "Sub" stands between files because S (0x53) comes after B (0x42)
    // and before "_" (0x5F). The dot (0x2E) puts the hidden names first. The link and the fifo are
    // missing on purpose.
    EXPECT_EQ(names(), (QStringList{".conf/ (hidden)", ".hidden (hidden)", "A.txt", "b.txt", "Sub/", "_z.txt"}));
    EXPECT_EQ(names(QStringLiteral("Sub")), QStringList{"x"});

    std::vector<FolderListing::Entry> entries;
    // The link leads to a real folder that can be listed under its own name, so this refusal is
    // due to the link alone.
    EXPECT_FALSE(FolderListing::List(dir.path(), QStringLiteral("link"), &entries)) << "links are never followed";
    EXPECT_FALSE(FolderListing::List(dir.filePath(QStringLiteral("missing")), &entries));
    EXPECT_FALSE(FolderListing::List(dir.filePath(QStringLiteral("b.txt")), &entries));
}

TEST_F(FolderListingTest, FindsEntriesWithoutRegardToCase)
{
    touch(QStringLiteral("cfg/Views/Холл.vw"));
    touch(QStringLiteral("cfg/dorvant/a.id"));
    // Two names that differ only in case need a case-sensitive file system under the temporary
    // folder.
    touch(QStringLiteral("both/readme"));
    touch(QStringLiteral("both/README"));
    const QString cfg = dir.filePath(QStringLiteral("cfg"));
    EXPECT_EQ(FolderListing::FindEntryNoCase(cfg, QStringLiteral("views")), cfg + QStringLiteral("/Views"));
    EXPECT_EQ(FolderListing::FindEntryNoCase(cfg, QStringLiteral("Dorvant")), cfg + QStringLiteral("/dorvant"));
    EXPECT_EQ(FolderListing::FindEntryNoCase(cfg + QStringLiteral("/Views"), QStringLiteral("ХОЛЛ.VW")),
              cfg + QStringLiteral("/Views/Холл.vw"));
    EXPECT_EQ(FolderListing::FindEntryNoCase(cfg, QStringLiteral("Screens")), QString());
    const QString both = dir.filePath(QStringLiteral("both"));
    EXPECT_EQ(FolderListing::FindEntryNoCase(both, QStringLiteral("README")), both + QStringLiteral("/README"))
        << "the exact spelling wins";
    // Neither spelling matches exactly and both are equal once upper-cased, so the tie is broken
    // in favour of README.
    EXPECT_EQ(FolderListing::FindEntryNoCase(both, QStringLiteral("ReadMe")), both + QStringLiteral("/README"))
        << "else the first in NTFS order";
    // The last name does exist as a path, but this lookup takes a single entry name.
    for (const QString &bad : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("Views/Холл.vw")})
        EXPECT_EQ(FolderListing::FindEntryNoCase(cfg, bad), QString()) << bad.toStdString();

    // Each part of the path is looked up without regard to case, and the result carries the
    // spelling on disk throughout.
    EXPECT_EQ(FolderListing::FindPathNoCase(dir.path(), QStringLiteral("CFG/views/холл.VW")),
              dir.filePath(QStringLiteral("cfg/Views/Холл.vw")));
    // A file cannot have entries below it, so the search ends without a result.
    EXPECT_EQ(FolderListing::FindPathNoCase(dir.path(), QStringLiteral("cfg/Views/Холл.vw/x")), QString());
    // The path would lead back to cfg, yet ".." is refused as a part, which keeps lookups below
    // the starting folder.
    EXPECT_EQ(FolderListing::FindPathNoCase(dir.path(), QStringLiteral("cfg/../cfg")), QString());

    ASSERT_TRUE(QFile::link(cfg, dir.filePath(QStringLiteral("linked"))));
    EXPECT_EQ(FolderListing::FindEntryNoCase(dir.path(), QStringLiteral("linked")), QString()) << "links are not entries";
}

TEST_F(FolderListingTest, ReadsOnlyRegularFilesWithinTheBound)
{
    const QString file = touch(QStringLiteral("f.txt"), "12345");
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    // Opening a fifo for reading normally blocks until someone writes to it, so a reader that
    // opens first and checks later could hang the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray bytes;
    EXPECT_TRUE(IsRegularFile(file));
    // The bound is inclusive: five bytes fit a limit of 5. With a limit of 4 the file is refused,
    // not cut short, and the bytes from the earlier read are cleared.
    EXPECT_TRUE(ReadRegularFile(file, 5, &bytes));
    EXPECT_EQ(bytes, QByteArray("12345"));
    EXPECT_FALSE(ReadRegularFile(file, 4, &bytes));
    EXPECT_TRUE(bytes.isEmpty());
    // /dev/null can be opened and reads as empty, so a successful open is not enough to tell a
    // regular file.
    for (const QString &other : {fifo, dir.path(), dir.filePath(QStringLiteral("missing")), QString(), QStringLiteral("/dev/null")}) {
        EXPECT_FALSE(IsRegularFile(other)) << other.toStdString();
        EXPECT_FALSE(ReadRegularFile(other, 100, &bytes)) << other.toStdString();
    }
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(file, link));
    // This differs from the folder listings, which leave links out.
    EXPECT_TRUE(IsRegularFile(link)) << "a link counts as what it points to";
}
