#include "IPCam2.h"

#include "CamCommand.h"
#include "CamErrors.h"
#include "CamFile.h"
#include "CamImage.h"
#include "CamLog.h"
#include "CamPasswords.h"
#include "Exceptions.h"
#include "FilesUtils.h"
#include "HttpCamStream.h"
#include "IniFileEx.h"
#include "MotionDetector.h"
#include "PreRecordingBuffer.h"
#include "Scene.h"
#include "ScenePath.h"
#include "SceneDeletedText.h"
#include "SceneRemover.h"
#include "Sheduler.h"
#include "VKTPTitles.h"

#include <QFileInfo>
#include <QMouseEvent>

namespace {

// Runs a handler of a worker's report so that nothing it raises leaves the event handler.
template <typename F>
void guarded(F &&handler)
{
    try {
        handler();
    } catch (...) {
    }
}

} // namespace

TIPCam2::TIPCam2(QWidget *owner, const Clock &clock, CamStreamFactory streamFactory)
    : QWidget(owner)
    , m_clock(clock)
    , m_streamFactory(streamFactory ? std::move(streamFactory) : DefaultStreamFactory())
    , m_command(std::make_unique<TCamCommand>())
    , m_bitmap(std::make_unique<TCamImage>())
    , m_preBuffer(std::make_unique<TPreRecordingBuffer>(clock))
    , m_counters(CamCounters::StartingAt(clock.now()))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(0, 0, 320, 240);
    m_bitmap->SetSize(320, 240);

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { guarded([this] { DoTimer(); }); });
    m_timer.start();

    setFocusPolicy(Qt::StrongFocus);

    m_remover = std::make_unique<TSceneRemover>(clock);
    connect(m_remover.get(), &TSceneRemover::SceneUsedSpace, this, &TIPCam2::SceneUsedSpaceReport);
    connect(m_remover.get(), &TSceneRemover::SceneDeleted, this,
            [this](const QString &fileName, TSceneRemover::DeletionReason reason, bool success) {
                SceneDeletedReport(fileName, int(reason), success);
            });
    applyRetentionFolder();
    m_remover->SetActive(true);
    m_remover->Start();

    m_detector = std::make_unique<TMotionDetector>(clock);
    m_detector->OnMotion = [this](TMotionDetector *, double intensity) { emit OnMotionDetected(this, intensity); };
    m_detector->OnNoMotion = [this](TMotionDetector *, double intensity) { emit OnMotionNotDetected(this, intensity); };
    m_sheduler = std::make_unique<TSheduler>(clock);
}

TIPCam2::~TIPCam2()
{
    guarded([this] {
        m_command.reset();
        Disconnect();
        // Reports still queued from the retention thread must not reach a control being destroyed.
        m_remover->disconnect(this);
        m_remover->Stop();
        m_remover.reset();
        m_detector->OnMotion = nullptr;
        m_detector->OnNoMotion = nullptr;
        CloseScene();
        stopTitlesClient();
    });
}

CamStreamFactory TIPCam2::DefaultStreamFactory()
{
    return HttpCamStreamFactory();
}

void TIPCam2::Connect()
{
    if (m_thread)
        return;
    WriteLog(QStringLiteral("Соединение..."));
    m_isConnecting = true;
    m_lastFrameTime = m_clock.now();
    if (!m_streamFactory)
        return;
    m_thread = m_streamFactory(streamSettings(), this, *this);
    if (m_thread)
        m_thread->Start();
}

void TIPCam2::Disconnect()
{
    if (m_thread) {
        m_thread->Stop();
        m_thread.reset();
    }
    m_counters.ResetConnection();
    m_isConnected = false;
    m_isConnecting = false;
    m_recording = false;
    m_preRecording = false;
    DoDisconnect();
    CloseScene();
    update();
    WriteLog(QStringLiteral("Соединение разорвано"));
}

CamStreamSettings TIPCam2::streamSettings() const
{
    CamStreamSettings s;
    s.host = Host();
    s.port = Port();
    s.path = Path();
    s.basicAuthorization = BasicAuthorization();
    s.userName = UserName();
    s.password = Password();
    s.useProxy = UseProxy();
    s.proxyHost = ProxyHost();
    s.proxyPort = ProxyPort();
    s.proxyBasicAuthorization = ProxyBasicAuthorization();
    s.proxyUserName = ProxyUserName();
    s.proxyPassword = ProxyPassword();
    s.httpVersion = HTTPVersion();
    s.decode = LiveVideo() || MotionDetection();
    s.width = width();
    s.height = height();
    s.framePause = FramePause();
    s.dropFrames = DropFrames();
    s.responseType = ResponseType();
    s.scale = LiveVideo();
    return s;
}

void TIPCam2::LoadFromFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    if (m_isConnecting)
        Disconnect();
    {
        TIniFileEx ini(fileName);
        CamFile::ReadSettings(ini, *this);
    }
    m_detector->LoadFromFile(fileName);
    m_sheduler->LoadFromFile(fileName);
}

void TIPCam2::SaveToFile(const QString &fileName)
{
    CreateDirectoryTree(QFileInfo(fileName).path());
    try {
        TIniFileEx ini(fileName);
        CamFile::WriteSettings(ini, *this);
        ini.UpdateFile();
    } catch (const Exception &) {
        // The control's own keys stop at the failing write; the detector and the schedule still write.
    }
    m_detector->SaveToFile(fileName);
    m_sheduler->SaveToFile(fileName);
}

void TIPCam2::WriteLog(const QString &text)
{
    if (Logging())
        CamLog::Append(CamName(), text, m_clock.now());
}

QString TIPCam2::GetErrorText(int code)
{
    return CamErrorText(code);
}

QString TIPCam2::EncryptPassword(const QString &password)
{
    return CamPasswords::Encrypt(password);
}

QString TIPCam2::DecryptPassword(const QString &stored)
{
    return CamPasswords::Decrypt(stored);
}

void TIPCam2::StartRecording()
{
    m_recordingStarted = true;
    StoreEnableRecording(true);
    WriteLog(QStringLiteral("Запись запущена"));
}

void TIPCam2::StopRecording()
{
    CloseScene();
    m_recordingStarted = false;
    StoreEnableRecording(false);
    WriteLog(QStringLiteral("Запись остановлена"));
}

void TIPCam2::CloseScene()
{
    if (!m_scene)
        return;
    const QString indexFile = m_scene->IndexFileName();
    m_scene.reset();
    WriteLog(QStringLiteral("Сцена закрыта ") + indexFile);
}

void TIPCam2::adoptScene(std::unique_ptr<TScene> scene)
{
    m_scene = std::move(scene);
}

void TIPCam2::setRecordingState(bool recording, bool preRecording)
{
    m_recording = recording;
    m_preRecording = preRecording;
}

int TIPCam2::PreAlarmRecordingTime() const
{
    return m_preBuffer->MaxTime();
}

void TIPCam2::SetPreAlarmRecordingTime(int value)
{
    m_preBuffer->SetMaxTime(value);
}

qint64 TIPCam2::PreAlarmMaxBufferSize() const
{
    return m_preBuffer->MaxSize();
}

void TIPCam2::SetPreAlarmMaxBufferSize(qint64 value)
{
    m_preBuffer->SetMaxSize(value);
}

void TIPCam2::SetTitles(const QString &value)
{
    CamSettings::SetTitles(value);
    if (m_scene)
        m_scene->SetCaption(value);
}

void TIPCam2::ApplySetting(SettingEffect effect, const std::function<void()> &store)
{
    switch (effect) {
    case SettingEffect::Reconnect:
    case SettingEffect::RenameCamera: {
        const bool reconnect = m_isConnecting;
        if (reconnect)
            Disconnect();
        store();
        if (effect == SettingEffect::RenameCamera)
            applyRetentionFolder();
        if (reconnect)
            Connect();
        return;
    }
    case SettingEffect::StreamFramePause:
        store();
        if (m_thread)
            m_thread->SetFramePause(FramePause());
        return;
    case SettingEffect::StreamMotionPause:
        store();
        if (m_thread)
            m_thread->SetFramePause(ChangeFramePauseOnMotion() ? FramePauseOnMotion() : FramePause());
        return;
    case SettingEffect::StreamDropFrames:
        store();
        if (m_thread)
            m_thread->SetDropFrames(DropFrames());
        return;
    case SettingEffect::StreamPictureFlags:
        store();
        applyStreamPictureFlags();
        return;
    case SettingEffect::RetentionLimits:
        store();
        applyRetentionLimits();
        return;
    case SettingEffect::RecordFolder:
    case SettingEffect::RecordFolderFormat: {
        const bool running = EnableRecording();
        if (running)
            StopRecording();
        store();
        if (effect == SettingEffect::RecordFolder)
            applyRetentionFolder();
        if (running)
            StartRecording();
        return;
    }
    case SettingEffect::EnableRecording:
        store();
        if (EnableRecording())
            StartRecording();
        else
            StopRecording();
        return;
    case SettingEffect::ShowTitles:
        store();
        if (ShowTitles())
            startTitlesClient();
        else
            stopTitlesClient();
        return;
    case SettingEffect::PreAlarmSwitch:
        store();
        m_preBuffer->Clear();
        DoPreRecording(UsePreAlarmRecordingTime());
        return;
    case SettingEffect::SceneTitlesSwitch:
        store();
        if (m_scene)
            m_scene->SetRecordTitles(RecordTitles());
        return;
    }
    store();
}

void TIPCam2::applyStreamPictureFlags()
{
    if (!m_thread)
        return;
    m_thread->SetDecode(LiveVideo() || MotionDetection());
    m_thread->SetScale(LiveVideo());
}

void TIPCam2::applyRetentionLimits()
{
    m_remover->SetUseMinDiskFreeSpace(UseMinDiskFreeSpace());
    m_remover->SetMinDiskFreeSpace(MinDiskFreeSpace());
    m_remover->SetUseMaxCameraUsedDiskSpace(UseMaxCameraUsedDiskSpace());
    m_remover->SetMaxCameraUsedDiskSpace(MaxCameraUsedDiskSpace());
    m_remover->SetUseMaxSceneAge(UseMaxSceneAge());
    m_remover->SetMaxSceneAge(MaxSceneAge());
}

void TIPCam2::applyRetentionFolder()
{
    if (m_remover)
        m_remover->SetFolder(CameraRecordFolder(RecordDir(), CamName()));
}

void TIPCam2::startTitlesClient()
{
    m_titlesClient = std::make_unique<TVKTPTitlesClient>();
    TVKTPTitlesClient *client = m_titlesClient.get();
    connect(client, &TVKTPBaseClient::OnError, this, [this](TVKTPBaseClient *s, int code) { guarded([&] { TitlesError(s, code); }); });
    connect(client, &TVKTPBaseClient::OnConnect, this, [this](TVKTPBaseClient *s) { guarded([&] { TitlesConnect(s); }); });
    connect(client, &TVKTPBaseClient::OnDisconnect, this, [this](TVKTPBaseClient *s) { guarded([&] { TitlesDisconnect(s); }); });
    connect(client, &TVKTPBaseClient::OnLogin, this, [this](TVKTPBaseClient *s) { guarded([&] { TitlesLogin(s); }); });
    connect(client, &TVKTPBaseClient::OnEvent, this,
            [this](TVKTPBaseClient *s, const TServerEvent &e) { guarded([&] { TitlesEvent(s, e); }); });
    client->SetHost(TitlesServerIP());
    client->SetPort(TitlesServerPort());
    client->SetUserName(TitlesServerLogin());
    client->SetPassword(TitlesServerPass());
    client->AuthMode = TitlesServerSafePass() ? 1 : 0;
    client->Connect();
}

void TIPCam2::stopTitlesClient()
{
    if (!m_titlesClient)
        return;
    m_titlesClient->Disconnect();
    // Its destructor would report the disconnect again.
    m_titlesClient->disconnect(this);
    m_titlesClient.reset();
}

// --- Reports of the workers -------------------------------------------------------------------------

void TIPCam2::CamFrame(const TCamFrame &frame)
{
    guarded([&] {
        if (!m_thread || !frame.data)
            return;
        if (!m_isConnected) {
            DoConnect();
            DoChangeFrameSize();
        }
        DoNewFrame(frame);
    });
}

void TIPCam2::CamDroppedFrame(const uchar *data, int size)
{
    guarded([&] {
        if (!m_thread)
            return;
        // The reader drops a first frame that comes within the frame pause of its start; the camera is
        // there all the same, so the connection is announced and logged as for a delivered frame.
        if (!m_isConnected) {
            DoConnect();
            DoChangeFrameSize();
        }
        DoDropFrame(data, size);
    });
}

void TIPCam2::CamError(int code, int)
{
    guarded([&] { DoError(code); });
}

void TIPCam2::CamClosing() {}

void TIPCam2::CamClosed() {}

void TIPCam2::CamMode(TModes mode)
{
    guarded([&] { DoMode(TModes(int(mode) & 0xFF)); });
}

void TIPCam2::SceneUsedSpaceReport(qint64 totalBytes)
{
    if (m_remover)
        m_counters.UsedDiskSpace = totalBytes;
}

void TIPCam2::SceneDeletedReport(const QString &fileName, int reason, bool success)
{
    if (fileName.isEmpty())
        return;
    guarded([&] { WriteLog(SceneDeletedLogText(fileName, reason, success)); });
}

// --- Dispatchers ------------------------------------------------------------------------------------

void TIPCam2::DoRecording(bool status)
{
    emit OnRecording(this, status);
}

void TIPCam2::DoPreRecording(bool status)
{
    emit OnPreRecording(this, status);
}

void TIPCam2::DoError(int code)
{
    emit OnError(this, code);
    if (code >= 100 && code <= 114)
        WriteLog(CamErrorLogText(code));
    if (code >= CamError::FirstBadFrame && code <= CamError::LastBadFrame)
        m_counters.CountBadFrame();
    if (code == CamError::ImageTimeOut) {
        m_counters.ResetConnection();
        ++m_counters.ReconnectCount;
        if (CloseSceneIfTimeOut())
            CloseScene();
        WriteLog(CamErrorLogText(CamError::ImageTimeOut));
        if (m_isConnected) {
            m_isConnected = false;
            DoDisconnect();
        }
        DoStatus(TCamStatus::stDisconnected);
    }
    m_lastError = code;
    if (LiveVideo() || EnableRecording())
        DoNewBitmap(m_bitmap.get());
}

void TIPCam2::DoNewFrame(const TCamFrame &frame)
{
    emit OnNewFrame(this, frame.data, frame.size);
}

void TIPCam2::DoDropFrame(const uchar *, int) {}

void TIPCam2::DoNewBitmap(TCamImage *image)
{
    emit OnNewBitmap(this, image);
}

void TIPCam2::DoDrawOffline(TCamImage *image)
{
    emit OnDrawOffline(this, image);
}

void TIPCam2::DoConnect()
{
    m_isConnected = true;
    m_counters.LastConnectionTime = m_clock.now();
    WriteLog(QStringLiteral("Соединение установлено"));
    emit OnConnect(this);
}

void TIPCam2::DoDisconnect()
{
    DoPreRecording(false);
    DoRecording(false);
    m_motion = false;
    emit OnDisconnect(this);
}

void TIPCam2::DoChangeFrameSize()
{
    m_detector->Reset();
    emit OnChangeFrameSize(this);
}

void TIPCam2::DoMode(TModes mode)
{
    m_mode = mode;
    emit OnMode(this, mode);
}

void TIPCam2::DoStatus(TCamStatus status)
{
    emit OnStatus(this, status);
}

void TIPCam2::DoTimer()
{
    emit OnTimer(this);
}

void TIPCam2::TitlesEvent(TVKTPBaseClient *, const TServerEvent &) {}
void TIPCam2::TitlesLogin(TVKTPBaseClient *) {}
void TIPCam2::TitlesConnect(TVKTPBaseClient *) {}
void TIPCam2::TitlesDisconnect(TVKTPBaseClient *) {}
void TIPCam2::TitlesError(TVKTPBaseClient *, int) {}

// --- Window events ----------------------------------------------------------------------------------

void TIPCam2::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_thread)
        return;
    guarded([this] {
        m_detector->Reset();
        m_thread->SetTargetSize(width(), height());
    });
}

void TIPCam2::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void TIPCam2::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void TIPCam2::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit OnDblClick(this);
    QWidget::mouseDoubleClickEvent(event);
}

bool TIPCam2::focusNextPrevChild(bool)
{
    return false;
}
