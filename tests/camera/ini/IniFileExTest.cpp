/*
 * Exercises TIniFileEx against real files in a temporary folder: how text too long for one ini
 * line is split and joined again, how saves and the lock behave, and how errors are worded. Tests
 * usually write through TIniFileEx and then look at the result by a second route, either the raw
 * bytes, a freshly parsed IniDocument or a plain IniFile, so a mistake shared by its writer and
 * reader still shows. Text put in place by hand covers the opposite direction, where only reading
 * is under test. The retry tests swap in a fake clock and pause function before the first write,
 * so a second of retries passes without waiting. Lock checks open the lock file separately, as
 * another process would.
 */
#include "Cp1251.h"
#include "FakeClock.h"
#include "ini/IniFileEx.h"
#include "ini/IniLongValue.h"
#include "ini/IniTestValues.h"
#include "Printers.h"
#include "SystemError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// S and K are the section and key used by nearly all tests. The companion keys of a long value are
// built from the key, which is why names such as K__$Count, K__$Hash and K__$Line2 appear
// throughout.
const QString S = QStringLiteral("S");
const QString K = QStringLiteral("K");

// Tells whether nobody holds the lock at this moment. flock belongs to an open file description,
// so this new descriptor conflicts with a lock held elsewhere in the same process just as it would
// from another process. LOCK_NB makes it answer at once instead of waiting for the holder, which
// could be the calling test itself. Closing the descriptor gives back a lock it obtained. A lock
// file that can't be opened counts as not free.
bool freeForOthers(const QString &lockFile)
{
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// A save that puts a new file in place changes the inode even when the bytes come out equal, so
// comparing inodes before and after shows whether a rewrite took place. A failed stat gives 0, so
// the file has to exist when the first inode is taken.
ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

class IniFileExTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("cam.ini")); }

    // A file that is missing or can't be opened gives empty bytes, the same as an empty file.
    // Tests that care about the difference ask QFile::exists instead.
    QByteArray bytes() const
    {
        QFile f(path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Parses the disk contents anew on each call, so it sees what was saved and not what a
    // TIniFileEx object may be holding, such as an open update.
    IniDocument stored() const { return IniDocument::fromBytes(bytes()); }
    // Gives the text as stored, with its quotes and line break markers and without continuations.
    // The <missing> marker keeps an absent key apart from a key stored with an empty value.
    QString storedValue(const QString &key) const { return stored().value(S, key).value_or(QStringLiteral("<missing>")); }
    QStringList storedKeys() const { return stored().keys(S); }

    // Goes around the ini classes and the lock, to create contents they would not write
    // themselves. Text is encoded as Windows-1251, and Truncate removes the tail of a longer
    // earlier version.
    void writeRaw(const QString &text) const
    {
        QFile f(path());
        // A fatal assertion returns from this helper only. The calling test carries on, so later
        // expectations may fail as well when the file can't be opened.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(toCp1251(text));
    }
};

// Turns the outcome of a call into text, so one comparison checks that it threw, which class it
// threw and what the message was. Another Exception gets a prefix and a normal return gives a
// fixed phrase, so neither can pass for an expected message. Exceptions of unrelated types go on
// to the test framework.
template <typename Operation>
QString errorOf(Operation &&operation)
{
    try {
        operation();
    } catch (const EIniFileException &e) {
        return e.message();
    } catch (const Exception &e) {
        return QStringLiteral("wrong class: ") + e.message();
    }
    return QStringLiteral("<no exception>");
}

} // namespace

// These hashes are written into ini files, so a changed result would cut existing long values down
// to their first chunk. Two of them return below: -794527 for "a" in the hand-written files, and
// 926552393 for 65532 times x, which is a full first chunk.
TEST(IniValueHash, KnownValues)
{
    const struct { QString text; qint32 hash; } cases[] = {
        {QString(), 0},
        {QStringLiteral("a"), -794527},
        {QStringLiteral("abc"), 397824173},
        {QStringLiteral("Привет"), 1035079112}, // over the Windows-1251 bytes, not UTF-8
        {QString(65532, QLatin1Char('x')), 926552393},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IniValueHash(c.text), c.hash) << c.text.left(20).toStdString();
}

// LockNameFor works on the text of the path alone. Letters are lowered, Cyrillic ones too, runs of
// separators shrink to one, and separators and the characters : " * < > ? | become underscores.
// D:\Video thus gives d__video, one underscore for the colon and one for the backslash.
TEST(IniFileExLockName, FollowsTheMutexNameRules)
{
    const struct { const char *path; const char *name; } cases[] = {
        {"D:\\Video\\cfg\\IPCams\\Door.cam", "ini file lock mutexd__video_cfg_ipcams_door.cam"},
        {"D:\\\\Video\\\\\\\\cfg\\IPCams\\DOOR.CAM", "ini file lock mutexd__video_cfg_ipcams_door.cam"},
        {"/home/Video//cfg///IPCams/Door.cam", "ini file lock mutex_home_video_cfg_ipcams_door.cam"},
        {"/srv/Камеры/Дверь.cam", "ini file lock mutex_srv_камеры_дверь.cam"},
        {"/a\"b*c<d>e?f|g", "ini file lock mutex_a_b_c_d_e_f_g"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TIniFileEx::LockNameFor(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
}

// Two objects exclude each other only if they arrive at the same lock file, so every spelling of
// one path has to lead there. Nothing creates cam.ini here, so links must be followed even though
// the file at their end doesn't exist yet.
TEST_F(IniFileExTest, OneFileSpeltDifferentlySharesOneLock)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ASSERT_EQ(::symlink("cam.ini", QFile::encodeName(dir.filePath(QStringLiteral("link.ini"))).constData()), 0);
    // A link to the folder itself, so here/link.ini passes through two links, one for the folder
    // and one for the file.
    ASSERT_EQ(::symlink(".", QFile::encodeName(dir.filePath(QStringLiteral("here"))).constData()), 0);
    TIniFileEx plain(path());
    TIniFileEx otherFile(dir.filePath(QStringLiteral("other.ini")));
    ASSERT_TRUE(plain.FileLock().isGuardedAcrossProcesses());
    // Without this check, a lock path that was the same for all files would satisfy every
    // comparison in the loop.
    EXPECT_NE(otherFile.FileLock().lockFilePath(), plain.FileLock().lockFilePath());
    // The upper-case spelling belongs here because lock names ignore case. On a file system that
    // tells case apart, CAM.INI and cam.ini would be two files sharing one lock, which costs some
    // waiting but no data.
    const QString spellings[] = {
        dir.path() + QStringLiteral("//") + QStringLiteral("CAM.INI"),
        QDir::current().relativeFilePath(path()),
        QDir::current().relativeFilePath(dir.filePath(QStringLiteral("sub/../cam.ini"))),
        dir.filePath(QStringLiteral("./sub/./../cam.ini")),
        dir.filePath(QStringLiteral("link.ini")),
        dir.filePath(QStringLiteral("here/cam.ini")),
        dir.filePath(QStringLiteral("here/link.ini")),
    };
    for (const QString &spelling : spellings) {
        TIniFileEx other(spelling);
        EXPECT_EQ(other.FileLock().lockFilePath(), plain.FileLock().lockFilePath()) << spelling.toStdString();
        EXPECT_EQ(TIniFileEx::FileLockName(spelling), TIniFileEx::FileLockName(path())) << spelling.toStdString();
    }
}

// Replacing a file by rename would turn a link into an ordinary file and leave its target stale.
// Each save therefore has to find the end of the link chain and replace the file there.
TEST_F(IniFileExTest, SavesWriteThroughSymbolicLinks)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    const auto link = [&](const QString &target, const QString &name) {
        return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(dir.filePath(name)).constData()) == 0;
    };
    ASSERT_TRUE(link(QStringLiteral("cam.ini"), QStringLiteral("relative.ini")));
    ASSERT_TRUE(link(path(), QStringLiteral("absolute.ini")));
    ASSERT_TRUE(link(QStringLiteral("relative.ini"), QStringLiteral("chain.ini")));
    // A relative target counts from the folder that holds the link, not from the current folder:
    // ../cam.ini seen from sub leads back to the cam.ini next to sub.
    ASSERT_TRUE(link(QStringLiteral("../cam.ini"), QStringLiteral("sub/up.ini")));
    // The target does not exist yet, so the first save through this link has to create
    // sub/new.ini.
    ASSERT_TRUE(link(QStringLiteral("sub/new.ini"), QStringLiteral("dangling.ini")));
    const struct { const char *link; const char *target; } cases[] = {
        {"relative.ini", "cam.ini"},
        {"absolute.ini", "cam.ini"},
        {"chain.ini", "cam.ini"},
        {"sub/up.ini", "cam.ini"},
        {"dangling.ini", "sub/new.ini"},
    };
    writeRaw(QStringLiteral("[Keep]\r\nA=1\r\n"));
    for (const auto &c : cases) {
        const QString linkPath = dir.filePath(QString::fromLatin1(c.link));
        const QString target = dir.filePath(QString::fromLatin1(c.target));
        TIniFileEx ini(linkPath);
        ini.WriteString(S, K, QString::fromLatin1(c.link));
        ini.DeleteKey(S, QStringLiteral("Missing"));
        EXPECT_TRUE(QFileInfo(linkPath).isSymLink()) << c.link << ": the link stays a link";
        // Reads the target under its own name, which shows that the value landed there and not in
        // a file that took the place of the link.
        EXPECT_EQ(IniFile(target).ReadString(S, K, {}), QString::fromLatin1(c.link)) << c.link << ": the target has the value";
        EXPECT_EQ(ini.ReadString(S, K, {}), QString::fromLatin1(c.link)) << c.link;
    }
    EXPECT_EQ(IniFile(path()).ReadString(QStringLiteral("Keep"), QStringLiteral("A"), {}), QStringLiteral("1"));
    // The five are cam.ini and the four links beside it. sub is a folder and so not counted, and
    // up.ini lies inside it. QDir::System would also list a link whose target is still absent.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden).size(), 5) << "no temporary file left";
}

// Neither the constructor nor a read may create the file. Reading from an absent file gives the
// default.
TEST_F(IniFileExTest, CreatingTheObjectLeavesTheFileAlone)
{
    TIniFileEx ini(path());
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_EQ(ini.ReadString(S, K, QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_FALSE(QFile::exists(path()));
}

// One stored line takes at most 65532 characters. At 65533 the first 65532 stay under K and one
// character goes to K__$Line2, with K__$Count=2 because the count includes the first chunk.
// Likewise 3 * 65532 + 1 makes four chunks, the last again one character long.
TEST_F(IniFileExTest, LongValuesSplitAtTheChunkLimit)
{
    const struct { qsizetype length; QStringList keys; int count; } cases[] = {
        {1, {"K"}, 0},
        {65532, {"K"}, 0},
        {65533, {"K", "K__$Count", "K__$Hash", "K__$Line2"}, 2},
        {3 * 65532 + 1, {"K", "K__$Count", "K__$Hash", "K__$Line2", "K__$Line3", "K__$Line4"}, 4},
    };
    for (const auto &c : cases) {
        // Starts each case without a file, since keys left by the case before would keep their
        // places and change the order compared below.
        QFile::remove(path());
        TIniFileEx ini(path());
        const QString value(c.length, QLatin1Char('x'));
        ini.WriteString(S, K, value);
        EXPECT_EQ(storedKeys(), c.keys) << c.length;
        EXPECT_EQ(storedValue(K).size(), std::min<qsizetype>(c.length, 65532)) << c.length;
        if (c.count) {
            EXPECT_EQ(storedValue(QStringLiteral("K__$Count")), QString::number(c.count));
            // The hash covers the first chunk only. Both long cases begin with the same 65532
            // times x, so they store the same number.
            EXPECT_EQ(storedValue(QStringLiteral("K__$Hash")), QStringLiteral("926552393"));
            EXPECT_EQ(storedValue(IniLineKey(K, c.count)).size(), 1);
        }
        EXPECT_EQ(ini.ReadString(S, K, {}), value) << c.length;
    }
}

// The stored marker has six characters. After 65526 others it ends exactly at 65532 and fits;
// after 65527 it would end at 65533, so the first chunk stops early and the whole marker moves to
// K__$Line2. A marker cut in two would have halves that mean nothing within their own chunk.
TEST_F(IniFileExTest, LineBreakMarkerNeverStraddlesTwoChunks)
{
    TIniFileEx ini(path());
    const QString fits = QString(65526, QLatin1Char('x')) + QLatin1Char('\n');
    ini.WriteString(S, K, fits);
    EXPECT_EQ(storedKeys(), QStringList{K});
    EXPECT_EQ(ini.ReadString(S, K, {}), QString(65526, QLatin1Char('x')) + QStringLiteral("\r\n"));

    const QString overflows = QString(65527, QLatin1Char('x')) + QStringLiteral("\ny");
    ini.WriteString(S, K, overflows);
    EXPECT_EQ(storedValue(K), QString(65527, QLatin1Char('x')));
    EXPECT_EQ(storedValue(QStringLiteral("K__$Line2")), QStringLiteral("<@\\n@>y"));
    EXPECT_EQ(ini.ReadString(S, K, {}), QString(65527, QLatin1Char('x')) + QStringLiteral("\r\ny"));
}

// Both \r\n and a lone \n are stored as the marker and come back as \r\n, while a lone \r is
// dropped, so not all text returns unchanged. Quotes are added when the value starts or ends with
// a space, tab or quote, and reading takes off one outer pair: "q is stored as ""q" and comes back
// as "q. A stored empty value reads as empty, not as the default.
TEST_F(IniFileExTest, LineBreaksAndQuotesAsStoredAndReadBack)
{
    const struct { const char *value; const char *stored; const char *readBack; } cases[] = {
        {"a\r\nb", "a<@\\n@>b", "a\r\nb"},
        {"a\nb", "a<@\\n@>b", "a\r\nb"},
        {"a\rb", "ab", "ab"},
        {"\n", "<@\\n@>", "\r\n"},
        {"one\r\ntwo\r\n", "one<@\\n@>two<@\\n@>", "one\r\ntwo\r\n"},
        {" a ", "\" a \"", " a "},
        {"\"q", "\"\"q\"", "\"q"},
        {"q\"", "\"q\"\"", "q\""},
        {"\"", "\"\"\"", "\""},
        {"\ta", "\"\ta\"", "\ta"},
        {"a\u00A0", "a\u00A0", "a\u00A0"},
        {"\u00A0a", "\u00A0a", "\u00A0a"},
        {"mid\"dle", "mid\"dle", "mid\"dle"},
        {"a b", "a b", "a b"},
        {"Привет", "Привет", "Привет"},
        {"", "", ""},
    };
    TIniFileEx ini(path());
    for (const auto &c : cases) {
        ini.WriteString(S, K, QString::fromUtf8(c.value));
        EXPECT_EQ(storedValue(K), QString::fromUtf8(c.stored)) << c.value;
        EXPECT_EQ(ini.ReadString(S, K, QStringLiteral("def")), QString::fromUtf8(c.readBack)) << c.value;
    }
}

// A no-break space is not treated as blank, so it must survive trimming without the help of
// quotes. The last value is 65533 long and splits between its two no-break spaces: one ends the
// first chunk and the other is the whole of the second, so trimming either chunk would lose a
// character.
TEST_F(IniFileExTest, NoBreakSpacesAtEitherEndStay)
{
    TIniFileEx ini(path());
    const QString values[] = {QStringLiteral("value\u00A0"), QStringLiteral("\u00A0value"), QStringLiteral("\u00A0"),
                              QStringLiteral("a\u00A0\nb\u00A0"), QString(65531, QLatin1Char('x')) + QStringLiteral("\u00A0\u00A0")};
    for (const QString &value : values) {
        ini.WriteString(S, K, value);
        EXPECT_EQ(ini.ReadString(S, K, {}), QString(value).replace(QStringLiteral("\n"), QStringLiteral("\r\n")))
            << value.left(20).toStdString();
    }
    ini.WriteString(S, K, QStringLiteral("end\u00A0"));
    EXPECT_EQ(bytes(), QByteArray("[S]\r\nK=end\xA0\r\n")) << "stored as it is, without quotes";
}

// 3 * 65532 characters make exactly three chunks, and a short value must then remove the count,
// the hash and both extra lines. K keeps its place between its neighbours. When the value grows
// again, the new companions go to the end of the section, after After.
TEST_F(IniFileExTest, RewritingLongWithShortDropsTheCompanions)
{
    TIniFileEx ini(path());
    ini.WriteString(S, QStringLiteral("Before"), QStringLiteral("1"));
    ini.WriteString(S, K, QString(3 * 65532, QLatin1Char('y')));
    ini.WriteString(S, QStringLiteral("After"), QStringLiteral("2"));
    ini.WriteString(S, K, QStringLiteral("short"));
    EXPECT_EQ(storedKeys(), (QStringList{"Before", "K", "After"}));
    EXPECT_EQ(ini.ReadString(S, K, {}), QStringLiteral("short"));

    ini.WriteString(S, K, QString(65533, QLatin1Char('z')));
    EXPECT_EQ(storedKeys(), (QStringList{"Before", "K", "After", "K__$Count", "K__$Hash", "K__$Line2"}));
}

// A program that knows nothing of continuations changes only K. The stored hash then no longer
// matches the first chunk, so reading returns that chunk alone instead of joining new text to old.
// ReadSection does not filter the leftovers.
TEST_F(IniFileExTest, StaleCompanionsAreIgnoredOnceChunkOneChanged)
{
    TIniFileEx ini(path());
    ini.WriteString(S, K, QString(2 * 65532, QLatin1Char('y')));
    IniFile plain(path());
    plain.WriteString(S, K, QStringLiteral("plain"));
    EXPECT_EQ(ini.ReadString(S, K, {}), QStringLiteral("plain"));
    EXPECT_TRUE(ini.ReadSection(S).contains(QStringLiteral("K__$Line2"))) << "keys are listed as they stand";
}

// With K=a, the hash has to be -794527 before any line is joined, and the count limits how far
// joining goes: 2 gives ab and 3 gives abc. $3 is read as hexadecimal 3. A count of one or less,
// or one that isn't a number, leaves just the first chunk. The lower-case k__$line2 in the file
// shows that companion names match in any case.
TEST_F(IniFileExTest, ContinuationsCountOnlyWithAMatchingHashAndACountAboveOne)
{
    const struct { const char *count; const char *hash; const char *expected; } cases[] = {
        {"2", "-794527", "ab"},
        {"3", "-794527", "abc"},
        {"4", "-794527", "abc"}, // a missing chunk adds nothing
        {"2000000000", "-794527", "abc"},
        {"$3", "-794527", "abc"},
        {"1", "-794527", "a"},
        {"0", "-794527", "a"},
        {"-3", "-794527", "a"},
        {"x", "-794527", "a"},
        {"", "-794527", "a"},
        {"3", "123", "a"},
        {"3", "x", "a"},
        {"3", "", "a"},
    };
    TIniFileEx ini(path());
    for (const auto &c : cases) {
        writeRaw(QStringLiteral("[S]\r\nK=a\r\nK__$Count=%1\r\nK__$Hash=%2\r\nk__$line2=b\r\nK__$Line3=c\r\n")
                     .arg(QLatin1String(c.count), QLatin1String(c.hash)));
        EXPECT_EQ(ini.ReadString(S, K, {}), QLatin1String(c.expected)) << c.count << " / " << c.hash;
    }
}

// A count of two billion must not cause two billion lookups while the lock is held. Work has to
// follow the keys that are present: K__$Line1999999999 lies within the count, so the result is a,
// b and z joined in order of their numbers. Writing and deleting face the same count and must also
// let go of the lock.
TEST_F(IniFileExTest, CorruptCountIsBoundedByTheKeysPresentAndReleasesTheLock)
{
    TIniFileEx ini(path());
    const QString lockFile = ini.FileLock().lockFilePath();
    const QString corrupt = QStringLiteral("[S]\r\nK=a\r\nK__$Count=2000000000\r\nK__$Hash=-794527\r\nK__$Line2=b\r\n"
                                           "K__$Line1999999999=z\r\nOther=1\r\n");
    writeRaw(corrupt);
    EXPECT_EQ(ini.ReadString(S, K, {}), QStringLiteral("abz"));
    EXPECT_TRUE(freeForOthers(lockFile));

    ini.WriteString(S, K, QStringLiteral("new"));
    EXPECT_EQ(storedKeys(), (QStringList{"K", "Other"}));
    EXPECT_TRUE(freeForOthers(lockFile));

    writeRaw(corrupt);
    ini.DeleteKey(S, K);
    EXPECT_EQ(storedKeys(), QStringList{"Other"});
    EXPECT_TRUE(freeForOthers(lockFile));
}

TEST(IniValueCompanions, RemovalFollowsTheStoredCount)
{
    const struct { const char *count; CompanionRemoval removal; QStringList left; bool removed; } cases[] = {
        {"3", CompanionRemoval::KeepKey, {"K", "K__$Line4", "Other"}, true},
        {"3", CompanionRemoval::AlsoKey, {"K__$Line4", "Other"}, true},
        {"1", CompanionRemoval::KeepKey, {"K", "K__$Line2", "K__$Line3", "K__$Line4", "Other"}, true},
        {"x", CompanionRemoval::KeepKey, {"K", "K__$Count", "K__$Hash", "K__$Line2", "K__$Line3", "K__$Line4", "Other"}, false},
    };
    for (const auto &c : cases) {
        IniDocument document = IniDocument::fromBytes(
            QStringLiteral("[S]\r\nK=a\r\nK__$Count=%1\r\nK__$Hash=0\r\nK__$Line2=b\r\nK__$Line3=c\r\nK__$Line4=d\r\nOther=1\r\n")
                .arg(QLatin1String(c.count))
                .toLatin1());
        EXPECT_EQ(RemoveIniValueCompanions(document, S, K, c.removal), c.removed) << c.count;
        EXPECT_EQ(document.keys(S), c.left) << c.count;
    }
    // With no count there is no telling which lines belong to the value, so K__$Line2 stays in
    // both calls. The second returns true because it removes K itself.
    IniDocument noCount = IniDocument::fromBytes("[S]\r\nK=a\r\nK__$Line2=b\r\n");
    EXPECT_FALSE(RemoveIniValueCompanions(noCount, S, K, CompanionRemoval::KeepKey));
    EXPECT_TRUE(RemoveIniValueCompanions(noCount, S, K, CompanionRemoval::AlsoKey));
    EXPECT_EQ(noCount.keys(S), QStringList{"K__$Line2"});
}

// 2 * 65532 + 5 characters fill three chunks, so deleting K also has to take two extra lines, the
// count and the hash.
TEST_F(IniFileExTest, DeleteKeyTakesTheCompanionsAlongAndLeavesAMissingKeyAlone)
{
    TIniFileEx ini(path());
    ini.WriteString(S, QStringLiteral("Keep"), QStringLiteral("1"));
    ini.WriteString(S, K, QString(2 * 65532 + 5, QLatin1Char('y')));
    ini.DeleteKey(S, K);
    EXPECT_EQ(storedKeys(), QStringList{"Keep"});

    // Deleting something that isn't there must skip the save altogether. Equal bytes alone would
    // not prove that, hence the inode as well.
    const QByteArray before = bytes();
    const ino_t inode = inodeOf(path());
    ini.DeleteKey(S, QStringLiteral("Missing"));
    ini.DeleteKey(QStringLiteral("NoSection"), K);
    EXPECT_EQ(bytes(), before);
    EXPECT_EQ(inodeOf(path()), inode) << "the file was not rewritten";

    TIniFileEx absent(dir.filePath(QStringLiteral("absent.ini")));
    absent.DeleteKey(S, K);
    EXPECT_FALSE(QFile::exists(absent.FileName()));
}

// Section reads show raw contents: companion keys are listed and the quotes around a padded value
// remain, unlike in ReadString. Names match in any case.
TEST_F(IniFileExTest, SectionOperationsSeeTheFileAsItStands)
{
    TIniFileEx ini(path());
    ini.WriteString(S, K, QString(65533, QLatin1Char('y')));
    ini.WriteString(QStringLiteral("Other"), QStringLiteral("X"), QStringLiteral(" padded "));
    EXPECT_EQ(ini.ReadSections(), (QStringList{"S", "Other"}));
    EXPECT_EQ(ini.ReadSection(S), (QStringList{"K", "K__$Count", "K__$Hash", "K__$Line2"}));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("other")), QStringList{"X=\" padded \""});
    EXPECT_TRUE(ini.ValueExists(S, QStringLiteral("k__$count")));
    EXPECT_FALSE(ini.ValueExists(S, QStringLiteral("Missing")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("other")));

    ini.EraseSection(S);
    EXPECT_EQ(ini.ReadSections(), QStringList{"Other"});
    ini.UpdateFile();
    EXPECT_EQ(stored().sections(), QStringList{"Other"});
}

// The value 1 is continued by 2, so ReadInteger has to join them into 12 before converting.
// Writing the bool as 0 must drop the old companions, just as writing a string would. Any number
// other than zero, such as 2, reads as true.
TEST_F(IniFileExTest, TypedValuesGoThroughTheLongValueRules)
{
    writeRaw(QStringLiteral("[S]\r\nN=1\r\nN__$Count=2\r\nN__$Hash=%1\r\nN__$Line2=2\r\n").arg(IniValueHash(QStringLiteral("1"))));
    TIniFileEx ini(path());
    EXPECT_EQ(ini.ReadInteger(S, QStringLiteral("N"), 0), 12);
    ini.WriteBool(S, QStringLiteral("N"), false);
    EXPECT_EQ(storedKeys(), QStringList{"N"});
    EXPECT_EQ(storedValue(QStringLiteral("N")), QStringLiteral("0"));
    ini.WriteInteger(S, QStringLiteral("B"), 2);
    EXPECT_TRUE(ini.ReadBool(S, QStringLiteral("B"), false));
}

// Names are checked before the file is touched, so no call may leave a file behind. The date,
// float and rectangle methods put their own name in front of the message, while the string, delete
// and section methods raise it bare.
TEST_F(IniFileExTest, EmptyNamesAreRefusedWithTheFileName)
{
    TIniFileEx ini(path());
    const QString noSection = QStringLiteral("Не указано название секции. Имя файла: ") + path();
    const QString noKey = QStringLiteral("Не указано название переменной. Имя файла: ") + path();
    const struct { const char *what; std::function<void()> call; QString message; } cases[] = {
        {"ReadString section", [&] { ini.ReadString({}, K, {}); }, noSection},
        {"ReadString key", [&] { ini.ReadString(S, {}, {}); }, noKey},
        {"WriteString section", [&] { ini.WriteString({}, K, QStringLiteral("v")); }, noSection},
        {"WriteString key", [&] { ini.WriteString(S, {}, QStringLiteral("v")); }, noKey},
        {"DeleteKey section", [&] { ini.DeleteKey({}, K); }, noSection},
        {"DeleteKey key", [&] { ini.DeleteKey(S, {}); }, noKey},
        {"EraseSection", [&] { ini.EraseSection({}); }, noSection},
        {"ReadSection", [&] { ini.ReadSection({}); }, noSection},
        {"ReadSectionValues", [&] { ini.ReadSectionValues({}); }, noSection},
        {"ReadDate", [&] { ini.ReadDate(S, {}, {}); }, QStringLiteral("TIniFileEx.ReadDate -> ") + noKey},
        {"WriteFloat", [&] { ini.WriteFloat({}, K, 1); }, QStringLiteral("TIniFileEx.WriteFloat -> ") + noSection},
        {"WriteRect", [&] { ini.WriteRect(S, {}, {}); }, QStringLiteral("TIniFileEx.WriteRect -> ") + noKey},
    };
    for (const auto &c : cases)
        EXPECT_EQ(errorOf(c.call), c.message) << c.what;
    EXPECT_FALSE(QFile::exists(path()));
}

class IniFileExRetryTest : public IniFileExTest
{
protected:
    FakeClock clock;
    int pauses = 0;
    std::function<void()> onPause = [] {};

    // Call this before the first write, otherwise the pauses are real. The counter goes up and the
    // clock moves before onPause runs, so a hook that tests for pauses == 3 acts during the third
    // pause. The function refers to the fixture, which outlives the objects made inside a test.
    void useFakeTiming(TIniFileEx &ini)
    {
        ini.SetRetryTiming(clock, [this](int ms) {
            ++pauses;
            EXPECT_EQ(ms, 20);
            clock.advanceMs(ms);
            onPause();
        });
    }
};

// A missing folder won't appear by waiting, so ENOENT ends the attempt without a pause. The
// message grows from the inside out: WriteString adds its name to the system text and the path,
// and methods built on it add theirs in front. WriteInteger adds nothing, so its message equals
// that of WriteString.
TEST_F(IniFileExRetryTest, LastingErrorsFailAtOnceWithTheOperationChain)
{
    const QString file = dir.filePath(QStringLiteral("missing/cam.ini"));
    TIniFileEx ini(file);
    useFakeTiming(ini);
    const QString chain = QStringLiteral("TIniFileEx.WriteString -> ") + SystemErrorText(ENOENT)
                          + QStringLiteral(" -> Unable to write to ") + file;
    EXPECT_EQ(errorOf([&] { ini.WriteString(S, K, QStringLiteral("v")); }), chain);
    EXPECT_EQ(errorOf([&] { ini.WriteInteger(S, K, 1); }), chain);
    EXPECT_EQ(errorOf([&] { ini.WriteDate(S, K, QDate(2011, 12, 31)); }), QStringLiteral("TIniFileEx.WriteDate -> ") + chain);
    EXPECT_EQ(errorOf([&] { ini.WriteDateTime(S, K, {}); }), QStringLiteral("TIniFileEx.WriteDateTime -> ") + chain);
    EXPECT_EQ(errorOf([&] { ini.WriteTime(S, K, QTime(1, 2)); }), QStringLiteral("TIniFileEx.WriteTime -> ") + chain);
    EXPECT_EQ(errorOf([&] { ini.WriteFloat(S, K, 1.5); }), QStringLiteral("TIniFileEx.WriteFloat -> ") + chain);
    EXPECT_EQ(errorOf([&] { ini.WriteFont(S, K, TextFont()); }), QStringLiteral("TIniFileEx.WriteFont -> ") + chain);
    EXPECT_EQ(errorOf([&] { ini.WriteRect(S, K, {}); }), QStringLiteral("TIniFileEx.WriteRect -> ") + chain);
    EXPECT_EQ(pauses, 0);
    EXPECT_TRUE(freeForOthers(ini.FileLock().lockFilePath()));
}

TEST_F(IniFileExRetryTest, PassingErrorsAreRetriedForOneSecond)
{
    ASSERT_TRUE(QDir().mkpath(path())); // a folder where the file should be: every attempt fails
    TIniFileEx ini(path());
    useFakeTiming(ini);
    EXPECT_EQ(errorOf([&] { ini.WriteString(S, K, QStringLiteral("v")); }),
              QStringLiteral("TIniFileEx.WriteString -> ") + SystemErrorText(EISDIR)
                  + QStringLiteral(" -> Unable to write to ") + path());
    // Each pause is 20 ms. After 50 of them the clock stands at 1000, which is not yet past the
    // limit, so one more follows and brings it to 1020.
    EXPECT_EQ(pauses, 51) << "attempts until the clock is past first attempt + 1000 ms";
    EXPECT_TRUE(freeForOthers(ini.FileLock().lockFilePath()));
}

TEST_F(IniFileExRetryTest, AFileWithoutAWriteBitIsRefusedAsAReadOnlyFile)
{
    // Refused for every account, the system's administrator too, whose rename would replace it.
    for (const mode_t mode : {mode_t(0444), mode_t(0400), mode_t(0555)}) {
        writeRaw(QStringLiteral("[S]\r\nK=old\r\n"));
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), mode), 0);
        const QByteArray before = bytes();
        TIniFileEx ini(path());
        useFakeTiming(ini);
        // The counter belongs to the fixture and would otherwise carry over from the previous
        // mode.
        pauses = 0;
        EXPECT_EQ(errorOf([&] { ini.WriteString(S, K, QStringLiteral("new")); }),
                  QStringLiteral("TIniFileEx.WriteString -> ") + SystemErrorText(EACCES)
                      + QStringLiteral(" -> Unable to write to ") + path()) << std::oct << mode;
        EXPECT_EQ(pauses, 51) << "retried like any passing error";
        // The delete message names only the operation and the path, without the system error text
        // that WriteString includes.
        EXPECT_EQ(errorOf([&] { ini.DeleteKey(S, K); }),
                  QStringLiteral("TIniFileEx.DeleteKey -> Unable to write to ") + path()) << std::oct << mode;
        EXPECT_EQ(bytes(), before);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left";
        // Write permission has to come back before the next round, because writeRaw opens the same
        // file for writing.
        ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0644), 0);
    }
    TIniFileEx ini(path());
    ini.WriteString(S, K, QStringLiteral("new"));
    EXPECT_EQ(ini.ReadString(S, K, {}), QStringLiteral("new")) << "writable again";
}

// An update takes the lock when it is created and keeps it until it goes out of scope. Meanwhile
// calls on the TIniFileEx object and on PlainFile work on the same contents in memory, and only
// Commit writes them to disk.
TEST_F(IniFileExTest, AnUpdateHoldsTheLockAndTouchesTheFileOnlyWhenCommitted)
{
    writeRaw(QStringLiteral("[S]\r\nOld=1\r\n[Plain]\r\nGone=1\r\n"));
    const QByteArray before = bytes();
    const ino_t inode = inodeOf(path());
    TIniFileEx ini(path());
    const QString lockFile = ini.FileLock().lockFilePath();
    {
        TIniFileEx::Update update(ini);
        EXPECT_FALSE(freeForOthers(lockFile));
        // 70000 characters exceed one chunk, so splitting and joining also have to work on the
        // contents in memory.
        ini.WriteString(S, K, QString(70000, QLatin1Char('u')));
        ini.DeleteKey(S, QStringLiteral("Old"));
        update.PlainFile().EraseSection(QStringLiteral("Plain"));
        // PlainFile writes the number with a decimal comma, as 1,5 below, whereas WriteFloat of
        // TIniFileEx itself uses a point. Which of the two is called therefore decides the stored
        // form.
        update.PlainFile().WriteFloat(QStringLiteral("Plain"), QStringLiteral("F"), 1.5);
        EXPECT_EQ(ini.ReadString(S, K, {}), QString(70000, QLatin1Char('u'))) << "reads see the update";
        EXPECT_EQ(ini.ReadString(QStringLiteral("Plain"), QStringLiteral("F"), {}), QStringLiteral("1,5"));
        EXPECT_EQ(IniFile(path()).ReadString(S, K, QStringLiteral("none")), QStringLiteral("none")) << "the file is untouched";
    }
    EXPECT_TRUE(freeForOthers(lockFile));
    EXPECT_EQ(bytes(), before) << "an update not committed leaves the file as it was";
    EXPECT_EQ(inodeOf(path()), inode);
    EXPECT_EQ(ini.ReadString(S, QStringLiteral("Old"), {}), QStringLiteral("1")) << "and the object reads the file again";

    {
        TIniFileEx::Update update(ini);
        ini.WriteString(S, K, QStringLiteral("v"));
        update.PlainFile().WriteString(QStringLiteral("Plain"), QStringLiteral("Gone"), QStringLiteral("2"));
        update.Commit();
        // Checked while the update is still open, so the save must happen within Commit and not
        // when the scope ends. Old=1 is present and the 70000 characters are not, since nothing of
        // the dropped update carries over.
        EXPECT_EQ(bytes(), QByteArray("[S]\r\nOld=1\r\nK=v\r\n[Plain]\r\nGone=2\r\n"));
    }
    EXPECT_TRUE(freeForOthers(lockFile));
}

// Inside an update the write itself can't fail on the file, so there are no pauses until Commit.
// Commit then follows the usual retry rule, and its message has no operation name in front.
TEST_F(IniFileExRetryTest, ACommitThatCannotWriteIsRetriedAndRaises)
{
    writeRaw(QStringLiteral("[S]\r\nK=old\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0444), 0);
    TIniFileEx ini(path());
    useFakeTiming(ini);
    TIniFileEx::Update update(ini);
    ini.WriteString(S, K, QStringLiteral("new"));
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(errorOf([&] { update.Commit(); }),
              SystemErrorText(EACCES) + QStringLiteral(" -> Unable to write to ") + path());
    EXPECT_EQ(pauses, 51);
    EXPECT_EQ(bytes(), QByteArray("[S]\r\nK=old\r\n"));
}

// The folder in the way is removed during the third pause, and the next attempt must succeed
// without a further pause. A value of 65533 characters shows that the late save carries the
// companions as well.
TEST_F(IniFileExRetryTest, AWriteSucceedsOnceTheObstacleIsGone)
{
    ASSERT_TRUE(QDir().mkpath(path()));
    TIniFileEx ini(path());
    useFakeTiming(ini);
    onPause = [&] {
        if (pauses == 3)
            QDir(path()).removeRecursively();
    };
    ini.WriteString(S, K, QString(65533, QLatin1Char('r')));
    EXPECT_EQ(pauses, 3);
    EXPECT_EQ(ini.ReadString(S, K, {}), QString(65533, QLatin1Char('r')));
}

namespace {

// Changes the default locale for one scope and puts the old one back even when a test returns
// early, because the default is shared by the whole process.
class ScopedDefaultLocale
{
public:
    explicit ScopedDefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~ScopedDefaultLocale() { QLocale::setDefault(m_saved); }

private:
    // A default-constructed QLocale copies the current default. Members are initialised before the
    // constructor body runs, so this holds the old locale by the time setDefault changes it.
    QLocale m_saved;
};

} // namespace

// Files must mean the same on every machine, so the expected bytes are identical for three locales
// with different date orders and decimal signs. A time of 00:00:00.500 is stored as the date
// alone, which means the half second is lost.
TEST_F(IniFileExTest, DatesTimesAndFloatsUseFixedFormsWhateverTheLocale)
{
    const QLocale locales[] = {QLocale(QLocale::Russian, QLocale::Russia), QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::German, QLocale::Germany)};
    for (const QLocale &locale : locales) {
        ScopedDefaultLocale scoped(locale);
        QFile::remove(path());
        TIniFileEx ini(path());
        const QDateTime moment(QDate(2011, 12, 31), QTime(7, 5, 9, 42));
        ini.WriteDate(S, QStringLiteral("D"), moment.date());
        ini.WriteTime(S, QStringLiteral("T"), moment.time());
        ini.WriteDateTime(S, QStringLiteral("DT"), moment);
        ini.WriteDateTime(S, QStringLiteral("Midnight"), QDateTime(moment.date(), QTime(0, 0, 0, 500)));
        ini.WriteFloat(S, QStringLiteral("F"), 2.5);
        ini.WriteFloat(S, QStringLiteral("Big"), 1.5e20);
        EXPECT_EQ(bytes(), QByteArray("[S]\r\nD=31.12.2011\r\nT=07:05:09.042\r\nDT=31.12.2011 07:05:09.042\r\n"
                                      "Midnight=31.12.2011\r\nF=2.5\r\nBig=1.5E20\r\n"))
            << locale.name().toStdString();
        EXPECT_EQ(ini.ReadDate(S, QStringLiteral("D"), {}), moment.date()) << locale.name().toStdString();
        EXPECT_EQ(ini.ReadTime(S, QStringLiteral("T"), {}), moment.time()) << locale.name().toStdString();
        EXPECT_EQ(ini.ReadDateTime(S, QStringLiteral("DT"), {}), moment) << locale.name().toStdString();
        EXPECT_DOUBLE_EQ(ini.ReadFloat(S, QStringLiteral("F"), 0), 2.5) << locale.name().toStdString();
        EXPECT_DOUBLE_EQ(ini.ReadFloat(S, QStringLiteral("Big"), 0), 1.5e20) << locale.name().toStdString();
    }
}

// Only day.month.year order is read as a date, so 2011-12-31 gives the default. Partial forms are
// accepted where they are clear: 07:05 is a time without seconds, and a date alone becomes
// midnight of that day.
TEST_F(IniFileExTest, UnreadableDatesTimesAndFloatsGiveTheDefault)
{
    writeRaw(QStringLiteral("[S]\r\nIso=2011-12-31\r\nEmpty=\r\nWord=abc\r\nComma=2,5\r\nDateOnly=31.12.2011\r\nShortTime=07:05\r\n"));
    TIniFileEx ini(path());
    const QDate dateDefault(2000, 1, 1);
    const QTime timeDefault(1, 1);
    const QDateTime dateTimeDefault(dateDefault, timeDefault);
    EXPECT_EQ(ini.ReadDate(S, QStringLiteral("Iso"), dateDefault), dateDefault);
    EXPECT_EQ(ini.ReadDate(S, QStringLiteral("Empty"), dateDefault), dateDefault);
    EXPECT_EQ(ini.ReadDate(S, QStringLiteral("Missing"), dateDefault), dateDefault);
    EXPECT_EQ(ini.ReadTime(S, QStringLiteral("Word"), timeDefault), timeDefault);
    EXPECT_EQ(ini.ReadTime(S, QStringLiteral("ShortTime"), timeDefault), QTime(7, 5));
    EXPECT_EQ(ini.ReadDateTime(S, QStringLiteral("Iso"), dateTimeDefault), dateTimeDefault);
    EXPECT_EQ(ini.ReadDateTime(S, QStringLiteral("DateOnly"), dateTimeDefault), QDateTime(QDate(2011, 12, 31), QTime(0, 0)));
    EXPECT_DOUBLE_EQ(ini.ReadFloat(S, QStringLiteral("Word"), -1), -1);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(S, QStringLiteral("Empty"), -1), -1);
    EXPECT_DOUBLE_EQ(ini.ReadFloat(S, QStringLiteral("Comma"), -1), 2.5) << "a decimal comma is read too";
}

// Reading is looser than writing. Fonts may be separated by semicolons or commas with style
// letters in either case, and rectangles may use braces and spaces; writing gives commas, capitals
// and square brackets.
TEST_F(IniFileExTest, FontsAndRectanglesThroughTheFile)
{
    writeRaw(QStringLiteral("[S]\r\nFont=Arial;12;bi;1;clRed;204\r\nBadColour=Arial,10,,2,clNoSuch,100\r\nRect={10, 20, 30, 40}\r\n"));
    TIniFileEx ini(path());
    TextFont font;
    font.name = QStringLiteral("Tahoma");
    font.color = Qt::white;
    // ReadFont changes the font it is given, so each case works on its own copy and this one stays
    // as the reference.
    const TextFont original = font;

    TextFont fromFile = font;
    ini.ReadFont(S, QStringLiteral("Font"), fromFile);
    EXPECT_EQ(fromFile.name, QStringLiteral("Arial"));
    EXPECT_EQ(fromFile.size, 12);
    EXPECT_TRUE(fromFile.bold && fromFile.italic && !fromFile.underline && !fromFile.strikeOut);
    EXPECT_EQ(fromFile.pitch, FontPitch::Variable);
    EXPECT_EQ(fromFile.color, QColor(255, 0, 0));
    EXPECT_EQ(fromFile.charset, 204);

    TextFont missing = font;
    EXPECT_EQ(ini.ReadFont(S, QStringLiteral("Missing"), missing), original);
    TextFont unnamed = font;
    // An empty section name raises an error in ReadDate, but ReadFont returns the font unchanged
    // instead.
    EXPECT_EQ(ini.ReadFont({}, QStringLiteral("Font"), unnamed), original) << "errors are swallowed";
    TextFont badColour = font;
    ini.ReadFont(S, QStringLiteral("BadColour"), badColour);
    // Fields are applied from left to right, so the pitch in front of the unknown colour is
    // already set, while the colour and the charset behind it keep their old values.
    EXPECT_EQ(badColour.pitch, FontPitch::Fixed);
    EXPECT_EQ(badColour.color, original.color);
    EXPECT_EQ(badColour.charset, original.charset) << "parsing stops at the bad colour";

    font.bold = true;
    font.size = 8;
    font.charset = 204;
    ini.WriteFont(S, QStringLiteral("Written"), font);
    EXPECT_EQ(storedValue(QStringLiteral("Written")), QStringLiteral("Tahoma,8,B,0,clWhite,204"));

    const EdgeRect fallback{0, 0, 400, 300};
    EXPECT_EQ(ini.ReadRect(S, QStringLiteral("Rect"), fallback), (EdgeRect{10, 20, 30, 40}));
    EXPECT_EQ(ini.ReadRect(S, QStringLiteral("Missing"), fallback), fallback);
    ini.WriteRect(S, QStringLiteral("Titles"), fallback);
    EXPECT_EQ(storedValue(QStringLiteral("Titles")), QStringLiteral("[0,0,400,300]"));
}

// Each thread has an object of its own on the same path, so the lock for that path is all that
// keeps them in step. A reader that caught the file between two saves or during one could join
// chunks from different writers.
TEST_F(IniFileExTest, ThreadsWithTheirOwnObjectsNeverSeeHalfAValue)
{
    constexpr int kWriters = 3;
    constexpr int kRounds = 6;
    std::atomic<int> writersLeft{kWriters};
    std::atomic<int> torn{0};
    std::atomic<int> wholeReads{0};
    std::vector<std::thread> threads;
    for (int w = 1; w <= kWriters; ++w) {
        // The writer number is copied because the loop changes it while threads are starting. The
        // counters are shared by reference, which holds because all threads are joined before they
        // go out of scope.
        threads.emplace_back([&, w] {
            TIniFileEx ini(path());
            for (int r = 1; r <= kRounds; ++r)
                ini.WriteString(S, K, WriterValue(w, r));
            writersLeft.fetch_sub(1);
        });
    }
    threads.emplace_back([&] {
        TIniFileEx ini(path());
        bool last = false;
        while (!last) {
            // The counter is read before the value, so the last pass starts after all writers have
            // finished and must find a complete value. That makes the demand for at least one
            // whole read independent of how the threads are scheduled.
            last = writersLeft.load() == 0;
            const QString value = ini.ReadString(S, K, {});
            // Until the first save there is nothing to read, and an empty result counts as neither
            // whole nor torn.
            if (value.isEmpty())
                continue;
            if (IsWholeWriterValue(value))
                wholeReads.fetch_add(1);
            else
                torn.fetch_add(1);
        }
    });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GE(wholeReads.load(), 1);
}
