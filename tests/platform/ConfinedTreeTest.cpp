/*
 * Checks that listing, in-use queries and removals stay inside one root folder, first by root and
 * relative path and then through OpenFolder handles. Links from the root to a second temporary
 * folder show whether a call would be led outside. SharedFile supplies the open file that makes a
 * file count as in use, and the last test covers its own reads, writes and size changes.
 */
#include "ConfinedTree.h"
#include "Printers.h"
#include "SharedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

// The outside folder holds an x.dat and an empty folder, things that could be removed if a link to
// it were followed. A refusal in these tests therefore comes from the link and not from a missing
// target.
class ConfinedTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The root is a folder inside the temporary one, so a test can remove the root itself and
        // leave m_dir in place.
        m_root = m_dir.filePath(QStringLiteral("root"));
        ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/sub")));
        ASSERT_TRUE(QDir().mkpath(m_outside.filePath(QStringLiteral("empty"))));
        write(m_root + QStringLiteral("/sub/x.dat"), "inside");
        write(m_outside.filePath(QStringLiteral("x.dat")), "outside");
    }
    static void write(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_outside;
    QString m_root;
};

} // namespace

TEST_F(ConfinedTreeTest, ListsFoldersAndFilesButNoLinks)
{
    ASSERT_TRUE(QFile::link(m_outside.path(), m_root + QStringLiteral("/link")));
    ASSERT_TRUE(QFile::link(m_outside.filePath(QStringLiteral("x.dat")), m_root + QStringLiteral("/file-link.dat")));
    std::vector<ConfinedTree::Entry> entries;
    ASSERT_TRUE(ConfinedTree::ListFolder(m_root, QString(), &entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("sub"));
    EXPECT_TRUE(entries[0].isFolder);
    ASSERT_TRUE(ConfinedTree::ListFolder(m_root, QStringLiteral("sub"), &entries));
    // The vector still held the entry for sub, so a count of 1 also shows that a listing replaces
    // what was there and does not add to it.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("x.dat"));
    // The size is in bytes: "inside" has six, while the outside file of the same name has seven.
    EXPECT_EQ(entries[0].size, 6u);
    // A link is refused as the folder to list, too, and not just left out of its parent's listing.
    EXPECT_FALSE(ConfinedTree::ListFolder(m_root, QStringLiteral("link"), &entries));
}

TEST_F(ConfinedTreeTest, RefusesPathsThatLeaveTheTree)
{
    // Three of these, such as "sub/../sub/x.dat", would lead to the existing file if the system
    // resolved them. They are refused for their form, without regard to where they end.
    const char *relatives[] = {"../x.dat", "sub/../sub/x.dat", "./sub/x.dat", "sub//x.dat", "/sub/x.dat"};
    for (const char *relative : relatives) {
        EXPECT_FALSE(ConfinedTree::RemoveUnusedFile(m_root, QString::fromLatin1(relative))) << relative;
        EXPECT_FALSE(ConfinedTree::RemoveEmptyFolder(m_root, QString::fromLatin1(relative))) << relative;
    }
    EXPECT_TRUE(QFileInfo::exists(m_root + QStringLiteral("/sub/x.dat")));
}

TEST_F(ConfinedTreeTest, AFolderSwappedForALinkLeadsNowhere)
{
    ASSERT_TRUE(QDir(m_root + QStringLiteral("/sub")).removeRecursively());
    // Stands for a folder exchanged after a walk has listed it: the relative path is unchanged but
    // now leads outside.
    ASSERT_TRUE(QFile::link(m_outside.path(), m_root + QStringLiteral("/sub")));
    EXPECT_FALSE(ConfinedTree::RemoveUnusedFile(m_root, QStringLiteral("sub/x.dat")));
    EXPECT_FALSE(ConfinedTree::RemoveEmptyFolder(m_root, QStringLiteral("sub/empty")));
    // The link itself is not taken for an empty folder either, and it is still there at the end.
    EXPECT_FALSE(ConfinedTree::RemoveEmptyFolder(m_root, QStringLiteral("sub")));
    EXPECT_TRUE(QFileInfo::exists(m_outside.filePath(QStringLiteral("x.dat"))));
    EXPECT_TRUE(QFileInfo::exists(m_outside.filePath(QStringLiteral("empty"))));
    EXPECT_TRUE(QFileInfo(m_root + QStringLiteral("/sub")).isSymLink());
}

TEST_F(ConfinedTreeTest, LinksAndSpecialFilesUnderAScenesNameAreNotRemoved)
{
    ASSERT_TRUE(QFile::link(m_outside.filePath(QStringLiteral("x.dat")), m_root + QStringLiteral("/l.dat")));
    // A pipe has a name like any file, but it is not a regular file, and neither is the folder
    // tried below.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_root + QStringLiteral("/f.dat")).constData(), 0600), 0);
    EXPECT_FALSE(ConfinedTree::RemoveUnusedFile(m_root, QStringLiteral("l.dat")));
    EXPECT_FALSE(ConfinedTree::RemoveUnusedFile(m_root, QStringLiteral("f.dat")));
    EXPECT_FALSE(ConfinedTree::RemoveUnusedFile(m_root, QStringLiteral("sub")));
    EXPECT_TRUE(QFileInfo::exists(m_root + QStringLiteral("/f.dat")));
    EXPECT_TRUE(QFileInfo::exists(m_root + QStringLiteral("/sub")));
}

TEST_F(ConfinedTreeTest, AnOpenSharedFileIsInUse)
{
    const QString path = m_root + QStringLiteral("/sub/x.dat");
    {
        // Asked before the file is opened, so the answer below can only have changed because of
        // the open SharedFile.
        EXPECT_FALSE(ConfinedTree::FileInUse(m_root, QStringLiteral("sub/x.dat")));
        SharedFile file;
        ASSERT_TRUE(file.Open(path));
        EXPECT_TRUE(ConfinedTree::FileInUse(m_root, QStringLiteral("sub/x.dat")));
        EXPECT_FALSE(ConfinedTree::RemoveUnusedFile(m_root, QStringLiteral("sub/x.dat")));
        EXPECT_TRUE(QFileInfo::exists(path));
        // Asking takes nothing from the writer.
        EXPECT_TRUE(file.WriteAt(0, "ab", 2));
        EXPECT_TRUE(ConfinedTree::FileInUse(m_root, QStringLiteral("sub/x.dat")));
        // Other writers share it.
        SharedFile second;
        EXPECT_TRUE(second.Open(path));
    }
    // Both SharedFile objects ended with the block, and the file is free again without an explicit
    // Close().
    EXPECT_FALSE(ConfinedTree::FileInUse(m_root, QStringLiteral("sub/x.dat")));
    EXPECT_TRUE(ConfinedTree::RemoveUnusedFile(m_root, QStringLiteral("sub/x.dat")));
    EXPECT_FALSE(QFileInfo::exists(path));
    // A file that is already gone counts as a failed removal, not as done, and as not in use.
    EXPECT_FALSE(ConfinedTree::RemoveUnusedFile(m_root, QStringLiteral("sub/x.dat")));
    EXPECT_FALSE(ConfinedTree::FileInUse(m_root, QStringLiteral("sub/x.dat")));
}

TEST_F(ConfinedTreeTest, OnlyEmptyFoldersAndTheRootGo)
{
    EXPECT_FALSE(ConfinedTree::RemoveEmptyFolder(m_root, QStringLiteral("sub")));
    ASSERT_TRUE(QFile::remove(m_root + QStringLiteral("/sub/x.dat")));
    EXPECT_TRUE(ConfinedTree::RemoveEmptyFolder(m_root, QStringLiteral("sub")));
    // An empty relative path means the root itself, and a slash at its end does no harm. The root
    // can go because sub, its one entry, was removed just before.
    EXPECT_TRUE(ConfinedTree::RemoveEmptyFolder(m_root + QStringLiteral("/"), QString()));
    EXPECT_FALSE(QFileInfo::exists(m_root));
    EXPECT_FALSE(ConfinedTree::RemoveEmptyFolder(QString(), QString()));
}

TEST_F(ConfinedTreeTest, AnOpenFolderListsAndAsksAsThePathsDo)
{
    ASSERT_TRUE(QFile::link(m_outside.path(), m_root + QStringLiteral("/link")));
    ConfinedTree::OpenFolder root = ConfinedTree::OpenFolder::Root(m_root);
    std::vector<ConfinedTree::Entry> entries;
    ASSERT_TRUE(root.List(&entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("sub"));
    EXPECT_FALSE(root.Sub(QStringLiteral("link")).IsOpen());
    // Sub() takes the name of one direct subfolder. An empty name, the dot names and anything with
    // a slash give a handle that is not open, as does a missing folder, so the caller has to check
    // IsOpen().
    for (const char *name : {"", ".", "..", "sub/..", "missing"})
        EXPECT_FALSE(root.Sub(QString::fromLatin1(name)).IsOpen()) << name;
    EXPECT_FALSE(ConfinedTree::OpenFolder::At(m_root, QStringLiteral("link")).IsOpen());

    ConfinedTree::OpenFolder sub = root.Sub(QStringLiteral("sub"));
    ASSERT_TRUE(sub.List(&entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, QStringLiteral("x.dat"));
    EXPECT_EQ(entries[0].size, 6u);
    ASSERT_TRUE(sub.List(&entries)) << "listed again from the beginning";
    EXPECT_EQ(entries.size(), 1u);

    EXPECT_FALSE(sub.FileInUse(QStringLiteral("x.dat")));
    {
        SharedFile file;
        ASSERT_TRUE(file.Open(m_root + QStringLiteral("/sub/x.dat")));
        EXPECT_TRUE(sub.FileInUse(QStringLiteral("x.dat")));
        // A second handle, opened by path, gives the same answer, so the state belongs to the file
        // and not to the handle that asks.
        EXPECT_TRUE(ConfinedTree::OpenFolder::At(m_root, QStringLiteral("sub")).FileInUse(QStringLiteral("x.dat")));
        // The file is in use at this point, so false here means that the path was refused. It must
        // not be read as "not in use".
        EXPECT_FALSE(sub.FileInUse(QStringLiteral("../sub/x.dat")));
    }
    EXPECT_FALSE(sub.FileInUse(QStringLiteral("x.dat")));
    // A handle that was never opened answers false instead of failing in some other way.
    EXPECT_FALSE(ConfinedTree::OpenFolder().FileInUse(QStringLiteral("x.dat")));
}

// A walk skips asking to remove a folder it knows cannot be empty; whatever changed the folder since it
// was listed makes it ask again.
TEST_F(ConfinedTreeTest, AFolderUnchangedSinceItWasListedWithEntriesHoldsThem)
{
    const QString sub = m_root + QStringLiteral("/sub");
    // Each change returns whether it worked, so a step that failed is not mistaken for an
    // unchanged folder. Writing to a file leaves the folder's own entries alone and the answer
    // stays true; adding, removing or renaming one makes it false. False does not mean empty:
    // after "a file added" the folder holds two files.
    const struct
    {
        const char *name;
        std::function<bool()> change;
        bool held;
    } cases[] = {
        {"unchanged", [] { return true; }, true},
        {"a file written to", [&] {
             QFile file(sub + QStringLiteral("/x.dat"));
             return file.open(QIODevice::Append) && file.write("more") == 4;
         }, true},
        {"a file removed", [&] { return QFile::remove(sub + QStringLiteral("/x.dat")); }, false},
        {"a file added", [&] { return QFile(sub + QStringLiteral("/y.dat")).open(QIODevice::WriteOnly); }, false},
        {"a file renamed", [&] { return QFile::rename(sub + QStringLiteral("/x.dat"), sub + QStringLiteral("/z.dat")); }, false},
        {"a folder made", [&] { return QDir().mkdir(sub + QStringLiteral("/d")); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left other names behind, so the folder is made anew. The handle
        // is opened after that, since an older one would still refer to the removed folder.
        QDir(sub).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(sub));
        write(sub + QStringLiteral("/x.dat"), "inside");
        ConfinedTree::OpenFolder folder = ConfinedTree::OpenFolder::At(m_root, QStringLiteral("sub"));
        EXPECT_FALSE(folder.HeldEntriesWhenListed()) << "not listed yet";
        std::vector<ConfinedTree::Entry> entries;
        ASSERT_TRUE(folder.List(&entries));
        // The change has to fall between the listing and the question, as it would when something
        // else works in the folder during a walk.
        ASSERT_TRUE(c.change());
        EXPECT_EQ(folder.HeldEntriesWhenListed(), c.held);
    }
    // An empty folder, and one holding only what a listing leaves out.
    QDir(sub).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(sub));
    ConfinedTree::OpenFolder empty = ConfinedTree::OpenFolder::At(m_root, QStringLiteral("sub"));
    std::vector<ConfinedTree::Entry> entries;
    ASSERT_TRUE(empty.List(&entries));
    EXPECT_FALSE(empty.HeldEntriesWhenListed());
    ASSERT_TRUE(QFile::link(m_outside.path(), sub + QStringLiteral("/link")));
    // The link came after the first listing, so the folder is listed again to take it into
    // account.
    ASSERT_TRUE(empty.List(&entries));
    EXPECT_TRUE(entries.empty());
    // The link is left out of entries but still keeps the folder from being removed. An empty list
    // is therefore no proof of an empty folder.
    EXPECT_TRUE(empty.HeldEntriesWhenListed());
}

TEST(SharedFile, WritesReadsAndKeepsContent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    {
        SharedFile file;
        ASSERT_TRUE(file.Open(path));
        EXPECT_EQ(file.Size(), 0);
        EXPECT_TRUE(file.WriteAt(0, "hello", 5));
        // The text ends at 5, so writing at 7 leaves a gap at 5 and 6 that reads as zero bytes,
        // and the size becomes 8.
        EXPECT_TRUE(file.WriteAt(7, "!", 1));
        EXPECT_EQ(file.Size(), 8);
        // The pieces go end to end from offset 8: "ab" at 8, nothing for the empty one, "cdef"
        // from 10 up to 14.
        EXPECT_TRUE(file.WriteAt(8, {{"ab", 2}, {"", 0}, {"cdef", 4}}));
        char pieces[6] = {};
        EXPECT_EQ(file.ReadAt(8, pieces, 6), 6);
        EXPECT_EQ(QByteArray(pieces, 6), QByteArray("abcdef"));
        EXPECT_TRUE(file.Truncate(8));
    }
    SharedFile file;
    // Opening an existing file keeps its content; the eight bytes left by Truncate(8) are read
    // back below.
    ASSERT_TRUE(file.Open(path));
    char buffer[16] = {};
    // Sixteen bytes are asked for but the file ends after eight, and a short read is reported as
    // its count, not as an error.
    EXPECT_EQ(file.ReadAt(0, buffer, sizeof buffer), 8);
    // The length is given because the zero bytes in the gap would otherwise end the text after
    // "hello".
    EXPECT_EQ(QByteArray(buffer, 8), QByteArray("hello\0\0!", 8));
    EXPECT_TRUE(file.Truncate(5));
    EXPECT_EQ(file.Size(), 5);
    const QDateTime time(QDate(2020, 1, 2), QTime(3, 4, 5, 678));
    EXPECT_TRUE(file.SetTimes(time));
    // The milliseconds have to survive as well: a time cut to whole seconds would lose the 678 and
    // differ.
    EXPECT_EQ(QFileInfo(path).lastModified(), time);
    file.Close();
    EXPECT_FALSE(file.WriteAt(0, "x", 1));
    // Open() made the missing file at the start of this test, but it does not make a missing
    // folder.
    EXPECT_FALSE(file.Open(dir.filePath(QStringLiteral("missing/f"))));
}
