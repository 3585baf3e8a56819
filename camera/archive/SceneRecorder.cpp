#include "archive/SceneRecorder.h"

#include "archive/PreRecordingBuffer.h"
#include "archive/Scene.h"
#include "archive/ScenePath.h"
#include "archive/SceneWriter.h"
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

SceneRecorder::SceneRecorder(TPreRecordingBuffer &buffer, const Clock &clock, FreeSpaceProbe freeSpace, Notify notify,
                             std::unique_ptr<TSceneWriter> writer)
    : m_buffer(buffer)
    , m_clock(clock)
    , m_freeSpace(freeSpace ? std::move(freeSpace) : SystemFreeSpace())
    , m_notify(std::move(notify))
    , m_writer(std::move(writer))
{
}

SceneRecorder::~SceneRecorder()
{
    // Every queued frame reaches its scene before the scene is closed.
    if (m_writer)
        m_writer->WaitIdle();
    m_scene.reset();
    m_writer.reset();
}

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
    m_queuedDataSize = m_scene ? qint64(m_scene->DataSize()) : 0;
    m_filesCheckedAt = {};
}

QByteArray SceneRecorder::TakeSpareBytes()
{
    return m_writer ? m_writer->TakeSpare() : QByteArray();
}

void SceneRecorder::count(int frames)
{
    if (frames <= 0)
        return;
    m_countedInCall += frames;
    if (m_notify.recorded)
        m_notify.recorded(frames);
}

void SceneRecorder::CollectWrites()
{
    if (!m_writer)
        return;
    for (const TSceneWriter::Result &result : m_writer->TakeResults()) {
        if (result.ok) {
            m_writeFailing = false;
            count(1);
            noteWrite(true, 0);
            continue;
        }
        // Nothing of a failed frame is kept (TScene), so the frames after it go where it would have.
        m_queuedDataSize -= result.storedSize;
        m_writeFailing = true;
        if (m_scene)
            noteWrite(false, result.error);
        if (m_recording) {
            SetRecordingState(false, false);
            if (m_notify.recording)
                m_notify.recording(false);
        }
    }
}

void SceneRecorder::Settle()
{
    if (!m_writer)
        return;
    m_writer->WaitIdle();
    CollectWrites();
}

qint64 SceneRecorder::dataSize() const
{
    return m_writer ? m_queuedDataSize : asSigned(m_scene->DataSize());
}

void SceneRecorder::queueWrite(QByteArray bytes, const QDateTime &time)
{
    QByteArray segment = m_scene->CommentSegment(time);
    m_queuedDataSize += bytes.size() + segment.size();
    m_writer->Write(m_scene, std::move(bytes), std::move(segment), time);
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
    m_countedInCall = 0;
    CollectWrites();
    decide(rules, setup, frame);
    return m_countedInCall;
}

void SceneRecorder::decide(const RecordingRules &rules, const SceneSetup &setup, const RecorderFrame &frame)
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
            writeFrame(setup, frame, now);
        return;
    }
    if (!frameTaken) {
        m_recording = false;
        return;
    }
    if (frame.motion) {
        if (rules.usePreAlarmRecordingTime && m_buffer.Count() > 0 && roomFor(m_buffer.TotalSize()))
            flushBuffer(setup);
        if (roomForFrame())
            writeFrame(setup, frame, now);
        return;
    }
    if (rules.usePostAlarmRecordingTime
        && wholeBetween(now, frame.lastMotionTime, 1) <= qint64(rules.postAlarmRecordingTime)) {
        if (roomForFrame())
            writeFrame(setup, frame, now);
        return;
    }
    if (rules.usePreAlarmRecordingTime)
        bufferFrame(frame);
}

bool SceneRecorder::sceneLimitReached(const RecordingRules &rules, const RecorderFrame &frame, const QDateTime &now,
                                      FreeBytes free, qint64 need) const
{
    const QDateTime created = m_scene->CreationTime();
    if (rules.useMaxSceneSize && dataSize() >= rules.maxSceneSize)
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

void SceneRecorder::writeFrame(const SceneSetup &setup, const RecorderFrame &frame, const QDateTime &now)
{
    bool ok = false;
    if (m_writer) {
        // The write's result comes later: meanwhile the frame shows as recorded unless the writes are
        // known to fail.
        if (m_scene || OpenScene(setup, now)) {
            QByteArray bytes;
            if (frame.take && frame.take->size() == frame.size) {
                bytes.swap(*frame.take);
                *frame.take = m_writer->TakeSpare();
            } else {
                bytes = QByteArray(frame.bytes, frame.size);
            }
            queueWrite(std::move(bytes), now);
            ok = !m_writeFailing;
        }
    } else {
        ok = (m_scene || OpenScene(setup, now)) && m_scene->WriteFrame(frame.bytes, frame.size, now);
        if (m_scene)
            noteWrite(ok, m_scene->LastError());
        count(ok ? 1 : 0);
    }
    // What the picture and the counters say is what reached the disk: a frame that did not is not
    // shown as recorded.
    SetRecordingState(ok, false);
    if (m_notify.recording)
        m_notify.recording(ok);
}

void SceneRecorder::flushBuffer(const SceneSetup &setup)
{
    // Without a scene the buffer keeps its frames for the next try.
    if (!m_scene && !OpenScene(setup, m_buffer.OldestTime()))
        return;
    const int buffered = m_buffer.Count();
    int written = 0;
    if (m_writer) {
        for (TPreRecordingBuffer::Frame &frame : m_buffer.TakeFrames())
            queueWrite(std::move(frame.bytes), frame.time);
        written = m_writeFailing ? 0 : buffered;
    } else {
        // The buffer does not report its writes; the index grows by one record for each frame that
        // reached the scene.
        const qint64 indexBefore = m_scene->IndexSize();
        m_buffer.FlushTo(m_scene.get());
        written = int((m_scene->IndexSize() - indexBefore) / TScene::kIndexRecordSize);
        noteWrite(written == buffered, m_scene->LastError());
        count(written);
    }
    if (written > 0) {
        SetRecordingState(true, false);
        if (m_notify.recording)
            m_notify.recording(true);
    }
}

void SceneRecorder::bufferFrame(const RecorderFrame &frame)
{
    SetRecordingState(false, true);
    if (m_notify.preRecording)
        m_notify.preRecording(true);
    m_buffer.Add(frame.bytes, frame.size);
}

void SceneRecorder::noteWrite(bool ok, int error)
{
    if (ok)
        setFault(Fault::None, {});
    else if (isNoSpace(error))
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
    // A pair of that name may be one still being written (continued in the same millisecond): its
    // writes are done before it is opened again.
    if (m_writer)
        m_writer->WaitIdle();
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
    m_queuedDataSize = asSigned(m_scene->DataSize());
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
    // Its frames are written, and their results known, before its files close.
    Settle();
    if (!m_scene)
        return;
    const QString indexFileName = m_scene->IndexFileName();
    m_scene.reset();
    if (m_notify.log)
        m_notify.log(QStringLiteral("Сцена закрыта ") + indexFileName);
}
