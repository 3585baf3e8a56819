/*
 * Turns raw setting values into stored ones in two stages: the pure functions in CamRules
 * normalise or judge a value, and the CamSettings setters store the result. Setters with side
 * effects wrap the assignment in a lambda and pass it to the virtual ApplySetting, so a derived
 * class decides what happens before and after the store. The rest assign directly, among them the
 * caption, the command texts and the scene limits. Rules come in three styles that callers notice:
 * clamp to the nearest bound, replace by a default, or refuse and keep the old value.
 */
#include "control/CamSettings.h"

#include "ExeDir.h"

#include <QRegularExpression>

namespace {

// Indexed by the numeric value of CommandProperty, so the order must match the enum exactly. A
// swapped pair would label two commands wrongly without a compile error, and a missing entry would
// leave a null pointer at the end.
const char *const kCommandNames[kCommandPropertyCount] = {
    "MoveUpCommand", "MoveDownCommand", "MoveLeftCommand", "MoveRightCommand", "MoveCenterCommand",
    "ZoomInCommand", "ZoomOutCommand", "RestartCommand",
    "EnableOut1Command", "EnableOut2Command", "DisableOut1Command", "DisableOut2Command",
    "Preset1Command", "Preset2Command", "Preset3Command", "Preset4Command", "Preset5Command",
    "Preset6Command", "Preset7Command", "Preset8Command", "Preset9Command", "Preset10Command",
    "MoveXYCommand", "FocusNearCommand", "FocusFarCommand", "IrisMoreCommand", "IrisLessCommand",
    "AutoFocusCommand", "AutoIrisCommand", "ModeDayCommand", "ModeNightCommand", "ModeAutoCommand",
    "MoveUpStopCommand", "MoveDownStopCommand", "MoveLeftStopCommand", "MoveRightStopCommand",
    "ZoomInStopCommand", "ZoomOutStopCommand",
};

// Both bounds are inclusive and low must not exceed high. With 5 and 10000, 3 gives 5 and 20000
// gives 10000.
int clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// Text of nothing but white space counts as empty. The fallback is returned as it stands,
// untrimmed.
QString trimmedOr(const QString &text, const char *fallback)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? QString::fromLatin1(fallback) : t;
}

// Both slashes count on every platform, so a stored name or folder is treated alike wherever it is
// read.
bool isPathSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

} // namespace

QString CommandPropertyName(CommandProperty property)
{
    return QString::fromLatin1(kCommandNames[int(property)]);
}

// Depends on the stop commands forming the tail of the enum: a command added after
// MoveUpStopCommand is taken for a stop command, which changes its initial text and its trimming.
bool IsStopCommand(CommandProperty property)
{
    return property >= CommandProperty::MoveUpStopCommand;
}

namespace CamRules {

QString CamName(const QString &text)
{
    // Only the first occurrence of each: stored archives, logs and peers know "192.168.0.20" as
    // "192_168.0.20".
    static const QString firstOnly = QStringLiteral("\\/:*.?\"<>|");
    QString name = trimmedOr(text, kDefaultCamName);
    // Each character is looked up separately and replaced one for one, so the length stays the
    // same. "a/b/c?d?" becomes "a_b/c_d?" here, and the second pass turns it into "a_b_c_d?": the
    // second question mark stays.
    for (QChar forbidden : firstOnly) {
        const qsizetype at = name.indexOf(forbidden);
        if (at >= 0)
            name[at] = QLatin1Char('_');
    }
    // What is left must not make the name a path: no separator and no control character anywhere.
    for (QChar &c : name) {
        if (isPathSeparator(c) || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    return name;
}

QString Host(const QString &text) { return trimmedOr(text, kDefaultHost); }
// Out-of-range ports are replaced, not clamped: 70000 gives 80, not 65535.
int Port(int value) { return value < 1 || value > 65535 ? kDefaultPort : value; }
QString ProxyHost(const QString &text) { return trimmedOr(text, kDefaultProxyHost); }
int ProxyPort(int value) { return value < 1 || value > 65535 ? kDefaultProxyPort : value; }

// Only the exact text "1.1" after trimming selects 1.1; "HTTP/1.1" or "2" fall back to "1.0".
QString HTTPVersion(const QString &text)
{
    const QString t = text.trimmed();
    return t == QLatin1String("1.1") ? t : QStringLiteral("1.0");
}

int ResponseType(int value) { return value == 2 ? 2 : 1; }
int FramePause(int value) { return clamp(value, 5, 10000); }
int ImageTimeOut(int value) { return clamp(value, 1000, 120000); }
QString DateTimeFormatString(const QString &text) { return trimmedOr(text, "c"); }

// Angles are not reduced modulo 360, so -90 and 450 both give 0.
int RotateAngle(int value)
{
    return value == 90 || value == 180 || value == 270 ? value : 0;
}

// The comparison is exact, without trimming or case folding: "post" and " POST" both give "GET".
QString CommandMethod(const QString &text)
{
    return text == QLatin1String("POST") ? text : QStringLiteral("GET");
}

int ReturnFramePauseTime(int value) { return clamp(value, 1, 60); }

TextFont DefaultCaptionFont()
{
    TextFont font;
    font.color = QColor(255, 255, 255);
    return font;
}

TextFont DefaultTitlesFont()
{
    TextFont font;
    font.name = QStringLiteral("Courier New");
    font.size = 14;
    font.color = QColor(255, 255, 0);
    return font;
}

QString DefaultRecordDir()
{
    return ExePath(QStringLiteral("storage"));
}

QString RecordDir(const QString &text)
{
    QString dir = text.trimmed();
    // Stopping at one character keeps "/" as the root folder instead of emptying it.
    while (dir.size() > 1 && isPathSeparator(dir.back()))
        dir.chop(1);
    // A lone backslash counts as no folder. Text made only of backslashes shrinks to one in the
    // loop and so also ends at the default.
    if (dir == QLatin1String("\\"))
        dir.clear();
    return dir.isEmpty() ? DefaultRecordDir() : dir;
}

QString RecordDirNameFormat(const QString &text) { return trimmedOr(text, "yyyy-mm-dd"); }
int RecordEveryFrame(int value) { return value < 1 ? 1 : value; }
// A floor without an upper bound: 0 becomes 1048576, larger values pass unchanged.
qint64 SpaceLimit(qint64 value) { return value < kMinSpaceLimit ? kMinSpaceLimit : value; }
int MaxSceneAge(int value) { return value < 1 ? 1 : value; }

// A yes-or-no test with both ends included; the setter drops a refused value instead of adjusting
// it.
bool AcceptsMaxSceneSize(qint64 value)
{
    return value >= kMinSpaceLimit && value <= kMaxSceneSizeLimit;
}

bool AcceptsPostAlarmRecordingTime(int value)
{
    return value >= 1000 && value <= 10000;
}

} // namespace CamRules

CamSettings::CamSettings()
{
    // Ordinary commands start as "/", while stop commands stay empty, which means that none is
    // sent.
    for (int i = 0; i < kCommandPropertyCount; ++i) {
        if (!IsStopCommand(CommandProperty(i)))
            m_commands[size_t(i)] = QStringLiteral("/");
    }
}

CamSettings::~CamSettings() = default;

// The value itself is not passed, only the effect, so an override that needs the normalised value
// must read it through the getter after running store. It must run store before returning: the
// lambdas capture the setter's locals by reference, and without the call the setting keeps its old
// value.
void CamSettings::ApplySetting(SettingEffect, const std::function<void()> &store)
{
    store();
}

// There is no comparison with the current name, so setting the same name again still triggers the
// effect. The setters with the Reconnect effect behave the same way.
void CamSettings::SetCamName(const QString &value)
{
    const QString name = CamRules::CamName(value);
    ApplySetting(SettingEffect::RenameCamera, [&] { m_camName = name; });
}

void CamSettings::SetHost(const QString &value)
{
    const QString host = CamRules::Host(value);
    ApplySetting(SettingEffect::Reconnect, [&] { m_host = host; });
}

void CamSettings::SetPort(int value)
{
    ApplySetting(SettingEffect::Reconnect, [&] { m_port = CamRules::Port(value); });
}

// Unlike the host, an empty path is kept; no default replaces it.
void CamSettings::SetPath(const QString &value)
{
    const QString path = value.trimmed();
    ApplySetting(SettingEffect::Reconnect, [&] { m_path = path; });
}

void CamSettings::SetBasicAuthorization(bool value)
{
    ApplySetting(SettingEffect::Reconnect, [&] { m_basicAuthorization = value; });
}

void CamSettings::SetUserName(const QString &value)
{
    const QString user = value.trimmed();
    ApplySetting(SettingEffect::Reconnect, [&] { m_userName = user; });
}

void CamSettings::SetPassword(const QString &value)
{
    const QString password = value.trimmed();
    ApplySetting(SettingEffect::Reconnect, [&] { m_password = password; });
}

void CamSettings::SetUseProxy(bool value)
{
    ApplySetting(SettingEffect::Reconnect, [&] { m_useProxy = value; });
}

void CamSettings::SetProxyHost(const QString &value)
{
    const QString host = CamRules::ProxyHost(value);
    ApplySetting(SettingEffect::Reconnect, [&] { m_proxyHost = host; });
}

void CamSettings::SetProxyPort(int value)
{
    ApplySetting(SettingEffect::Reconnect, [&] { m_proxyPort = CamRules::ProxyPort(value); });
}

void CamSettings::SetProxyBasicAuthorization(bool value)
{
    ApplySetting(SettingEffect::Reconnect, [&] { m_proxyBasicAuthorization = value; });
}

void CamSettings::SetProxyUserName(const QString &value)
{
    const QString user = value.trimmed();
    ApplySetting(SettingEffect::Reconnect, [&] { m_proxyUserName = user; });
}

void CamSettings::SetProxyPassword(const QString &value)
{
    const QString password = value.trimmed();
    ApplySetting(SettingEffect::Reconnect, [&] { m_proxyPassword = password; });
}

void CamSettings::SetHTTPVersion(const QString &value)
{
    const QString version = CamRules::HTTPVersion(value);
    ApplySetting(SettingEffect::Reconnect, [&] { m_httpVersion = version; });
}

void CamSettings::SetResponseType(int value)
{
    ApplySetting(SettingEffect::Reconnect, [&] { m_responseType = CamRules::ResponseType(value); });
}

void CamSettings::SetFramePause(int value)
{
    ApplySetting(SettingEffect::StreamFramePause, [&] { m_framePause = CamRules::FramePause(value); });
}

void CamSettings::SetDropFrames(bool value)
{
    ApplySetting(SettingEffect::StreamDropFrames, [&] { m_dropFrames = value; });
}

void CamSettings::SetLiveVideo(bool value)
{
    // An unchanged value returns before ApplySetting, so the effect is not triggered.
    if (value == m_liveVideo)
        return;
    ApplySetting(SettingEffect::StreamPictureFlags, [&] { m_liveVideo = value; });
}

void CamSettings::SetCaption(const QString &value)
{
    const QString caption = value.trimmed();
    // An empty caption takes the camera name of this moment. It is a copy, so a later rename
    // leaves the caption as it was.
    m_caption = caption.isEmpty() && !m_camName.isEmpty() ? m_camName : caption;
}

void CamSettings::SetShowTitles(bool value)
{
    if (value == m_showTitles)
        return;
    ApplySetting(SettingEffect::ShowTitles, [&] { m_showTitles = value; });
}

void CamSettings::SetRecordTitles(bool value)
{
    ApplySetting(SettingEffect::SceneTitlesSwitch, [&] { m_recordTitles = value; });
}

// No lines give an empty string, while a single empty line gives one CR LF, so SetTitles can
// restore either case from this text.
QString CamSettings::Titles() const
{
    QString text;
    for (const QString &line : m_titlesLines)
        text += line + QLatin1String("\r\n");
    return text;
}

void CamSettings::SetTitles(const QString &value)
{
    // Lines break at CR LF, CR or LF; a break at the very end opens no further line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = value.split(lineBreak);
    // Removes one trailing empty piece at most: "a\r\nb\r\n" gives a and b, "a\n\n" gives a and
    // one empty line, and empty text gives no lines.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    m_titlesLines = lines;
}

void CamSettings::SetCommand(CommandProperty property, const QString &value)
{
    // The property is used as an array index without a range check, so it must be a real
    // enumerator.
    m_commands[size_t(property)] = IsStopCommand(property) ? value : value.trimmed();
}

void CamSettings::SetMotionDetection(bool value)
{
    // Has no check for an unchanged value, unlike SetLiveVideo, although both raise the same
    // effect.
    ApplySetting(SettingEffect::StreamPictureFlags, [&] { m_motionDetection = value; });
}

void CamSettings::SetChangeFramePauseOnMotion(bool value)
{
    ApplySetting(SettingEffect::StreamMotionPause, [&] { m_changeFramePauseOnMotion = value; });
}

void CamSettings::SetEnableRecording(bool value)
{
    // StoreEnableRecording writes the same field without the effect, so a later call here with
    // that value returns at once and recording is not started or stopped twice.
    if (value == m_enableRecording)
        return;
    ApplySetting(SettingEffect::EnableRecording, [&] { m_enableRecording = value; });
}

void CamSettings::SetRecordDir(const QString &value)
{
    const QString dir = CamRules::RecordDir(value);
    ApplySetting(SettingEffect::RecordFolder, [&] { m_recordDir = dir; });
}

void CamSettings::SetRecordDirNameFormat(const QString &value)
{
    const QString format = CamRules::RecordDirNameFormat(value);
    ApplySetting(SettingEffect::RecordFolderFormat, [&] { m_recordDirNameFormat = format; });
}

void CamSettings::SetUseMinDiskFreeSpace(bool value)
{
    ApplySetting(SettingEffect::RetentionLimits, [&] { m_useMinDiskFreeSpace = value; });
}

void CamSettings::SetMinDiskFreeSpace(qint64 value)
{
    ApplySetting(SettingEffect::RetentionLimits, [&] { m_minDiskFreeSpace = CamRules::SpaceLimit(value); });
}

void CamSettings::SetUseMaxCameraUsedDiskSpace(bool value)
{
    ApplySetting(SettingEffect::RetentionLimits, [&] { m_useMaxCameraUsedDiskSpace = value; });
}

void CamSettings::SetMaxCameraUsedDiskSpace(qint64 value)
{
    ApplySetting(SettingEffect::RetentionLimits, [&] { m_maxCameraUsedDiskSpace = CamRules::SpaceLimit(value); });
}

void CamSettings::SetUseMaxSceneAge(bool value)
{
    ApplySetting(SettingEffect::RetentionLimits, [&] { m_useMaxSceneAge = value; });
}

void CamSettings::SetMaxSceneAge(int value)
{
    ApplySetting(SettingEffect::RetentionLimits, [&] { m_maxSceneAge = CamRules::MaxSceneAge(value); });
}

void CamSettings::SetMaxSceneSize(qint64 value)
{
    // A refused value is ignored silently: 500000 leaves the starting 1073741824 in place.
    if (value != m_maxSceneSize && CamRules::AcceptsMaxSceneSize(value))
        m_maxSceneSize = value;
}

void CamSettings::SetUsePreAlarmRecordingTime(bool value)
{
    // The effect empties the pre-alarm buffer, so repeating the current value must not reach it.
    if (value == m_usePreAlarmRecordingTime)
        return;
    ApplySetting(SettingEffect::PreAlarmSwitch, [&] { m_usePreAlarmRecordingTime = value; });
}

void CamSettings::SetPostAlarmRecordingTime(int value)
{
    // 1000 and 10000 are accepted; 500 is ignored and the previous time stays.
    if (value != m_postAlarmRecordingTime && CamRules::AcceptsPostAlarmRecordingTime(value))
        m_postAlarmRecordingTime = value;
}
