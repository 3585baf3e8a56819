#pragma once

#include "control/CamTypes.h"
#include "ini/EdgeRect.h"
#include "ini/TextFont.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// What a change of a setting means beyond storing it. The camera control reacts to each kind (it owns
// the stream, retention and titles machinery); the settings themselves only say which kind a setter is.
enum class SettingEffect {
    Reconnect,           // a connected control disconnects, takes the value and connects again
    RenameCamera,        // as Reconnect; the retention folder follows the new name
    StreamFramePause,    // FramePause goes at once to a running stream thread
    StreamMotionPause,   // a running stream thread gets FramePauseOnMotion (switch on) or FramePause
    StreamDropFrames,    // DropFrames goes at once to a running stream thread
    StreamPictureFlags,  // a running stream thread decodes for LiveVideo or MotionDetection, scales for LiveVideo
    RetentionLimits,     // the retention thread gets the three limits and their switches at once
    RecordFolder,        // running recording stops before and starts after; the retention folder follows
    RecordFolderFormat,  // running recording stops before and starts after
    EnableRecording,     // changed: on starts recording, off stops it
    ShowTitles,          // changed: on starts the titles client, off ends it
    PreAlarmSwitch,      // changed: the pre-alarm buffer is emptied and the new state announced
    SceneTitlesSwitch,   // RecordTitles also goes to the open scene
};

// The command texts of a camera, each a path and query of an HTTP request to it. The names are the
// property names and the camera file's keys.
enum class CommandProperty {
    MoveUpCommand, MoveDownCommand, MoveLeftCommand, MoveRightCommand, MoveCenterCommand,
    ZoomInCommand, ZoomOutCommand, RestartCommand,
    EnableOut1Command, EnableOut2Command, DisableOut1Command, DisableOut2Command,
    Preset1Command, Preset2Command, Preset3Command, Preset4Command, Preset5Command,
    Preset6Command, Preset7Command, Preset8Command, Preset9Command, Preset10Command,
    MoveXYCommand, FocusNearCommand, FocusFarCommand, IrisMoreCommand, IrisLessCommand,
    AutoFocusCommand, AutoIrisCommand, ModeDayCommand, ModeNightCommand, ModeAutoCommand,
    // Sent right after their move or zoom command when not empty; kept exactly as given.
    MoveUpStopCommand, MoveDownStopCommand, MoveLeftStopCommand, MoveRightStopCommand,
    ZoomInStopCommand, ZoomOutStopCommand,
};
inline constexpr int kCommandPropertyCount = int(CommandProperty::ZoomOutStopCommand) + 1;

QString CommandPropertyName(CommandProperty property);
bool IsStopCommand(CommandProperty property);

// Limits and replacement values of the settings, one function per rule, so that the rules can be
// read and tested apart from the control.
namespace CamRules {

inline constexpr const char *kDefaultCamName = "Camera";
inline constexpr const char *kDefaultHost = "192.168.0.20";
inline constexpr int kDefaultPort = 80;
inline constexpr const char *kDefaultProxyHost = "127.0.0.1";
inline constexpr int kDefaultProxyPort = 3128;
inline constexpr qint64 kMinSpaceLimit = 1048576;
inline constexpr qint64 kMaxSceneSizeLimit = 2147483648LL;

// The camera name is a folder name under the record folder and the log root: trimmed, "Camera" when
// empty; the first occurrence of each character that Windows forbids in a file name, and of the full
// stop (backslash, slash, colon, asterisk, full stop, question mark, double quote, less-than,
// greater-than, vertical bar), replaced by "_" ("yard.gate.1" -> "yard_gate.1"); then every remaining
// slash, backslash and control character replaced too. So the name is never empty, never "." or ".."
// (its first full stop is gone), and never holds a path separator.
QString CamName(const QString &text);
QString Host(const QString &text);
int Port(int value);
QString ProxyHost(const QString &text);
int ProxyPort(int value);
QString HTTPVersion(const QString &text);
int ResponseType(int value);
int FramePause(int value);
int ImageTimeOut(int value);
QString DateTimeFormatString(const QString &text);
int RotateAngle(int value);
QString CommandMethod(const QString &text);
int ReturnFramePauseTime(int value);
// Trimmed, without trailing path separators (a lone "/" stays); `<exe dir>/storage` when empty.
QString RecordDir(const QString &text);
QString RecordDirNameFormat(const QString &text);
int RecordEveryFrame(int value);
qint64 SpaceLimit(qint64 value);  // MinDiskFreeSpace, MaxCameraUsedDiskSpace
int MaxSceneAge(int value);
bool AcceptsMaxSceneSize(qint64 value);
bool AcceptsPostAlarmRecordingTime(int value);
QString DefaultRecordDir();
// The class library's default face, 8 points, white.
TextFont DefaultCaptionFont();
// "Courier New", 14 points, yellow.
TextFont DefaultTitlesFont();

} // namespace CamRules

// Every published setting of the camera control with the value the control starts with and the rule
// its setter applies (clamp, replace, trim). Setters whose change means more than a stored value hand
// the store to ApplySetting with its SettingEffect; the control overrides ApplySetting to disconnect
// and reconnect, to pass the value to a running thread, or to restart recording around it. The
// pre-alarm limits and the bounds belong to objects of the control, which answers for them.
class CamSettings
{
public:
    CamSettings();
    virtual ~CamSettings();
    CamSettings(const CamSettings &) = delete;
    CamSettings &operator=(const CamSettings &) = delete;

    // Identity and log
    const QString &CamName() const { return m_camName; }
    void SetCamName(const QString &value);
    const QString &CamDescription() const { return m_camDescription; }
    void SetCamDescription(const QString &value) { m_camDescription = value; }
    bool Logging() const { return m_logging; }
    void SetLogging(bool value) { m_logging = value; }
    bool Autostart() const { return m_autostart; }
    void SetAutostart(bool value) { m_autostart = value; }

    // Connection
    const QString &Host() const { return m_host; }
    void SetHost(const QString &value);
    int Port() const { return m_port; }
    void SetPort(int value);
    const QString &Path() const { return m_path; }
    void SetPath(const QString &value);
    bool BasicAuthorization() const { return m_basicAuthorization; }
    void SetBasicAuthorization(bool value);
    const QString &UserName() const { return m_userName; }
    void SetUserName(const QString &value);
    const QString &Password() const { return m_password; }
    void SetPassword(const QString &value);
    bool PasswordCrypt() const { return m_passwordCrypt; }
    void SetPasswordCrypt(bool value) { m_passwordCrypt = value; }
    bool UseProxy() const { return m_useProxy; }
    void SetUseProxy(bool value);
    const QString &ProxyHost() const { return m_proxyHost; }
    void SetProxyHost(const QString &value);
    int ProxyPort() const { return m_proxyPort; }
    void SetProxyPort(int value);
    bool ProxyBasicAuthorization() const { return m_proxyBasicAuthorization; }
    void SetProxyBasicAuthorization(bool value);
    const QString &ProxyUserName() const { return m_proxyUserName; }
    void SetProxyUserName(const QString &value);
    const QString &ProxyPassword() const { return m_proxyPassword; }
    void SetProxyPassword(const QString &value);
    bool ProxyPasswordCrypt() const { return m_proxyPasswordCrypt; }
    void SetProxyPasswordCrypt(bool value) { m_proxyPasswordCrypt = value; }
    const QString &HTTPVersion() const { return m_httpVersion; }
    void SetHTTPVersion(const QString &value);
    int ResponseType() const { return m_responseType; }
    void SetResponseType(int value);
    int FramePause() const { return m_framePause; }
    void SetFramePause(int value);
    bool DropFrames() const { return m_dropFrames; }
    void SetDropFrames(bool value);
    int ImageTimeOut() const { return m_imageTimeOut; }
    void SetImageTimeOut(int value) { m_imageTimeOut = CamRules::ImageTimeOut(value); }

    // Picture and overlay
    bool LiveVideo() const { return m_liveVideo; }
    void SetLiveVideo(bool value);
    const QString &Caption() const { return m_caption; }
    void SetCaption(const QString &value);
    bool ShowCaption() const { return m_showCaption; }
    void SetShowCaption(bool value) { m_showCaption = value; }
    bool ShowDateTime() const { return m_showDateTime; }
    void SetShowDateTime(bool value) { m_showDateTime = value; }
    bool ShowFPS() const { return m_showFPS; }
    void SetShowFPS(bool value) { m_showFPS = value; }
    const QString &DateTimeFormatString() const { return m_dateTimeFormatString; }
    void SetDateTimeFormatString(const QString &value) { m_dateTimeFormatString = CamRules::DateTimeFormatString(value); }
    TCaptionPosition CaptionPosition() const { return m_captionPosition; }
    void SetCaptionPosition(TCaptionPosition value) { m_captionPosition = value; }
    TCaptionAlign CaptionAlign() const { return m_captionAlign; }
    void SetCaptionAlign(TCaptionAlign value) { m_captionAlign = value; }
    int CaptionBkColor() const { return m_captionBkColor; }
    void SetCaptionBkColor(int value) { m_captionBkColor = value; }
    bool CaptionTransparent() const { return m_captionTransparent; }
    void SetCaptionTransparent(bool value) { m_captionTransparent = value; }
    const TextFont &CaptionFont() const { return m_captionFont; }
    void SetCaptionFont(const TextFont &value) { m_captionFont = value; }
    int RotateAngle() const { return m_rotateAngle; }
    void SetRotateAngle(int value) { m_rotateAngle = CamRules::RotateAngle(value); }
    bool ReflectHorizontal() const { return m_reflectHorizontal; }
    void SetReflectHorizontal(bool value) { m_reflectHorizontal = value; }
    bool ReflectVertical() const { return m_reflectVertical; }
    void SetReflectVertical(bool value) { m_reflectVertical = value; }

    // Titles
    bool ShowTitles() const { return m_showTitles; }
    void SetShowTitles(bool value);
    bool RecordTitles() const { return m_recordTitles; }
    void SetRecordTitles(bool value);
    int TitlesChannelID() const { return m_titlesChannelID; }
    void SetTitlesChannelID(int value) { m_titlesChannelID = value; }
    // The titles lines joined, each ended by CR LF.
    QString Titles() const;
    // Replaces the titles lines by the text split at its line breaks. The control also hands the text,
    // unchanged, to the open scene.
    virtual void SetTitles(const QString &value);
    const QStringList &TitlesLines() const { return m_titlesLines; }
    void SetTitlesLines(const QStringList &lines) { m_titlesLines = lines; }
    const TextFont &TitlesFont() const { return m_titlesFont; }
    void SetTitlesFont(const TextFont &value) { m_titlesFont = value; }
    const QString &TitlesServerIP() const { return m_titlesServerIP; }
    void SetTitlesServerIP(const QString &value) { m_titlesServerIP = value; }
    int TitlesServerPort() const { return m_titlesServerPort; }
    void SetTitlesServerPort(int value) { m_titlesServerPort = value; }
    const QString &TitlesServerLogin() const { return m_titlesServerLogin; }
    void SetTitlesServerLogin(const QString &value) { m_titlesServerLogin = value; }
    const QString &TitlesServerPass() const { return m_titlesServerPass; }
    void SetTitlesServerPass(const QString &value) { m_titlesServerPass = value; }
    bool TitlesServerSafePass() const { return m_titlesServerSafePass; }
    void SetTitlesServerSafePass(bool value) { m_titlesServerSafePass = value; }
    // The titles overlay in frame-image pixels (right and bottom are edges); kept only in the camera file.
    const EdgeRect &TitlesRect() const { return m_titlesRect; }
    void SetTitlesRect(const EdgeRect &value) { m_titlesRect = value; }

    // Control
    bool UseJoystick() const { return m_useJoystick; }
    void SetUseJoystick(bool value) { m_useJoystick = value; }
    bool EnableControlPanel() const { return m_enableControlPanel; }
    void SetEnableControlPanel(bool value) { m_enableControlPanel = value; }
    bool InvertPTZ() const { return m_invertPTZ; }
    void SetInvertPTZ(bool value) { m_invertPTZ = value; }
    // Kept and saved only: commands always go out as GET requests.
    const QString &CommandMethod() const { return m_commandMethod; }
    void SetCommandMethod(const QString &value) { m_commandMethod = CamRules::CommandMethod(value); }
    const QString &Command(CommandProperty property) const { return m_commands[size_t(property)]; }
    void SetCommand(CommandProperty property, const QString &value);

    // Motion detection
    bool MotionDetection() const { return m_motionDetection; }
    void SetMotionDetection(bool value);
    bool ChangeFramePauseOnMotion() const { return m_changeFramePauseOnMotion; }
    void SetChangeFramePauseOnMotion(bool value);
    int FramePauseOnMotion() const { return m_framePauseOnMotion; }
    void SetFramePauseOnMotion(int value) { m_framePauseOnMotion = CamRules::FramePause(value); }
    int ReturnFramePauseTime() const { return m_returnFramePauseTime; }
    void SetReturnFramePauseTime(int value) { m_returnFramePauseTime = CamRules::ReturnFramePauseTime(value); }

    // Recording
    bool EnableRecording() const { return m_enableRecording; }
    void SetEnableRecording(bool value);
    const QString &RecordDir() const { return m_recordDir; }
    void SetRecordDir(const QString &value);
    const QString &RecordDirNameFormat() const { return m_recordDirNameFormat; }
    void SetRecordDirNameFormat(const QString &value);
    int RecordEveryFrame() const { return m_recordEveryFrame; }
    void SetRecordEveryFrame(int value) { m_recordEveryFrame = CamRules::RecordEveryFrame(value); }
    bool CloseSceneIfTimeOut() const { return m_closeSceneIfTimeOut; }
    void SetCloseSceneIfTimeOut(bool value) { m_closeSceneIfTimeOut = value; }
    bool UseMinDiskFreeSpace() const { return m_useMinDiskFreeSpace; }
    void SetUseMinDiskFreeSpace(bool value);
    qint64 MinDiskFreeSpace() const { return m_minDiskFreeSpace; }
    void SetMinDiskFreeSpace(qint64 value);
    bool UseMaxCameraUsedDiskSpace() const { return m_useMaxCameraUsedDiskSpace; }
    void SetUseMaxCameraUsedDiskSpace(bool value);
    qint64 MaxCameraUsedDiskSpace() const { return m_maxCameraUsedDiskSpace; }
    void SetMaxCameraUsedDiskSpace(qint64 value);
    bool UseMaxSceneAge() const { return m_useMaxSceneAge; }
    void SetUseMaxSceneAge(bool value);
    int MaxSceneAge() const { return m_maxSceneAge; }
    void SetMaxSceneAge(int value);
    bool UseNoMotionInterval() const { return m_useNoMotionInterval; }
    void SetUseNoMotionInterval(bool value) { m_useNoMotionInterval = value; }
    int NoMotionInterval() const { return m_noMotionInterval; }
    void SetNoMotionInterval(int value) { m_noMotionInterval = value; }
    bool UseMaxSceneSize() const { return m_useMaxSceneSize; }
    void SetUseMaxSceneSize(bool value) { m_useMaxSceneSize = value; }
    qint64 MaxSceneSize() const { return m_maxSceneSize; }
    void SetMaxSceneSize(qint64 value);
    bool UseMaxSceneDuration() const { return m_useMaxSceneDuration; }
    void SetUseMaxSceneDuration(bool value) { m_useMaxSceneDuration = value; }
    int MaxSceneDuration() const { return m_maxSceneDuration; }
    void SetMaxSceneDuration(int value) { m_maxSceneDuration = value; }
    bool UsePreAlarmRecordingTime() const { return m_usePreAlarmRecordingTime; }
    void SetUsePreAlarmRecordingTime(bool value);
    bool UsePostAlarmRecordingTime() const { return m_usePostAlarmRecordingTime; }
    void SetUsePostAlarmRecordingTime(bool value) { m_usePostAlarmRecordingTime = value; }
    int PostAlarmRecordingTime() const { return m_postAlarmRecordingTime; }
    void SetPostAlarmRecordingTime(int value);

    // The pre-alarm buffer's own limits (age in ms, total size in bytes), kept by the buffer.
    virtual int PreAlarmRecordingTime() const = 0;
    virtual void SetPreAlarmRecordingTime(int value) = 0;
    virtual qint64 PreAlarmMaxBufferSize() const = 0;
    virtual void SetPreAlarmMaxBufferSize(qint64 value) = 0;

    // The control's position and size in its parent.
    virtual QRect Bounds() const = 0;
    virtual void SetBounds(const QRect &bounds) = 0;

protected:
    // Called by every setter whose change means more than a stored value; `store` takes the value. The
    // default only stores.
    virtual void ApplySetting(SettingEffect effect, const std::function<void()> &store);

    // The stored value without the setter's reaction, for the control's own operations (starting
    // recording sets EnableRecording, the detector switch sets MotionDetection).
    void StoreEnableRecording(bool value) { m_enableRecording = value; }
    void StoreMotionDetection(bool value) { m_motionDetection = value; }

private:
    QString m_camName = QString::fromLatin1(CamRules::kDefaultCamName);
    QString m_camDescription;
    bool m_logging = false;
    bool m_autostart = true;

    QString m_host = QString::fromLatin1(CamRules::kDefaultHost);
    int m_port = CamRules::kDefaultPort;
    QString m_path = QStringLiteral("/video.cgi");
    bool m_basicAuthorization = true;
    QString m_userName = QStringLiteral("admin");
    QString m_password;
    bool m_passwordCrypt = false;
    bool m_useProxy = false;
    QString m_proxyHost = QString::fromLatin1(CamRules::kDefaultProxyHost);
    int m_proxyPort = CamRules::kDefaultProxyPort;
    bool m_proxyBasicAuthorization = true;
    QString m_proxyUserName = QStringLiteral("proxyuser");
    QString m_proxyPassword;
    bool m_proxyPasswordCrypt = false;
    QString m_httpVersion = QStringLiteral("1.0");
    int m_responseType = 1;
    int m_framePause = 5;
    bool m_dropFrames = true;
    int m_imageTimeOut = 10000;

    bool m_liveVideo = true;
    QString m_caption;
    bool m_showCaption = true;
    bool m_showDateTime = true;
    bool m_showFPS = true;
    QString m_dateTimeFormatString = QStringLiteral("c");
    TCaptionPosition m_captionPosition = TCaptionPosition::cpTop;
    TCaptionAlign m_captionAlign = TCaptionAlign::caLeft;
    int m_captionBkColor = 0;
    bool m_captionTransparent = false;
    TextFont m_captionFont = CamRules::DefaultCaptionFont();
    int m_rotateAngle = 0;
    bool m_reflectHorizontal = false;
    bool m_reflectVertical = false;

    bool m_showTitles = false;
    bool m_recordTitles = false;
    int m_titlesChannelID = 1;
    QStringList m_titlesLines;
    TextFont m_titlesFont = CamRules::DefaultTitlesFont();
    QString m_titlesServerIP = QStringLiteral("127.0.0.1");
    int m_titlesServerPort = 4005;
    QString m_titlesServerLogin = QStringLiteral("root");
    QString m_titlesServerPass = QStringLiteral("mulo");
    bool m_titlesServerSafePass = true;
    EdgeRect m_titlesRect{0, 0, 400, 300};

    bool m_useJoystick = true;
    bool m_enableControlPanel = true;
    bool m_invertPTZ = false;
    QString m_commandMethod = QStringLiteral("GET");
    std::array<QString, kCommandPropertyCount> m_commands;

    bool m_motionDetection = false;
    bool m_changeFramePauseOnMotion = false;
    int m_framePauseOnMotion = 5;
    int m_returnFramePauseTime = 0;

    bool m_enableRecording = false;
    QString m_recordDir = CamRules::DefaultRecordDir();
    QString m_recordDirNameFormat = QStringLiteral("yyyy-mm-dd");
    int m_recordEveryFrame = 1;
    bool m_closeSceneIfTimeOut = true;
    bool m_useMinDiskFreeSpace = false;
    qint64 m_minDiskFreeSpace = 524288000;
    bool m_useMaxCameraUsedDiskSpace = false;
    qint64 m_maxCameraUsedDiskSpace = 524288000;
    bool m_useMaxSceneAge = true;
    int m_maxSceneAge = 7;
    bool m_useNoMotionInterval = false;
    int m_noMotionInterval = 5;
    bool m_useMaxSceneSize = true;
    qint64 m_maxSceneSize = 1073741824;
    bool m_useMaxSceneDuration = true;
    int m_maxSceneDuration = 60;
    bool m_usePreAlarmRecordingTime = true;
    bool m_usePostAlarmRecordingTime = true;
    int m_postAlarmRecordingTime = 2000;
};
