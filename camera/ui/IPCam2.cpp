/*
 * Joins a camera's stream, motion detection, recording, retention, titles and PTZ commands in one
 * widget. A frame from the stream thread enters through CamFrame, is taken over by takeFrame, and
 * passes in DoNewFrame through counters, detector, turning, titles and recorder; the paint comes
 * later from the event loop. Picture, last error and counters are shared by these steps and by
 * Paint. A one-second timer watches for missing frames and runs the schedule. Settings pass
 * through ApplySetting, which decides what must stop or restart around the change.
 */
#include "ui/IPCam2.h"

#include "archive/PreRecordingBuffer.h"
#include "archive/Scene.h"
#include "archive/SceneDeletedText.h"
#include "archive/ScenePath.h"
#include "archive/SceneRemover.h"
#include "archive/ScheduleJobs.h"
#include "archive/Sheduler.h"
#include "control/CamErrors.h"
#include "control/CamFile.h"
#include "control/CamLog.h"
#include "control/CamPasswords.h"
#include "control/CamPicture.h"
#include "control/CaptionTemplate.h"
#include "control/PtzCommands.h"
#include "control/TitlesOverlay.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "image/CamImage.h"
#include "image/MotionDetector.h"
#include "ini/ColorText.h"
#include "ini/IniFileEx.h"
#include "Joystick.h"
#include "stream/CamCommand.h"
#include "stream/HttpCamStream.h"
#include "ui/CamControlPanel.h"
#include "util/FilesUtils.h"
#include "vktp/VKTPTitles.h"

#include <QCursor>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

namespace {

// Runs a handler of a worker's report so that nothing it raises leaves the event handler.
template <typename F>
void guarded(F &&handler)
{
    // Whatever the handler did before it threw stays done, the rest of it is skipped, and nothing
    // is logged.
    try {
        handler();
    } catch (...) {
    }
}

// The command texts of the control by property name, as the PTZ dispatch asks for them.
const QHash<QString, CommandProperty> &commandPropertiesByName()
{
    static const QHash<QString, CommandProperty> byName = [] {
        QHash<QString, CommandProperty> map;
        for (int i = 0; i < kCommandPropertyCount; ++i)
            map.insert(CommandPropertyName(CommandProperty(i)), CommandProperty(i));
        return map;
    }();
    return byName;
}

// The caption's background from its stored colour value; a value that is no plain colour gives black.
QColor captionBackground(int value)
{
    QColor color(0, 0, 0);
    ColorFromWindowsValue(value, &color);
    return color;
}

} // namespace

// Creation order matters: the pre-recording buffer exists before the recorder that refers to it,
// and the retention worker has its folder before it is started. The clock is kept as passed to the
// workers too, so that times taken here and there can be compared.
TIPCam2::TIPCam2(QWidget *owner, const Clock &clock, CamStreamFactory streamFactory)
    : QWidget(owner)
    , m_clock(clock)
    , m_streamFactory(streamFactory ? std::move(streamFactory) : DefaultStreamFactory())
    , m_command(std::make_unique<TCamCommand>())
    , m_bitmap(std::make_unique<TCamImage>())
    , m_preBuffer(std::make_unique<TPreRecordingBuffer>(clock))
    , m_counters(CamCounters::StartingAt(clock.now()))
{
    // The frames are written on a thread of the camera's own, so that a slow disk never holds the GUI
    // thread (and with it every camera's frames).
    m_recorder = std::make_unique<SceneRecorder>(
        *m_preBuffer, clock, SceneRecorder::SystemFreeSpace(),
        SceneRecorder::Notify{[this](bool status) { DoRecording(status); },
                              [this](bool status) { DoPreRecording(status); },
                              [this](const QString &line) { WriteLog(line); }, [this] { update(); },
                              [this] { update(); },
                              [this](int frames) {
                                  // Counts for the whole run and for the connection grow together
                                  // here; Disconnect settles the recorder before it resets the
                                  // second, so late writes fall into the right connection.
                                  m_counters.RecordFramesCount += frames;
                                  m_counters.RecordConnectionFramesCount += frames;
                              }},
        std::make_unique<TSceneWriter>());
    // The queue is looked up when a command is sent, because the destructor drops it first; a
    // command that comes after that is ignored.
    m_commandSink = [this](const TCamCommandTarget &target) {
        if (m_command)
            m_command->AddCommand(target);
    };
    // Qt does not clear the widget before a paint, so Paint must cover it itself, apart from the
    // strip that the panel covers.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setGeometry(0, 0, 320, 240);
    m_bitmap->SetSize(320, 240);
    setMouseTracking(true);
    setCursor(Qt::CrossCursor);

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { guarded([this] { DoTimer(); }); });
    // The first tick needs the event loop, so it comes after the constructor has ended, and
    // DoTimer finds the panel, detector and scheduler that are made further down.
    m_timer.start();

    m_panel = new TCamControlPanel(this);
    m_panel->setAutoFillBackground(true);
    connect(m_panel, &TCamControlPanel::OnCommand, this,
            [this](TCamControlPanel *sender, int code) { guarded([&] { PanelCommand(sender, code); }); });
    m_panel->hide();

    setFocusPolicy(Qt::StrongFocus);

    m_remover = std::make_unique<TSceneRemover>(clock);
    connect(m_remover.get(), &TSceneRemover::SceneUsedSpace, this, &TIPCam2::SceneUsedSpaceReport);
    connect(m_remover.get(), &TSceneRemover::SceneDeleted, this,
            [this](const QString &fileName, TSceneRemover::DeletionReason reason, bool success) {
                SceneDeletedReport(fileName, int(reason), success);
            });
    connect(m_remover.get(), &TSceneRemover::FreeSpaceUnknown, this, &TIPCam2::FreeSpaceUnknownReport);
    applyRetentionFolder();
    m_remover->SetActive(true);
    m_remover->Start();

    m_detector = std::make_unique<TMotionDetector>(clock);
    m_detector->OnMotion = [this](TMotionDetector *sender, double intensity) { MotionDetected(sender, intensity); };
    m_detector->OnNoMotion = [this](TMotionDetector *sender, double intensity) { MotionNotDetected(sender, intensity); };
    m_sheduler = std::make_unique<TSheduler>(clock);
}

// Takes the parts down while those they use still exist. The command queue goes first, so nothing
// more is sent; Disconnect then still finds the recorder and detector it needs. The detector's
// callbacks are cleared because they hold this object. Should a step throw, the remaining ones are
// skipped and the members are left to their own destructors.
TIPCam2::~TIPCam2()
{
    guarded([this] {
        m_command.reset();
        m_frozen.reset();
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

// Does nothing while a stream thread exists. The connection counts as established with the first
// frame, not here, so until then m_isConnecting is set and m_isConnected is not.
void TIPCam2::Connect()
{
    if (m_thread)
        return;
    WriteLog(QStringLiteral("Соединение..."));
    m_isConnecting = true;
    // The image time-out is measured from here until a first frame comes; an older time would
    // raise the error at the next tick.
    m_lastFrameTime = m_clock.now();
    if (!m_streamFactory)
        return;
    const CamStreamSettings settings = streamSettings();
    m_thread = m_streamFactory(settings, this, *this);
    // What the thread was told at its start is remembered, so that the follow methods send just
    // the changes.
    m_decodeAsked = settings.decode;
    m_analysisAsked = {settings.analysisColumns, settings.analysisRows, settings.analysisOnly};
    if (m_thread)
        m_thread->Start();
}

// Stops the thread before anything else, so no new frame comes in while the connection's state is
// cleared. The rest runs even without a thread, so OnDisconnect is emitted and the log line
// written then too.
void TIPCam2::Disconnect()
{
    if (m_thread) {
        m_thread->Stop();
        m_thread.reset();
        // Lets DoNewFrame notice that a handler disconnected. Testing m_thread would not do: a
        // handler may disconnect and connect again, and the pointer would be set although the
        // frame belongs to the old stream.
        ++m_streamGeneration;
    }
    // The connection's frames still being written count for it.
    m_recorder->Settle();
    m_counters.ResetConnection();
    m_isConnected = false;
    m_isConnecting = false;
    m_recorder->SetRecordingState(false, false);
    DoDisconnect();
    CloseScene();
    update();
    endErrorRun();
    WriteLog(QStringLiteral("Соединение разорвано"));
}

// Errors stop with a frame or with the connection: a run of the same error ends with its count.
void TIPCam2::endErrorRun()
{
    for (const QString &line : m_errorRuns.End())
        WriteLog(line);
}

// A snapshot for the start of a connection. Later changes reach a running thread through its
// setters or, for settings such as the address, by a reconnect in ApplySetting.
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
    s.decode = pictureNeeded();
    s.width = width();
    s.height = height();
    s.framePause = FramePause();
    s.dropFrames = DropFrames();
    s.responseType = ResponseType();
    s.scale = LiveVideo();
    const AnalysisDemand analysis = analysisDemand();
    s.analysisColumns = analysis.columns;
    s.analysisRows = analysis.rows;
    s.analysisOnly = analysis.only;
    return s;
}

void TIPCam2::LoadFromFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return;
    // The flag stays set from Connect until Disconnect, with frames coming or not, so it covers an
    // established connection too. No Connect follows the loading here.
    if (m_isConnecting)
        Disconnect();
    CamFile::Load(fileName, *this, *m_detector, *m_sheduler);
}

void TIPCam2::SaveToFile(const QString &fileName)
{
    CamFile::Save(fileName, *this, *m_detector, *m_sheduler);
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

// Opens no scene: that is left to the recorder as frames reach it.
void TIPCam2::StartRecording()
{
    m_recordingStarted = true;
    // ApplySetting calls StartRecording when this same setting changes, so the value has to be
    // stored here without passing through ApplySetting, or the two would call each other without
    // end.
    StoreEnableRecording(true);
    WriteLog(QStringLiteral("Запись запущена"));
}

// The scene is closed and the fault cleared before the setting goes off, so a later start does not
// show the old fault text.
void TIPCam2::StopRecording()
{
    CloseScene();
    m_recorder->ClearFault();
    m_recordingStarted = false;
    StoreEnableRecording(false);
    WriteLog(QStringLiteral("Запись остановлена"));
}

void TIPCam2::StartMotionDetector()
{
    WriteLog(QStringLiteral("Запуск детектора движения..."));
    m_detector->Reset();
    StoreMotionDetection(true);
    // Motion detection needs decoded pictures even when the control is hidden, so the thread is
    // told at once. Stopping it takes the same step, and decoding may then end.
    applyStreamPictureFlags();
}

void TIPCam2::StopMotionDetector()
{
    WriteLog(QStringLiteral("Остановка детектора движения"));
    m_detector->Reset();
    StoreMotionDetection(false);
    applyStreamPictureFlags();
}

void TIPCam2::OpenScene(const QDateTime &time)
{
    m_recorder->OpenScene(sceneSetup(), time);
}

void TIPCam2::CloseScene()
{
    m_recorder->CloseScene();
}

void TIPCam2::SettleRecording()
{
    m_recorder->Settle();
}

// Waits for pending writes first, so the caller sees the scene as it is on disk; this can hold the
// calling thread on a slow disk. SetTitles avoids the wait by asking the recorder directly.
TScene *TIPCam2::Scene() const
{
    m_recorder->Settle();
    return m_recorder->Scene();
}

void TIPCam2::adoptScene(std::unique_ptr<TScene> scene)
{
    m_recorder->AdoptScene(std::move(scene));
}

// Gathered afresh for each recorded frame, so a changed limit holds from the next frame on without
// telling the recorder.
RecordingRules TIPCam2::recordingRules() const
{
    RecordingRules r;
    r.motionDetection = MotionDetection();
    r.recordEveryFrame = RecordEveryFrame();
    r.useMinDiskFreeSpace = UseMinDiskFreeSpace();
    r.minDiskFreeSpace = MinDiskFreeSpace();
    r.useMaxCameraUsedDiskSpace = UseMaxCameraUsedDiskSpace();
    r.maxCameraUsedDiskSpace = MaxCameraUsedDiskSpace();
    r.useMaxSceneAge = UseMaxSceneAge();
    r.maxSceneAge = MaxSceneAge();
    r.useNoMotionInterval = UseNoMotionInterval();
    r.noMotionInterval = NoMotionInterval();
    r.useMaxSceneSize = UseMaxSceneSize();
    r.maxSceneSize = MaxSceneSize();
    r.useMaxSceneDuration = UseMaxSceneDuration();
    r.maxSceneDuration = MaxSceneDuration();
    r.usePreAlarmRecordingTime = UsePreAlarmRecordingTime();
    r.usePostAlarmRecordingTime = UsePostAlarmRecordingTime();
    r.postAlarmRecordingTime = PostAlarmRecordingTime();
    return r;
}

SceneSetup TIPCam2::sceneSetup() const
{
    return {RecordDir(), CamName(), RecordDirNameFormat(), Titles(), RecordTitles(), RotateAngle()};
}

void TIPCam2::SetCommandSink(CommandSink sink)
{
    m_commandSink = std::move(sink);
}

// Replaces the joystick that joystickStep would otherwise take from the system; after a null one
// it takes the system's again when next needed.
void TIPCam2::SetJoystick(std::unique_ptr<Joystick> joystick)
{
    m_joystick = std::move(joystick);
}

void TIPCam2::SetFreeSpaceProbe(SceneRecorder::FreeSpaceProbe probe)
{
    m_recorder->SetFreeSpaceProbe(std::move(probe));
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
    // What the frames carry is set on this thread: no write needs to be waited for.
    if (TScene *scene = m_recorder->Scene())
        scene->SetCaption(value);
}

// Calls store exactly once on each path and wraps it in what the change requires: work tied to the
// old value is stopped before, and the new value is applied after. The readers below, such as
// FramePause(), return the new value only once store has run, so the order inside a case must
// stay.
void TIPCam2::ApplySetting(SettingEffect effect, const std::function<void()> &store)
{
    switch (effect) {
    case SettingEffect::Reconnect:
    case SettingEffect::RenameCamera: {
        // Read before Disconnect, which clears it. The state wanted afterwards is the one from
        // before the change: a camera that was not connecting stays so.
        const bool reconnect = m_isConnecting;
        if (reconnect)
            Disconnect();
        store();
        // The record folder is built from the camera's name as well as the directory, so a rename
        // moves retention to another folder.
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
        // Takes hold at once, with or without motion; MotionNotDetected puts the ordinary pause
        // back after the quiet time.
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
        // Kept before StopRecording, which stores false in the same setting. Stopping closes the
        // scene in the old folder, and the restart lets the next one be made in the new folder.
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
        // Frames buffered under the old switch must not appear in front of a later scene.
        m_preBuffer->Clear();
        DoPreRecording(UsePreAlarmRecordingTime());
        return;
    case SettingEffect::SceneTitlesSwitch:
        store();
        if (TScene *scene = m_recorder->Scene())
            scene->SetRecordTitles(RecordTitles());
        return;
    }
    store();
}

// Tells whether a paint could be seen: live video is on, the control is shown, its window is
// neither minimised nor unexposed, and some part of the control is left uncovered. A window
// without a native handle yet is not ruled out by the exposure test.
bool TIPCam2::pictureOnScreen() const
{
    if (!LiveVideo() || !isVisible())
        return false;
    const QWidget *top = window();
    if (top->isMinimized())
        return false;
    if (const QWindow *handle = top->windowHandle(); handle && !handle->isExposed())
        return false;
    return !visibleRegion().isEmpty();
}

// Decoding is asked for by the detector, the screen or a receiver of OnNewBitmap. Recording is not
// among them, since it takes the frame's bytes as they came.
bool TIPCam2::pictureNeeded() const
{
    return MotionDetection() || pictureOnScreen() || isSignalConnected(QMetaMethod::fromSignal(&TIPCam2::OnNewBitmap));
}

// Sends decode and scale without comparing, unlike followPictureDemand, because a change of live
// video alters the scale even where the need for decoding stays the same.
void TIPCam2::applyStreamPictureFlags()
{
    if (!m_thread)
        return;
    m_decodeAsked = pictureNeeded();
    m_thread->SetDecode(m_decodeAsked);
    // The detector analyses what is shown: at the control's size while live video is on.
    m_thread->SetScale(LiveVideo());
    followAnalysisDemand();
}

void TIPCam2::followPictureDemand()
{
    if (!m_thread)
        return;
    // Comes before the early return below: the analysis grid can change while the need for
    // decoding does not.
    followAnalysisDemand();
    const bool needed = pictureNeeded();
    if (needed == m_decodeAsked)
        return;
    m_decodeAsked = needed;
    m_thread->SetDecode(needed);
}

// With detection off the result is the empty demand. "Only" means that no one wants the full
// picture, just the cells of the detector's grid.
TIPCam2::AnalysisDemand TIPCam2::analysisDemand() const
{
    if (!MotionDetection())
        return {};
    // Without live video the picture is shown nowhere; a receiver of OnNewBitmap takes the whole one.
    const bool only = !LiveVideo() && !isSignalConnected(QMetaMethod::fromSignal(&TIPCam2::OnNewBitmap));
    return {m_detector->Columns(), m_detector->Rows(), only};
}

void TIPCam2::followAnalysisDemand()
{
    const AnalysisDemand wanted = analysisDemand();
    if (!m_thread || wanted == m_analysisAsked)
        return;
    m_analysisAsked = wanted;
    m_thread->SetAnalysis(wanted.columns, wanted.rows, wanted.only);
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

// A client left from before is destroyed by the assignment. Signals are connected and the account
// is set before Connect, so that the first report is not missed and the login has its data.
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
    // Called while the signals are still connected, so that TitlesDisconnect can put its lines on
    // the picture.
    m_titlesClient->Disconnect();
    // Its destructor would report the disconnect again.
    m_titlesClient->disconnect(this);
    m_titlesClient.reset();
}

// --- Reports of the workers -------------------------------------------------------------------------

TCamFrame TIPCam2::takeFrame(const TCamFrame &lent, QByteArray &bytes)
{
    // The swap is allowed only when the array holds just this frame, which the equal size stands
    // for; otherwise the bytes are copied.
    if (lent.swappableBytes && lent.swappableBytes->size() == lent.size) {
        // The stream thread copies its next frame into the memory of a frame handled before.
        bytes.swap(*lent.swappableBytes);
        // Two swaps pass three buffers round: the frame moves to bytes, the empty array that was
        // there to m_spareBytes, and the spare memory to the stream thread, without copying.
        lent.swappableBytes->swap(m_spareBytes);
    } else {
        bytes = QByteArray(reinterpret_cast<const char *>(lent.data), qMax(lent.size, 0));
    }
    TCamFrame own;
    // Set after the swap or copy, as it points into that array. The frame returned is therefore
    // valid only while bytes lives unchanged.
    own.data = reinterpret_cast<const uchar *>(bytes.constData());
    own.size = int(bytes.size());
    own.width = lent.width;
    own.height = lent.height;
    // When neither the screen nor the detector wants the picture, own.image stays null and
    // DoNewFrame leaves out the whole picture part.
    if (lent.image && (LiveVideo() || MotionDetection())) {
        // The stream thread decodes the next frame into whatever picture it gets back.
        if (lent.swappable)
            m_bitmap->Swap(*lent.swappable);
        else
            m_bitmap->Assign(*lent.image);
        own.image = m_bitmap.get();
        own.analysisWhole = lent.analysisWhole;
        if (lent.cells) {
            m_cells.Assign(*lent.cells);
            own.cells = &m_cells;
        }
    }
    // Must be the last use of the lent frame: after it the stream thread may go on and overwrite
    // what lent points to.
    if (lent.release)
        lent.release();
    return own;
}

void TIPCam2::CamFrame(const TCamFrame &frame)
{
    guarded([&] {
        // A frame that was queued before Disconnect and runs after it is ignored.
        if (!m_thread || !frame.data)
            return;
        // The stream thread reads and decodes the next frame while this one is analysed, shown and
        // recorded.
        QByteArray bytes;
        const TCamFrame own = takeFrame(frame, bytes);
        endErrorRun();
        if (!m_isConnected) {
            DoConnect();
            DoChangeFrameSize();
        }
        // The recorder may take the bytes for a write that goes on after the frame is handled, and
        // leaves memory it is done with for a later frame.
        m_frameBytes = &bytes;
        DoNewFrame(own);
        m_frameBytes = nullptr;
        // Whatever array is left after the handling, the frame's own or one the recorder put in
        // its place, becomes the spare for the next takeFrame.
        m_spareBytes.swap(bytes);
        followPictureDemand();
    });
}

void TIPCam2::CamDroppedFrame(const uchar *data, int size)
{
    guarded([&] {
        if (!m_thread)
            return;
        endErrorRun();
        // A dropped frame shows the camera is there as much as a delivered one (after an image time-out,
        // say), so the connection is announced and logged as for a delivered frame.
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
    // Only the low byte counts: 0x102 is handled as 2.
    guarded([&] { DoMode(TModes(int(mode) & 0xFF)); });
}

void TIPCam2::SceneUsedSpaceReport(qint64 totalBytes)
{
    // A report that arrives while the control is being destroyed, after the worker is gone, is
    // ignored.
    if (m_remover)
        m_counters.UsedDiskSpace = totalBytes;
}

void TIPCam2::SceneDeletedReport(const QString &fileName, int reason, bool success)
{
    if (fileName.isEmpty())
        return;
    guarded([&] { WriteLog(SceneDeletedLogText(fileName, reason, success)); });
}

void TIPCam2::FreeSpaceUnknownReport(const QString &folder)
{
    guarded([&] { WriteLog(FreeSpaceUnknownLogText(folder)); });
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

// Handlers hear of the error first, before counters or state change. Codes 100 to 114 go to the
// log through the run counter, so that a repeated error does not fill it. The code is stored near
// the end, for Paint and the caption to read.
void TIPCam2::DoError(int code)
{
    emit OnError(this, code);
    if (code >= 100 && code <= 114) {
        for (const QString &line : m_errorRuns.Error(code))
            WriteLog(line);
    }
    if (code >= CamError::FirstBadFrame && code <= CamError::LastBadFrame)
        m_counters.CountBadFrame();
    // The stream is treated as lost but its thread is left running and m_isConnecting stays set:
    // the next frame finds m_isConnected false and announces the connection anew. The connection
    // flag is tested so that a repeated time-out does not emit OnDisconnect again.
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
        m_panel->hide();
        DoStatus(TCamStatus::stDisconnected);
    }
    m_lastError = code;
    // The last picture is sent round again so that the error becomes visible although no new frame
    // comes.
    if (LiveVideo() || EnableRecording())
        DoNewBitmap(m_bitmap.get());
}

// Takes a frame through fixed stages: signals and counters, size, detection, turning and
// mirroring, titles and display, recording. After a signal or the detector has run foreign code,
// streamGone is asked before going on. Such an early return also leaves the last error as it was.
void TIPCam2::DoNewFrame(const TCamFrame &frame)
{
    DoRecording(false);
    DoPreRecording(false);
    bool motion = false;
    const int size = qMax(frame.size, 0);
    m_counters.LastFrameSize = size;
    // A handler that disconnects ends the handling of this frame: what is left of it is not handled.
    const quint64 stream = m_streamGeneration;
    const auto streamGone = [&] { return m_streamGeneration != stream; };
    DoStatus(TCamStatus::stConnected);
    // Counted before OnNewFrame is emitted, so a handler that reads the counters finds this frame
    // included.
    m_counters.CountFrame(size);
    emit OnNewFrame(this, frame.data, size);
    if (streamGone())
        return;

    const QDateTime now = m_clock.now();
    m_counters.CountFrameRate(now);
    m_lastFrameTime = now;

    // The new size is stored before the signal, so that handlers read it. The detector starts
    // afresh, as a picture of another size cannot be compared with the previous one.
    if (frame.width != m_counters.OriginalImageWidth || frame.height != m_counters.OriginalImageHeight) {
        m_counters.OriginalImageWidth = frame.width;
        m_counters.OriginalImageHeight = frame.height;
        DoChangeFrameSize();
    }

    if ((LiveVideo() || MotionDetection()) && frame.image) {
        // A frame of the stream thread arrives with its picture already taken into the frame image.
        if (frame.image != m_bitmap.get())
            m_bitmap->Assign(*frame.image);
        // The detector sees the picture as the camera sent it, before turning, mirroring and titles.
        if (MotionDetection()) {
            motion = m_detector->Detect(m_bitmap.get(), frame.cells, frame.analysisWhole);
            m_motion = motion;
            if (streamGone())
                return;
        }
        // Turns about the middle of the picture, for 640 x 480 about (320, 240). The order of
        // turning and mirroring matters: exchanged, they would give another picture.
        if (RotateAngle() != 0)
            m_bitmap->Rotate(m_bitmap->Width() / 2, m_bitmap->Height() / 2, RotateAngle());
        if (ReflectHorizontal())
            m_bitmap->FlipHorizontal();
        if (ReflectVertical())
            m_bitmap->FlipVertical();
        DoNewBitmap(m_bitmap.get());
        if (streamGone())
            return;
    }

    if (EnableRecording()) {
        RecorderFrame record;
        record.bytes = reinterpret_cast<const char *>(frame.data);
        record.size = size;
        record.framesCount = m_counters.FramesCount;
        record.motion = motion;
        record.lastMotionTime = m_detector->LastMotionTime();
        record.usedDiskSpace = m_counters.UsedDiskSpace;
        // The array is offered only if the frame's data really lies in it; a frame from another
        // caller is recorded without giving its memory away.
        if (m_frameBytes && m_frameBytes->constData() == reinterpret_cast<const char *>(frame.data))
            record.take = m_frameBytes;
        // The frames that reached the scene are counted as they become known (Notify::recorded).
        m_recorder->RecordFrame(recordingRules(), sceneSetup(), record);
    } else {
        // Recording is reported as off, while the pre-recording state is passed back unchanged.
        m_recorder->SetRecordingState(false, m_recorder->PreRecording());
    }
    m_lastError = 0;
}

// Counts the frame and clears the error, but leaves m_lastFrameTime alone: the image time-out is
// measured from delivered frames.
void TIPCam2::DoDropFrame(const uchar *, int size)
{
    m_counters.CountDroppedFrame(qMax(size, 0));
    m_lastError = 0;
}

void TIPCam2::DoNewBitmap(TCamImage *image)
{
    // Titles are drawn into the picture itself and before the signal, so receivers of OnNewBitmap
    // get them too.
    DrawTitles(image);
    // A paint is asked for, not made: the stream thread does not wait for it, and frames that come
    // faster than the window is painted are painted once. Nothing is painted while the picture is not
    // on the screen.
    if (pictureOnScreen())
        update();
    emit OnNewBitmap(this, image);
}

void TIPCam2::DrawTitles(TCamImage *image)
{
    if (!image || !ShowTitles())
        return;
    CamPicture::DrawTitles(*image, TitlesLines(), TitlesRect(), TitlesFont());
}

void TIPCam2::DoDrawOffline(TCamImage *image)
{
    emit OnDrawOffline(this, image);
}

void TIPCam2::DoConnect()
{
    // Set before the signal, so that a handler which sends a PTZ command at once is not turned
    // away by SendPTZCommand.
    m_isConnected = true;
    m_counters.LastConnectionTime = m_clock.now();
    WriteLog(QStringLiteral("Соединение установлено"));
    emit OnConnect(this);
}

// Leaves m_isConnected to the callers, which clear it beforehand, so handlers of OnDisconnect see
// the camera as disconnected.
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

// Runs once a second. The schedule comes first, so that the steps after it work with the settings
// it has just applied, and the time-out test comes after OnTimer, so a handler that disconnects
// there prevents the error.
void TIPCam2::DoTimer()
{
    if (m_sheduler->Active)
        ApplyScheduleJob(m_sheduler->CurrentJob(), *this);

    // Catches a cursor that has left the control without the panel getting a leave event of its
    // own.
    if (m_panel->isVisible() && !rect().contains(mapFromGlobal(QCursor::pos()))) {
        m_panel->hide();
        update();
    }

    m_counters.Tick(m_isConnected);
    // How the last writes went, and a scene that receives no frames (no motion) is still given up
    // once its folder is gone.
    m_recorder->CollectWrites();
    m_recorder->CheckSceneFiles();
    followPictureDemand();
    emit OnTimer(this);

    const QDateTime now = m_clock.now();
    // Tested on ticks, so the error comes up to a second late: with 5000 ms and a last frame 300
    // ms after a tick, the fifth tick finds 4700 and passes, the sixth finds 5700 and reports.
    if (m_isConnecting && MillisecondsBetween(now, m_lastFrameTime) >= ImageTimeOut()) {
        DoError(CamError::ImageTimeOut);
        // From now on, so that the error comes again every ImageTimeOut while no frame arrives.
        m_lastFrameTime = now;
        m_counters.FpsWindowStart = now;
    }

    joystickStep();
}

// Polled by the timer, so a stick held over repeats its commands about once a second. The focus
// test keeps one stick from moving several cameras of a window.
void TIPCam2::joystickStep()
{
    if (!m_isConnected || !hasFocus() || !UseJoystick())
        return;
    if (!m_joystick)
        m_joystick = Joystick::System();
    JoystickCaps caps;
    JoystickPosition position;
    // Evaluated from left to right: the device is asked for its ranges and position only if there
    // is one, and both structures are filled before they are used.
    if (m_joystick->DeviceCount() < 1 || !m_joystick->Capabilities(&caps) || !m_joystick->Position(&position))
        return;
    const JoystickReading reading{caps.xMin, caps.xMax, caps.yMin, caps.yMax, caps.zMin, caps.zMax,
                                  position.x, position.y, position.z, position.buttons};
    for (const int code : JoystickCodes(reading, width(), height()))
        SendPTZCommand(code, 0, 0);
}

void TIPCam2::MotionDetected(TMotionDetector *, double intensity)
{
    if (ChangeFramePauseOnMotion() && m_thread)
        m_thread->SetFramePause(FramePauseOnMotion());
    emit OnMotionDetected(this, intensity);
}

void TIPCam2::MotionNotDetected(TMotionDetector *, double intensity)
{
    // The division drops the fraction: with a return time of 5 the pause changes back at 5000 ms,
    // as 4999 / 1000 is still 4.
    if (m_thread && MillisecondsBetween(m_clock.now(), m_detector->LastMotionTime()) / 1000 >= ReturnFramePauseTime())
        m_thread->SetFramePause(FramePause());
    emit OnMotionNotDetected(this, intensity);
}

// --- Titles -----------------------------------------------------------------------------------------

void TIPCam2::setTitlesLinesAndScene(const QStringList &lines, bool toScene)
{
    SetTitlesLines(lines);
    // Only the server's texts go into the recording; messages about the link to it are shown on
    // the screen alone.
    if (toScene) {
        if (TScene *scene = m_recorder->Scene())
            scene->SetCaption(JoinTitlesLines(lines));
    }
}

void TIPCam2::TitlesEvent(TVKTPBaseClient *, const TServerEvent &event)
{
    // Events for other channels are ignored. A text is appended to the lines already shown, and
    // they stay until a clear event for the channel empties them.
    if (const auto *titles = AsExactClass<TVKTPTitlesEvent>(event)) {
        if (titles->TitlesChannelID == TitlesChannelID())
            setTitlesLinesAndScene(TitlesLines() + QStringList{titles->TitlesText}, true);
    } else if (const auto *clear = AsExactClass<TVKTPTitlesClearEvent>(event)) {
        if (clear->TitlesChannelID == TitlesChannelID())
            setTitlesLinesAndScene({}, true);
    }
}

void TIPCam2::TitlesLogin(TVKTPBaseClient *)
{
    setTitlesLinesAndScene({QStringLiteral("Связь с сервером"), QStringLiteral("титрования установлена")}, false);
}

void TIPCam2::TitlesConnect(TVKTPBaseClient *) {}

void TIPCam2::TitlesDisconnect(TVKTPBaseClient *)
{
    setTitlesLinesAndScene({QStringLiteral("Связь с сервером "), QStringLiteral("титрования потеряна")}, false);
}

void TIPCam2::TitlesError(TVKTPBaseClient *, int)
{
    setTitlesLinesAndScene({QStringLiteral("Нет связи"), QStringLiteral(" с сервером титрования")}, false);
}

// --- Picture ----------------------------------------------------------------------------------------

QString TIPCam2::ExpandTemplate(const QString &text) const
{
    // The values are gathered for a text that holds a token (each begins with a brace) only: the
    // caption is expanded for every frame painted.
    if (!text.contains(QLatin1Char('{')))
        return text;
    CaptionValues v;
    v.host = Host();
    v.port = Port();
    v.fps = Fps();
    v.now = m_clock.now();
    v.frameWidth = OriginalImageWidth();
    v.frameHeight = OriginalImageHeight();
    v.analysisTimeUs = m_detector->AnalysisTime();
    v.lastMotionTime = m_detector->LastMotionTime();
    v.userName = UserName();
    v.path = Path();
    v.lastFrameSize = LastFrameSize();
    v.multipart = m_mode == MULTI_JPEG;
    v.framesCount = FramesCount();
    v.trafCount = TrafCount();
    v.lastErrorText = GetErrorText(m_lastError);
    // The :: is needed to reach the free function, as inside the class the name means this method.
    return ::ExpandTemplate(text, v);
}

bool TIPCam2::hasFocusFrame() const
{
    // TabFocus is one bit of the policy: StrongFocus contains it, whereas a control that takes
    // focus by click alone gets no frame.
    return (focusPolicy() & Qt::TabFocus) && hasFocus();
}

// Draws caption, marks and error lines into the frame image and then puts that image on the
// widget. The overlays thus become part of m_bitmap until the next frame replaces it, and
// ToggleFreeze copies them along.
void TIPCam2::Paint()
{
    TCamImage &image = *m_bitmap;
    CamPicture::SelectPaintFont(image);
    if (m_isConnected) {
        if (LiveVideo()) {
            const CaptionParts parts{ShowCaption(), Caption(), ShowDateTime(), DateTimeFormatString(), ShowFPS()};
            const CamPicture::CaptionStyle style{CaptionFont(), CaptionTransparent(), captionBackground(CaptionBkColor()),
                                                 CaptionPosition(), CaptionAlign()};
            CamPicture::DrawLiveFrame(image, ExpandTemplate(CaptionLine(parts, Fps(), m_clock.now())), style);
        } else {
            CamPicture::DrawBlueArea(image);
        }
        CamPicture::DrawMarks(image, {EnableRecording(), Recording(), PreRecording(), MotionDetection(), m_motion});
    } else {
        DrawOffline();
    }
    // With the bar visible the picture is squeezed rather than covered: a control 240 high shows
    // it in 216.
    const int bar = m_panel->isVisible() ? TCamControlPanel::kHeight : 0;
    CamPicture::DrawErrorLine(image, m_lastError, GetErrorText(100));
    if (EnableRecording())
        CamPicture::DrawRecordingFaultLine(image, m_recorder->FaultText());
    CamPicture::DrawFocusFrame(image, hasFocusFrame());

    QPainter painter(this);
    // While frozen, the overlays above still go into the live image, so the copy on the screen
    // does not change.
    const TCamImage &shown = m_frozen ? *m_frozen : image;
    shown.Draw(painter, 0, 0, width(), height() - bar);
}

void TIPCam2::DrawOffline()
{
    if (!m_bitmap)
        return;
    // In the plain form, so that whatever OnDrawOffline draws looks as it always has.
    m_bitmap->SetSize(width(), height(), TCamImage::PixelFormat::Bgr24);
    // A connected handler replaces the standard picture entirely; it gets the image already at the
    // control's size.
    if (isSignalConnected(QMetaMethod::fromSignal(&TIPCam2::OnDrawOffline))) {
        DoDrawOffline(m_bitmap.get());
        return;
    }
    CamPicture::DrawOfflineBars(*m_bitmap, CamName());
}

// Only the display stops. Frames are still received, analysed and recorded, and the second call
// shows the current picture again.
void TIPCam2::ToggleFreeze()
{
    if (m_frozen) {
        m_frozen.reset();
    } else {
        m_frozen = std::make_unique<TCamImage>();
        m_frozen->Assign(*m_bitmap);
    }
    update();
}

// --- Commands ---------------------------------------------------------------------------------------

void TIPCam2::SendPTZCommand(int code, int x, int y)
{
    // Commands given while there is no connection are dropped, not kept for later.
    if (!m_isConnected || !m_commandSink)
        return;
    // The point is given in the control's coordinates, so the request needs both sizes and the
    // turning and mirroring to relate it to the camera's own picture.
    PtzView view;
    view.width = width();
    view.height = height();
    view.originalWidth = OriginalImageWidth();
    view.originalHeight = OriginalImageHeight();
    view.rotateAngle = RotateAngle();
    view.reflectHorizontal = ReflectHorizontal();
    view.reflectVertical = ReflectVertical();
    view.invertPTZ = InvertPTZ();
    const PtzAccess access{UserName(), Password(), Host(), Port()};
    // A name that is no command property gives an empty text.
    const auto commandText = [this](const QString &name) {
        const auto found = commandPropertiesByName().constFind(name);
        return found == commandPropertiesByName().constEnd() ? QString() : Command(*found);
    };
    // One code may yield several requests; they go to the sink in the order they are returned, or
    // none at all.
    for (const PtzRequest &request : PtzRequests(code, x, y, view, access, commandText))
        m_commandSink(TCamCommandTarget{request.userName, request.password, request.host, request.port, request.commandText});
}

void TIPCam2::PanelCommand(TCamControlPanel *, int code)
{
    SendPTZCommand(code, 0, 0);
}

void TIPCam2::Click(const QPoint &at)
{
    setFocus(Qt::MouseFocusReason);
    const QString moveXY = Command(CommandProperty::MoveXYCommand).trimmed();
    // An empty text or a lone "/" counts as no move-to-point command, and PtzClickCode then
    // chooses the code without it.
    const bool moveToPoint = !moveXY.isEmpty() && moveXY != QLatin1String("/");
    SendPTZCommand(PtzClickCode(at.x(), at.y(), width(), height(), moveToPoint), at.x(), at.y());
}

// --- Window events ----------------------------------------------------------------------------------

void TIPCam2::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_thread)
        return;
    guarded([this] {
        // The detector works on pictures of the control's size while live video is on, so its
        // earlier picture no longer fits.
        m_detector->Reset();
        m_thread->SetTargetSize(width(), height());
        // With no frames coming, the offline picture must be made again here for the new size.
        if (!m_isConnected)
            DrawOffline();
    });
}

void TIPCam2::paintEvent(QPaintEvent *)
{
    guarded([this] {
        Paint();
        // A window that comes into view is painted: its frames are decoded again from now on.
        followPictureDemand();
    });
}

// Whether the picture is on the screen decides whether frames are decoded.
void TIPCam2::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    guarded([this] { followPictureDemand(); });
}

void TIPCam2::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    guarded([this] { followPictureDemand(); });
}

void TIPCam2::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        guarded([this] { followPictureDemand(); });
}

void TIPCam2::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TIPCam2::mouseReleaseEvent(QMouseEvent *event)
{
    // A click is a left press and release on the control; the release that ends a double click is none.
    const QPoint at = event->position().toPoint();
    // The press must have begun on this control, so a button pressed elsewhere and let go here is
    // no click, nor is one dragged out of it.
    const bool click = m_pressed && !m_doubleClicked && event->button() == Qt::LeftButton && rect().contains(at);
    m_pressed = false;
    m_doubleClicked = false;
    if (click)
        guarded([&] { Click(at); });
    QWidget::mouseReleaseEvent(event);
}

void TIPCam2::mouseMoveEvent(QMouseEvent *event)
{
    guarded([&] {
        if (!m_isConnected || !EnableControlPanel())
            return;
        // In a control 240 high the strip begins at y = 216, where the panel lies. The panel is
        // touched only when the state changes, so moving along inside it costs no repaints.
        const bool overStrip = event->position().y() >= height() - TCamControlPanel::kHeight;
        if (overStrip != m_panel->isVisible()) {
            m_panel->setVisible(overStrip);
            update();
        }
    });
    QWidget::mouseMoveEvent(event);
}

void TIPCam2::wheelEvent(QWheelEvent *event)
{
    // Accepted even if no command results, so the wheel does not also scroll a parent.
    event->accept();
    guarded([&] {
        const int code = PtzWheelCode(event->angleDelta().y());
        if (code >= 0)
            SendPTZCommand(code, 0, 0);
    });
}

void TIPCam2::keyPressEvent(QKeyEvent *event)
{
    // One key may both toggle the freeze and send a command; a negative code means no command.
    // Keys that PtzKey does not consume go on to the base class, which may pass them to the
    // parent.
    const PtzKeyAction action = PtzKey(event->key(), event->modifiers(), event->nativeScanCode());
    if (!action.consumed) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    guarded([&] {
        if (action.toggleFreeze)
            ToggleFreeze();
        if (action.code >= 0)
            SendPTZCommand(action.code, 0, 0);
    });
}

void TIPCam2::focusInEvent(QFocusEvent *event)
{
    // The focus frame is part of the painted picture, so gaining or losing focus needs a repaint.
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
    // The base handler at the end calls mousePressEvent, which sets m_pressed again; without this
    // flag the second release would count as another click. The first release of the pair has
    // already acted as one.
    m_doubleClicked = true;
    emit OnDblClick(this);
    QWidget::mouseDoubleClickEvent(event);
}

// Refusing to move the focus lets Qt pass Tab on to keyPressEvent like other keys.
bool TIPCam2::focusNextPrevChild(bool)
{
    return false;
}
