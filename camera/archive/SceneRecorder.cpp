#include "archive/SceneRecorder.h"

#include "archive/PreRecordingBuffer.h"
#include "archive/Scene.h"
#include "archive/ScenePath.h"
#include "DelphiFormat.h"
#include "util/FilesUtils.h"

#include <QFileInfo>

#include <cerrno>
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

// How often the open scene's files are looked for where they were made.
constexpr qint64 kFilesCheckMs = 1000;

bool isNoSpace(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// The fault's line on the picture, and in the log followed by the folder or file it concerns.
QString faultText(SceneRecorder::Fault fault)
{
    switch (fault) {
    case SceneRecorder::Fault::FolderUnusable: return QStringLiteral("Папка для записи недоступна");
    case SceneRecorder::Fault::NoRoom: return QStringLiteral("Недостаточно места на диске для записи");
    case SceneRecorder::Fault::WriteError: return QStringLiteral("Ошибка записи в сцену");
    case SceneRecorder::Fault::None: break;
    }
    return {};
}

QString faultLogText(SceneRecorder::Fault fault, const QString &path)
{
    return faultText(fault) + (fault == SceneRecorder::Fault::WriteError ? QStringLiteral(" ") : QStringLiteral(": ")) + path;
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
    return [](const QString &recordDir) { return DiskFreeSpace(recordDir); };
}

void SceneRecorder::AdoptScene(std::unique_ptr<TScene> scene)
{
    CloseScene();
    m_scene = std::move(scene);
    m_filesCheckedAt = {};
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
    const QString recordDir = ResolvedRecordDir(setup.recordDir);
    FreeBytes free;
    if (!recordDir.isEmpty()) {
        if (const std::optional<quint64> reading = m_freeSpace(recordDir))
            free = asSigned(*reading);
    }

    checkSceneFiles(now);
    if (m_scene && sceneLimitReached(rules, frame, now, free, need)) {
        SetRecordingState(false, false);
        CloseScene();
    }

    const bool frameTaken = frame.framesCount % qMax(1, rules.recordEveryFrame) == 0;
    const auto roomFor = [&](qint64 bytes) { return room(rules, free, bytes, frame.usedDiskSpace) == Room::Yes; };
    // A frame refused for want of disk space means recording has stopped: that is a fault to show.
    // (Buffered frames refused at a flush are not: the frame itself may still go.)
    const auto roomForFrame = [&] {
        const Room verdict = room(rules, free, need, frame.usedDiskSpace);
        if (verdict == Room::DiskFull)
            setFault(Fault::NoRoom, recordDir);
        return verdict == Room::Yes;
    };

    if (!rules.motionDetection) {
        if (frameTaken && roomForFrame())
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
        if (roomForFrame())
            written += writeFrame(setup, frame, now);
        return written;
    }
    if (rules.usePostAlarmRecordingTime
        && wholeBetween(now, frame.lastMotionTime, 1) <= qint64(rules.postAlarmRecordingTime)) {
        if (roomForFrame())
            return writeFrame(setup, frame, now);
        return 0;
    }
    if (rules.usePreAlarmRecordingTime)
        bufferFrame(frame);
    return 0;
}

bool SceneRecorder::sceneLimitReached(const RecordingRules &rules, const RecorderFrame &frame, const QDateTime &now,
                                      FreeBytes free, qint64 need) const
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
    if (rules.useMinDiskFreeSpace && free && *free - need <= rules.minDiskFreeSpace)
        return true;
    if (rules.useMaxCameraUsedDiskSpace && need + frame.usedDiskSpace > rules.maxCameraUsedDiskSpace)
        return true;
    if (!rules.useMinDiskFreeSpace && free && *free - need <= kReserveBytes)
        return true;
    return false;
}

SceneRecorder::Room SceneRecorder::room(const RecordingRules &rules, FreeBytes free, qint64 bytes, qint64 usedDiskSpace) const
{
    // With a minimum of its own the volume's free space decides alone; the camera's share is then left
    // to the retention thread. A free space that cannot be read refuses nothing.
    const qint64 keep = rules.useMinDiskFreeSpace ? rules.minDiskFreeSpace : kReserveBytes;
    if (free && *free - bytes < keep)
        return Room::DiskFull;
    if (!rules.useMinDiskFreeSpace && rules.useMaxCameraUsedDiskSpace && bytes + usedDiskSpace > rules.maxCameraUsedDiskSpace)
        return Room::CameraShareFull;
    return Room::Yes;
}

int SceneRecorder::writeFrame(const SceneSetup &setup, const RecorderFrame &frame, const QDateTime &now)
{
    const bool ok = (m_scene || OpenScene(setup, now)) && m_scene->WriteFrame(frame.bytes, frame.size, now);
    if (m_scene)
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
    // Without a scene the buffer keeps its frames for the next try.
    if (!m_scene && !OpenScene(setup, m_buffer.OldestTime()))
        return 0;
    const int buffered = m_buffer.Count();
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
    if (ok)
        setFault(Fault::None, {});
    else if (isNoSpace(m_scene->LastError()))
        setFault(Fault::NoRoom, QFileInfo(m_scene->DataFileName()).path());
    else
        setFault(Fault::WriteError, m_scene->DataFileName());
}

void SceneRecorder::setFault(Fault fault, const QString &path)
{
    if (fault == m_fault)
        return;
    m_fault = fault;
    // One line when a run of failures starts, not one per frame.
    if (fault != Fault::None && m_notify.log)
        m_notify.log(faultLogText(fault, path));
    if (m_notify.faultChanged)
        m_notify.faultChanged();
}

void SceneRecorder::CheckSceneFiles()
{
    checkSceneFiles(m_clock.now());
}

void SceneRecorder::checkSceneFiles(const QDateTime &now)
{
    if (!m_scene || (m_filesCheckedAt.isValid() && MillisecondsBetween(now, m_filesCheckedAt) < kFilesCheckMs))
        return;
    m_filesCheckedAt = now;
    if (m_scene->FilesInPlace())
        return;
    setFault(Fault::FolderUnusable, QFileInfo(m_scene->DataFileName()).path() + QLatin1Char('/'));
    SetRecordingState(false, false);
    CloseScene();
}

void SceneRecorder::ClearFault()
{
    setFault(Fault::None, {});
}

QString SceneRecorder::FaultText() const
{
    return faultText(m_fault);
}

bool SceneRecorder::OpenScene(const SceneSetup &setup, const QDateTime &time)
{
    const SceneFiles files = SceneFilesFor(setup.recordDir, setup.camName, setup.dirNameFormat, time);
    if (files.folder.isEmpty()) {
        setFault(Fault::FolderUnusable, setup.recordDir);
        return false;
    }
    if (!CreateDirectoryTree(files.folder)) {
        setFault(Fault::FolderUnusable, files.folder);
        return false;
    }
    auto scene = std::make_unique<TScene>(files.dataFileName, files.indexFileName, m_clock);
    if (!scene->IsDataOpen() || !scene->IsIndexOpen()) {
        setFault(isNoSpace(scene->LastError()) ? Fault::NoRoom : Fault::FolderUnusable, files.folder);
        return false;
    }
    m_scene = std::move(scene);
    m_filesCheckedAt = m_clock.now();
    m_scene->SetCaption(setup.caption);
    m_scene->SetRecordTitles(setup.recordTitles);
    m_scene->SetOrientation(setup.rotateAngle == 180 ? 3 : 1);
    if (m_notify.log)
        m_notify.log(QStringLiteral("Создана новая сцена ") + files.dataFileName);
    if (m_notify.sceneOpened)
        m_notify.sceneOpened();
    return true;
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
