/*
 * Pins the initial values of the camera settings, the rule by which each tested setter corrects
 * its input, and the reactions a setter asks for. Most checks are table rows: a lambda acts on a
 * SettingsProbe, a getter turns the result into a QVariant, and the probe's effects list shows
 * what was requested. Rows for setters each get a new probe, while the initial values are read
 * from a single one. Camera names, title text and command names have tests of their own, because
 * their rules concern the shape of a text rather than a range.
 */
#include "control/CamSettings.h"
#include "control/SettingsProbe.h"
#include "ExeDir.h"
#include "Printers.h"
#include "TempExeDir.h"

#include <QDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

using E = SettingEffect;

namespace {

// Gives an effect a readable name, so that a failed comparison prints words instead of enumerator
// numbers.
const char *effectName(SettingEffect e)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when an effect is added. Without its own case an effect reads as "?", and two different
    // effects without names would then compare as equal.
    switch (e) {
    case E::Reconnect: return "Reconnect";
    case E::RenameCamera: return "RenameCamera";
    case E::StreamFramePause: return "StreamFramePause";
    case E::StreamMotionPause: return "StreamMotionPause";
    case E::StreamDropFrames: return "StreamDropFrames";
    case E::StreamPictureFlags: return "StreamPictureFlags";
    case E::RetentionLimits: return "RetentionLimits";
    case E::RecordFolder: return "RecordFolder";
    case E::RecordFolderFormat: return "RecordFolderFormat";
    case E::EnableRecording: return "EnableRecording";
    case E::ShowTitles: return "ShowTitles";
    case E::PreAlarmSwitch: return "PreAlarmSwitch";
    case E::SceneTitlesSwitch: return "SceneTitlesSwitch";
    }
    return "?";
}

// Turns the whole list into one string in the order of the requests. Comparing two such strings
// therefore checks order and repetition as well as membership: one Reconnect gives "Reconnect ",
// two give "Reconnect Reconnect ", and no effect gives an empty string.
std::string effectsText(const std::vector<SettingEffect> &effects)
{
    std::string text;
    for (SettingEffect e : effects)
        text += std::string(effectName(e)) + " ";
    return text;
}

using Getter = std::function<QVariant(const CamSettings &)>;

// One row of the table of initial values. QVariant lets text, numbers and flags share a table; a
// getter first reduces other types to one of these, such as a font to its text, an enum to int, or
// a rectangle to the result of a comparison.
struct InitialValue
{
    // Printed when the row fails, since the lambda itself cannot be identified in the output.
    const char *name;
    Getter get;
    QVariant expected;
};

} // namespace

// Covers values that no setter has touched. They are the reference for the setter rows too, where
// input that is refused usually ends at the value listed here.
TEST(CamSettings, InitialValues)
{
    // Needed before the probe, because the expected record folder is built with ExePath and should
    // lie in the temporary folder, not next to the test program.
    TempExeDir exeDir;
    // One probe serves all rows: a getter receives it as const, so reading one row cannot change
    // the next.
    SettingsProbe s;
    // An initial value need not be one that the setter would accept. ReturnFramePauseTime starts
    // at 0, yet setting 0 gives 1; Caption starts empty, yet setting a blank gives the camera
    // name. Commands differ by kind: the movement, preset and mode commands listed start as "/",
    // the stop commands as an empty text. The larger sizes are multiples of 1048576, the lowest
    // size the setters accept: 524288000 is 500 times that and 1073741824 is 1024 times.
    const InitialValue cases[] = {
        {"CamName", [](auto &s) { return QVariant(s.CamName()); }, QStringLiteral("Camera")},
        {"CamDescription", [](auto &s) { return QVariant(s.CamDescription()); }, QString()},
        {"Logging", [](auto &s) { return QVariant(s.Logging()); }, false},
        {"Autostart", [](auto &s) { return QVariant(s.Autostart()); }, true},
        {"Host", [](auto &s) { return QVariant(s.Host()); }, QStringLiteral("192.168.0.20")},
        {"Port", [](auto &s) { return QVariant(s.Port()); }, 80},
        {"Path", [](auto &s) { return QVariant(s.Path()); }, QStringLiteral("/video.cgi")},
        {"BasicAuthorization", [](auto &s) { return QVariant(s.BasicAuthorization()); }, true},
        {"UserName", [](auto &s) { return QVariant(s.UserName()); }, QStringLiteral("admin")},
        {"Password", [](auto &s) { return QVariant(s.Password()); }, QString()},
        {"PasswordCrypt", [](auto &s) { return QVariant(s.PasswordCrypt()); }, false},
        {"UseProxy", [](auto &s) { return QVariant(s.UseProxy()); }, false},
        {"ProxyHost", [](auto &s) { return QVariant(s.ProxyHost()); }, QStringLiteral("127.0.0.1")},
        {"ProxyPort", [](auto &s) { return QVariant(s.ProxyPort()); }, 3128},
        {"ProxyBasicAuthorization", [](auto &s) { return QVariant(s.ProxyBasicAuthorization()); }, true},
        {"ProxyUserName", [](auto &s) { return QVariant(s.ProxyUserName()); }, QStringLiteral("proxyuser")},
        {"ProxyPassword", [](auto &s) { return QVariant(s.ProxyPassword()); }, QString()},
        {"ProxyPasswordCrypt", [](auto &s) { return QVariant(s.ProxyPasswordCrypt()); }, false},
        {"HTTPVersion", [](auto &s) { return QVariant(s.HTTPVersion()); }, QStringLiteral("1.0")},
        {"ResponseType", [](auto &s) { return QVariant(s.ResponseType()); }, 1},
        {"FramePause", [](auto &s) { return QVariant(s.FramePause()); }, 5},
        {"DropFrames", [](auto &s) { return QVariant(s.DropFrames()); }, true},
        {"ImageTimeOut", [](auto &s) { return QVariant(s.ImageTimeOut()); }, 10000},
        {"LiveVideo", [](auto &s) { return QVariant(s.LiveVideo()); }, true},
        {"Caption", [](auto &s) { return QVariant(s.Caption()); }, QString()},
        {"ShowCaption", [](auto &s) { return QVariant(s.ShowCaption()); }, true},
        {"ShowDateTime", [](auto &s) { return QVariant(s.ShowDateTime()); }, true},
        {"ShowFPS", [](auto &s) { return QVariant(s.ShowFPS()); }, true},
        {"DateTimeFormatString", [](auto &s) { return QVariant(s.DateTimeFormatString()); }, QStringLiteral("c")},
        {"CaptionPosition", [](auto &s) { return QVariant(int(s.CaptionPosition())); }, int(TCaptionPosition::cpTop)},
        {"CaptionAlign", [](auto &s) { return QVariant(int(s.CaptionAlign())); }, int(TCaptionAlign::caLeft)},
        {"CaptionBkColor", [](auto &s) { return QVariant(s.CaptionBkColor()); }, 0},
        {"CaptionTransparent", [](auto &s) { return QVariant(s.CaptionTransparent()); }, false},
        {"CaptionFont", [](auto &s) { return QVariant(FontToText(s.CaptionFont())); }, QStringLiteral("MS Sans Serif,8,,0,clWhite,1")},
        {"RotateAngle", [](auto &s) { return QVariant(s.RotateAngle()); }, 0},
        {"ReflectHorizontal", [](auto &s) { return QVariant(s.ReflectHorizontal()); }, false},
        {"ReflectVertical", [](auto &s) { return QVariant(s.ReflectVertical()); }, false},
        {"ShowTitles", [](auto &s) { return QVariant(s.ShowTitles()); }, false},
        {"RecordTitles", [](auto &s) { return QVariant(s.RecordTitles()); }, false},
        {"TitlesChannelID", [](auto &s) { return QVariant(s.TitlesChannelID()); }, 1},
        {"Titles", [](auto &s) { return QVariant(s.Titles()); }, QString()},
        {"TitlesFont", [](auto &s) { return QVariant(FontToText(s.TitlesFont())); }, QStringLiteral("Courier New,14,,0,clYellow,1")},
        {"TitlesServerIP", [](auto &s) { return QVariant(s.TitlesServerIP()); }, QStringLiteral("127.0.0.1")},
        {"TitlesServerPort", [](auto &s) { return QVariant(s.TitlesServerPort()); }, 4005},
        {"TitlesServerLogin", [](auto &s) { return QVariant(s.TitlesServerLogin()); }, QStringLiteral("root")},
        {"TitlesServerPass", [](auto &s) { return QVariant(s.TitlesServerPass()); }, QStringLiteral("mulo")},
        {"TitlesServerSafePass", [](auto &s) { return QVariant(s.TitlesServerSafePass()); }, true},
        {"TitlesRect", [](auto &s) { return QVariant(s.TitlesRect() == EdgeRect{0, 0, 400, 300}); }, true},
        {"UseJoystick", [](auto &s) { return QVariant(s.UseJoystick()); }, true},
        {"EnableControlPanel", [](auto &s) { return QVariant(s.EnableControlPanel()); }, true},
        {"InvertPTZ", [](auto &s) { return QVariant(s.InvertPTZ()); }, false},
        {"CommandMethod", [](auto &s) { return QVariant(s.CommandMethod()); }, QStringLiteral("GET")},
        {"MoveUpCommand", [](auto &s) { return QVariant(s.Command(CommandProperty::MoveUpCommand)); }, QStringLiteral("/")},
        {"Preset10Command", [](auto &s) { return QVariant(s.Command(CommandProperty::Preset10Command)); }, QStringLiteral("/")},
        {"ModeAutoCommand", [](auto &s) { return QVariant(s.Command(CommandProperty::ModeAutoCommand)); }, QStringLiteral("/")},
        {"MoveUpStopCommand", [](auto &s) { return QVariant(s.Command(CommandProperty::MoveUpStopCommand)); }, QString()},
        {"ZoomOutStopCommand", [](auto &s) { return QVariant(s.Command(CommandProperty::ZoomOutStopCommand)); }, QString()},
        {"MotionDetection", [](auto &s) { return QVariant(s.MotionDetection()); }, false},
        {"ChangeFramePauseOnMotion", [](auto &s) { return QVariant(s.ChangeFramePauseOnMotion()); }, false},
        {"FramePauseOnMotion", [](auto &s) { return QVariant(s.FramePauseOnMotion()); }, 5},
        {"ReturnFramePauseTime", [](auto &s) { return QVariant(s.ReturnFramePauseTime()); }, 0},
        {"EnableRecording", [](auto &s) { return QVariant(s.EnableRecording()); }, false},
        {"RecordDir", [](auto &s) { return QVariant(s.RecordDir()); }, ExePath(QStringLiteral("storage"))},
        {"RecordDirNameFormat", [](auto &s) { return QVariant(s.RecordDirNameFormat()); }, QStringLiteral("yyyy-mm-dd")},
        {"RecordEveryFrame", [](auto &s) { return QVariant(s.RecordEveryFrame()); }, 1},
        {"CloseSceneIfTimeOut", [](auto &s) { return QVariant(s.CloseSceneIfTimeOut()); }, true},
        {"UseMinDiskFreeSpace", [](auto &s) { return QVariant(s.UseMinDiskFreeSpace()); }, false},
        {"MinDiskFreeSpace", [](auto &s) { return QVariant(s.MinDiskFreeSpace()); }, qint64(524288000)},
        {"UseMaxCameraUsedDiskSpace", [](auto &s) { return QVariant(s.UseMaxCameraUsedDiskSpace()); }, false},
        {"MaxCameraUsedDiskSpace", [](auto &s) { return QVariant(s.MaxCameraUsedDiskSpace()); }, qint64(524288000)},
        {"UseMaxSceneAge", [](auto &s) { return QVariant(s.UseMaxSceneAge()); }, true},
        {"MaxSceneAge", [](auto &s) { return QVariant(s.MaxSceneAge()); }, 7},
        {"UseNoMotionInterval", [](auto &s) { return QVariant(s.UseNoMotionInterval()); }, false},
        {"NoMotionInterval", [](auto &s) { return QVariant(s.NoMotionInterval()); }, 5},
        {"UseMaxSceneSize", [](auto &s) { return QVariant(s.UseMaxSceneSize()); }, true},
        {"MaxSceneSize", [](auto &s) { return QVariant(s.MaxSceneSize()); }, qint64(1073741824)},
        {"UseMaxSceneDuration", [](auto &s) { return QVariant(s.UseMaxSceneDuration()); }, true},
        {"MaxSceneDuration", [](auto &s) { return QVariant(s.MaxSceneDuration()); }, 60},
        {"UsePreAlarmRecordingTime", [](auto &s) { return QVariant(s.UsePreAlarmRecordingTime()); }, true},
        {"UsePostAlarmRecordingTime", [](auto &s) { return QVariant(s.UsePostAlarmRecordingTime()); }, true},
        {"PostAlarmRecordingTime", [](auto &s) { return QVariant(s.PostAlarmRecordingTime()); }, 2000},
    };
    // EXPECT rather than ASSERT, so that one wrong value does not hide the rows after it.
    for (const InitialValue &c : cases)
        EXPECT_EQ(c.get(s), c.expected) << c.name;
    // Checked after all getters have run, so a getter that asked for a reaction would fail here as
    // well. The setter rows rely on this: they compare the complete list, and an effect left by
    // construction would show up in each of them.
    EXPECT_TRUE(s.effects.empty()) << "construction asks for no reaction";
}

namespace {

// One row of the setter table: what to call, what to read back and which reactions must have been
// requested. The value and the effects are judged separately, because a setter may ask for a
// reaction although the value stayed the same.
struct SetterCase
{
    const char *name;
    // May call more than one setter when a rule depends on another setting. The row for a blank
    // caption first sets the name to Yard, then expects Yard as the caption.
    std::function<void(CamSettings &)> set;
    Getter get;
    // The value after correction, not the one passed in. Setting FramePause to 20000 is expected
    // to read back as 10000.
    QVariant expected;
    // The complete list expected, with an empty one meaning that no reaction may be requested.
    // LiveVideo, ShowTitles, EnableRecording and UsePreAlarmRecordingTime ask only when the value
    // changes. Others ask even when nothing changed: MotionDetection set to false again still
    // requests StreamPictureFlags, and port 0, which leaves 80 in place, still requests Reconnect.
    // Some, such as ImageTimeOut and RotateAngle, request nothing even for a new value.
    std::vector<SettingEffect> effects;
};

// A fresh probe per case, so that every row starts from the initial values.
void runSetterCases(const std::vector<SetterCase> &cases)
{
    for (const SetterCase &c : cases) {
        // Constructed inside the loop, as effects pile up in the probe and a setting changed by
        // one row would alter the start of the next. "LiveVideo unchanged", for example, needs
        // LiveVideo to be true beforehand.
        SettingsProbe s;
        c.set(s);
        // The getter runs before the effects are compared, so a request made while reading would
        // be noticed too.
        EXPECT_EQ(c.get(s), c.expected) << c.name;
        // Compared as text to have both lists named in the failure message. For the blank caption
        // row this is "RenameCamera " alone: it comes from SetCamName, and SetCaption adds
        // nothing.
        EXPECT_EQ(effectsText(s.effects), effectsText(c.effects)) << c.name;
    }
}

// Wraps a string for the getters below, as QVariant(...) does for numbers and flags.
QVariant text(const QString &s) { return s; }

} // namespace

// Setters treat input outside their range in three ways. Some move it to the nearest limit:
// FramePause 1 gives 5 and 20000 gives 10000. Some refuse it and end at the initial value: port
// 70000 gives 80, and PostAlarmRecordingTime 15000 gives 2000, not 10000. Some store it unchecked:
// NoMotionInterval keeps -3. Rows at and just beyond a limit fix where it lies; MaxSceneSize
// accepts 1048576 and 2147483648 but not 1048575. Sizes must be held in 64 bits, since 10737418240
// has to survive as MinDiskFreeSpace.
TEST(CamSettings, SetterRules)
{
    TempExeDir exeDir;
    // The folder expected when RecordDir is set to a blank, equal to its initial value. Other
    // folders lose outer blanks first and then all separators at the end, slash or backslash, so "
    // /srv/video// " becomes "/srv/video". The root "/" is the exception: stripping it would leave
    // an empty path.
    const QString storage = ExePath(QStringLiteral("storage"));
    // clang-format off
    runSetterCases({
        {"CamName trimmed", [](auto &s) { s.SetCamName(QStringLiteral("  Door  ")); }, [](auto &s) { return text(s.CamName()); }, QStringLiteral("Door"), {E::RenameCamera}},
        {"CamName blank", [](auto &s) { s.SetCamName(QStringLiteral("   ")); }, [](auto &s) { return text(s.CamName()); }, QStringLiteral("Camera"), {E::RenameCamera}},
        {"Host blank", [](auto &s) { s.SetHost(QStringLiteral(" ")); }, [](auto &s) { return text(s.Host()); }, QStringLiteral("192.168.0.20"), {E::Reconnect}},
        {"Host trimmed", [](auto &s) { s.SetHost(QStringLiteral(" cam.local ")); }, [](auto &s) { return text(s.Host()); }, QStringLiteral("cam.local"), {E::Reconnect}},
        {"Port 0", [](auto &s) { s.SetPort(0); }, [](auto &s) { return QVariant(s.Port()); }, 80, {E::Reconnect}},
        {"Port 70000", [](auto &s) { s.SetPort(70000); }, [](auto &s) { return QVariant(s.Port()); }, 80, {E::Reconnect}},
        {"Port 1", [](auto &s) { s.SetPort(1); }, [](auto &s) { return QVariant(s.Port()); }, 1, {E::Reconnect}},
        {"Port 65535", [](auto &s) { s.SetPort(65535); }, [](auto &s) { return QVariant(s.Port()); }, 65535, {E::Reconnect}},
        {"Path trimmed", [](auto &s) { s.SetPath(QStringLiteral(" /mjpg ")); }, [](auto &s) { return text(s.Path()); }, QStringLiteral("/mjpg"), {E::Reconnect}},
        {"Path empty stays", [](auto &s) { s.SetPath(QStringLiteral(" ")); }, [](auto &s) { return text(s.Path()); }, QString(), {E::Reconnect}},
        {"BasicAuthorization", [](auto &s) { s.SetBasicAuthorization(false); }, [](auto &s) { return QVariant(s.BasicAuthorization()); }, false, {E::Reconnect}},
        {"UserName trimmed", [](auto &s) { s.SetUserName(QStringLiteral(" op ")); }, [](auto &s) { return text(s.UserName()); }, QStringLiteral("op"), {E::Reconnect}},
        {"Password trimmed", [](auto &s) { s.SetPassword(QStringLiteral(" p w ")); }, [](auto &s) { return text(s.Password()); }, QStringLiteral("p w"), {E::Reconnect}},
        {"PasswordCrypt plain", [](auto &s) { s.SetPasswordCrypt(true); }, [](auto &s) { return QVariant(s.PasswordCrypt()); }, true, {}},
        {"UseProxy", [](auto &s) { s.SetUseProxy(true); }, [](auto &s) { return QVariant(s.UseProxy()); }, true, {E::Reconnect}},
        {"ProxyHost blank", [](auto &s) { s.SetProxyHost(QString()); }, [](auto &s) { return text(s.ProxyHost()); }, QStringLiteral("127.0.0.1"), {E::Reconnect}},
        {"ProxyPort 0", [](auto &s) { s.SetProxyPort(0); }, [](auto &s) { return QVariant(s.ProxyPort()); }, 3128, {E::Reconnect}},
        {"ProxyPort 65536", [](auto &s) { s.SetProxyPort(65536); }, [](auto &s) { return QVariant(s.ProxyPort()); }, 3128, {E::Reconnect}},
        {"ProxyBasicAuthorization", [](auto &s) { s.SetProxyBasicAuthorization(false); }, [](auto &s) { return QVariant(s.ProxyBasicAuthorization()); }, false, {E::Reconnect}},
        {"ProxyUserName trimmed", [](auto &s) { s.SetProxyUserName(QStringLiteral(" u ")); }, [](auto &s) { return text(s.ProxyUserName()); }, QStringLiteral("u"), {E::Reconnect}},
        {"ProxyPassword trimmed", [](auto &s) { s.SetProxyPassword(QStringLiteral(" x ")); }, [](auto &s) { return text(s.ProxyPassword()); }, QStringLiteral("x"), {E::Reconnect}},
        {"HTTPVersion 1.1", [](auto &s) { s.SetHTTPVersion(QStringLiteral(" 1.1 ")); }, [](auto &s) { return text(s.HTTPVersion()); }, QStringLiteral("1.1"), {E::Reconnect}},
        {"HTTPVersion 2.0", [](auto &s) { s.SetHTTPVersion(QStringLiteral("2.0")); }, [](auto &s) { return text(s.HTTPVersion()); }, QStringLiteral("1.0"), {E::Reconnect}},
        {"ResponseType 2", [](auto &s) { s.SetResponseType(2); }, [](auto &s) { return QVariant(s.ResponseType()); }, 2, {E::Reconnect}},
        {"ResponseType 3", [](auto &s) { s.SetResponseType(3); }, [](auto &s) { return QVariant(s.ResponseType()); }, 1, {E::Reconnect}},
        {"ResponseType 0", [](auto &s) { s.SetResponseType(0); }, [](auto &s) { return QVariant(s.ResponseType()); }, 1, {E::Reconnect}},
        {"FramePause 1", [](auto &s) { s.SetFramePause(1); }, [](auto &s) { return QVariant(s.FramePause()); }, 5, {E::StreamFramePause}},
        {"FramePause 20000", [](auto &s) { s.SetFramePause(20000); }, [](auto &s) { return QVariant(s.FramePause()); }, 10000, {E::StreamFramePause}},
        {"FramePause 40", [](auto &s) { s.SetFramePause(40); }, [](auto &s) { return QVariant(s.FramePause()); }, 40, {E::StreamFramePause}},
        {"DropFrames", [](auto &s) { s.SetDropFrames(false); }, [](auto &s) { return QVariant(s.DropFrames()); }, false, {E::StreamDropFrames}},
        {"ImageTimeOut 500", [](auto &s) { s.SetImageTimeOut(500); }, [](auto &s) { return QVariant(s.ImageTimeOut()); }, 1000, {}},
        {"ImageTimeOut 200000", [](auto &s) { s.SetImageTimeOut(200000); }, [](auto &s) { return QVariant(s.ImageTimeOut()); }, 120000, {}},
        {"LiveVideo changed", [](auto &s) { s.SetLiveVideo(false); }, [](auto &s) { return QVariant(s.LiveVideo()); }, false, {E::StreamPictureFlags}},
        {"LiveVideo unchanged", [](auto &s) { s.SetLiveVideo(true); }, [](auto &s) { return QVariant(s.LiveVideo()); }, true, {}},
        {"Caption trimmed", [](auto &s) { s.SetCaption(QStringLiteral(" Gate ")); }, [](auto &s) { return text(s.Caption()); }, QStringLiteral("Gate"), {}},
        {"Caption blank is name", [](auto &s) { s.SetCamName(QStringLiteral("Yard")); s.SetCaption(QStringLiteral("  ")); }, [](auto &s) { return text(s.Caption()); }, QStringLiteral("Yard"), {E::RenameCamera}},
        {"DateTimeFormatString blank", [](auto &s) { s.SetDateTimeFormatString(QStringLiteral(" ")); }, [](auto &s) { return text(s.DateTimeFormatString()); }, QStringLiteral("c"), {}},
        {"DateTimeFormatString trimmed", [](auto &s) { s.SetDateTimeFormatString(QStringLiteral(" hh:nn ")); }, [](auto &s) { return text(s.DateTimeFormatString()); }, QStringLiteral("hh:nn"), {}},
        {"RotateAngle 45", [](auto &s) { s.SetRotateAngle(45); }, [](auto &s) { return QVariant(s.RotateAngle()); }, 0, {}},
        {"RotateAngle 270", [](auto &s) { s.SetRotateAngle(270); }, [](auto &s) { return QVariant(s.RotateAngle()); }, 270, {}},
        {"RotateAngle 360", [](auto &s) { s.SetRotateAngle(360); }, [](auto &s) { return QVariant(s.RotateAngle()); }, 0, {}},
        {"ShowTitles on", [](auto &s) { s.SetShowTitles(true); }, [](auto &s) { return QVariant(s.ShowTitles()); }, true, {E::ShowTitles}},
        {"ShowTitles unchanged", [](auto &s) { s.SetShowTitles(false); }, [](auto &s) { return QVariant(s.ShowTitles()); }, false, {}},
        {"RecordTitles", [](auto &s) { s.SetRecordTitles(true); }, [](auto &s) { return QVariant(s.RecordTitles()); }, true, {E::SceneTitlesSwitch}},
        {"CommandMethod POST", [](auto &s) { s.SetCommandMethod(QStringLiteral("POST")); }, [](auto &s) { return text(s.CommandMethod()); }, QStringLiteral("POST"), {}},
        {"CommandMethod post", [](auto &s) { s.SetCommandMethod(QStringLiteral("post")); }, [](auto &s) { return text(s.CommandMethod()); }, QStringLiteral("GET"), {}},
        {"CommandMethod padded", [](auto &s) { s.SetCommandMethod(QStringLiteral(" POST")); }, [](auto &s) { return text(s.CommandMethod()); }, QStringLiteral("GET"), {}},
        {"Command trimmed", [](auto &s) { s.SetCommand(CommandProperty::ZoomInCommand, QStringLiteral(" /z?in ")); }, [](auto &s) { return text(s.Command(CommandProperty::ZoomInCommand)); }, QStringLiteral("/z?in"), {}},
        {"Stop command kept", [](auto &s) { s.SetCommand(CommandProperty::ZoomInStopCommand, QStringLiteral(" /z?stop ")); }, [](auto &s) { return text(s.Command(CommandProperty::ZoomInStopCommand)); }, QStringLiteral(" /z?stop "), {}},
        {"MotionDetection", [](auto &s) { s.SetMotionDetection(true); }, [](auto &s) { return QVariant(s.MotionDetection()); }, true, {E::StreamPictureFlags}},
        {"MotionDetection unchanged still passed", [](auto &s) { s.SetMotionDetection(false); }, [](auto &s) { return QVariant(s.MotionDetection()); }, false, {E::StreamPictureFlags}},
        {"ChangeFramePauseOnMotion", [](auto &s) { s.SetChangeFramePauseOnMotion(true); }, [](auto &s) { return QVariant(s.ChangeFramePauseOnMotion()); }, true, {E::StreamMotionPause}},
        {"FramePauseOnMotion 4", [](auto &s) { s.SetFramePauseOnMotion(4); }, [](auto &s) { return QVariant(s.FramePauseOnMotion()); }, 5, {}},
        {"FramePauseOnMotion 10001", [](auto &s) { s.SetFramePauseOnMotion(10001); }, [](auto &s) { return QVariant(s.FramePauseOnMotion()); }, 10000, {}},
        {"ReturnFramePauseTime 0", [](auto &s) { s.SetReturnFramePauseTime(0); }, [](auto &s) { return QVariant(s.ReturnFramePauseTime()); }, 1, {}},
        {"ReturnFramePauseTime 61", [](auto &s) { s.SetReturnFramePauseTime(61); }, [](auto &s) { return QVariant(s.ReturnFramePauseTime()); }, 60, {}},
        {"EnableRecording on", [](auto &s) { s.SetEnableRecording(true); }, [](auto &s) { return QVariant(s.EnableRecording()); }, true, {E::EnableRecording}},
        {"EnableRecording unchanged", [](auto &s) { s.SetEnableRecording(false); }, [](auto &s) { return QVariant(s.EnableRecording()); }, false, {}},
        {"RecordDir trailing separators", [](auto &s) { s.SetRecordDir(QStringLiteral(" /srv/video// ")); }, [](auto &s) { return text(s.RecordDir()); }, QStringLiteral("/srv/video"), {E::RecordFolder}},
        {"RecordDir trailing backslash", [](auto &s) { s.SetRecordDir(QStringLiteral("/srv/video\\")); }, [](auto &s) { return text(s.RecordDir()); }, QStringLiteral("/srv/video"), {E::RecordFolder}},
        {"RecordDir root stays", [](auto &s) { s.SetRecordDir(QStringLiteral("/")); }, [](auto &s) { return text(s.RecordDir()); }, QStringLiteral("/"), {E::RecordFolder}},
        {"RecordDir blank", [](auto &s) { s.SetRecordDir(QStringLiteral("  ")); }, [](auto &s) { return text(s.RecordDir()); }, storage, {E::RecordFolder}},
        {"RecordDirNameFormat blank", [](auto &s) { s.SetRecordDirNameFormat(QString()); }, [](auto &s) { return text(s.RecordDirNameFormat()); }, QStringLiteral("yyyy-mm-dd"), {E::RecordFolderFormat}},
        {"RecordEveryFrame 0", [](auto &s) { s.SetRecordEveryFrame(0); }, [](auto &s) { return QVariant(s.RecordEveryFrame()); }, 1, {}},
        {"RecordEveryFrame 3", [](auto &s) { s.SetRecordEveryFrame(3); }, [](auto &s) { return QVariant(s.RecordEveryFrame()); }, 3, {}},
        {"UseMinDiskFreeSpace", [](auto &s) { s.SetUseMinDiskFreeSpace(true); }, [](auto &s) { return QVariant(s.UseMinDiskFreeSpace()); }, true, {E::RetentionLimits}},
        {"MinDiskFreeSpace low", [](auto &s) { s.SetMinDiskFreeSpace(1048575); }, [](auto &s) { return QVariant(s.MinDiskFreeSpace()); }, qint64(1048576), {E::RetentionLimits}},
        {"MinDiskFreeSpace big", [](auto &s) { s.SetMinDiskFreeSpace(10737418240LL); }, [](auto &s) { return QVariant(s.MinDiskFreeSpace()); }, qint64(10737418240LL), {E::RetentionLimits}},
        {"UseMaxCameraUsedDiskSpace", [](auto &s) { s.SetUseMaxCameraUsedDiskSpace(true); }, [](auto &s) { return QVariant(s.UseMaxCameraUsedDiskSpace()); }, true, {E::RetentionLimits}},
        {"MaxCameraUsedDiskSpace low", [](auto &s) { s.SetMaxCameraUsedDiskSpace(-5); }, [](auto &s) { return QVariant(s.MaxCameraUsedDiskSpace()); }, qint64(1048576), {E::RetentionLimits}},
        {"UseMaxSceneAge", [](auto &s) { s.SetUseMaxSceneAge(false); }, [](auto &s) { return QVariant(s.UseMaxSceneAge()); }, false, {E::RetentionLimits}},
        {"MaxSceneAge 0", [](auto &s) { s.SetMaxSceneAge(0); }, [](auto &s) { return QVariant(s.MaxSceneAge()); }, 1, {E::RetentionLimits}},
        {"NoMotionInterval unchecked", [](auto &s) { s.SetNoMotionInterval(-3); }, [](auto &s) { return QVariant(s.NoMotionInterval()); }, -3, {}},
        {"MaxSceneSize too big", [](auto &s) { s.SetMaxSceneSize(10737418240LL); }, [](auto &s) { return QVariant(s.MaxSceneSize()); }, qint64(1073741824), {}},
        {"MaxSceneSize upper end", [](auto &s) { s.SetMaxSceneSize(2147483648LL); }, [](auto &s) { return QVariant(s.MaxSceneSize()); }, qint64(2147483648LL), {}},
        {"MaxSceneSize lower end", [](auto &s) { s.SetMaxSceneSize(1048576); }, [](auto &s) { return QVariant(s.MaxSceneSize()); }, qint64(1048576), {}},
        {"MaxSceneSize below", [](auto &s) { s.SetMaxSceneSize(1048575); }, [](auto &s) { return QVariant(s.MaxSceneSize()); }, qint64(1073741824), {}},
        {"MaxSceneDuration unchecked", [](auto &s) { s.SetMaxSceneDuration(0); }, [](auto &s) { return QVariant(s.MaxSceneDuration()); }, 0, {}},
        {"UsePreAlarmRecordingTime off", [](auto &s) { s.SetUsePreAlarmRecordingTime(false); }, [](auto &s) { return QVariant(s.UsePreAlarmRecordingTime()); }, false, {E::PreAlarmSwitch}},
        {"UsePreAlarmRecordingTime unchanged", [](auto &s) { s.SetUsePreAlarmRecordingTime(true); }, [](auto &s) { return QVariant(s.UsePreAlarmRecordingTime()); }, true, {}},
        {"PostAlarmRecordingTime 15000", [](auto &s) { s.SetPostAlarmRecordingTime(15000); }, [](auto &s) { return QVariant(s.PostAlarmRecordingTime()); }, 2000, {}},
        {"PostAlarmRecordingTime 999", [](auto &s) { s.SetPostAlarmRecordingTime(999); }, [](auto &s) { return QVariant(s.PostAlarmRecordingTime()); }, 2000, {}},
        {"PostAlarmRecordingTime 1000", [](auto &s) { s.SetPostAlarmRecordingTime(1000); }, [](auto &s) { return QVariant(s.PostAlarmRecordingTime()); }, 1000, {}},
        {"PostAlarmRecordingTime 10000", [](auto &s) { s.SetPostAlarmRecordingTime(10000); }, [](auto &s) { return QVariant(s.PostAlarmRecordingTime()); }, 10000, {}},
    });
    // clang-format on
}

TEST(CamSettings, CamNameNeverLeavesItsFolder)
{
    // Each forbidden character loses its first occurrence only, as stored archives and logs name their
    // folders; a separator or control character is replaced wherever it stands.
    const struct { const char *given; const char *name; } cases[] = {
        {"yard.gate.1", "yard_gate.1"},
        {"192.168.0.20", "192_168.0.20"},
        {"a.b.c", "a_b.c"},
        {"..", "_."},
        {".", "_"},
        {"...", "_.."},
        {"../../etc", "_._.._etc"},
        {"a/b/c", "a_b_c"},
        {"a\\b", "a_b"},
        {"a\\b\\c/d/e", "a_b_c_d_e"},
        {"x:*?\"<>|y", "x_______y"},
        {"x::**y", "x_:_*y"},
        {"", "Camera"},
        {"  \t ", "Camera"},
        {" Въезд ", "Въезд"},
        {"tab\tin", "tab_in"},
        {"nl\nin\x7f\x01", "nl_in__"},
        {"c1\u0085x", "c1_x"},
    };
    // Serves only as text: cleanPath resolves ".." without looking at the disk, so the folder need
    // not exist. For the name "_." the path "/rec/_./.." cleans to "/rec". A name of ".." would
    // end at "/" instead, and a name "a/b" at "/rec/a", so either would fail the comparison.
    const QString root = QStringLiteral("/rec");
    for (const auto &c : cases) {
        // Calls the rule directly, without a settings object; that SetCamName applies trimming and
        // the fallback to Camera is covered by the setter rows.
        const QString name = CamRules::CamName(QString::fromUtf8(c.given));
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.given;
        // The two names that a file system resolves to the folder itself and to its parent. They
        // are tested apart from the table's expected value, so that a row edited to expect one of
        // them still fails.
        EXPECT_NE(name, QStringLiteral(".")) << c.given;
        EXPECT_NE(name, QStringLiteral("..")) << c.given;
        // The name is one folder level directly below the root, whatever it held.
        EXPECT_EQ(QDir::cleanPath(root + QLatin1Char('/') + name + QStringLiteral("/..")), root) << c.given;
    }
}

// Titles are kept as lines and read back as text in which every line ends with \r\n. The text read
// can therefore differ from the text written: "one" comes back as "one\r\n". Text already in that
// form comes back unchanged, so storing and reading it repeatedly adds no lines.
TEST(CamSettings, TitlesLinesAndText)
{
    // \r\n, \n and \r each end a line, and \r\n counts once. A break at the end closes the last
    // line without opening another, so "one\r\ntwo\r\n" has two lines. An empty text has no line
    // at all, whereas a lone "\r\n" has one empty line; {} and {""} express that difference. Empty
    // lines in the middle survive, as "a\n\nb" shows with three lines.
    const struct { const char *written; QStringList lines; const char *read; } cases[] = {
        {"", {}, ""},
        {"one", {"one"}, "one\r\n"},
        {"one\r\ntwo\r\n", {"one", "two"}, "one\r\ntwo\r\n"},
        {"one\ntwo\rthree", {"one", "two", "three"}, "one\r\ntwo\r\nthree\r\n"},
        {"\r\n", {""}, "\r\n"},
        {"a\n\nb", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
    };
    for (const auto &c : cases) {
        SettingsProbe s;
        s.SetTitles(QString::fromUtf8(c.written));
        // The list is checked besides the text because it shows directly where the splitting went
        // wrong, before the line ends are added again.
        EXPECT_EQ(s.TitlesLines(), c.lines) << c.written;
        EXPECT_EQ(s.Titles(), QString::fromUtf8(c.read)) << c.written;
    }
}

// The names are keys in stored settings, so renaming one would leave a value saved under the old
// key unread.
TEST(CamSettings, CommandNamesAreTheFileKeys)
{
    // Fixed pairs of command and name. The loop below looks only at endings and would not notice
    // two ordinary commands that had swapped their names.
    EXPECT_EQ(CommandPropertyName(CommandProperty::MoveUpCommand), QStringLiteral("MoveUpCommand"));
    EXPECT_EQ(CommandPropertyName(CommandProperty::Preset10Command), QStringLiteral("Preset10Command"));
    EXPECT_EQ(CommandPropertyName(CommandProperty::ZoomOutStopCommand), QStringLiteral("ZoomOutStopCommand"));
    int stops = 0;
    // The cast from a plain index requires the enumerators to run from 0 to kCommandPropertyCount
    // - 1 without gaps.
    for (int i = 0; i < kCommandPropertyCount; ++i) {
        const QString name = CommandPropertyName(CommandProperty(i));
        EXPECT_TRUE(name.endsWith(QLatin1String("Command"))) << name.toStdString();
        // Ties the predicate to the name in both directions: a stop command must carry the longer
        // ending, and no other command may. The distinction matters to the setters, which trim "
        // /z?in " for ZoomInCommand but keep the blanks of " /z?stop " for ZoomInStopCommand.
        EXPECT_EQ(IsStopCommand(CommandProperty(i)), name.endsWith(QLatin1String("StopCommand"))) << name.toStdString();
        stops += IsStopCommand(CommandProperty(i)) ? 1 : 0;
    }
    // The loop would still pass if a stop command lost both its ending and its place in the
    // predicate; the total catches that. With 38 commands in all, 32 are not stop commands. Adding
    // a command means changing these numbers on purpose.
    EXPECT_EQ(stops, 6);
    EXPECT_EQ(kCommandPropertyCount, 38);
}
