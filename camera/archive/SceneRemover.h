#pragma once

#include "Clock.h"
#include "ConfinedTree.h"

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <optional>

// The retention thread of one camera. It walks the camera's record folder over and over, reports the
// total size of the files in it, removes emptied folders and, while Active, deletes scene files by three
// rules: older than MaxSceneAge days, the oldest one while the disk's free space is low, the oldest one
// while the folder holds more than MaxCameraUsedDiskSpace. Each deletion removes one file of a scene,
// its .dat first and its .idx at the next deletion, and is reported under the name of the file it
// removed (a failure under the name the rule picked).
//
// What it never does: delete a scene file that a TScene (of any process) holds open, follow a symbolic
// link, or delete or remove anything outside Folder; files whose names are not those of a scene are
// counted but never deleted. A file held open (the scene being recorded) or gone since the scan takes no
// part in the rules and is not reported: each report says what was done or failed to be done. A free
// space that cannot be read deletes nothing: the free-space rule is skipped for that pass, and the first
// pass of such a run reports it once.
//
// What it costs: the pauses throttle a pass to one entry or rule test per pause, whatever the processor;
// between them the work is kept to what the pass must look at. Each folder is opened once a pass and
// listed through its own descriptor; the pauses owed for entries already listed are waited in one go
// before the next look at the disk; a folder that still holds what it was listed with is not asked to
// go; whether a file is held open is asked only where the answer decides something.
//
// How the owner (the camera control, on the GUI thread) drives it:
//   auto *remover = new TSceneRemover(clock, owner);   // lives on the owner's thread
//   connect(remover, &TSceneRemover::SceneUsedSpace, owner, &Owner::onSceneUsedSpace);
//   connect(remover, &TSceneRemover::SceneDeleted, owner, &Owner::onSceneDeleted);
//   connect(remover, &TSceneRemover::FreeSpaceUnknown, owner, &Owner::onFreeSpaceUnknown);
//   remover->SetFolder(CameraRecordFolder(recordDir, camName)); remover->SetActive(true);
//   remover->Start();                                   // one step below normal priority
//   ... Set<Rule>() whenever the camera's settings change (any thread; each takes the thread's lock) ...
//   remover->Stop();  (or delete it: the destructor stops it)
// The signals are emitted on the retention thread, so connections to an object of the GUI thread are
// queued and carry values; they are dropped once the receiver is gone, and nothing is emitted after
// Stop() was asked. Stop() sets the stop flag, wakes the pause and joins: it returns within one file
// operation. Without a connection the reports go nowhere.
class TSceneRemover : public QThread
{
    Q_OBJECT

public:
    enum DeletionReason : quint8 {
        UsedSpaceLimit = 0,
        LowFreeSpace = 1,
        SceneAge = 2,
    };
    Q_ENUM(DeletionReason)

    static constexpr int kDefaultPauseMs = 20;
    static constexpr qint64 kFreeSpaceReserve = 10485760;

    // How the thread learns about files and disks; tests replace these.
    struct Probes
    {
        // When a file was made; invalid when the file is gone.
        std::function<QDateTime(const QString &path)> creationTime;
        // Free bytes on the drive that holds the path; nothing when that cannot be told.
        std::function<std::optional<quint64>(const QString &path)> freeBytes;
        static Probes system();
    };

    explicit TSceneRemover(const Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~TSceneRemover() override;

    void Start();
    // Asks the thread to stop, wakes it and waits for it. Safe to call more than once.
    void Stop();
    void RequestStop();
    bool StopRequested() const { return m_stop.load(); }

    // One pass: scan, report the total, apply the rules. Run by the thread; tests may call it directly
    // while the thread is not started. False when a stop request ended it early.
    bool RunCycle();

    bool Active() const;
    void SetActive(bool active);
    // Stored with a trailing "/"; an empty folder stays empty and nothing is scanned.
    QString Folder() const;
    void SetFolder(const QString &folder);
    bool UseMaxSceneAge() const;
    void SetUseMaxSceneAge(bool use);
    int MaxSceneAge() const;  // days
    void SetMaxSceneAge(int days);
    bool UseMinDiskFreeSpace() const;
    void SetUseMinDiskFreeSpace(bool use);
    qint64 MinDiskFreeSpace() const;  // bytes
    void SetMinDiskFreeSpace(qint64 bytes);
    bool UseMaxCameraUsedDiskSpace() const;
    void SetUseMaxCameraUsedDiskSpace(bool use);
    qint64 MaxCameraUsedDiskSpace() const;  // bytes
    void SetMaxCameraUsedDiskSpace(qint64 bytes);

    // The pause after every folder entry and every rule test (20 ms as built); 0 runs flat out.
    int PauseMs() const;
    void SetPauseMs(int milliseconds);
    // Set these before Start().
    void SetProbes(Probes probes);
    // Called on the working thread at every pause point, before the pause; for tests and diagnostics.
    void SetPauseObserver(std::function<void()> observer);

signals:
    void SceneUsedSpace(qint64 totalBytes);
    void SceneDeleted(const QString &fileName, TSceneRemover::DeletionReason reason, bool success);
    // The free space of the folder's drive could not be read; once at the start of each run of such passes.
    void FreeSpaceUnknown(const QString &folder);

protected:
    void run() override;

private:
    // False when a stop was asked. A pause point owes a pause; settle() takes the pauses owed in one wait.
    bool pause();
    bool pausePoint();
    bool settle();
    // The folder at `relative`, opened from its parent's (the root's without one).
    bool scanFolder(const QString &relative, const ConfinedTree::OpenFolder *parent);
    enum class Outcome { Deleted, Failed, Skipped };
    // Skipped: the scene is held open, or both its files are gone. Deleted: `deleted` names the file.
    Outcome deleteScene(const QString &path, QString *deleted);
    bool inUse(const QString &path);
    // Deletes and reports; false when a stop was asked meanwhile.
    bool deleteAndReport(const QString &path, DeletionReason reason);
    QString relativeOf(const QString &path) const;
    QString fullPath(const QString &relative) const;

    const Clock &m_clock;
    Probes m_probes;
    std::function<void()> m_pauseObserver;

    mutable QMutex m_lock;  // guards the settings below and the wake-up
    QWaitCondition m_wake;
    bool m_active = false;
    QString m_folder;
    bool m_useMaxSceneAge = false;
    int m_maxSceneAge = 180;
    bool m_useMinDiskFreeSpace = false;
    qint64 m_minDiskFreeSpace = 10485760;
    bool m_useMaxCameraUsedDiskSpace = false;
    qint64 m_maxCameraUsedDiskSpace = 524288000;
    int m_pauseMs = kDefaultPauseMs;

    std::atomic<bool> m_stop{false};

    // The working thread's own state: the folder of the current cycle and what its scan found.
    QString m_cycleFolder;
    QStringList m_files;
    qint64 m_total = 0;
    bool m_freeSpaceUnknown = false;
    int m_pausesOwed = 0;
    ConfinedTree::OpenFolder m_rulesFolder;  // the folder of the last file the rules looked at
    QString m_rulesFolderPath;
};
