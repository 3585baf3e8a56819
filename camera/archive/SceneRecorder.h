#pragma once

#include "archive/SceneWriter.h"
#include "Clock.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TPreRecordingBuffer;
class TScene;

// The camera control's recording decision for one frame: close the open scene when one of its limits is
// reached, then write the frame, put it into the pre-alarm buffer or let it go, opening scenes as frames
// are written. It owns the open scene; the pre-alarm buffer belongs to the control. No widgets: the
// control calls it on its own thread for every frame while recording is enabled.
//
// Given a writer (TSceneWriter), the recorder decides and opens scenes as ever but leaves the writes to
// the writer's thread: the scene's size the limits look at counts what is queued, and each write's
// result comes back later (at the next frame, the control's timer, Settle, and before a scene closes),
// when the frame is counted, or the fault shown and the frame not counted. The bytes stored and their
// order are the same either way. Without a writer every write is done and known within the call.

// The camera's recording settings as the decision reads them (the control copies its properties in).
struct RecordingRules
{
    bool motionDetection = false;
    int recordEveryFrame = 1;
    bool useMinDiskFreeSpace = false;
    qint64 minDiskFreeSpace = 524288000;
    bool useMaxCameraUsedDiskSpace = false;
    qint64 maxCameraUsedDiskSpace = 524288000;
    bool useMaxSceneAge = true;
    int maxSceneAge = 7;  // days
    bool useNoMotionInterval = false;
    int noMotionInterval = 5;  // seconds
    bool useMaxSceneSize = true;
    qint64 maxSceneSize = 1073741824;
    bool useMaxSceneDuration = true;
    int maxSceneDuration = 60;  // minutes
    bool usePreAlarmRecordingTime = true;
    bool usePostAlarmRecordingTime = true;
    int postAlarmRecordingTime = 2000;  // ms
};

// Where a new scene goes and what it carries.
struct SceneSetup
{
    QString recordDir;
    QString camName;
    QString dirNameFormat;
    QString caption;  // the titles lines, each ended by CR LF
    bool recordTitles = false;
    int rotateAngle = 0;
};

// One frame as the decision sees it. The bytes are lent for the call only.
struct RecorderFrame
{
    const char *bytes = nullptr;
    qint64 size = 0;
    qint64 framesCount = 0;    // the control's FramesCount with this frame counted
    bool motion = false;       // the detector's verdict on this frame
    QDateTime lastMotionTime;  // the detector's last motion decision
    qint64 usedDiskSpace = 0;  // the camera's recordings as the retention thread last reported
    // The same bytes held in an array the recorder may take for a write that goes on after the call
    // (it is left empty, or with memory to reuse); none: the bytes are copied when they must be kept.
    QByteArray *take = nullptr;
};

class SceneRecorder
{
public:
    // The minimum free space kept on the record volume when no minimum of its own is set.
    static constexpr qint64 kReserveBytes = 1048576;

    // Free bytes of the file system that holds the record folder (given resolved, ResolvedRecordDir);
    // nothing when that cannot be told, and then the rules that need it are left out for the frame:
    // an unknown reading never refuses a frame nor closes a scene.
    using FreeSpaceProbe = std::function<std::optional<quint64>(const QString &recordDir)>;

    // Why frames that should be recorded do not reach a scene. Shown on the picture and logged once
    // when it starts; it ends with the next frame that reaches a scene, or ClearFault.
    enum class Fault {
        None,
        FolderUnusable,  // the record folder names no place here, or the scene's folder or files cannot be made
        NoRoom,          // the free-space rule refuses the frames, or the disk is full
        WriteError,      // the open scene's files refuse the frames for another reason
    };

    // What the decision tells the control; each may be empty.
    struct Notify
    {
        std::function<void(bool)> recording;     // DoRecording
        std::function<void(bool)> preRecording;  // DoPreRecording
        std::function<void(const QString &)> log;
        std::function<void()> sceneOpened;       // the picture shows the new state
        std::function<void()> faultChanged;      // the picture shows the new state
        // Frames that reached the open scene (buffered ones included), as they become known: the
        // control's recorded-frame counters grow by them.
        std::function<void(int)> recorded = {};
    };

    SceneRecorder(TPreRecordingBuffer &buffer, const Clock &clock, FreeSpaceProbe freeSpace, Notify notify,
                  std::unique_ptr<TSceneWriter> writer = nullptr);
    ~SceneRecorder();
    SceneRecorder(const SceneRecorder &) = delete;
    SceneRecorder &operator=(const SceneRecorder &) = delete;

    static FreeSpaceProbe SystemFreeSpace();

    // The decision for one frame; returns how many frames became known to have reached the open scene
    // during the call (buffered ones included; with a writer, frames of earlier calls).
    // A frame that does not reach a scene is not counted, leaves Recording false and sets the fault; as
    // long as the fault lasts every frame to be written tries again, so recording resumes by itself
    // once the folder can be used.
    int RecordFrame(const RecordingRules &rules, const SceneSetup &setup, const RecorderFrame &frame);

    // Opens the scene for the time (an existing pair of that name is continued). False, with no scene
    // open and the fault set, when the record folder or the scene's files cannot be made.
    bool OpenScene(const SceneSetup &setup, const QDateTime &time);
    void CloseScene();
    // A scene whose files were deleted or moved away (with their folder, say) would swallow frames out of
    // everyone's sight until a limit closed it: such a scene is closed and reported as an unusable folder,
    // and the next frame to be written opens a new one, making the folder again. Looked at no more than
    // once a second of the clock; every frame calls it, and the control's one-second timer too.
    void CheckSceneFiles();
    // With a writer: takes the results of the writes done so far, without waiting (Settle waits until
    // every queued write is done first). Nothing to do without a writer.
    void CollectWrites();
    void Settle();
    // The open scene. With a writer, its sizes and error are only to be read after Settle.
    TScene *Scene() const { return m_scene.get(); }
    // Memory the writer is done with, for a later frame's bytes; empty when there is none.
    QByteArray TakeSpareBytes();
    // Takes a scene opened elsewhere as the open one (the one open before is closed first).
    void AdoptScene(std::unique_ptr<TScene> scene);
    void SetFreeSpaceProbe(FreeSpaceProbe probe);

    bool Recording() const { return m_recording; }
    bool PreRecording() const { return m_preRecording; }
    // Recording off: neither flag holds any more.
    void SetRecordingState(bool recording, bool preRecording);
    Fault CurrentFault() const { return m_fault; }
    // The fault's line on the picture; empty without one.
    QString FaultText() const;
    // Recording stopped: a fault found while it ran is no longer shown.
    void ClearFault();

private:
    using FreeBytes = std::optional<qint64>;
    bool sceneLimitReached(const RecordingRules &rules, const RecorderFrame &frame, const QDateTime &now,
                           FreeBytes free, qint64 need) const;
    enum class Room { Yes, DiskFull, CameraShareFull };
    // Whether k bytes may be written, and if not, what refuses them.
    Room room(const RecordingRules &rules, FreeBytes free, qint64 bytes, qint64 usedDiskSpace) const;
    void decide(const RecordingRules &rules, const SceneSetup &setup, const RecorderFrame &frame);
    void writeFrame(const SceneSetup &setup, const RecorderFrame &frame, const QDateTime &now);
    void flushBuffer(const SceneSetup &setup);
    void bufferFrame(const RecorderFrame &frame);
    // The scene's .dat length with every write queued so far.
    qint64 dataSize() const;
    void queueWrite(QByteArray bytes, const QDateTime &time);
    void count(int frames);
    void noteWrite(bool ok, int error);
    void setFault(Fault fault, const QString &path);
    void checkSceneFiles(const QDateTime &now);

    TPreRecordingBuffer &m_buffer;
    const Clock &m_clock;
    FreeSpaceProbe m_freeSpace;
    Notify m_notify;
    std::unique_ptr<TSceneWriter> m_writer;
    // Shared with the writes queued for it, which the writer does before the scene is closed.
    std::shared_ptr<TScene> m_scene;
    // With a writer: the scene's .dat length with the queued writes, and whether the last write known
    // failed (frames are not shown as recorded meanwhile).
    qint64 m_queuedDataSize = 0;
    bool m_writeFailing = false;
    // Frames counted during the current RecordFrame.
    int m_countedInCall = 0;
    bool m_recording = false;
    bool m_preRecording = false;
    Fault m_fault = Fault::None;
    QDateTime m_filesCheckedAt;
};
