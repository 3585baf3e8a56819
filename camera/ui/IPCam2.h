#pragma once

#include "archive/SceneRecorder.h"
#include "archive/ScheduleJobs.h"
#include "Clock.h"
#include "control/CamCounters.h"
#include "control/CamLog.h"
#include "control/CamSettings.h"
#include "control/CamTypes.h"
#include "image/MotionCells.h"
#include "stream/CamStreamThread.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <memory>

class Joystick;
class TCamCommand;
class TCamControlPanel;
struct TCamCommandTarget;
class TCamImage;
class TMotionDetector;
class TPreRecordingBuffer;
class TScene;
class TSceneRemover;
class TServerEvent;
class TSheduler;
class TVKTPBaseClient;
class TVKTPTitlesClient;

// The camera control: one widget per IP camera. It connects to the camera through its stream thread,
// shows the picture, detects motion, records scenes, sends commands and writes the camera's log. It owns
// every worker of its camera: the stream thread while connected; the command and retention threads, the frame
// image, detector, schedule and pre-alarm buffer for its whole life; the open scene; the titles client
// while titles are shown; and a one-second timer.
//
// Settings are the published properties of CamSettings; their setters apply the rules there and this
// control adds the reactions (reconnect, pass to the running threads, restart recording).
// Notifications are signals with the control as sender. Everything runs on the GUI thread; the worker
// threads report through TCamStreamReceiver and the retention thread's queued signals.
class TIPCam2 : public QWidget, public CamSettings, public TScheduleTarget, private TCamStreamReceiver
{
    Q_OBJECT

public:
    // The stream factory decides what Connect starts; without one the control uses the real stream
    // thread.
    explicit TIPCam2(QWidget *owner = nullptr, const Clock &clock = Clock::system(), CamStreamFactory streamFactory = {});
    ~TIPCam2() override;

    static CamStreamFactory DefaultStreamFactory();

    // Starts the stream thread unless one runs; the control is connected once the first frame arrives.
    void Connect() override;
    // Ends the stream thread (also when none runs), clears the connection's counts, closes the scene.
    void Disconnect() override;

    // Reads a camera file through the setters; a missing file changes nothing. Disconnects a connected
    // control first and does not connect. A 64-bit value that is no number raises EConvertError; the
    // detector and the schedule then keep their values.
    void LoadFromFile(const QString &fileName);
    // Writes the camera file: the control's sections, then the detector's keys and the schedule's
    // section, exactly as they would stand written key by key, but in one locked replacement of the
    // file. A file that cannot be written raises EIniFileException and is left as it was.
    void SaveToFile(const QString &fileName);

    // A line in the camera's log when Logging is on.
    void WriteLog(const QString &text);
    static QString GetErrorText(int code);
    static QString EncryptPassword(const QString &password);
    static QString DecryptPassword(const QString &stored);

    // Recording and detection switches (the schedule and the settings use them) and the open scene.
    void StartRecording() override;
    void StopRecording() override;
    void StartMotionDetector() override;
    void StopMotionDetector() override;
    // Opens the scene named after the moment (an existing pair of that name is continued).
    void OpenScene(const QDateTime &time);
    void CloseScene();
    // Until every frame queued for writing is written and counted.
    void SettleRecording();

    // Queues the command of a PTZ code (TPtzCode) on the command thread, with the point of a
    // move-to-point in the control's client area; nothing while not connected.
    void SendPTZCommand(int code, int x, int y);
    // The window shows a copy of the picture until the next toggle; frames go on being handled.
    void ToggleFreeze();
    bool Frozen() const { return m_frozen != nullptr; }
    // The caption tokens replaced with the control's current values.
    QString ExpandTemplate(const QString &text) const;
    // The offline picture into the frame image (the seven bars, or what OnDrawOffline draws).
    void DrawOffline();
    TCamControlPanel *ControlPanel() const { return m_panel; }

    // Where commands go (the command thread by default) and what the joystick and the record folder's
    // free space are read from: seams for tests.
    using CommandSink = std::function<void(const TCamCommandTarget &)>;
    void SetCommandSink(CommandSink sink);
    void SetJoystick(std::unique_ptr<Joystick> joystick);
    void SetFreeSpaceProbe(SceneRecorder::FreeSpaceProbe probe);

    // Read-only state.
    CamStreamThread *Thread() const { return m_thread.get(); }
    TCamCommand *CommandThread() const { return m_command.get(); }
    TCamImage *Bitmap() const { return m_bitmap.get(); }
    TMotionDetector *MotionDetector() const { return m_detector.get(); }
    TSheduler *Sheduler() const { return m_sheduler.get(); }
    TPreRecordingBuffer *PreRecordingBuffer() const { return m_preBuffer.get(); }
    TSceneRemover *SceneRemover() const { return m_remover.get(); }
    // The open scene, once every frame queued for it is written.
    TScene *Scene() const;
    TVKTPTitlesClient *TitlesClient() const { return m_titlesClient.get(); }
    bool IsConnecting() const override { return m_isConnecting; }
    bool IsConnected() const override { return m_isConnected; }
    bool Recording() const { return m_recorder->Recording(); }
    bool PreRecording() const { return m_recorder->PreRecording(); }
    // Why frames to be recorded do not reach a scene (folder unusable, disk full, write error): such
    // frames are neither counted nor shown as recorded, and the picture shows the fault's line.
    SceneRecorder::Fault RecordingFault() const { return m_recorder->CurrentFault(); }
    bool Motion() const { return m_motion; }
    int LastError() const { return m_lastError; }
    TModes Mode() const { return m_mode; }
    bool RecordingStarted() const override { return m_recordingStarted; }
    bool MotionDetection() const override { return CamSettings::MotionDetection(); }
    const CamCounters &Counters() const { return m_counters; }
    qint64 UsedDiskSpace() const { return m_counters.UsedDiskSpace; }
    qint64 TrafCount() const { return m_counters.TrafCount; }
    qint64 ConnectionTrafCount() const { return m_counters.ConnectionTrafCount; }
    int ConnectionSpeed() const { return m_counters.ConnectionSpeed; }
    qint64 GlobalTime() const { return m_counters.GlobalTime; }
    qint64 ConnectionTime() const { return m_counters.ConnectionTime; }
    qint64 FramesCount() const { return m_counters.FramesCount; }
    qint64 ConnectionFrameCount() const { return m_counters.ConnectionFrameCount; }
    qint64 DropFramesCount() const { return m_counters.DropFramesCount; }
    qint64 ConnectionDropFramesCount() const { return m_counters.ConnectionDropFramesCount; }
    qint64 BadFramesCount() const { return m_counters.BadFramesCount; }
    qint64 ConnectionBadFramesCount() const { return m_counters.ConnectionBadFramesCount; }
    qint64 ReconnectCount() const { return m_counters.ReconnectCount; }
    qint64 RecordFramesCount() const { return m_counters.RecordFramesCount; }
    qint64 RecordConnectionFramesCount() const { return m_counters.RecordConnectionFramesCount; }
    double Fps() const { return m_counters.Fps; }
    QDateTime StartTime() const { return m_counters.StartTime; }
    QDateTime LastConnectionTime() const { return m_counters.LastConnectionTime; }
    int LastFrameSize() const { return m_counters.LastFrameSize; }
    int OriginalImageWidth() const { return m_counters.OriginalImageWidth; }
    int OriginalImageHeight() const { return m_counters.OriginalImageHeight; }
    // When the last frame was handled, or Connect was called since; the image time-out counts from it.
    QDateTime LastFrameTime() const { return m_lastFrameTime; }

    // Kept by the pre-alarm buffer and the widget's geometry.
    int PreAlarmRecordingTime() const override;
    void SetPreAlarmRecordingTime(int value) override;
    qint64 PreAlarmMaxBufferSize() const override;
    void SetPreAlarmMaxBufferSize(qint64 value) override;
    QRect Bounds() const override { return geometry(); }
    void SetBounds(const QRect &bounds) override { setGeometry(bounds); }

    void SetTitles(const QString &value) override;

    // The retention thread's reports (queued from its thread).
    void SceneUsedSpaceReport(qint64 totalBytes);
    void SceneDeletedReport(const QString &fileName, int reason, bool success);
    void FreeSpaceUnknownReport(const QString &folder);

signals:
    // OnNewBitmap's frame image is in either of TCamImage's forms (a live frame usually in the window's
    // own; RowTable and the drawing helpers work the same on both); OnDrawOffline's in the plain one.
    void OnStatus(TIPCam2 *sender, TCamStatus status);
    void OnMode(TIPCam2 *sender, TModes mode);
    void OnError(TIPCam2 *sender, int errorCode);
    void OnNewFrame(TIPCam2 *sender, const uchar *imageBuff, int contLength);
    void OnNewBitmap(TIPCam2 *sender, TCamImage *bitmap);
    void OnDrawOffline(TIPCam2 *sender, TCamImage *bitmap);
    void OnMotionDetected(TIPCam2 *sender, double intensity);
    void OnMotionNotDetected(TIPCam2 *sender, double intensity);
    void OnTimer(TIPCam2 *sender);
    void OnConnect(TIPCam2 *sender);
    void OnDisconnect(TIPCam2 *sender);
    void OnChangeFrameSize(TIPCam2 *sender);
    void OnRecording(TIPCam2 *sender, bool status);
    void OnPreRecording(TIPCam2 *sender, bool status);
    void OnDblClick(TIPCam2 *sender);

protected:
    // Dispatchers: each does its part, then raises its notification.
    virtual void DoRecording(bool status);
    virtual void DoPreRecording(bool status);
    virtual void DoError(int code);
    virtual void DoNewFrame(const TCamFrame &frame);
    virtual void DoDropFrame(const uchar *data, int size);
    virtual void DoNewBitmap(TCamImage *image);
    virtual void DoDrawOffline(TCamImage *image);
    virtual void DoConnect();
    virtual void DoDisconnect();
    virtual void DoChangeFrameSize();
    virtual void DoMode(TModes mode);
    virtual void DoStatus(TCamStatus status);
    virtual void DoTimer();

    // The detector's verdicts, bound at creation: the stream's frame pause follows motion.
    virtual void MotionDetected(TMotionDetector *sender, double intensity);
    virtual void MotionNotDetected(TMotionDetector *sender, double intensity);
    // The PTZ bar's command.
    virtual void PanelCommand(TCamControlPanel *sender, int code);

    // The overlay into the frame image, then the image (or the frozen copy) to the window.
    virtual void Paint();
    // A left click at a point of the client area.
    virtual void Click(const QPoint &at);
    void DrawTitles(TCamImage *image);

    // Handlers of the titles client, bound when titles are switched on.
    virtual void TitlesEvent(TVKTPBaseClient *sender, const TServerEvent &event);
    virtual void TitlesLogin(TVKTPBaseClient *sender);
    virtual void TitlesConnect(TVKTPBaseClient *sender);
    virtual void TitlesDisconnect(TVKTPBaseClient *sender);
    virtual void TitlesError(TVKTPBaseClient *sender, int code);

    void ApplySetting(SettingEffect effect, const std::function<void()> &store) override;

    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    // The control wants every key, Tab included.
    bool focusNextPrevChild(bool next) override;

    const Clock &clock() const { return m_clock; }
    CamCounters &counters() { return m_counters; }
    void setConnected(bool connected) { m_isConnected = connected; }
    void setLastFrameTime(const QDateTime &time) { m_lastFrameTime = time; }
    void setRecordingState(bool recording, bool preRecording) { m_recorder->SetRecordingState(recording, preRecording); }
    void setMotion(bool motion) { m_motion = motion; }
    void setLastError(int code) { m_lastError = code; }
    void adoptScene(std::unique_ptr<TScene> scene);

private:
    // TCamStreamReceiver: reports of the stream thread.
    void CamFrame(const TCamFrame &frame) override;
    void CamDroppedFrame(const uchar *data, int size) override;
    void CamError(int code, int systemError) override;
    void CamClosed() override;
    void CamClosing() override;
    void CamMode(TModes mode) override;

    CamStreamSettings streamSettings() const;
    void endErrorRun();
    // The picture is on the screen: live video on, the control shown, its window neither minimised nor
    // hidden from view, and some of it not covered by other widgets.
    bool pictureOnScreen() const;
    // Something wants the frames decoded: the detector, the picture on the screen, or a receiver of
    // OnNewBitmap. Otherwise the stream thread hands over the camera's bytes alone.
    bool pictureNeeded() const;
    void applyStreamPictureFlags();
    // Tells the stream thread whether to decode, and what the detector needs, when that changed since
    // it was last told.
    void followPictureDemand();
    // What the detector asks of the stream thread: its grid, and whether it alone looks at the pictures
    // (nothing shows them and nobody takes them from OnNewBitmap).
    struct AnalysisDemand
    {
        int columns = 0;
        int rows = 0;
        bool only = false;
        bool operator==(const AnalysisDemand &) const = default;
    };
    AnalysisDemand analysisDemand() const;
    void followAnalysisDemand();
    // What this frame needs of the stream thread (the bytes, the picture), taken before the thread is
    // released to go on with the next frame; the record returned is the control's own.
    TCamFrame takeFrame(const TCamFrame &lent, QByteArray &bytes);
    void applyRetentionLimits();
    void applyRetentionFolder();
    void startTitlesClient();
    void stopTitlesClient();
    RecordingRules recordingRules() const;
    SceneSetup sceneSetup() const;
    void setTitlesLinesAndScene(const QStringList &lines, bool toScene);
    void joystickStep();
    bool hasFocusFrame() const;

    const Clock &m_clock;
    CamStreamFactory m_streamFactory;

    std::unique_ptr<TCamCommand> m_command;
    std::unique_ptr<TCamImage> m_bitmap;
    std::unique_ptr<TPreRecordingBuffer> m_preBuffer;
    std::unique_ptr<TMotionDetector> m_detector;
    std::unique_ptr<TSheduler> m_sheduler;
    std::unique_ptr<TSceneRemover> m_remover;
    std::unique_ptr<CamStreamThread> m_thread;
    std::unique_ptr<SceneRecorder> m_recorder;
    std::unique_ptr<TVKTPTitlesClient> m_titlesClient;
    QTimer m_timer;
    TCamControlPanel *m_panel = nullptr;
    std::unique_ptr<TCamImage> m_frozen;
    CommandSink m_commandSink;
    std::unique_ptr<Joystick> m_joystick;
    // Counts the stream threads ended, so a frame handler can tell that its frame's owner is gone.
    quint64 m_streamGeneration = 0;
    bool m_pressed = false;
    bool m_doubleClicked = false;
    // What the stream thread was last told about decoding and the detector.
    bool m_decodeAsked = false;
    AnalysisDemand m_analysisAsked;
    // The cells of the frame being handled, as the stream thread measured them.
    TMotionCells m_cells;
    // The bytes of the last frame handled, given back to the stream thread for a later frame.
    QByteArray m_spareBytes;
    // The array holding the bytes of the frame being handled, while DoNewFrame runs.
    QByteArray *m_frameBytes = nullptr;

    CamCounters m_counters;
    QDateTime m_lastFrameTime;
    bool m_isConnecting = false;
    bool m_isConnected = false;
    bool m_motion = false;
    bool m_recordingStarted = false;
    int m_lastError = 0;
    CamLog::ErrorRuns m_errorRuns;
    TModes m_mode = SINGLE_JPEG;
};
