#include "archive/SceneRemover.h"

#include "ConfinedTree.h"
#include "DelphiFormat.h"
#include "util/FilesUtils.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

constexpr qint64 kMsPerDay = 86400000;

QString withTrailingSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// The name of a scene's other file goes by the part before the extension.
QString withoutExtension(const QString &relative)
{
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = relative.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? relative.left(dot) : relative;
}

} // namespace

TSceneRemover::Probes TSceneRemover::Probes::system()
{
    return {
        [](const QString &path) { return FileCreationTime(path); },
        [](const QString &path) { return DiskFreeSpace(ExtractDrive(path)); },
    };
}

TSceneRemover::TSceneRemover(const Clock &clock, QObject *parent)
    : QThread(parent)
    , m_clock(clock)
    , m_probes(Probes::system())
{
}

TSceneRemover::~TSceneRemover()
{
    Stop();
}

void TSceneRemover::Start()
{
    start(QThread::LowPriority);
}

void TSceneRemover::RequestStop()
{
    m_stop.store(true);
    QMutexLocker lock(&m_lock);
    m_wake.wakeAll();
}

void TSceneRemover::Stop()
{
    RequestStop();
    if (QThread::currentThread() != this)
        wait();
}

void TSceneRemover::run()
{
    try {
        while (!m_stop.load()) {
            if (!RunCycle() || !pause())
                break;
        }
    } catch (...) {
        // A failure inside one pass must not take the program down; the thread ends quietly.
    }
}

bool TSceneRemover::pause()
{
    return pausePoint() && settle();
}

bool TSceneRemover::pausePoint()
{
    if (m_pauseObserver)
        m_pauseObserver();
    if (m_stop.load())
        return false;
    ++m_pausesOwed;
    return true;
}

bool TSceneRemover::settle()
{
    const int owed = std::exchange(m_pausesOwed, 0);
    QMutexLocker lock(&m_lock);
    if (owed > 0 && m_pauseMs > 0) {
        const QDeadlineTimer deadline(qint64(m_pauseMs) * owed);
        while (!m_stop.load() && !deadline.hasExpired())
            m_wake.wait(&m_lock, deadline);
    }
    return !m_stop.load();
}

QString TSceneRemover::fullPath(const QString &relative) const
{
    return m_cycleFolder + relative;
}

QString TSceneRemover::relativeOf(const QString &path) const
{
    return path.mid(m_cycleFolder.size());
}

bool TSceneRemover::scanFolder(const QString &relative, const ConfinedTree::OpenFolder *parent)
{
    // The folder is read when the pauses of the entries before it are over.
    if (!settle())
        return false;
    ConfinedTree::OpenFolder folder = parent ? parent->Sub(relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1))
                                             : ConfinedTree::OpenFolder::Root(m_cycleFolder);
    std::vector<ConfinedTree::Entry> entries;
    if (!folder.List(&entries))
        return true;
    // The order a Windows volume lists names in, which the rules' "first found" depends on.
    std::sort(entries.begin(), entries.end(), [](const ConfinedTree::Entry &a, const ConfinedTree::Entry &b) {
        const int c = a.name.compare(b.name, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.name < b.name;
    });
    // The listing's own "." and ".." entries take their pauses too. The entries were all read above, so
    // their pauses are owed rather than taken one by one: the waits between two looks at the disk add up
    // to one, and the thread wakes once instead of once per entry, with each look at the same moment.
    if (!pausePoint() || !pausePoint())
        return false;
    const QString prefix = relative.isEmpty() ? QString() : relative + QLatin1Char('/');
    for (const ConfinedTree::Entry &entry : entries) {
        if (entry.isFolder) {
            if (!scanFolder(prefix + entry.name, &folder))
                return false;
        } else {
            m_files.append(fullPath(prefix + entry.name));
            m_total += qint64(entry.size);
        }
        if (!pausePoint())
            return false;
    }
    // Succeeds only for an empty folder: folders emptied by deletions go one pass later. A folder that
    // held entries when it was listed and has not changed since is not empty, and is not asked.
    if (folder.HeldEntriesWhenListed())
        return true;
    if (!settle())
        return false;
    ConfinedTree::RemoveEmptyFolder(m_cycleFolder, relative);
    return true;
}

TSceneRemover::Outcome TSceneRemover::deleteScene(const QString &path, QString *deleted)
{
    const QString base = withoutExtension(relativeOf(path));
    const QString files[] = {base + QStringLiteral(".dat"), base + QStringLiteral(".idx")};
    for (const QString &file : files) {
        if (ConfinedTree::RemoveUnusedFile(m_cycleFolder, file)) {
            *deleted = fullPath(file);
            return Outcome::Deleted;
        }
    }
    // Not deleted: a failure to report, unless the scene is held open or nothing of it is left (a file
    // that is not a scene's stays, and is reported).
    bool left = false;
    for (const QString &file : {relativeOf(path), files[0], files[1]}) {
        const QFileInfo info(fullPath(file));
        if (ConfinedTree::FileInUse(m_cycleFolder, file))
            return Outcome::Skipped;
        left = left || info.exists() || info.isSymLink();
    }
    return left ? Outcome::Failed : Outcome::Skipped;
}

bool TSceneRemover::inUse(const QString &path)
{
    // The files of one folder come one after another: the folder is entered once for all of them.
    const QString relative = relativeOf(path);
    const qsizetype slash = relative.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : relative.left(slash);
    if (!m_rulesFolder.IsOpen() || folder != m_rulesFolderPath) {
        m_rulesFolder = ConfinedTree::OpenFolder::At(m_cycleFolder, folder);
        m_rulesFolderPath = folder;
    }
    return m_rulesFolder.FileInUse(relative.mid(slash + 1));
}

bool TSceneRemover::deleteAndReport(const QString &path, DeletionReason reason)
{
    QString deleted;
    const Outcome outcome = deleteScene(path, &deleted);
    if (m_stop.load())
        return false;
    // A rule may pick a scene's .idx while its .dat is still there (the scene was closed between the
    // tests of its two files, say): the .dat goes first, and the report names it.
    if (outcome == Outcome::Deleted)
        emit SceneDeleted(deleted, reason, true);
    else if (outcome == Outcome::Failed)
        emit SceneDeleted(path, reason, false);
    return true;
}

bool TSceneRemover::RunCycle()
{
    m_rulesFolder = {};
    m_files.clear();
    m_total = 0;
    m_cycleFolder = Folder();
    if (!m_cycleFolder.isEmpty() && !scanFolder(QString(), nullptr))
        return false;
    if (!settle())
        return false;
    emit SceneUsedSpace(m_total);

    if (!Active() || m_files.isEmpty())
        return true;

    // A file gone since the scan, or held open by a writer, is neither deleted for its age nor taken
    // as the oldest: the rules leave it alone without a word.
    QString oldest;
    QDateTime oldestTime;
    for (const QString &file : std::as_const(m_files)) {
        if (m_stop.load())
            return false;
        const QDateTime made = m_probes.creationTime(file);
        const bool old =
            made.isValid() && UseMaxSceneAge() && MillisecondsBetween(made, m_clock.now()) / kMsPerDay >= MaxSceneAge();
        // Whether a file is held open matters only to one the age rule takes or one older than the oldest
        // so far: most files are neither, and asking costs a few system calls a file.
        if (made.isValid() && (old || oldest.isEmpty() || oldestTime > made) && !inUse(file)) {
            if (oldest.isEmpty()) {
                oldest = file;
                oldestTime = made;
            }
            if (old) {
                if (!deleteAndReport(file, SceneAge))
                    return false;
                // The deletion may have taken the oldest file's own name.
                oldestTime = m_probes.creationTime(oldest);
            } else if (oldestTime > made) {
                oldest = file;
                oldestTime = made;
            }
        }
        if (!pause())
            return false;
    }
    if (oldest.isEmpty())
        return true;

    if (UseMinDiskFreeSpace()) {
        const std::optional<quint64> free = m_probes.freeBytes(oldest);
        if (!free) {
            // Unknown is not "none": nothing is deleted for it. Said once per run of such passes.
            if (!m_freeSpaceUnknown)
                emit FreeSpaceUnknown(m_cycleFolder);
            m_freeSpaceUnknown = true;
        } else {
            m_freeSpaceUnknown = false;
            if (*free <= quint64(MinDiskFreeSpace()) + quint64(kFreeSpaceReserve) && !deleteAndReport(oldest, LowFreeSpace))
                return false;
        }
    }
    if (UseMaxCameraUsedDiskSpace() && m_total > MaxCameraUsedDiskSpace() && !deleteAndReport(oldest, UsedSpaceLimit))
        return false;
    return true;
}

// --- settings: each read and write under the thread's lock --------------------------------------

#define SCENE_REMOVER_SETTING(Type, Getter, Setter, member, adjust) \
    Type TSceneRemover::Getter() const                              \
    {                                                               \
        QMutexLocker lock(&m_lock);                                 \
        return member;                                              \
    }                                                               \
    void TSceneRemover::Setter(Type value)                          \
    {                                                               \
        QMutexLocker lock(&m_lock);                                 \
        member = adjust;                                            \
    }

SCENE_REMOVER_SETTING(bool, Active, SetActive, m_active, value)
SCENE_REMOVER_SETTING(bool, UseMaxSceneAge, SetUseMaxSceneAge, m_useMaxSceneAge, value)
// An age below one day would make every recording old at once.
SCENE_REMOVER_SETTING(int, MaxSceneAge, SetMaxSceneAge, m_maxSceneAge, qMax(value, 1))
SCENE_REMOVER_SETTING(bool, UseMinDiskFreeSpace, SetUseMinDiskFreeSpace, m_useMinDiskFreeSpace, value)
SCENE_REMOVER_SETTING(qint64, MinDiskFreeSpace, SetMinDiskFreeSpace, m_minDiskFreeSpace, qMax<qint64>(value, 0))
SCENE_REMOVER_SETTING(bool, UseMaxCameraUsedDiskSpace, SetUseMaxCameraUsedDiskSpace, m_useMaxCameraUsedDiskSpace, value)
SCENE_REMOVER_SETTING(qint64, MaxCameraUsedDiskSpace, SetMaxCameraUsedDiskSpace, m_maxCameraUsedDiskSpace, qMax<qint64>(value, 0))
SCENE_REMOVER_SETTING(int, PauseMs, SetPauseMs, m_pauseMs, qMax(value, 0))

#undef SCENE_REMOVER_SETTING

QString TSceneRemover::Folder() const
{
    QMutexLocker lock(&m_lock);
    return m_folder;
}

void TSceneRemover::SetFolder(const QString &folder)
{
    QMutexLocker lock(&m_lock);
    m_folder = withTrailingSlash(folder);
}

void TSceneRemover::SetProbes(Probes probes)
{
    m_probes = std::move(probes);
}

void TSceneRemover::SetPauseObserver(std::function<void()> observer)
{
    m_pauseObserver = std::move(observer);
}
