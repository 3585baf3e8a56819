/*
 * Runs a TSceneRemover over small folders and checks which files it deletes, in what order and for
 * which reason, and what it reports. The fixture puts the clock, the file times and the free space
 * under the test's control, and RunCycle() then does one whole pass within the call. A pass first
 * walks the folder, removing empty folders and adding up sizes, and then applies the deletion
 * rules, so a deletion shows in the total and in the folder tree one pass later. Some tests step
 * in at a chosen point of a pass through the pause observer; one starts the real thread.
 */
#include "archive/Scene.h"
#include "archive/ScenePath.h"
#include "archive/SceneRemover.h"
#include "FakeClock.h"
#include "Printers.h"
#include "TempExeDir.h"

#include "DelphiFormat.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr qint64 kDayMs = 86400000;

struct Deletion
{
    QString file;  // relative to the camera folder
    TSceneRemover::DeletionReason reason;
    bool success;
    // Compares the three fields, so a test can check a whole list of deletions, including its
    // order, in a single comparison.
    bool operator==(const Deletion &) const = default;
};

void PrintTo(const Deletion &d, std::ostream *os)
{
    *os << "{" << d.file.toStdString() << ", reason " << int(d.reason) << ", " << (d.success ? "deleted" : "failed") << "}";
}

// What the thread reported, collected on whichever thread emits.
class Reports
{
public:
    void usedSpace(qint64 total)
    {
        QMutexLocker lock(&m_mutex);
        m_totals.push_back(total);
    }
    void deleted(const QString &file, TSceneRemover::DeletionReason reason, bool success)
    {
        QMutexLocker lock(&m_mutex);
        m_deletions.push_back({file, reason, success});
    }
    // Returns a copy made under the lock, so the caller can go through it while further reports
    // come in.
    std::vector<qint64> totals() const
    {
        QMutexLocker lock(&m_mutex);
        return m_totals;
    }
    // Cuts the camera folder off, so that "d/a.dat" can be compared whatever the temporary folder
    // is called. A path elsewhere gets a prefix that no expected entry has, so a deletion outside
    // the folder makes the comparison fail.
    std::vector<Deletion> deletions(const QString &folder) const
    {
        QMutexLocker lock(&m_mutex);
        std::vector<Deletion> relative = m_deletions;
        for (Deletion &d : relative)
            d.file = d.file.startsWith(folder) ? d.file.mid(folder.size()) : QStringLiteral("OUTSIDE:") + d.file;
        return relative;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_totals.clear();
        m_deletions.clear();
    }

private:
    // The slots run on whichever thread emits while the test reads on its own, so each access
    // takes this lock. It is mutable because the const readers need it too.
    mutable QMutex m_mutex;
    std::vector<qint64> m_totals;
    std::vector<Deletion> m_deletions;
};

class SceneRemoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Has to end with a slash, because path() and deletions() join and cut names as plain
        // text.
        m_folder = m_dir.path() + QStringLiteral("/Cam/");
        m_remover.SetFolder(m_folder);
        m_remover.SetActive(true);
        // Takes the waiting out but not the pause points themselves, so an observer is still
        // called at each of them.
        m_remover.SetPauseMs(0);
        // Creation times cannot be set on Linux; the tests set the modification time and read that.
        m_remover.SetProbes({
            [](const QString &path) {
                // A file that is gone gives an invalid time instead of a date that could pass for
                // an age.
                const QFileInfo info(path);
                return info.exists() ? info.lastModified() : QDateTime();
            },
            [this](const QString &) { return m_freeBytes; },
        });
        // A direct connection runs the lambda inside the emission. The reports are therefore
        // complete when RunCycle() returns, without an event loop, and also arrive when the signal
        // comes from the remover's own thread.
        QObject::connect(&m_remover, &TSceneRemover::SceneUsedSpace, &m_remover,
                         [this](qint64 total) { m_reports.usedSpace(total); }, Qt::DirectConnection);
        QObject::connect(&m_remover, &TSceneRemover::SceneDeleted, &m_remover,
                         [this](const QString &file, TSceneRemover::DeletionReason reason, bool success) {
                             m_reports.deleted(file, reason, success);
                         }, Qt::DirectConnection);
        QObject::connect(&m_remover, &TSceneRemover::FreeSpaceUnknown, &m_remover,
                         [this](const QString &folder) { m_unknownReports << folder; }, Qt::DirectConnection);
    }

    QString path(const QString &relative) const { return m_folder + relative; }
    bool exists(const QString &relative) const { return QFileInfo::exists(path(relative)); }

    // A file of the given size made `ageMs` before the clock's now.
    void makeFile(const QString &relative, qint64 size, qint64 ageMs)
    {
        // A failing ASSERT leaves only this function, and the calling test goes on. A negative age
        // puts the file's time into the future.
        const QString full = path(relative);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path()));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Gives the file its size without writing any content. The time is set after this, because
        // resizing would renew it.
        ASSERT_TRUE(file.resize(size));
        ASSERT_TRUE(file.setFileTime(m_clock.now().addMSecs(-ageMs), QFileDevice::FileModificationTime));
    }
    // The default pair takes 100 + 16 = 116 bytes; the totals of 116 and 232 in the tests are one
    // and two such scenes.
    void makeScene(const QString &base, qint64 ageMs, qint64 size = 100)
    {
        makeFile(base + QStringLiteral(".dat"), size, ageMs);
        makeFile(base + QStringLiteral(".idx"), 16, ageMs);
    }
    std::vector<Deletion> deletions() const { return m_reports.deletions(m_folder); }

    QTemporaryDir m_dir;
    QString m_folder;
    FakeClock m_clock;
    // Built from the clock, which is therefore declared before it and outlives it.
    TSceneRemover m_remover{m_clock};
    Reports m_reports;
    QStringList m_unknownReports;
    // 1 TiB, ample for the free-space rule until a test lowers it. An empty value says that the
    // space cannot be read. The probe reads this member at each call, so it can change between
    // passes.
    std::optional<quint64> m_freeBytes = quint64(1) << 40;
};

using R = TSceneRemover;

} // namespace

TEST(SceneRemoverSettings, InitialValuesAndFolderForm)
{
    // Built without the fixture, which would have changed the folder, the active state and the
    // pause already.
    TSceneRemover remover;
    EXPECT_FALSE(remover.Active());
    EXPECT_EQ(remover.Folder(), QString());
    EXPECT_FALSE(remover.UseMaxSceneAge());
    EXPECT_EQ(remover.MaxSceneAge(), 180);
    EXPECT_FALSE(remover.UseMinDiskFreeSpace());
    EXPECT_EQ(remover.MinDiskFreeSpace(), 10485760);
    EXPECT_FALSE(remover.UseMaxCameraUsedDiskSpace());
    EXPECT_EQ(remover.MaxCameraUsedDiskSpace(), 524288000);
    EXPECT_EQ(remover.PauseMs(), 20);
    // A closing slash is added when it is absent and not doubled when it is there; an empty folder
    // stays empty instead of turning into "/".
    remover.SetFolder(QStringLiteral("/rec/Cam"));
    EXPECT_EQ(remover.Folder(), QStringLiteral("/rec/Cam/"));
    remover.SetFolder(QStringLiteral("/rec/Cam/"));
    EXPECT_EQ(remover.Folder(), QStringLiteral("/rec/Cam/"));
    remover.SetFolder(QString());
    EXPECT_EQ(remover.Folder(), QString());
    // 0 is raised to 1. With a limit of 0 days a file made just now would already count as too
    // old.
    remover.SetMaxSceneAge(0);
    EXPECT_EQ(remover.MaxSceneAge(), 1);
}

TEST_F(SceneRemoverTest, EmptyFoldersGoAndTheTotalIsZero)
{
    // Two levels without a file. Removing the deeper folder leaves its parent empty, and so on up
    // to the camera folder, all in a single pass. The folder above the camera's own is kept.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("2024-03-10/deeper"))));
    EXPECT_TRUE(m_remover.RunCycle());
    EXPECT_EQ(m_reports.totals(), std::vector<qint64>{0});
    EXPECT_FALSE(QFileInfo::exists(m_folder));
    EXPECT_TRUE(QFileInfo::exists(m_dir.path()));

    // A missing folder, and no folder at all, report 0 as well.
    EXPECT_TRUE(m_remover.RunCycle());
    // With no folder set a pass still succeeds and still reports a total, so whoever listens gets
    // one report per pass.
    m_remover.SetFolder(QString());
    EXPECT_TRUE(m_remover.RunCycle());
    EXPECT_EQ(m_reports.totals(), (std::vector<qint64>{0, 0, 0}));
}

TEST_F(SceneRemoverTest, TotalCountsEveryFileAndNothingIsDeletedWithoutARule)
{
    makeScene(QStringLiteral("2024-03-10/10-00-00 (000)"), 10 * kDayMs, 1000);
    makeScene(QStringLiteral("2024-03-11/09-00-00 (000)"), kDayMs, 2000);
    makeFile(QStringLiteral("notes.txt"), 5, 0);
    EXPECT_TRUE(m_remover.RunCycle());
    // A file that belongs to no scene counts as well: 1000 + 16 + 2000 + 16 + 5 = 3037 bytes.
    EXPECT_EQ(m_reports.totals(), std::vector<qint64>{1000 + 16 + 2000 + 16 + 5});
    // An age of ten days has no effect while the age rule is switched off, even though the remover
    // is active.
    EXPECT_TRUE(deletions().empty());
    EXPECT_TRUE(exists(QStringLiteral("2024-03-10/10-00-00 (000).dat")));
}

TEST_F(SceneRemoverTest, AgeRuleBoundary)
{
    // Reaching the limit counts as too old, and one second less does not. A time in the future is
    // judged by its distance from now, so a file dated 3 days ahead is deleted just like one 3
    // days old.
    const struct {
        qint64 ageMs;
        bool deleted;
    } cases[] = {
        {3 * kDayMs, true}, {3 * kDayMs - 1000, false}, {4 * kDayMs, true}, {-3 * kDayMs, true}, {-3 * kDayMs + 1000, false},
    };
    m_remover.SetUseMaxSceneAge(true);
    m_remover.SetMaxSceneAge(3);
    for (const auto &c : cases) {
        m_reports.clear();
        // Each row starts without the previous row's file; makeFile() makes the folder again.
        QDir(m_folder).removeRecursively();
        makeFile(QStringLiteral("s.dat"), 10, c.ageMs);
        EXPECT_TRUE(m_remover.RunCycle());
        EXPECT_EQ(exists(QStringLiteral("s.dat")), !c.deleted) << c.ageMs;
        EXPECT_EQ(deletions().size(), c.deleted ? 1u : 0u) << c.ageMs;
    }
}

TEST_F(SceneRemoverTest, AnOldSceneLosesItsDataFileThenItsIndexInOneRound)
{
    m_remover.SetUseMaxSceneAge(true);
    m_remover.SetMaxSceneAge(2);
    // This scene is exactly on the limit of 2 days, the other one a day short of it. The age rule
    // takes both files of a scene in the same pass, whereas a space rule takes one file per pass
    // in the tests below.
    makeScene(QStringLiteral("d/old"), 2 * kDayMs);
    makeScene(QStringLiteral("d/new"), kDayMs);
    EXPECT_TRUE(m_remover.RunCycle());
    EXPECT_EQ(deletions(), (std::vector<Deletion>{{QStringLiteral("d/old.dat"), R::SceneAge, true},
                                                   {QStringLiteral("d/old.idx"), R::SceneAge, true}}));
    EXPECT_FALSE(exists(QStringLiteral("d/old.idx")));
    EXPECT_TRUE(exists(QStringLiteral("d/new.dat")));
    EXPECT_TRUE(exists(QStringLiteral("d/new.idx")));
}

TEST_F(SceneRemoverTest, FreeSpaceRuleBoundaryAndTheOldestFile)
{
    m_remover.SetUseMinDiskFreeSpace(true);
    m_remover.SetMinDiskFreeSpace(1048576);
    // Listed a, b, c; by creation time b is the oldest, and a later path with an equal time does not win.
    makeScene(QStringLiteral("a"), 1000);
    makeScene(QStringLiteral("b"), 5000);
    makeScene(QStringLiteral("c"), 5000);

    // The rule acts at the set minimum plus 10485760 bytes: 1048576 + 10485760 = 11534336. One
    // byte above that leaves the files alone, and reaching it deletes one.
    m_freeBytes = 1048576 + 10485760 + 1;
    EXPECT_TRUE(m_remover.RunCycle());
    EXPECT_TRUE(deletions().empty());

    m_freeBytes = 1048576 + 10485760;
    EXPECT_TRUE(m_remover.RunCycle());
    EXPECT_EQ(deletions(), (std::vector<Deletion>{{QStringLiteral("b.dat"), R::LowFreeSpace, true}}));
    // Its index is now the oldest file and goes next.
    EXPECT_TRUE(m_remover.RunCycle());
    // b.idx and the files of c have the same time. The first in the listing wins, so the scene
    // already begun is finished before another one loses a file.
    EXPECT_FALSE(exists(QStringLiteral("b.idx")));
    EXPECT_TRUE(exists(QStringLiteral("c.dat")));
}

TEST_F(SceneRemoverTest, UsedSpaceRuleBoundary)
{
    m_remover.SetUseMaxCameraUsedDiskSpace(true);
    makeScene(QStringLiteral("a"), 1000, 84);
    makeScene(QStringLiteral("b"), 2000, 84);  // 200 bytes in all

    // Using exactly as much as the limit is allowed. With a limit of 199 against 200 used bytes
    // the rule acts, and it takes the oldest file, from b, which is a second older than a.
    m_remover.SetMaxCameraUsedDiskSpace(200);
    EXPECT_TRUE(m_remover.RunCycle());
    EXPECT_TRUE(deletions().empty());

    m_remover.SetMaxCameraUsedDiskSpace(199);
    EXPECT_TRUE(m_remover.RunCycle());
    EXPECT_EQ(deletions(), (std::vector<Deletion>{{QStringLiteral("b.dat"), R::UsedSpaceLimit, true}}));
}

TEST_F(SceneRemoverTest, BothSpaceRulesInOneCycleTakeTheOldestScenesTwoFiles)
{
    m_remover.SetUseMinDiskFreeSpace(true);
    m_remover.SetUseMaxCameraUsedDiskSpace(true);
    // Both rules have cause to act: free space is 0, and 232 bytes are in use against a limit of
    // 10. Each removes one file in the pass, so b stays even though its 116 bytes are still over
    // the limit.
    m_remover.SetMaxCameraUsedDiskSpace(10);
    m_freeBytes = 0;
    makeScene(QStringLiteral("a"), 2000);
    makeScene(QStringLiteral("b"), 1000);
    EXPECT_TRUE(m_remover.RunCycle());
    // Each file under its own name, though both rules picked the same path.
    EXPECT_EQ(deletions(), (std::vector<Deletion>{{QStringLiteral("a.dat"), R::LowFreeSpace, true},
                                                   {QStringLiteral("a.idx"), R::UsedSpaceLimit, true}}));
    EXPECT_FALSE(exists(QStringLiteral("a.dat")));
    EXPECT_FALSE(exists(QStringLiteral("a.idx")));
    EXPECT_TRUE(exists(QStringLiteral("b.dat")));
}

TEST_F(SceneRemoverTest, AStrayFileCountsButIsNeverDeleted)
{
    m_remover.SetUseMinDiskFreeSpace(true);
    m_remover.SetUseMaxSceneAge(true);
    m_remover.SetMaxSceneAge(1);
    m_freeBytes = 0;
    makeFile(QStringLiteral("notes.txt"), 7, 10 * kDayMs);
    for (int cycle = 0; cycle < 2; ++cycle)
        EXPECT_TRUE(m_remover.RunCycle());
    EXPECT_TRUE(exists(QStringLiteral("notes.txt")));
    EXPECT_EQ(m_reports.totals(), (std::vector<qint64>{7, 7}));
    // Both rules choose the file but do not delete it, since it is neither a .dat nor an .idx.
    // Each reports a failure and does so again in the next pass, and the 7 bytes stay in the
    // total.
    const Deletion ageFailure{QStringLiteral("notes.txt"), R::SceneAge, false};
    const Deletion spaceFailure{QStringLiteral("notes.txt"), R::LowFreeSpace, false};
    EXPECT_EQ(deletions(), (std::vector<Deletion>{ageFailure, spaceFailure, ageFailure, spaceFailure}));
}

TEST_F(SceneRemoverTest, SpaceRulesWorkOnTheFirstPathEvenWhenTheAgeRuleTookIt)
{
    m_remover.SetUseMaxSceneAge(true);
    m_remover.SetMaxSceneAge(5);
    m_remover.SetUseMinDiskFreeSpace(true);
    m_freeBytes = 0;
    // This scene is past the limit of 5 days and is also the oldest, so both rules settle on it.
    // The age rule has removed the pair by the time the space rule acts, and that rule does not
    // turn to b in the same pass.
    makeScene(QStringLiteral("a"), 6 * kDayMs);
    makeScene(QStringLiteral("b"), kDayMs);
    EXPECT_TRUE(m_remover.RunCycle());
    // The space rule finds nothing left of that scene and says nothing: only what was done is reported.
    EXPECT_EQ(deletions(), (std::vector<Deletion>{{QStringLiteral("a.dat"), R::SceneAge, true},
                                                   {QStringLiteral("a.idx"), R::SceneAge, true}}));
    EXPECT_TRUE(exists(QStringLiteral("b.dat")));
}

TEST_F(SceneRemoverTest, InactiveScansAndTidiesButDeletesNothing)
{
    m_remover.SetActive(false);
    m_remover.SetUseMaxSceneAge(true);
    m_remover.SetMaxSceneAge(1);
    m_remover.SetUseMinDiskFreeSpace(true);
    m_freeBytes = 0;
    makeScene(QStringLiteral("full/a"), 10 * kDayMs);
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("empty"))));
    EXPECT_TRUE(m_remover.RunCycle());
    // Being inactive holds back the deletion rules only. The walk still counts the 116 bytes of
    // the scene and still removes the empty folder.
    EXPECT_EQ(m_reports.totals(), std::vector<qint64>{116});
    EXPECT_TRUE(deletions().empty());
    EXPECT_TRUE(exists(QStringLiteral("full/a.dat")));
    EXPECT_FALSE(exists(QStringLiteral("empty")));
}

TEST_F(SceneRemoverTest, FoldersEmptiedByDeletionsGoOneCycleLater)
{
    m_remover.SetUseMaxSceneAge(true);
    m_remover.SetMaxSceneAge(1);
    makeScene(QStringLiteral("2024-01-01/a"), 30 * kDayMs);
    EXPECT_TRUE(m_remover.RunCycle());
    // The walk comes before the rules, so the folder was not yet empty when it was looked at. The
    // next pass finds it empty and removes it together with the camera folder above it.
    EXPECT_TRUE(exists(QStringLiteral("2024-01-01")));
    EXPECT_TRUE(m_remover.RunCycle());
    EXPECT_FALSE(QFileInfo::exists(m_folder));
}

TEST_F(SceneRemoverTest, EveryEntryAndEveryRuleTestHasItsPause)
{
    // The pause points a pass goes through bound how fast it walks: two for each folder ("." and ".."),
    // one after each entry, one after each file the rules test.
    m_remover.SetUseMaxSceneAge(true);
    m_remover.SetUseMinDiskFreeSpace(true);
    makeScene(QStringLiteral("2024-03-10/a"), 0);
    makeScene(QStringLiteral("2024-03-11/b"), 0);
    makeFile(QStringLiteral("notes.txt"), 5, 0);
    int pauses = 0;
    m_remover.SetPauseObserver([&] { ++pauses; });
    EXPECT_TRUE(m_remover.RunCycle());
    // The camera folder gives 2 + 3, its entries being two folders and the text file. The two date
    // folders give 2 + 2 each, for their two files. Then 5 files are tested, with one pause per
    // file although two rules are on. That makes 5 + 8 + 5 = 18.
    EXPECT_EQ(pauses, (2 + 3) + 2 * (2 + 2) + 5);
    EXPECT_TRUE(deletions().empty());
}

TEST_F(SceneRemoverTest, AFolderEmptiedByAnotherHandDuringTheScanGoesInTheSamePass)
{
    makeScene(QStringLiteral("d/a"), 0);
    int pauses = 0;
    // Pauses 1 and 2 are the camera folder's "." and "..": folder d has been listed by pause 3.
    m_remover.SetPauseObserver([&] {
        // The files go after d was listed, so the decision to remove d cannot rest on that list
        // alone; the folder has to be found empty at the end of its walk.
        if (++pauses == 3) {
            QFile::remove(path(QStringLiteral("d/a.dat")));
            QFile::remove(path(QStringLiteral("d/a.idx")));
        }
    });
    EXPECT_TRUE(m_remover.RunCycle());
    EXPECT_FALSE(exists(QStringLiteral("d")));
    EXPECT_FALSE(QFileInfo::exists(m_folder)) << "emptied in turn";
}

TEST_F(SceneRemoverTest, TheSceneBeingRecordedIsLeftAlone)
{
    m_remover.SetUseMaxSceneAge(true);
    m_remover.SetMaxSceneAge(1);
    m_remover.SetUseMaxCameraUsedDiskSpace(true);
    m_remover.SetMaxCameraUsedDiskSpace(1);
    // Past the age limit and over the used-space limit of 1 byte, so being open is the one thing
    // that can keep this scene.
    makeScene(QStringLiteral("d/open"), 3 * kDayMs);
    {
        FakeClock openedLongAgo(m_clock.now().addMSecs(-3 * kDayMs));
        // Opens the pair already on disk under the same names. For as long as this object lives,
        // both files have to count as in use.
        TScene scene(path(QStringLiteral("d/open.dat")), path(QStringLiteral("d/open.idx")), openedLongAgo);
        ASSERT_TRUE(scene.IsDataOpen());
        for (int cycle = 0; cycle < 3; ++cycle)
            EXPECT_TRUE(m_remover.RunCycle());
        EXPECT_TRUE(exists(QStringLiteral("d/open.dat")));
        EXPECT_TRUE(exists(QStringLiteral("d/open.idx")));
        // Skipped without a "not deleted" line at every pass.
        EXPECT_TRUE(deletions().empty());
        // The writer still writes into the file the folder shows.
        EXPECT_TRUE(scene.WriteFrame(QByteArray("\xFF\xD8\xFF\xD9", 4), m_clock.now()));
    }
    // The closing brace above has destroyed the scene, so its files are no longer in use and both
    // go in a single pass. The reports are cleared first to keep the two halves of the test apart.
    m_reports.clear();
    EXPECT_TRUE(m_remover.RunCycle());
    EXPECT_FALSE(exists(QStringLiteral("d/open.dat")));
    EXPECT_FALSE(exists(QStringLiteral("d/open.idx")));
}

TEST_F(SceneRemoverTest, TheOpenSceneIsNotTheOldestForTheSpaceRules)
{
    m_remover.SetUseMinDiskFreeSpace(true);
    m_freeBytes = 0;
    // A pair continued by the camera keeps the time it was first made: the oldest file, but in use.
    makeScene(QStringLiteral("d/open"), 3 * kDayMs);
    makeScene(QStringLiteral("d/closed"), 2 * kDayMs);
    makeScene(QStringLiteral("d/newer"), kDayMs);
    TScene scene(path(QStringLiteral("d/open.dat")), path(QStringLiteral("d/open.idx")), m_clock);
    ASSERT_TRUE(scene.IsDataOpen());
    EXPECT_TRUE(m_remover.RunCycle());
    // The open pair is a day older but does not compete. The oldest closed scene is taken instead,
    // and in this pass only its data file.
    EXPECT_EQ(deletions(), (std::vector<Deletion>{{QStringLiteral("d/closed.dat"), R::LowFreeSpace, true}}));
    EXPECT_TRUE(exists(QStringLiteral("d/open.dat")));
}

TEST_F(SceneRemoverTest, ASceneClosedBetweenTheTestsOfItsTwoFilesIsReportedFileByFile)
{
    // The camera's only scene is being recorded when the rules test its .dat, and is closed (a limit was
    // reached) before they come to its .idx: the .idx is then the oldest file not in use, and the space
    // rules delete the scene through that name, its .dat first.
    const struct
    {
        const char *name;
        void (*rules)(TSceneRemover &);
        R::DeletionReason reason;
    } cases[] = {
        {"used space", [](TSceneRemover &r) {
             r.SetUseMaxCameraUsedDiskSpace(true);
             r.SetMaxCameraUsedDiskSpace(1);
         }, R::UsedSpaceLimit},
        {"free space", [](TSceneRemover &r) { r.SetUseMinDiskFreeSpace(true); }, R::LowFreeSpace},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a remover of its own; on a shared one the rule switched on by the first
        // case would still be active in the second.
        TSceneRemover remover(m_clock);
        remover.SetFolder(m_folder);
        remover.SetActive(true);
        remover.SetPauseMs(0);
        c.rules(remover);
        QObject::connect(&remover, &TSceneRemover::SceneDeleted, &remover,
                         [this](const QString &file, TSceneRemover::DeletionReason reason, bool success) {
                             m_reports.deleted(file, reason, success);
                         }, Qt::DirectConnection);
        m_reports.clear();
        m_freeBytes = 0;
        auto scene = std::make_unique<TScene>(path(QStringLiteral("d/s.dat")), path(QStringLiteral("d/s.idx")), m_clock);
        // The four bytes of this frame already bring the scene over the used-space limit of 1.
        ASSERT_TRUE(scene->WriteFrame(QByteArray("\xFF\xD8\xFF\xD9", 4), m_clock.now()));
        remover.SetProbes({
            [&](const QString &file) {
                // The time probe is called as the rules come to a file, and the .dat is tested
                // before the .idx. Closing the scene at the first question about the .idx puts the
                // close exactly between the two. In later calls the pointer is already null, and
                // reset() does nothing.
                if (file.endsWith(QStringLiteral(".idx")))
                    scene.reset();
                return QFileInfo(file).lastModified();
            },
            [this](const QString &) { return m_freeBytes; },
        });
        EXPECT_TRUE(remover.RunCycle());
        // Confirms that the probe was asked about the .idx in the first pass; otherwise the scene
        // would still be open and the test would prove nothing.
        EXPECT_EQ(scene, nullptr);
        // With one file taken per pass the .idx follows the .dat in the second pass. The third
        // finds nothing left and must not add a report.
        EXPECT_TRUE(remover.RunCycle());
        EXPECT_TRUE(remover.RunCycle());
        EXPECT_EQ(deletions(), (std::vector<Deletion>{{QStringLiteral("d/s.dat"), c.reason, true},
                                                       {QStringLiteral("d/s.idx"), c.reason, true}}));
        EXPECT_FALSE(exists(QStringLiteral("d/s.dat")));
        EXPECT_FALSE(exists(QStringLiteral("d/s.idx")));
    }
}

TEST_F(SceneRemoverTest, AFileGoneSinceTheScanIsNeitherDeletedNorReported)
{
    m_remover.SetUseMaxSceneAge(true);
    m_remover.SetMaxSceneAge(1);
    makeScene(QStringLiteral("a"), 0);
    makeScene(QStringLiteral("b"), 0);
    // Another hand removes a file after the scan listed it.
    m_remover.SetPauseObserver([this] { QFile::remove(path(QStringLiteral("b.dat"))); });
    EXPECT_TRUE(m_remover.RunCycle());
    // Both scenes in full, 2 * 116. b.dat vanished at the first pause, so its size had been read
    // with the listing before that.
    EXPECT_EQ(m_reports.totals(), std::vector<qint64>{232});
    EXPECT_TRUE(deletions().empty()) << "a vanished file's time is no age";
    EXPECT_TRUE(exists(QStringLiteral("a.dat")));
}

TEST_F(SceneRemoverTest, FreeSpaceReadings)
{
    // What the free-space rule does with a reading: nothing for ample or unknown space, the oldest
    // closed scene for a real shortage; an unknown reading is reported once per run.
    const std::optional<quint64> ample = quint64(1) << 40, unknown, shortage = 1048576 + 10485760;
    // A known reading ends a run of unknown ones: three unknowns in a row give one report, while
    // unknown, ample, unknown gives two. The shortage is exactly the threshold of 1048576 +
    // 10485760 bytes. It costs only a.dat, because just one pass of the case sees that reading.
    const struct {
        std::vector<std::optional<quint64>> readings;  // one per pass
        std::vector<Deletion> deleted;
        int unknownReports;
    } cases[] = {
        {{ample, ample}, {}, 0},
        {{unknown, unknown, unknown}, {}, 1},
        {{unknown, ample, unknown}, {}, 2},
        {{shortage}, {{QStringLiteral("a.dat"), R::LowFreeSpace, true}}, 0},
        {{unknown, shortage}, {{QStringLiteral("a.dat"), R::LowFreeSpace, true}}, 1},
    };
    m_remover.SetUseMinDiskFreeSpace(true);
    m_remover.SetMinDiskFreeSpace(1048576);
    for (const auto &c : cases) {
        m_reports.clear();
        m_unknownReports.clear();
        // The folder may still hold a.idx from the previous case, without its .dat, so each case
        // starts from nothing.
        QDir(m_folder).removeRecursively();
        makeScene(QStringLiteral("a"), 2000);
        makeScene(QStringLiteral("b"), 1000);
        for (const std::optional<quint64> &reading : c.readings) {
            m_freeBytes = reading;
            EXPECT_TRUE(m_remover.RunCycle());
        }
        EXPECT_EQ(deletions(), c.deleted) << c.readings.size();
        EXPECT_EQ(m_unknownReports.size(), c.unknownReports) << c.readings.size();
        for (const QString &folder : std::as_const(m_unknownReports))
            EXPECT_EQ(folder, m_folder);
        // b is a second younger than a, so it must survive even the cases with a shortage.
        EXPECT_TRUE(exists(QStringLiteral("b.dat")));
        // The run state outlives a case; a known reading ends it for the next one.
        m_freeBytes = ample;
        EXPECT_TRUE(m_remover.RunCycle());
    }
}

TEST(SceneRemoverSystem, ARelativeRecordFolderWithAmpleSpaceDeletesNothing)
{
    TempExeDir exeDir;
    exeDir.write(QStringLiteral("rec/Cam/2024-03-11/10-00-00 (000).dat"), QByteArray(100, 'x'));
    exeDir.write(QStringLiteral("rec/Cam/2024-03-11/10-00-00 (000).idx"), QByteArray(16, 'x'));
    // Neither a clock nor probes are given, so the remover works with its own and the test covers
    // the real reading of free space.
    TSceneRemover remover;
    remover.SetPauseMs(0);
    remover.SetFolder(CameraRecordFolder(QStringLiteral("rec"), QStringLiteral("Cam")));
    EXPECT_EQ(remover.Folder(), exeDir.filePath(QStringLiteral("rec/Cam/")));
    remover.SetActive(true);
    remover.SetUseMinDiskFreeSpace(true);
    // The rule stays quiet as long as the disk has more than 1048576 + 10485760 bytes free, about
    // 11 MiB, which the machine running the test has to offer.
    remover.SetMinDiskFreeSpace(1048576);
    int deleted = 0, unknown = 0;
    // Cannot be a real total, so a signal that does not come is told apart from a reported 0.
    qint64 total = -1;
    QObject::connect(&remover, &TSceneRemover::SceneDeleted, &remover, [&] { ++deleted; }, Qt::DirectConnection);
    QObject::connect(&remover, &TSceneRemover::FreeSpaceUnknown, &remover, [&] { ++unknown; }, Qt::DirectConnection);
    QObject::connect(&remover, &TSceneRemover::SceneUsedSpace, &remover, [&](qint64 bytes) { total = bytes; }, Qt::DirectConnection);
    for (int cycle = 0; cycle < 3; ++cycle)
        EXPECT_TRUE(remover.RunCycle());
    EXPECT_EQ(total, 116);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(unknown, 0);
    EXPECT_TRUE(QFileInfo::exists(exeDir.filePath(QStringLiteral("rec/Cam/2024-03-11/10-00-00 (000).dat"))));
}

TEST_F(SceneRemoverTest, SymbolicLinksAreNeverFollowed)
{
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("o"));
    for (const char *name : {"o.dat", "o.idx"}) {
        QFile file(outside.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("12345");
        // A hundred days old, so these files would fall to the age rule if a link to them were
        // followed.
        ASSERT_TRUE(file.setFileTime(m_clock.now().addMSecs(-100 * kDayMs), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QDir().mkpath(outside.filePath(QStringLiteral("empty"))));
    // Also creates the camera folder, which must exist before links can be placed in it.
    makeScene(QStringLiteral("mine"), 100 * kDayMs);
    // One link leads to a folder and two lead to files; the last two carry the names of a scene
    // pair, so their names alone would not keep them from the rules.
    ASSERT_TRUE(QFile::link(outside.path(), path(QStringLiteral("linked"))));
    ASSERT_TRUE(QFile::link(target + QStringLiteral(".dat"), path(QStringLiteral("o.dat"))));
    ASSERT_TRUE(QFile::link(target + QStringLiteral(".idx"), path(QStringLiteral("o.idx"))));

    m_remover.SetUseMaxSceneAge(true);
    m_remover.SetMaxSceneAge(1);
    m_remover.SetUseMinDiskFreeSpace(true);
    m_freeBytes = 0;
    for (int cycle = 0; cycle < 3; ++cycle)
        EXPECT_TRUE(m_remover.RunCycle());

    // Just the real scene counts, 100 + 16 bytes, and the linked files add nothing. The first
    // total is the one to look at, since later passes find that scene deleted.
    EXPECT_EQ(m_reports.totals().front(), 116);
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral(".dat")));
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral(".idx")));
    EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("empty"))));
    // The link itself has to stay too, not merely what it points to.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("linked"))).isSymLink());
    EXPECT_FALSE(exists(QStringLiteral("mine.dat")));
    // Free space is 0 in all three passes, so the space rule keeps looking for an oldest file
    // after the scene is gone. It must not fall back on the links, not even with a failure report.
    for (const Deletion &d : deletions())
        EXPECT_TRUE(d.file.startsWith(QStringLiteral("mine."))) << qPrintable(d.file);
}

TEST_F(SceneRemoverTest, AStopDuringTheScanEndsItAfterTheCurrentEntry)
{
    m_remover.SetUseMaxSceneAge(true);
    m_remover.SetMaxSceneAge(1);
    makeScene(QStringLiteral("a"), 10 * kDayMs);
    makeScene(QStringLiteral("b"), 10 * kDayMs);
    int pauses = 0;
    // Pauses 1 and 2 stand for "." and ".."; pause 3 follows the first file.
    m_remover.SetPauseObserver([&] {
        if (++pauses == 3)
            m_remover.RequestStop();
    });
    // A pass that is cut short returns false and reports no total, since the sum would cover only
    // part of the files.
    EXPECT_FALSE(m_remover.RunCycle());
    // No further pause point is reached once the stop has been asked for.
    EXPECT_EQ(pauses, 3);
    EXPECT_TRUE(m_reports.totals().empty());
    EXPECT_TRUE(deletions().empty());
    EXPECT_TRUE(exists(QStringLiteral("a.dat")));
}

TEST_F(SceneRemoverTest, AStopDuringTheRulesEndsBeforeTheNextFile)
{
    m_remover.SetUseMaxSceneAge(true);
    m_remover.SetMaxSceneAge(1);
    m_remover.SetUseMinDiskFreeSpace(true);
    m_freeBytes = 0;
    makeScene(QStringLiteral("a"), 10 * kDayMs);
    makeScene(QStringLiteral("b"), 10 * kDayMs);
    int pauses = 0;
    // Six pauses for the scan (".", "..", four files); the seventh follows the first rule test.
    m_remover.SetPauseObserver([&] {
        if (++pauses == 7)
            m_remover.RequestStop();
    });
    EXPECT_FALSE(m_remover.RunCycle());
    // The walk was complete before the stop, so its total of 2 * 116 bytes had already gone out.
    EXPECT_EQ(m_reports.totals(), std::vector<qint64>{232});
    // a.dat was deleted before the seventh pause. Its .idx stays, although an undisturbed pass
    // would take both, and the free-space rule does not run any more: at 0 free bytes it would
    // have added an entry of its own.
    EXPECT_EQ(deletions(), (std::vector<Deletion>{{QStringLiteral("a.dat"), R::SceneAge, true}}));
    EXPECT_TRUE(exists(QStringLiteral("a.idx")));
    EXPECT_TRUE(exists(QStringLiteral("b.dat")));
}

TEST_F(SceneRemoverTest, TheThreadReportsToItsOwnerQueuedAndStopsOnRequest)
{
    // With old.dat the first pass counts 50 + 16 + 10 = 76 bytes. The age rule then deletes
    // old.dat, and the second pass counts 66.
    makeScene(QStringLiteral("a"), 0, 50);
    makeFile(QStringLiteral("old.dat"), 10, 10 * kDayMs);
    m_remover.SetUseMaxSceneAge(true);
    m_remover.SetMaxSceneAge(1);
    // The fixture's pause of 0 would let the thread go round without a rest, so the usual pause is
    // put back.
    m_remover.SetPauseMs(TSceneRemover::kDefaultPauseMs);
    // Lives in the test's thread. With the default connection type, signals emitted on the
    // remover's thread are queued to it, so the two vectors are touched by one thread and need no
    // lock.
    QObject owner;
    std::vector<qint64> totals;
    std::vector<Deletion> deleted;
    bool wrongThread = false;
    QObject::connect(&m_remover, &TSceneRemover::SceneUsedSpace, &owner, [&](qint64 total) {
        wrongThread = wrongThread || QThread::currentThread() != owner.thread();
        totals.push_back(total);
    });
    QObject::connect(&m_remover, &TSceneRemover::SceneDeleted, &owner,
                     [&](const QString &file, TSceneRemover::DeletionReason reason, bool success) {
                         wrongThread = wrongThread || QThread::currentThread() != owner.thread();
                         deleted.push_back({file.mid(m_folder.size()), reason, success});
                     });
    m_remover.Start();
    // Keeps the test from waiting for ever if the second total does not come; otherwise the loop
    // ends as soon as it arrives.
    QDeadlineTimer bound(60000);
    // Queued calls are delivered only while this thread processes events, so merely sleeping here
    // would leave totals empty.
    while (totals.size() < 2 && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    m_remover.Stop();
    // Stop() has to return with the thread ended, so that nothing is emitted once the local
    // objects are gone.
    EXPECT_TRUE(m_remover.isFinished());
    ASSERT_GE(totals.size(), 2u);
    EXPECT_EQ(totals[0], 76);
    EXPECT_EQ(totals[1], 66);
    // The deletion is emitted between the two totals and queued in that order, so it has arrived
    // by the time the second total has.
    EXPECT_EQ(deleted, (std::vector<Deletion>{{QStringLiteral("old.dat"), R::SceneAge, true}}));
    EXPECT_FALSE(wrongThread);
}
