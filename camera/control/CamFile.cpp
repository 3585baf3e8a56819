/*
 * Moves a camera's settings between its INI file and the CamSettings object, and takes the motion
 * detector and the schedule along in the same pass. Load opens the file once and hands it to the
 * section readers, then to the detector and the schedule. Save stages the changes of all three in
 * one update, commits it and compares the file with the staged bytes. The section readers and
 * writers are paired by key name and by the form of the Boolean or number, so both sides of a pair
 * have to change together.
 */
#include "control/CamFile.h"

#include "archive/Sheduler.h"
#include "control/CamPasswords.h"
#include "control/CamSettings.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "image/MotionDetector.h"
#include "ini/IniFileEx.h"
#include "RegularFile.h"
#include "util/FilesUtils.h"
#include "util/utils.h"

#include <QAnyStringView>
#include <QFileInfo>

namespace CamFile {

namespace {

// One section of the file with the three Boolean forms and the number forms of the camera file.
class Section
{
public:
    // Holds the INI object by reference, so a Section must not outlive it; the functions below
    // create one on the stack for a single pass.
    Section(TIniFileEx &ini, const char *name) : m_ini(ini), m_name(QString::fromLatin1(name)) {}

    QString text(QAnyStringView key, const QString &defaultValue) const
    {
        return m_ini.ReadString(m_name, key.toString(), defaultValue);
    }
    int integer(QAnyStringView key, int defaultValue) const
    {
        return m_ini.ReadInteger(m_name, key.toString(), defaultValue);
    }
    // Written with BoolToInt, on only for exactly 1.
    bool flag(QAnyStringView key, bool defaultValue) const
    {
        // The default travels through the same integer form as a stored value. A stored 2 is off
        // here, yet on for iniFlag and byteFlag.
        return IntToBool(integer(key, BoolToInt(defaultValue)));
    }
    // The INI class's own Boolean: on for any non-zero integer.
    bool iniFlag(QAnyStringView key, bool defaultValue) const
    {
        return m_ini.ReadBool(m_name, key.toString(), defaultValue);
    }
    // On when the stored integer's low byte is not 0, as a byte-sized Boolean cast reads it.
    bool byteFlag(QAnyStringView key, bool defaultValue) const
    {
        // 256 is off because its low byte is 0, while 257 and -1 are on.
        return (integer(key, BoolToInt(defaultValue)) & 0xFF) != 0;
    }
    // The font comes in by value and serves as both starting value and result, so the settings
    // object changes no earlier than its setter is called.
    TextFont font(QAnyStringView key, TextFont current) const
    {
        m_ini.ReadFont(m_name, key.toString(), current);
        return current;
    }
    EdgeRect rect(QAnyStringView key, const EdgeRect &defaultRect) const
    {
        return m_ini.ReadRect(m_name, key.toString(), defaultRect);
    }
    bool exists(QAnyStringView key) const { return m_ini.ValueExists(m_name, key.toString()); }
    // A signed 64-bit number; anything else, an empty text included, stops the load.
    qint64 big(QAnyStringView key, qint64 defaultValue) const
    {
        // The default is turned into text and parsed back, so an absent key and a stored number
        // take the same path.
        const QString value = text(key, QString::number(defaultValue));
        qint64 result = 0;
        // The exception leaves ReadSettings and Load as well: settings already applied stay
        // applied, and the detector and the schedule are not read.
        if (!TryStrToInt64(value, &result))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        return result;
    }

    void writeText(QAnyStringView key, const QString &value) { m_ini.WriteString(m_name, key.toString(), value); }
    // Takes 64 bits so that the disk space and scene size limits are not cut to an int; smaller
    // values widen without loss.
    void writeInteger(QAnyStringView key, qint64 value) { writeText(key, QString::number(value)); }
    // Writes the 0 or 1 that flag and byteFlag both read back unchanged; keys read with iniFlag
    // are written with writeIniFlag instead.
    void writeFlag(QAnyStringView key, bool value) { writeInteger(key, BoolToInt(value)); }
    void writeIniFlag(QAnyStringView key, bool value) { m_ini.WriteBool(m_name, key.toString(), value); }
    void writeFont(QAnyStringView key, const TextFont &value) { m_ini.WriteFont(m_name, key.toString(), value); }
    void writeRect(QAnyStringView key, const EdgeRect &value) { m_ini.WriteRect(m_name, key.toString(), value); }

private:
    TIniFileEx &m_ini;
    QString m_name;
};

// The [Control] table's order of the command keys, which is also their writing order.
const CommandProperty kCommandKeyOrder[kCommandPropertyCount] = {
    CommandProperty::MoveUpCommand, CommandProperty::MoveDownCommand, CommandProperty::MoveLeftCommand,
    CommandProperty::MoveRightCommand, CommandProperty::MoveUpStopCommand, CommandProperty::MoveDownStopCommand,
    CommandProperty::MoveLeftStopCommand, CommandProperty::MoveRightStopCommand, CommandProperty::MoveCenterCommand,
    CommandProperty::ZoomInCommand, CommandProperty::ZoomOutCommand, CommandProperty::ZoomInStopCommand,
    CommandProperty::ZoomOutStopCommand, CommandProperty::RestartCommand, CommandProperty::EnableOut1Command,
    CommandProperty::EnableOut2Command, CommandProperty::DisableOut1Command, CommandProperty::DisableOut2Command,
    CommandProperty::Preset1Command, CommandProperty::Preset2Command, CommandProperty::Preset3Command,
    CommandProperty::Preset4Command, CommandProperty::Preset5Command, CommandProperty::Preset6Command,
    CommandProperty::Preset7Command, CommandProperty::Preset8Command, CommandProperty::Preset9Command,
    CommandProperty::Preset10Command, CommandProperty::MoveXYCommand, CommandProperty::FocusNearCommand,
    CommandProperty::FocusFarCommand, CommandProperty::IrisMoreCommand, CommandProperty::IrisLessCommand,
    CommandProperty::AutoFocusCommand, CommandProperty::AutoIrisCommand, CommandProperty::ModeDayCommand,
    CommandProperty::ModeNightCommand, CommandProperty::ModeAutoCommand,
};

// A range test, so it depends on the ten preset values standing together in CommandProperty; a
// value inserted between them would count as a preset.
bool isPresetCommand(CommandProperty p)
{
    return p >= CommandProperty::Preset1Command && p <= CommandProperty::Preset10Command;
}

// The words have to match those compared in readVideoCaption. cpTop leaves the switch by break
// instead of a default label, which lets a compiler warn when a new position is not handled.
QString positionWord(TCaptionPosition p)
{
    switch (p) {
    case TCaptionPosition::cpCenter: return QStringLiteral("center");
    case TCaptionPosition::cpBottom: return QStringLiteral("bottom");
    case TCaptionPosition::cpTop: break;
    }
    return QStringLiteral("top");
}

// Built like positionWord, with "left" as the word for caLeft and for a value outside the
// enumeration.
QString alignWord(TCaptionAlign a)
{
    switch (a) {
    case TCaptionAlign::caCenter: return QStringLiteral("center");
    case TCaptionAlign::caRight: return QStringLiteral("right");
    case TCaptionAlign::caLeft: break;
    }
    return QStringLiteral("left");
}

void readGeneral(TIniFileEx &ini, CamSettings &s)
{
    Section general(ini, "General");
    s.SetAutostart(general.flag("Autostart", true));
    // Logging stays off unless the file asks for it, whereas a file without the Autostart key
    // starts its camera automatically.
    s.SetLogging(general.flag("Logging", false));
    s.SetCamDescription(general.text("Description", QString()));
}

void readConnection(TIniFileEx &ini, CamSettings &s)
{
    Section c(ini, "Connection");
    s.SetHost(c.text("Host", QString::fromLatin1(CamRules::kDefaultHost)));
    s.SetPort(c.integer("Port", CamRules::kDefaultPort));
    s.SetPath(c.text("Path", QStringLiteral("/video.cgi")));
    s.SetBasicAuthorization(c.flag("BasicAuthorization", true));
    s.SetUserName(c.text("Username", QStringLiteral("admin")));
    // Set before the password is read, because the next step asks the settings object whether the
    // stored text is encrypted.
    s.SetPasswordCrypt(c.flag("PasswordCrypt", false));
    const QString password = c.text("Password", QString());
    // The settings object receives the decrypted password in either case, which is what
    // writeConnection relies on when it encrypts it again.
    s.SetPassword(s.PasswordCrypt() ? CamPasswords::Decrypt(password) : password);
    s.SetFramePause(c.integer("FramePause", 5));
    s.SetImageTimeOut(c.integer("ImageTimeOut", 10000));
    s.SetDropFrames(c.flag("DropFrames", true));
    s.SetResponseType(c.integer("ResponseType", 1));
    s.SetUseProxy(c.flag("UseProxy", false));
    s.SetProxyHost(c.text("ProxyHost", QString::fromLatin1(CamRules::kDefaultProxyHost)));
    s.SetProxyBasicAuthorization(c.flag("ProxyBasicAuthorization", true));
    s.SetProxyPort(c.integer("ProxyPort", CamRules::kDefaultProxyPort));
    s.SetProxyUserName(c.text("ProxyUsername", QStringLiteral("proxyuser")));
    s.SetProxyPasswordCrypt(c.flag("ProxyPasswordCrypt", false));
    const QString proxyPassword = c.text("ProxyPassword", QString());
    // The proxy password has a flag of its own, so one of the two passwords may be stored plain
    // while the other is encrypted.
    s.SetProxyPassword(s.ProxyPasswordCrypt() ? CamPasswords::Decrypt(proxyPassword) : proxyPassword);
    s.SetHTTPVersion(c.text("HTTPVersion", QStringLiteral("1.0")));
}

void readVideoCaption(TIniFileEx &ini, CamSettings &s)
{
    Section v(ini, "Video");
    s.SetCaption(v.text("Caption", QString()));
    s.SetShowCaption(v.flag("ShowCaption", true));
    s.SetShowDateTime(v.flag("ShowDateTime", true));
    s.SetShowFPS(v.flag("ShowFPS", true));
    s.SetDateTimeFormatString(v.text("DateTimeFormatString", QStringLiteral("c")));
    const QString position = v.text("CaptionPosition", QStringLiteral("top"));
    // The comparison is case-sensitive and has no final else: a word such as "Top" matches nothing
    // and leaves the position the settings object already had. A missing key gives "top".
    if (position == QLatin1String("top"))
        s.SetCaptionPosition(TCaptionPosition::cpTop);
    else if (position == QLatin1String("center"))
        s.SetCaptionPosition(TCaptionPosition::cpCenter);
    else if (position == QLatin1String("bottom"))
        s.SetCaptionPosition(TCaptionPosition::cpBottom);
    const QString align = v.text("CaptionAlign", QStringLiteral("left"));
    // As with the position, an unknown word keeps the present alignment.
    if (align == QLatin1String("left"))
        s.SetCaptionAlign(TCaptionAlign::caLeft);
    else if (align == QLatin1String("center"))
        s.SetCaptionAlign(TCaptionAlign::caCenter);
    else if (align == QLatin1String("right"))
        s.SetCaptionAlign(TCaptionAlign::caRight);
    s.SetCaptionBkColor(v.integer("CaptionBkColor", 0));
    s.SetCaptionTransparent(v.flag("CaptionTransparent", false));
    // The present font is the starting value, so no separate default font is named here.
    s.SetCaptionFont(v.font("CaptionFont", s.CaptionFont()));
}

void readTitles(TIniFileEx &ini, CamSettings &s)
{
    Section t(ini, "Titles");
    s.SetRecordTitles(t.iniFlag("RecordTitles", false));
    s.SetTitlesChannelID(t.integer("TitlesChannelID", 1));
    s.SetTitlesFont(t.font("TitlesFont", s.TitlesFont()));
    s.SetTitlesRect(t.rect("TitlesRect", EdgeRect{0, 0, 400, 300}));
    s.SetTitlesServerIP(t.text("TitlesServerIP", QStringLiteral("127.0.0.1")));
    s.SetTitlesServerPort(t.integer("TitlesServerPort", 4005));
    s.SetTitlesServerLogin(t.text("TitlesServerLogin", QStringLiteral("root")));
    // No flag from the file decides on the conversion, unlike for the two connection passwords:
    // the text is passed through whether it was stored or is the default.
    s.SetTitlesServerPass(CamPasswords::UnprotectTitlesPassword(t.text("TitlesServerPass", QStringLiteral("mulo"))));
    s.SetTitlesServerSafePass(t.iniFlag("TitlesServerSafePass", true));
    // Last, so that a titles client started by it gets the server settings just read.
    s.SetShowTitles(t.iniFlag("ShowTitles", false));
}

void readControl(TIniFileEx &ini, CamSettings &s)
{
    Section c(ini, "Control");
    s.SetUseJoystick(c.flag("UseJoystick", true));
    s.SetEnableControlPanel(c.flag("EnableControlPanel", true));
    s.SetCommandMethod(c.text("CommandMethod", QStringLiteral("GET")));
    s.SetInvertPTZ(c.iniFlag("InvertPTZ", false));
    for (CommandProperty p : kCommandKeyOrder) {
        const QString key = CommandPropertyName(p);
        // A preset without a key gets "/" and the remaining commands get an empty text.
        const QString defaultValue = isPresetCommand(p) ? QStringLiteral("/") : QString();
        // The Latin-1 copy is a temporary that the key view merely points into. It lives until the
        // end of this statement, long enough because text() makes its own string from the view;
        // keeping the view in a variable would leave it dangling.
        s.SetCommand(p, c.text(key.toLatin1().constData(), defaultValue));
    }
}

// The second half of the "Video" section; the caption half is read by readVideoCaption. Both open
// a Section of the same name.
void readVideoPicture(TIniFileEx &ini, CamSettings &s)
{
    Section v(ini, "Video");
    s.SetLiveVideo(v.flag("LiveVideo", true));
    s.SetRotateAngle(v.integer("RotateAngle", 0));
    s.SetReflectHorizontal(v.flag("ReflectHorizontal", false));
    s.SetReflectVertical(v.flag("ReflectVertical", false));
}

void readPosition(TIniFileEx &ini, CamSettings &s)
{
    Section p(ini, "Position");
    // The four numbers go in as one rectangle, so the setter sees a complete position and not a
    // mix of old and new edges.
    s.SetBounds(QRect(p.integer("Left", 0), p.integer("Top", 0), p.integer("Width", 320), p.integer("Height", 240)));
}

void readMotion(TIniFileEx &ini, CamSettings &s)
{
    Section m(ini, "MotionDetector");
    // These two switches use the low-byte form: a stored 255 means on, where flag would read it as
    // off.
    s.SetMotionDetection(m.byteFlag("MotionDetection", false));
    s.SetChangeFramePauseOnMotion(m.byteFlag("ChangeFramePauseOnMotion", false));
    s.SetFramePauseOnMotion(m.integer("FramePauseOnMotion", 5));
    s.SetReturnFramePauseTime(m.integer("ReturnFramePauseTime", 5));
}

void readRecording(TIniFileEx &ini, CamSettings &s)
{
    Section r(ini, "Recording");
    s.SetEnableRecording(r.flag("EnableRecording", false));
    s.SetRecordDir(r.text("RecordDir", CamRules::DefaultRecordDir()));
    s.SetRecordDirNameFormat(r.text("RecordDirNameFormat", QStringLiteral("yyyy-mm-dd")));
    s.SetCloseSceneIfTimeOut(r.flag("CloseSceneIfTimeOut", false));
    s.SetRecordEveryFrame(r.integer("RecordEveryFrame", 1));
    s.SetUseMinDiskFreeSpace(r.flag("UseMinDiskFreeSpace", false));
    // Read as 64 bits, since a limit may well exceed the 2147483647 an int can hold. Text that is
    // no number stops the load here, with the settings above already applied and those below still
    // at their former values.
    s.SetMinDiskFreeSpace(r.big("MinDiskFreeSpace", 10485760));
    s.SetUseMaxCameraUsedDiskSpace(r.flag("UseMaxCameraUsedDiskSpace", false));
    s.SetMaxCameraUsedDiskSpace(r.big("MaxCameraUsedDiskSpace", 524288000));
    s.SetUseMaxSceneAge(r.flag("UseMaxSceneAge", true));
    s.SetMaxSceneAge(r.integer("MaxSceneAge", 7));
    s.SetUseNoMotionInterval(r.flag("UseNoMotionInterval", false));
    s.SetNoMotionInterval(r.integer("NoMotionInterval", 5));
    s.SetUseMaxSceneSize(r.flag("UseMaxSceneSize", true));
    // Without the key the setter is not called at all, and the size the settings object came with
    // stays in force.
    if (r.exists("MaxSceneSize"))
        s.SetMaxSceneSize(r.big("MaxSceneSize", s.MaxSceneSize()));
    s.SetUseMaxSceneDuration(r.flag("UseMaxSceneDuration", true));
    s.SetMaxSceneDuration(r.integer("MaxSceneDuration", 60));
    s.SetUsePostAlarmRecordingTime(r.flag("UsePostAlarmRecordingTime", true));
    s.SetPostAlarmRecordingTime(r.integer("PostAlarmRecordingTime", 2000));
    s.SetUsePreAlarmRecordingTime(r.flag("UsePreAlarmRecordingTime", true));
    s.SetPreAlarmMaxBufferSize(r.integer("PreAlarmMaxBufferSize", 33554432));
    s.SetPreAlarmRecordingTime(r.integer("PreAlarmRecordingTime", 2000));
}

void writeGeneral(TIniFileEx &ini, CamSettings &s)
{
    Section g(ini, "General");
    // Written for the file's sake: ReadSettings takes the name from the file name and does not
    // look at this key, so a renamed file gives a renamed camera.
    g.writeText("CamName", ExtractFileNameNoExt(ini.FileName()));
    g.writeFlag("Autostart", s.Autostart());
    g.writeFlag("Logging", s.Logging());
    g.writeText("Description", s.CamDescription());
}

void writeConnection(TIniFileEx &ini, CamSettings &s)
{
    Section c(ini, "Connection");
    c.writeText("Host", s.Host());
    c.writeInteger("Port", s.Port());
    c.writeFlag("BasicAuthorization", s.BasicAuthorization());
    c.writeText("Path", s.Path());
    c.writeText("Username", s.UserName());
    // The flag is raised in the settings object as well as in the file, so both agree after a
    // save. A password that was read plain with PasswordCrypt=0 is thereby stored encrypted with
    // PasswordCrypt=1, and the next load decrypts it. Writing one of the two keys without the
    // other would make that load misread the password.
    s.SetPasswordCrypt(true);
    c.writeFlag("PasswordCrypt", true);
    c.writeText("Password", CamPasswords::Encrypt(s.Password()));
    c.writeInteger("FramePause", s.FramePause());
    c.writeInteger("ImageTimeOut", s.ImageTimeOut());
    c.writeFlag("DropFrames", s.DropFrames());
    c.writeInteger("ResponseType", s.ResponseType());
    c.writeFlag("UseProxy", s.UseProxy());
    c.writeText("ProxyHost", s.ProxyHost());
    c.writeInteger("ProxyPort", s.ProxyPort());
    c.writeFlag("ProxyBasicAuthorization", s.ProxyBasicAuthorization());
    c.writeText("ProxyUserName", s.ProxyUserName());
    // Same pairing of flag and encrypted text as for the camera password above.
    s.SetProxyPasswordCrypt(true);
    c.writeFlag("ProxyPasswordCrypt", true);
    c.writeText("ProxyPassword", CamPasswords::Encrypt(s.ProxyPassword()));
    c.writeText("HTTPVersion", s.HTTPVersion());
}

void writeVideoCaption(TIniFileEx &ini, CamSettings &s)
{
    Section v(ini, "Video");
    v.writeText("Caption", s.Caption());
    v.writeFlag("ShowCaption", s.ShowCaption());
    v.writeFlag("ShowDateTime", s.ShowDateTime());
    v.writeFlag("ShowFPS", s.ShowFPS());
    v.writeText("DateTimeFormatString", s.DateTimeFormatString());
    // Stored as words, not as enumeration numbers, so reordering TCaptionPosition or TCaptionAlign
    // does not change the meaning of existing files.
    v.writeText("CaptionPosition", positionWord(s.CaptionPosition()));
    v.writeText("CaptionAlign", alignWord(s.CaptionAlign()));
    v.writeInteger("CaptionBkColor", s.CaptionBkColor());
    v.writeFlag("CaptionTransparent", s.CaptionTransparent());
    v.writeFont("CaptionFont", s.CaptionFont());
}

void writeControl(TIniFileEx &ini, CamSettings &s)
{
    Section c(ini, "Control");
    c.writeFlag("UseJoystick", s.UseJoystick());
    c.writeText("CommandMethod", s.CommandMethod());
    c.writeFlag("EnableControlPanel", s.EnableControlPanel());
    c.writeIniFlag("InvertPTZ", s.InvertPTZ());
    // Goes through the same table and the same CommandPropertyName as readControl, so a command
    // added to the table is read and written without further changes.
    for (CommandProperty p : kCommandKeyOrder)
        c.writeText(CommandPropertyName(p), s.Command(p));
}

void writeVideoPicture(TIniFileEx &ini, CamSettings &s)
{
    Section v(ini, "Video");
    v.writeFlag("LiveVideo", s.LiveVideo());
    v.writeInteger("RotateAngle", s.RotateAngle());
    v.writeFlag("ReflectHorizontal", s.ReflectHorizontal());
    v.writeFlag("ReflectVertical", s.ReflectVertical());
}

void writePosition(TIniFileEx &ini, CamSettings &s)
{
    Section p(ini, "Position");
    const QRect bounds = s.Bounds();
    p.writeInteger("Left", bounds.left());
    p.writeInteger("Top", bounds.top());
    // Width and height are stored, not the right and bottom edges: QRect::right() is left + width
    // - 1, so a picture at 0 and 320 wide would give 319.
    p.writeInteger("Width", bounds.width());
    p.writeInteger("Height", bounds.height());
}

void writeTitles(TIniFileEx &ini, CamSettings &s)
{
    Section t(ini, "Titles");
    // First here although readTitles applies it last; values are looked up by key, so the order in
    // the file does not affect loading.
    t.writeIniFlag("ShowTitles", s.ShowTitles());
    t.writeIniFlag("RecordTitles", s.RecordTitles());
    t.writeInteger("TitlesChannelID", s.TitlesChannelID());
    t.writeFont("TitlesFont", s.TitlesFont());
    t.writeRect("TitlesRect", s.TitlesRect());
    t.writeText("TitlesServerIP", s.TitlesServerIP());
    t.writeInteger("TitlesServerPort", s.TitlesServerPort());
    t.writeText("TitlesServerLogin", s.TitlesServerLogin());
    // Counterpart of UnprotectTitlesPassword in readTitles; the settings object keeps the
    // unprotected text.
    t.writeText("TitlesServerPass", CamPasswords::ProtectTitlesPassword(s.TitlesServerPass()));
    t.writeIniFlag("TitlesServerSafePass", s.TitlesServerSafePass());
}

void writeMotion(TIniFileEx &ini, CamSettings &s)
{
    Section m(ini, "MotionDetector");
    // byteFlag reads the 0 or 1 written here just as flag would.
    m.writeFlag("MotionDetection", s.MotionDetection());
    m.writeFlag("ChangeFramePauseOnMotion", s.ChangeFramePauseOnMotion());
    m.writeInteger("FramePauseOnMotion", s.FramePauseOnMotion());
    m.writeInteger("ReturnFramePauseTime", s.ReturnFramePauseTime());
}

void writeRecording(TIniFileEx &ini, CamSettings &s)
{
    Section r(ini, "Recording");
    r.writeText("RecordDir", s.RecordDir());
    r.writeText("RecordDirNameFormat", s.RecordDirNameFormat());
    r.writeFlag("EnableRecording", s.EnableRecording());
    r.writeInteger("RecordEveryFrame", s.RecordEveryFrame());
    r.writeFlag("CloseSceneIfTimeOut", s.CloseSceneIfTimeOut());
    r.writeFlag("UseMinDiskFreeSpace", s.UseMinDiskFreeSpace());
    r.writeInteger("MinDiskFreeSpace", s.MinDiskFreeSpace());
    r.writeFlag("UseMaxCameraUsedDiskSpace", s.UseMaxCameraUsedDiskSpace());
    r.writeInteger("MaxCameraUsedDiskSpace", s.MaxCameraUsedDiskSpace());
    r.writeFlag("UseMaxSceneAge", s.UseMaxSceneAge());
    r.writeInteger("MaxSceneAge", s.MaxSceneAge());
    r.writeFlag("UseNoMotionInterval", s.UseNoMotionInterval());
    r.writeInteger("NoMotionInterval", s.NoMotionInterval());
    r.writeFlag("UseMaxSceneSize", s.UseMaxSceneSize());
    // Written unconditionally, so after a save the key exists and the next load takes the size
    // from the file.
    r.writeInteger("MaxSceneSize", s.MaxSceneSize());
    r.writeFlag("UseMaxSceneDuration", s.UseMaxSceneDuration());
    r.writeInteger("MaxSceneDuration", s.MaxSceneDuration());
    r.writeFlag("UsePostAlarmRecordingTime", s.UsePostAlarmRecordingTime());
    r.writeInteger("PostAlarmRecordingTime", s.PostAlarmRecordingTime());
    r.writeFlag("UsePreAlarmRecordingTime", s.UsePreAlarmRecordingTime());
    r.writeInteger("PreAlarmRecordingTime", s.PreAlarmRecordingTime());
    r.writeInteger("PreAlarmMaxBufferSize", s.PreAlarmMaxBufferSize());
}

} // namespace

void ReadSettings(TIniFileEx &ini, CamSettings &settings)
{
    // Set ahead of the sections, so the setters that follow already work on a settings object with
    // the right name.
    settings.SetCamName(ExtractFileNameNoExt(ini.FileName()));
    readGeneral(ini, settings);
    readConnection(ini, settings);
    readVideoCaption(ini, settings);
    readTitles(ini, settings);
    readControl(ini, settings);
    readVideoPicture(ini, settings);
    readPosition(ini, settings);
    readMotion(ini, settings);
    readRecording(ini, settings);
}

// The settings are not const because writeConnection raises their two password flags. An exception
// from a writer ends the run there: the sections before it are written, those after it are not.
void WriteSettings(TIniFileEx &ini, CamSettings &settings)
{
    writeGeneral(ini, settings);
    writeConnection(ini, settings);
    writeVideoCaption(ini, settings);
    writeControl(ini, settings);
    writeVideoPicture(ini, settings);
    writePosition(ini, settings);
    writeTitles(ini, settings);
    writeMotion(ini, settings);
    writeRecording(ini, settings);
}

bool Load(const QString &fileName, CamSettings &settings, TMotionDetector &detector, TSheduler &sheduler)
{
    // A missing file returns before anything is touched, so settings, detector and schedule keep
    // what they had.
    if (!QFileInfo::exists(fileName))
        return false;
    // A hundred and more keys: the file is read once, under its lock, for the control, the detector and
    // the schedule alike. Nothing is committed, so nothing is written.
    TIniFileEx ini(fileName);
    TIniFileEx::Update loaded(ini);
    ReadSettings(ini, settings);
    // Detector and schedule come after the settings and are reached once ReadSettings has returned
    // without an exception.
    detector.ReadFrom(loaded.PlainFile());
    sheduler.ReadFrom(loaded.PlainFile());
    return true;
}

void Save(const QString &fileName, CamSettings &settings, TMotionDetector &detector, TSheduler &sheduler)
{
    // Done before the INI object is opened, so that the first save of a camera finds its directory
    // in place.
    CreateDirectoryTree(QFileInfo(fileName).path());
    // A hundred and more keys: written one by one, each would rewrite (and flush) the whole file.
    TIniFileEx ini(fileName);
    // Covers the settings, the detector and the schedule, so their changes reach the file together
    // at Commit.
    TIniFileEx::Update update(ini);
    try {
        WriteSettings(ini, settings);
    } catch (const Exception &) {
        // The control's own keys stop at the failing write; the detector and the schedule still write.
    }
    detector.WriteTo(update.PlainFile());
    sheduler.WriteTo(update.PlainFile());
    // Comes after the three writers; a key written later would be missing from this update.
    update.Commit();
    // The writers above swallow their own failures; what reached the disk is what counts.
    const QByteArray staged = update.Bytes();
    QByteArray written;
    // The limit is one byte more than expected: with 1000 staged bytes up to 1001 are asked for,
    // so a file with something left over at its end does not pass as equal. A failed read and
    // differing contents are reported alike.
    if (!ReadRegularFile(fileName, staged.size() + 1, &written) || written != staged)
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(fileName));
}

} // namespace CamFile
