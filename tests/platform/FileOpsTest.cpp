// The file-operations seam: the system's operations (case-blind existence, moves that never replace,
// exclusive creation) and the fault-injecting stand-in that every writer's whole-file replacement meets.
#include "AtomicFile.h"
#include "FaultyFileOps.h"
#include "FileOps.h"
#include "Printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every test works in a fresh temporary folder that goes away with the fixture. Files are prepared
// and checked through plain QFile, so the checks do not rest on the operations under test.
class FileOpsTest : public ::testing::Test
{
protected:
    // Replaces earlier content and returns the full path. The file is closed when the function
    // returns, so the content is flushed before the test's next step.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // The marker text tells a missing file from an empty one.
    QByteArray read(const QString &name)
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
    FileOps &ops = SystemFileOps::instance();
};

TEST_F(FileOpsTest, ExistenceIgnoresLetterCaseAndCountsEveryKindOfEntry)
{
    write(QStringLiteral("Вход.cam"), "x");
    QDir(dir.path()).mkdir(QStringLiteral("Folder.cam"));
    // The link's target does not exist, so a check that follows links, as QFile::exists does,
    // would wrongly call the name free.
    ASSERT_EQ(::symlink("/nonexistent", QFile::encodeName(dir.filePath(QStringLiteral("link.cam"))).constData()), 0);

    struct Case
    {
        QString name;
        bool exists;
        QString found;
    };
    // The name must be a single entry of the folder: empty text, ".." and anything with a slash
    // are answered with no, although ".." exists in every folder.
    const Case cases[] = {
        {QStringLiteral("Вход.cam"), true, QStringLiteral("Вход.cam")},
        {QStringLiteral("вход.CAM"), true, QStringLiteral("Вход.cam")},
        {QStringLiteral("folder.cam"), true, QStringLiteral("Folder.cam")},
        // A dangling link takes its name all the same.
        {QStringLiteral("link.cam"), true, QStringLiteral("link.cam")},
        {QStringLiteral("Выход.cam"), false, QString()},
        {QStringLiteral(""), false, QString()},
        {QStringLiteral(".."), false, QString()},
        {QStringLiteral("x/Вход.cam"), false, QString()},
    };
    for (const Case &c : cases) {
        QString found;
        EXPECT_EQ(ops.ExistsNoCase(dir.path(), c.name, &found), c.exists) << c.name.toStdString();
        // The path handed back has the spelling on disk, not the one asked for, and stays empty
        // when nothing is found.
        EXPECT_EQ(found, c.exists ? dir.filePath(c.found) : QString()) << c.name.toStdString();
    }
    EXPECT_FALSE(ops.ExistsNoCase(dir.filePath(QStringLiteral("missing")), QStringLiteral("a")));
}

TEST_F(FileOpsTest, MoveNeverReplacesAndReportsWhy)
{
    const QString a = write(QStringLiteral("a.vw"), "A");
    const QString b = write(QStringLiteral("b.vw"), "B");
    int error = 0;
    // A plain rename() would silently replace b.vw. Here the move must fail and leave both files
    // as they were.
    EXPECT_FALSE(ops.MoveNoReplace(a, b, &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(read(QStringLiteral("a.vw")), "A");
    EXPECT_EQ(read(QStringLiteral("b.vw")), "B");

    EXPECT_TRUE(ops.MoveNoReplace(a, dir.filePath(QStringLiteral("c.vw")), &error));
    // Success resets the code, so the EEXIST of the earlier call does not linger.
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(QFile::exists(a));
    EXPECT_EQ(read(QStringLiteral("c.vw")), "A");

    // The source went away with the successful move above, hence ENOENT.
    EXPECT_FALSE(ops.MoveNoReplace(a, dir.filePath(QStringLiteral("d.vw")), &error));
    EXPECT_EQ(error, ENOENT);
    // 200 Cyrillic letters are 400 bytes: more than a file name may hold.
    EXPECT_FALSE(ops.MoveNoReplace(b, dir.filePath(QString(200, QChar(0x0416)) + QStringLiteral(".vw")), &error));
    EXPECT_EQ(error, ENAMETOOLONG);
    EXPECT_EQ(read(QStringLiteral("b.vw")), "B");
}

TEST_F(FileOpsTest, RemoveTakesFilesOnly)
{
    const QString file = write(QStringLiteral("a.id"), "x");
    QDir(dir.path()).mkdir(QStringLiteral("b.id"));
    int error = 0;
    EXPECT_TRUE(ops.Remove(file, &error));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(ops.Remove(file, &error));
    EXPECT_EQ(error, ENOENT);
    // The folder is empty, so a call like the C library's remove(), which also takes empty
    // folders, would succeed here and delete it.
    EXPECT_FALSE(ops.Remove(dir.filePath(QStringLiteral("b.id")), &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("b.id"))).isDir());
}

TEST_F(FileOpsTest, ExclusiveCreationNeverTouchesAnExistingFile)
{
    write(QStringLiteral("a.btn"), "old");
    int error = 0;
    EXPECT_FALSE(ops.CreateExclusive(dir.filePath(QStringLiteral("a.btn")), "new", &error));
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(read(QStringLiteral("a.btn")), "old");

    EXPECT_TRUE(ops.CreateExclusive(dir.filePath(QStringLiteral("b.btn")), "new", &error));
    EXPECT_EQ(read(QStringLiteral("b.btn")), "new");

    EXPECT_FALSE(ops.CreateExclusive(dir.filePath(QString(200, QChar(0x0416)) + QStringLiteral(".btn")), "x", &error));
    EXPECT_EQ(error, ENAMETOOLONG);
    EXPECT_FALSE(ops.CreateExclusive(dir.filePath(QStringLiteral("missing/c.btn")), "x", &error));
    EXPECT_EQ(error, ENOENT);
    // Hidden files are counted as well: the three failed creations must leave nothing behind, so
    // only a.btn and b.btn remain.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(FileOpsTest, FaultsHitTheNthOperationOfTheirKindAndEveryWriterMeetsThem)
{
    const QString path = write(QStringLiteral("a.ini"), "old");
    // From its construction on, this object is what FileOps::current() returns, so code that is
    // not handed it meets the faults too.
    FaultyFileOps faulty;
    // Only the second replacement fails; the third works again.
    faulty.Fail(FileOps::Op::Replace, 2, ENOSPC);
    // The last argument of 0 makes the fault permanent: creation fails from the first call on, as
    // the loop of three below shows.
    faulty.Fail(FileOps::Op::Create, 1, EROFS, 0);

    int error = 0;
    EXPECT_TRUE(WriteFileAtomically(path, "first", &error));
    EXPECT_FALSE(WriteFileAtomically(path, "second", &error));
    EXPECT_EQ(error, ENOSPC);
    // The failed replacement must leave the earlier content whole, neither emptied nor half
    // written.
    EXPECT_EQ(read(QStringLiteral("a.ini")), "first");
    EXPECT_TRUE(WriteFileAtomically(path, "third", &error));
    EXPECT_EQ(read(QStringLiteral("a.ini")), "third");

    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(FileOps::current().CreateExclusive(dir.filePath(QStringLiteral("b.ini")), "x", &error));
        EXPECT_EQ(error, EROFS);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b.ini"))));
    // Failed attempts count too: first, second and third make 3.
    EXPECT_EQ(faulty.Count(FileOps::Op::Replace), 3);
    EXPECT_EQ(faulty.Log().first(), QStringLiteral("replace ") + path);

    // A step of the test runs just before its operation.
    QString seen;
    // The step receives the path of the operation and stores it through a reference, so seen has
    // to outlive the call to Remove.
    faulty.Before(FileOps::Op::Remove, 1, [&](const QString &p) { seen = p; });
    EXPECT_TRUE(FileOps::current().Remove(path, &error));
    EXPECT_EQ(seen, path);
}

TEST_F(FileOpsTest, TheSystemsOperationsReturnWhenTheStandInGoes)
{
    {
        // The inner block ends the object's life, and its destructor must put the system's
        // operations back, or later tests would keep using a destroyed object.
        FaultyFileOps faulty;
        EXPECT_EQ(&FileOps::current(), &faulty);
    }
    EXPECT_EQ(&FileOps::current(), &SystemFileOps::instance());
}

// Does not follow links, so a link is seen as a link. A missing path gives 0, which matches no
// file type and no expected mode.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : mode_t(0);
}

TEST_F(FileOpsTest, AReplacementMakesANewFileAsTheUmaskAllowsAndKeepsTheOldFilesModeAndOwner)
{
    // The umask belongs to the whole process. Until it is restored the checks must not be ASSERTs,
    // because leaving early would pass the changed mask on to later tests.
    const mode_t previous = ::umask(077);
    const QString fresh = dir.filePath(QStringLiteral("fresh.ini"));
    EXPECT_TRUE(ReplaceFileOnDisk(fresh, "[a]\r\n"));
    ::umask(022);
    const QString open = dir.filePath(QStringLiteral("open.ini"));
    EXPECT_TRUE(ReplaceFileOnDisk(open, "[a]\r\n"));
    ::umask(previous);
    // A new file starts from 0666 less the umask: 0666 without 077 is 0600, and without 022 it is
    // 0644.
    EXPECT_EQ(modeOf(fresh) & 07777, mode_t(0600));
    EXPECT_EQ(modeOf(open) & 07777, mode_t(0644));

    const QString kept = write(QStringLiteral("kept.ini"), "[old]\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    EXPECT_TRUE(ReplaceFileOnDisk(kept, "[new]\r\n"));
    EXPECT_EQ(modeOf(kept) & 07777, mode_t(0640));
    EXPECT_EQ(read(QStringLiteral("kept.ini")), QByteArray("[new]\r\n"));

    // GTEST_SKIP leaves the test at once, so checks that work without root have to stand before
    // it.
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another account needs root";
    // User and group get different numbers, so mixing them up would show.
    ASSERT_EQ(::chown(QFile::encodeName(kept).constData(), 4321, 4322), 0);
    EXPECT_TRUE(ReplaceFileOnDisk(kept, "[newer]\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, uid_t(4321));
    EXPECT_EQ(st.st_gid, gid_t(4322));
    EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
}

// Renaming a finished file over a fifo would succeed and destroy the fifo, so the kind of the
// target has to be checked first.
TEST_F(FileOpsTest, AReplacementNeverPutsAFileInPlaceOfAFifoOrAFolder)
{
    const QString fifo = dir.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link.ini"));
    ASSERT_TRUE(QFile::link(fifo, link));
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkdir(folder));

    // The link leads to the fifo and gives the same code, so the check looks at what a link points
    // to.
    for (const auto &[path, code] : {std::pair{fifo, EINVAL}, std::pair{link, EINVAL}, std::pair{folder, EISDIR}}) {
        int error = 0;
        EXPECT_FALSE(ReplaceFileOnDisk(path, "[a]\r\n", &error)) << path.toStdString();
        EXPECT_EQ(error, code) << path.toStdString();
    }
    EXPECT_TRUE(S_ISFIFO(modeOf(fifo)));
    EXPECT_TRUE(S_ISLNK(modeOf(link)));
    EXPECT_TRUE(S_ISDIR(modeOf(folder)));
    // QDir::System is needed for the fifo to be listed. The three entries are the fifo, the link
    // and the folder; a leftover temporary file would be a fourth.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden).size(), 3)
        << "no file left behind";
}

} // namespace
