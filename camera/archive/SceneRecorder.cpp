#include "archive/SceneRecorder.h"

#include "archive/PreRecordingBuffer.h"
#include "archive/Scene.h"
#include "archive/ScenePath.h"
#include "DelphiFormat.h"
#include "util/FilesUtils.h"

#include <limits>

namespace {

qint64 asSigned(quint64 bytes)
{
    return bytes > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max() : qint64(bytes);
}

// Whole units between two moments. A moment that was never set (no motion yet) is as long ago as can be.
qint64 wholeBetween(const QDateTime &a, const QDateTime &b, qint64 unitMs)
{
    if (!a.isValid() || !b.isValid())
        return std::numeric_limits<qint64>::max() / unitMs;
    return MillisecondsBetween(a, b) / unitMs;
}

} // namespace

SceneRecorder::SceneRecorder(TPreRecordingBuffer &buffer, const Clock &clock, FreeSpaceProbe freeSpace, Notify notify)
    : m_buffer(buffer)
    , m_clock(clock)
    , m_freeSpace(freeSpace ? std::move(freeSpace) : SystemFreeSpace())
    , m_notify(std::move(notify))
{
}

SceneRecorder::~SceneRecorder() = default;

SceneRecorder::FreeSpaceProbe SceneRecorder::SystemFreeSpace()
{
    // The record folder's own file system, found from the folder itself: a drive letter means nothing
    // here, and the volume of another path could be full or empty while this one is not.
    return [](const QString &recordDir) { return GetDiskFreeSpace64(recordDir); };
}

void SceneRecorder::AdoptScene(std::unique_ptr<TScene> scene)
{
    CloseScene();
    m_scene = std::move(scene);
}

void SceneRecorder::SetFreeSpaceProbe(FreeSpaceProbe probe)
{
    m_freeSpace = probe ? std::move(probe) : SystemFreeSpace();
}

void SceneRecorder::SetRecordingState(bool recording, bool preRecording)
{
    m_recording = recording;
    m_preRecording = preRecording;
}

int SceneRecorder::RecordFrame(const RecordingRules &rules, const SceneSetup &setup, const RecorderFrame &frame)
{
    const QDateTime now = m_clock.now();
    const qint64 need = frame.size + TScene::kIndexRecordSize;
    const qint64 free = asSigned(m_freeSpace(setup.recordDir));

    if (m_scene && sceneLimitReached(rules, frame, now, free, need)) {
        SetRecordingState(false, false);
        CloseScene();
    }

    const bool frameTaken = frame.framesCount % qMax(1, rules.recordEveryFrame) == 0;
    const auto roomFor = [&](qint64 bytes) { return room(rules, free, bytes, frame.usedDiskSpace); };

    if (!rules.motionDetection) {
        if (frameTaken && roomFor(need))
            return writeFrame(setup, frame, now);
        return 0;
    }
    if (!frameTaken) {
        m_recording = false;
        return 0;
    }
    if (frame.motion) {
        int written = 0;
        if (rules.usePreAlarmRecordingTime && m_buffer.Count() > 0 && roomFor(m_buffer.TotalSize()))
            written += flushBuffer(setup);
        if (roomFor(need))
            written += writeFrame(setup, frame, now);
        return written;
    }
    if (rules.usePostAlarmRecordingTime
        && wholeBetween(now, frame.lastMotionTime, 1) <= qint64(rules.postAlarmRecordingTime)) {
        if (roomFor(need))
            return writeFrame(setup, frame, now);
        return 0;
    }
    if (rules.usePreAlarmRecordingTime)
        bufferFrame(frame);
    return 0;
}

bool SceneRecorder::sceneLimitReached(const RecordingRules &rules, const RecorderFrame &frame, const QDateTime &now,
                                      qint64 free, qint64 need) const
{
    const QDateTime created = m_scene->CreationTime();
    if (rules.useMaxSceneSize && asSigned(m_scene->DataSize()) >= rules.maxSceneSize)
        return true;
    if (rules.useMaxSceneDuration && wholeBetween(now, created, 60000) >= rules.maxSceneDuration)
        return true;
    if (rules.useMaxSceneAge && wholeBetween(created, now, 86400000) >= rules.maxSceneAge)
        return true;
    if (rules.useNoMotionInterval && rules.motionDetection
        && wholeBetween(now, frame.lastMotionTime, 1000) >= rules.noMotionInterval)
        return true;
    if (rules.useMinDiskFreeSpace && free - need <= rules.minDiskFreeSpace)
        return true;
    if (rules.useMaxCameraUsedDiskSpace && need + frame.usedDiskSpace > rules.maxCameraUsedDiskSpace)
        return true;
    if (!rules.useMinDiskFreeSpace && free - need <= kReserveBytes)
        return true;
    return false;
}

bool SceneRecorder::room(const RecordingRules &rules, qint64 free, qint64 bytes, qint64 usedDiskSpace) const
{
    // With a minimum of its own the volume's free space decides alone; the camera's share is then left
    // to the retention thread.
    if (rules.useMinDiskFreeSpace)
        return free - bytes >= rules.minDiskFreeSpace;
    if (free - bytes < kReserveBytes)
        return false;
    return !rules.useMaxCameraUsedDiskSpace || bytes + usedDiskSpace <= rules.maxCameraUsedDiskSpace;
}

int SceneRecorder::writeFrame(const SceneSetup &setup, const RecorderFrame &frame, const QDateTime &now)
{
    if (!m_scene)
        OpenScene(setup, now);
    const bool ok = m_scene->WriteFrame(frame.bytes, frame.size, now);
    noteWrite(ok);
    // What the picture and the counters say is what reached the disk: a frame that did not is not
    // shown as recorded.
    SetRecordingState(ok, false);
    if (m_notify.recording)
        m_notify.recording(ok);
    return ok ? 1 : 0;
}

int SceneRecorder::flushBuffer(const SceneSetup &setup)
{
    const int buffered = m_buffer.Count();
    if (!m_scene)
        OpenScene(setup, m_buffer.OldestTime());
    // The buffer does not report its writes; the index grows by one record for each frame that
    // reached the scene.
    const qint64 indexBefore = m_scene->IndexSize();
    m_buffer.FlushTo(m_scene.get());
    const int written = int((m_scene->IndexSize() - indexBefore) / TScene::kIndexRecordSize);
    noteWrite(written == buffered);
    if (written > 0) {
        SetRecordingState(true, false);
        if (m_notify.recording)
            m_notify.recording(true);
    }
    return written;
}

void SceneRecorder::bufferFrame(const RecorderFrame &frame)
{
    SetRecordingState(false, true);
    if (m_notify.preRecording)
        m_notify.preRecording(true);
    m_buffer.Add(frame.bytes, frame.size);
}

void SceneRecorder::noteWrite(bool ok)
{
    // One line per run of failures, not one per frame.
    if (!ok && !m_writeFailed && m_notify.log && m_scene)
        m_notify.log(QStringLiteral("Ошибка записи в сцену ") + m_scene->DataFileName());
    m_writeFailed = !ok;
}

void SceneRecorder::OpenScene(const SceneSetup &setup, const QDateTime &time)
{
    const SceneFiles files = SceneFilesFor(setup.recordDir, setup.camName, setup.dirNameFormat, time);
    CreateDirectoryTree(files.folder);
    m_scene = std::make_unique<TScene>(files.dataFileName, files.indexFileName, m_clock);
    m_scene->SetCaption(setup.caption);
    m_scene->SetRecordTitles(setup.recordTitles);
    m_scene->SetOrientation(setup.rotateAngle == 180 ? 3 : 1);
    if (m_notify.log)
        m_notify.log(QStringLiteral("Создана новая сцена ") + files.dataFileName);
    if (m_notify.sceneOpened)
        m_notify.sceneOpened();
}

void SceneRecorder::CloseScene()
{
    if (!m_scene)
        return;
    const QString indexFileName = m_scene->IndexFileName();
    m_scene.reset();
    if (m_notify.log)
        m_notify.log(QStringLiteral("Сцена закрыта ") + indexFileName);
}
