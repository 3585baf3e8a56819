/*
 * Checks how CamFile::ReadSettings and CamFile::WriteSettings carry a camera's settings between an
 * INI file and a control. The reading tests write a small .cam file, load it into a fresh
 * SettingsProbe and look at the getters or at the order of the effects the probe recorded. For
 * whole controls, snapshot makes a map of names and values and expectSame compares two such maps.
 * The saving tests load the file again or compare its text, the last one byte for byte, which
 * fixes key order, line ends and encoding.
 */
#include "control/CamFile.h"
#include "control/SettingsProbe.h"
#include "Cp1251.h"
#include "Exceptions.h"
#include "ExeDir.h"
#include "ini/IniFileEx.h"
#include "Printers.h"
#include "TempExeDir.h"
#include "util/StringUtils.h"

#include <QFile>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Given to HexXorEncode to work out what the password keys must hold after a save. It has to match
// the key WriteSettings enciphers with, or the comparisons of stored text in the password test
// fail.
const QString kKey = QStringLiteral("5A1C9E07B3D2486F0E9C7A15D3B8264E");

// Every setting the camera file carries, by name, so that two controls can be compared whole.
QVariantMap snapshot(const CamSettings &s)
{
    // The map leaves out PasswordCrypt and ProxyPasswordCrypt, which a save changes by itself; the
    // password test checks them. A new setting has to be added here as well as to setEverything,
    // or the round trip does not cover it.
    QVariantMap m;
    m[QStringLiteral("CamName")] = s.CamName();
    m[QStringLiteral("CamDescription")] = s.CamDescription();
    m[QStringLiteral("Logging")] = s.Logging();
    m[QStringLiteral("Autostart")] = s.Autostart();
    m[QStringLiteral("Host")] = s.Host();
    m[QStringLiteral("Port")] = s.Port();
    m[QStringLiteral("Path")] = s.Path();
    m[QStringLiteral("BasicAuthorization")] = s.BasicAuthorization();
    m[QStringLiteral("UserName")] = s.UserName();
    m[QStringLiteral("Password")] = s.Password();
    m[QStringLiteral("UseProxy")] = s.UseProxy();
    m[QStringLiteral("ProxyHost")] = s.ProxyHost();
    m[QStringLiteral("ProxyPort")] = s.ProxyPort();
    m[QStringLiteral("ProxyBasicAuthorization")] = s.ProxyBasicAuthorization();
    m[QStringLiteral("ProxyUserName")] = s.ProxyUserName();
    m[QStringLiteral("ProxyPassword")] = s.ProxyPassword();
    m[QStringLiteral("HTTPVersion")] = s.HTTPVersion();
    m[QStringLiteral("ResponseType")] = s.ResponseType();
    m[QStringLiteral("FramePause")] = s.FramePause();
    m[QStringLiteral("DropFrames")] = s.DropFrames();
    m[QStringLiteral("ImageTimeOut")] = s.ImageTimeOut();
    m[QStringLiteral("LiveVideo")] = s.LiveVideo();
    m[QStringLiteral("Caption")] = s.Caption();
    m[QStringLiteral("ShowCaption")] = s.ShowCaption();
    m[QStringLiteral("ShowDateTime")] = s.ShowDateTime();
    m[QStringLiteral("ShowFPS")] = s.ShowFPS();
    m[QStringLiteral("DateTimeFormatString")] = s.DateTimeFormatString();
    // Enums go in as int, a type QVariant compares and prints without any registration.
    m[QStringLiteral("CaptionPosition")] = int(s.CaptionPosition());
    m[QStringLiteral("CaptionAlign")] = int(s.CaptionAlign());
    m[QStringLiteral("CaptionBkColor")] = s.CaptionBkColor();
    m[QStringLiteral("CaptionTransparent")] = s.CaptionTransparent();
    // Fonts and the titles rectangle are compared in their text form, so a mismatch prints as
    // readable text.
    m[QStringLiteral("CaptionFont")] = FontToText(s.CaptionFont());
    m[QStringLiteral("RotateAngle")] = s.RotateAngle();
    m[QStringLiteral("ReflectHorizontal")] = s.ReflectHorizontal();
    m[QStringLiteral("ReflectVertical")] = s.ReflectVertical();
    m[QStringLiteral("ShowTitles")] = s.ShowTitles();
    m[QStringLiteral("RecordTitles")] = s.RecordTitles();
    m[QStringLiteral("TitlesChannelID")] = s.TitlesChannelID();
    m[QStringLiteral("TitlesFont")] = FontToText(s.TitlesFont());
    m[QStringLiteral("TitlesRect")] = RectToText(s.TitlesRect());
    m[QStringLiteral("TitlesServerIP")] = s.TitlesServerIP();
    m[QStringLiteral("TitlesServerPort")] = s.TitlesServerPort();
    m[QStringLiteral("TitlesServerLogin")] = s.TitlesServerLogin();
    m[QStringLiteral("TitlesServerPass")] = s.TitlesServerPass();
    m[QStringLiteral("TitlesServerSafePass")] = s.TitlesServerSafePass();
    m[QStringLiteral("UseJoystick")] = s.UseJoystick();
    m[QStringLiteral("EnableControlPanel")] = s.EnableControlPanel();
    m[QStringLiteral("InvertPTZ")] = s.InvertPTZ();
    m[QStringLiteral("CommandMethod")] = s.CommandMethod();
    // Commands are taken by index and named by CommandPropertyName, so a command added to the enum
    // and its count is compared without a change here.
    for (int i = 0; i < kCommandPropertyCount; ++i)
        m[CommandPropertyName(CommandProperty(i))] = s.Command(CommandProperty(i));
    // One entry here stands for four keys in the file: Left, Top, Width and Height of the Position
    // section.
    m[QStringLiteral("Bounds")] = s.Bounds();
    m[QStringLiteral("MotionDetection")] = s.MotionDetection();
    m[QStringLiteral("ChangeFramePauseOnMotion")] = s.ChangeFramePauseOnMotion();
    m[QStringLiteral("FramePauseOnMotion")] = s.FramePauseOnMotion();
    m[QStringLiteral("ReturnFramePauseTime")] = s.ReturnFramePauseTime();
    m[QStringLiteral("EnableRecording")] = s.EnableRecording();
    m[QStringLiteral("RecordDir")] = s.RecordDir();
    m[QStringLiteral("RecordDirNameFormat")] = s.RecordDirNameFormat();
    m[QStringLiteral("RecordEveryFrame")] = s.RecordEveryFrame();
    m[QStringLiteral("CloseSceneIfTimeOut")] = s.CloseSceneIfTimeOut();
    m[QStringLiteral("UseMinDiskFreeSpace")] = s.UseMinDiskFreeSpace();
    m[QStringLiteral("MinDiskFreeSpace")] = s.MinDiskFreeSpace();
    m[QStringLiteral("UseMaxCameraUsedDiskSpace")] = s.UseMaxCameraUsedDiskSpace();
    m[QStringLiteral("MaxCameraUsedDiskSpace")] = s.MaxCameraUsedDiskSpace();
    m[QStringLiteral("UseMaxSceneAge")] = s.UseMaxSceneAge();
    m[QStringLiteral("MaxSceneAge")] = s.MaxSceneAge();
    m[QStringLiteral("UseNoMotionInterval")] = s.UseNoMotionInterval();
    m[QStringLiteral("NoMotionInterval")] = s.NoMotionInterval();
    m[QStringLiteral("UseMaxSceneSize")] = s.UseMaxSceneSize();
    m[QStringLiteral("MaxSceneSize")] = s.MaxSceneSize();
    m[QStringLiteral("UseMaxSceneDuration")] = s.UseMaxSceneDuration();
    m[QStringLiteral("MaxSceneDuration")] = s.MaxSceneDuration();
    m[QStringLiteral("UsePreAlarmRecordingTime")] = s.UsePreAlarmRecordingTime();
    m[QStringLiteral("UsePostAlarmRecordingTime")] = s.UsePostAlarmRecordingTime();
    m[QStringLiteral("PostAlarmRecordingTime")] = s.PostAlarmRecordingTime();
    m[QStringLiteral("PreAlarmRecordingTime")] = s.PreAlarmRecordingTime();
    m[QStringLiteral("PreAlarmMaxBufferSize")] = s.PreAlarmMaxBufferSize();
    return m;
}

// Compares two snapshots entry by entry and names each setting that differs, where comparing the
// maps in one go would only say that something does.
void expectSame(const QVariantMap &actual, const QVariantMap &expected)
{
    // The key lists must agree first: value() on a missing key gives an invalid QVariant, which
    // would blur the cause. QVariantMap keeps its keys sorted, so the order of insertion does not
    // matter. A failed ASSERT leaves only this function, and the calling test goes on.
    ASSERT_EQ(actual.keys(), expected.keys());
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(actual.value(it.key()), it.value()) << it.key().toStdString();
}

// Fixture with the steps the tests share. GoogleTest builds a new one for each test, so every test
// has its own TempExeDir and sees no files from another.
class CamFileTest : public ::testing::Test
{
protected:
    // Returns the full path, ready for load. The text is turned into Windows-1251 first, the
    // encoding of camera files, so Cyrillic names and values can be written as they are.
    QString writeFile(const QString &name, const QString &text)
    {
        return m_exeDir.write(QStringLiteral("cfg/IPCams/") + name, toCp1251(text));
    }
    // Opens its own TIniFileEx for the one call, so the settings come from the file and not from
    // an object an earlier save used. An exception from ReadSettings passes through to the test.
    void load(const QString &path, CamSettings &s)
    {
        TIniFileEx ini(path);
        CamFile::ReadSettings(ini, s);
    }
    // Takes the control by non-const reference because saving also changes it: PasswordCrypt goes
    // from false to true when the password is written enciphered.
    void save(const QString &path, CamSettings &s)
    {
        TIniFileEx ini(path);
        CamFile::WriteSettings(ini, s);
    }
    // Reads one stored value as raw text, past CamFile, so a test sees what is in the file and not
    // what the setters make of it. The default <missing> tells an absent key from one that is
    // there but empty.
    QString read(const QString &path, const char *section, const char *key)
    {
        TIniFileEx ini(path);
        return ini.ReadString(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("<missing>"));
    }

    TempExeDir m_exeDir;
};

} // namespace

// Loads an empty file. The reader still goes through its settings and applies its own defaults,
// which are not always those a new control starts with; the test lists each difference.
TEST_F(CamFileTest, MissingSectionsGiveTheReaderDefaults)
{
    const QString path = writeFile(QStringLiteral("Door.cam"), QString());
    SettingsProbe s;
    load(path, s);
    // Starts from a fresh control, so that only the differences have to be spelled out below. A
    // change to another initial value then needs no edit here unless the reader's default stays
    // behind.
    QVariantMap expected = snapshot(SettingsProbe());
    // The reader's defaults where they differ from the control's initial values.
    expected[QStringLiteral("CamName")] = QStringLiteral("Door");
    // With no caption in the file the camera's name serves as caption, and the name is the file
    // name without its extension.
    expected[QStringLiteral("Caption")] = QStringLiteral("Door");
    expected[QStringLiteral("CloseSceneIfTimeOut")] = false;
    // A new control has 0 here, as the saved file in the last test shows, so a missing key and a
    // saved default load as different values.
    expected[QStringLiteral("ReturnFramePauseTime")] = 5;
    // This is 10 MiB, 10 * 1024 * 1024, while a new control holds 524288000, which is 500 MiB.
    expected[QStringLiteral("MinDiskFreeSpace")] = qint64(10485760);
    for (int i = 0; i < kCommandPropertyCount; ++i) {
        const auto p = CommandProperty(i);
        // The range test relies on the ten preset commands standing next to each other in the
        // enum. They default to "/" and the other commands to an empty string, even those a new
        // control starts with as "/", such as MoveUpCommand.
        const bool preset = p >= CommandProperty::Preset1Command && p <= CommandProperty::Preset10Command;
        expected[CommandPropertyName(p)] = preset ? QStringLiteral("/") : QString();
    }
    expectSame(snapshot(s), expected);
}

// The name is taken from the path alone: each file also says CamName=Other, and that must have no
// effect. Renaming the file is therefore what renames the camera.
TEST_F(CamFileTest, CamNameComesFromTheFileName)
{
    // The .cam ending goes first, then the first dot left becomes an underscore and later dots
    // stay: yard.gate.1.cam gives yard.gate.1 and then yard_gate.1. A name of blanks only falls
    // back to Camera, and a file without an extension keeps its whole name.
    const struct { const char *file; const char *name; } cases[] = {
        {"yard.gate.1.cam", "yard_gate.1"},
        {"192.168.0.20.cam", "192_168.0.20"},
        {"  .cam", "Camera"},
        {"Въезд.cam", "Въезд"},
        {"noext", "noext"},
    };
    for (const auto &c : cases) {
        const QString path = writeFile(QString::fromUtf8(c.file), QStringLiteral("[General]\r\nCamName=Other\r\n"));
        SettingsProbe s;
        load(path, s);
        EXPECT_EQ(s.CamName(), QString::fromUtf8(c.name)) << c.file;
        EXPECT_EQ(s.Caption(), QString::fromUtf8(c.name)) << "an empty caption becomes the name: " << c.file;
        // The caption falls back to the name, so the name has to be set before the other settings
        // are applied.
        EXPECT_EQ(s.effects.front(), SettingEffect::RenameCamera) << "the name goes first";
    }
}

namespace {

// One row of the table below: a single key written to a file, and the value the control must hold
// after loading it.
struct FileValueCase
{
    const char *section;
    const char *key;
    // Read as UTF-8, unlike section and key, because the caption row holds Cyrillic text.
    const char *value;
    // The rows pass generic lambdas; called through this signature their parameter is a const
    // CamSettings, so they can only use getters.
    std::function<QVariant(const CamSettings &)> get;
    // Must have the form the getter's QVariant has: enums are cast to int and the byte sizes to
    // qint64.
    QVariant expected;
};

} // namespace

// Loads one key at a time to show what the setters do with odd values. Some clamp: FramePause 1
// becomes 5 and 20000 becomes 10000. Others end at the initial value: PostAlarmRecordingTime takes
// 1000 and 10000 but turns 15000 into 2000, and MaxSceneSize 1048575, one byte under 1 MiB,
// becomes 1073741824. A number may be hexadecimal: $1F90 is 8080. Words must match in case, so
// CaptionAlign=RIGHT leaves the caption on the left.
TEST_F(CamFileTest, ValuesGoThroughTheSetters)
{
    // clang-format off
    const FileValueCase cases[] = {
        {"Connection", "Port", "0", [](auto &s) { return QVariant(s.Port()); }, 80},
        {"Connection", "Port", "70000", [](auto &s) { return QVariant(s.Port()); }, 80},
        {"Connection", "Port", "abc", [](auto &s) { return QVariant(s.Port()); }, 80},
        {"Connection", "Port", "$1F90", [](auto &s) { return QVariant(s.Port()); }, 8080},
        {"Connection", "ProxyPort", "0", [](auto &s) { return QVariant(s.ProxyPort()); }, 3128},
        {"Connection", "FramePause", "1", [](auto &s) { return QVariant(s.FramePause()); }, 5},
        {"Connection", "FramePause", "20000", [](auto &s) { return QVariant(s.FramePause()); }, 10000},
        {"Connection", "ImageTimeOut", "500", [](auto &s) { return QVariant(s.ImageTimeOut()); }, 1000},
        {"Connection", "ResponseType", "3", [](auto &s) { return QVariant(s.ResponseType()); }, 1},
        {"Connection", "HTTPVersion", "2.0", [](auto &s) { return QVariant(s.HTTPVersion()); }, QStringLiteral("1.0")},
        {"Connection", "Host", "", [](auto &s) { return QVariant(s.Host()); }, QStringLiteral("192.168.0.20")},
        {"Connection", "ProxyUsername", "squid", [](auto &s) { return QVariant(s.ProxyUserName()); }, QStringLiteral("squid")},
        {"Video", "RotateAngle", "45", [](auto &s) { return QVariant(s.RotateAngle()); }, 0},
        {"Video", "RotateAngle", "90", [](auto &s) { return QVariant(s.RotateAngle()); }, 90},
        {"Video", "CaptionPosition", "Center", [](auto &s) { return QVariant(int(s.CaptionPosition())); }, int(TCaptionPosition::cpTop)},
        {"Video", "CaptionPosition", "bottom", [](auto &s) { return QVariant(int(s.CaptionPosition())); }, int(TCaptionPosition::cpBottom)},
        {"Video", "CaptionAlign", "RIGHT", [](auto &s) { return QVariant(int(s.CaptionAlign())); }, int(TCaptionAlign::caLeft)},
        {"Video", "CaptionAlign", "center", [](auto &s) { return QVariant(int(s.CaptionAlign())); }, int(TCaptionAlign::caCenter)},
        {"Video", "Caption", "  Ворота ", [](auto &s) { return QVariant(s.Caption()); }, QStringLiteral("Ворота")},
        {"Control", "CommandMethod", "Post", [](auto &s) { return QVariant(s.CommandMethod()); }, QStringLiteral("GET")},
        {"Recording", "MaxSceneSize", "10737418240", [](auto &s) { return QVariant(s.MaxSceneSize()); }, qint64(1073741824)},
        {"Recording", "MaxSceneSize", "2147483648", [](auto &s) { return QVariant(s.MaxSceneSize()); }, qint64(2147483648LL)},
        {"Recording", "MaxSceneSize", "1048575", [](auto &s) { return QVariant(s.MaxSceneSize()); }, qint64(1073741824)},
        {"Recording", "MinDiskFreeSpace", "100", [](auto &s) { return QVariant(s.MinDiskFreeSpace()); }, qint64(1048576)},
        {"Recording", "MaxCameraUsedDiskSpace", "10737418240", [](auto &s) { return QVariant(s.MaxCameraUsedDiskSpace()); }, qint64(10737418240LL)},
        {"Recording", "PostAlarmRecordingTime", "15000", [](auto &s) { return QVariant(s.PostAlarmRecordingTime()); }, 2000},
        {"Recording", "PostAlarmRecordingTime", "1000", [](auto &s) { return QVariant(s.PostAlarmRecordingTime()); }, 1000},
        {"Recording", "PostAlarmRecordingTime", "10000", [](auto &s) { return QVariant(s.PostAlarmRecordingTime()); }, 10000},
        {"Recording", "RecordEveryFrame", "0", [](auto &s) { return QVariant(s.RecordEveryFrame()); }, 1},
        {"Recording", "MaxSceneAge", "-2", [](auto &s) { return QVariant(s.MaxSceneAge()); }, 1},
        {"Recording", "RecordDir", "/srv/video/", [](auto &s) { return QVariant(s.RecordDir()); }, QStringLiteral("/srv/video")},
        {"Recording", "PreAlarmRecordingTime", "3000", [](auto &s) { return QVariant(s.PreAlarmRecordingTime()); }, 3000},
        {"Recording", "PreAlarmMaxBufferSize", "2097152", [](auto &s) { return QVariant(s.PreAlarmMaxBufferSize()); }, qint64(2097152)},
        {"MotionDetector", "ReturnFramePauseTime", "100", [](auto &s) { return QVariant(s.ReturnFramePauseTime()); }, 60},
        {"MotionDetector", "FramePauseOnMotion", "3", [](auto &s) { return QVariant(s.FramePauseOnMotion()); }, 5},
        {"Position", "Width", "640", [](auto &s) { return QVariant(s.Bounds()); }, QRect(0, 0, 640, 240)},
        // The three Boolean forms: flags on only for 1, INI flags for any non-zero integer, and the two
        // detector switches for a value whose low byte is not 0.
        {"General", "Autostart", "2", [](auto &s) { return QVariant(s.Autostart()); }, false},
        {"General", "Autostart", "-1", [](auto &s) { return QVariant(s.Autostart()); }, false},
        {"General", "Logging", "1", [](auto &s) { return QVariant(s.Logging()); }, true},
        {"Connection", "DropFrames", "yes", [](auto &s) { return QVariant(s.DropFrames()); }, true},
        {"Connection", "DropFrames", "0", [](auto &s) { return QVariant(s.DropFrames()); }, false},
        {"Titles", "RecordTitles", "2", [](auto &s) { return QVariant(s.RecordTitles()); }, true},
        {"Titles", "TitlesServerSafePass", "0", [](auto &s) { return QVariant(s.TitlesServerSafePass()); }, false},
        {"Control", "InvertPTZ", "-1", [](auto &s) { return QVariant(s.InvertPTZ()); }, true},
        {"Control", "UseJoystick", "2", [](auto &s) { return QVariant(s.UseJoystick()); }, false},
        {"MotionDetector", "MotionDetection", "2", [](auto &s) { return QVariant(s.MotionDetection()); }, true},
        {"MotionDetector", "MotionDetection", "256", [](auto &s) { return QVariant(s.MotionDetection()); }, false},
        {"MotionDetector", "MotionDetection", "-1", [](auto &s) { return QVariant(s.MotionDetection()); }, true},
        {"MotionDetector", "ChangeFramePauseOnMotion", "257", [](auto &s) { return QVariant(s.ChangeFramePauseOnMotion()); }, true},
        {"MotionDetector", "ChangeFramePauseOnMotion", "512", [](auto &s) { return QVariant(s.ChangeFramePauseOnMotion()); }, false},
        // Fonts keep the fields a text leaves out or spoils; the rectangle takes the default's sides.
        {"Video", "CaptionFont", "Arial;12;bi;1;clRed;204", [](auto &s) { return QVariant(FontToText(s.CaptionFont())); }, QStringLiteral("Arial,12,BI,1,clRed,204")},
        {"Video", "CaptionFont", "Arial,x", [](auto &s) { return QVariant(FontToText(s.CaptionFont())); }, QStringLiteral("Arial,8,,0,clWhite,1")},
        {"Titles", "TitlesFont", ",16", [](auto &s) { return QVariant(FontToText(s.TitlesFont())); }, QStringLiteral("Courier New,16,,0,clYellow,1")},
        {"Titles", "TitlesRect", "{10, 20, 30, 40}", [](auto &s) { return QVariant(RectToText(s.TitlesRect())); }, QStringLiteral("[10,20,30,40]")},
        {"Titles", "TitlesRect", "10,20", [](auto &s) { return QVariant(RectToText(s.TitlesRect())); }, QStringLiteral("[10,0,400,300]")},
        {"Titles", "TitlesRect", "a,b,c,d", [](auto &s) { return QVariant(RectToText(s.TitlesRect())); }, QStringLiteral("[0,0,400,300]")},
    };
    // clang-format on
    for (const FileValueCase &c : cases) {
        // This form of arg fills the three markers in one pass, so a percent sign in a value would
        // not be taken for a marker.
        const QString path = writeFile(QStringLiteral("Case.cam"),
                                       QStringLiteral("[%1]\r\n%2=%3\r\n").arg(QString::fromLatin1(c.section), QString::fromLatin1(c.key), QString::fromUtf8(c.value)));
        // A fresh control for each row: many expected values are the initial ones, and a value
        // left from the row before would spoil them.
        SettingsProbe s;
        load(path, s);
        EXPECT_EQ(c.get(s), c.expected) << c.section << "/" << c.key << "=" << c.value << " gives " << c.get(s).toString().toStdString();
    }
}

TEST_F(CamFileTest, SectionAndKeyNamesIgnoreCase)
{
    const QString path = writeFile(QStringLiteral("Case.cam"), QStringLiteral("[CONNECTION]\r\nhost=10.0.0.5\r\nPORT=8081\r\n"));
    SettingsProbe s;
    load(path, s);
    EXPECT_EQ(s.Host(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(s.Port(), 8081);
}

// The two switches get opposite values, so reading one of them from the other's key would fail
// both checks.
TEST_F(CamFileTest, PostAndPreAlarmSwitches)
{
    const QString path = writeFile(QStringLiteral("Alarm.cam"),
                                   QStringLiteral("[Recording]\r\nUsePostAlarmRecordingTime=0\r\nUsePreAlarmRecordingTime=1\r\n"));
    SettingsProbe s;
    load(path, s);
    EXPECT_FALSE(s.UsePostAlarmRecordingTime());
    EXPECT_TRUE(s.UsePreAlarmRecordingTime());
}

// MaxSceneSize has no reader default: without the key the control keeps what it had, unlike
// MinDiskFreeSpace, which becomes 10485760.
TEST_F(CamFileTest, MissingMaxSceneSizeLeavesTheValue)
{
    const QString path = writeFile(QStringLiteral("Size.cam"), QStringLiteral("[Recording]\r\nUseMaxSceneSize=0\r\n"));
    SettingsProbe s;
    // The value has to be one the setter accepts and must differ from the initial 1073741824, or a
    // reset to that value would go unnoticed.
    s.SetMaxSceneSize(2000000);
    load(path, s);
    EXPECT_EQ(s.MaxSceneSize(), 2000000);
    EXPECT_FALSE(s.UseMaxSceneSize());
}

// The three byte sizes are strict, while an ordinary integer key is not: Port=abc loads as 80, but
// MinDiskFreeSpace=abc ends the load with EConvertError. Nothing is rolled back, so a caller that
// catches the exception holds a control that is partly loaded.
TEST_F(CamFileTest, A64BitKeyThatIsNoNumberStopsTheLoad)
{
    // Covers plain text, a number with a unit, a key with nothing after the equals sign, and a
    // number too large for 64 bits: the largest signed value is 9223372036854775807, one digit
    // shorter than the last row. An empty value counts as bad, whereas a missing MaxSceneSize key
    // is accepted.
    const struct { const char *key; const char *value; } cases[] = {
        {"MinDiskFreeSpace", "abc"},
        {"MinDiskFreeSpace", ""},
        {"MaxCameraUsedDiskSpace", "12MB"},
        {"MaxSceneSize", ""},
        {"MaxSceneSize", "99999999999999999999"},
    };
    for (const auto &c : cases) {
        // RecordEveryFrame comes before the three keys, MaxSceneDuration and PostAlarmRecordingTime after all of them.
        const QString path = writeFile(QStringLiteral("Bad.cam"),
                                       QStringLiteral("[Recording]\r\nRecordEveryFrame=4\r\n%1=%2\r\nMaxSceneDuration=3\r\nPostAlarmRecordingTime=5000\r\n")
                                           .arg(QString::fromLatin1(c.key), QString::fromLatin1(c.value)));
        SettingsProbe s;
        EXPECT_THROW(load(path, s), EConvertError) << c.key << "=" << c.value;
        EXPECT_EQ(s.RecordEveryFrame(), 4) << "keys before the bad one stay applied";
        // The file asks for 3, but the control still has its initial 60.
        EXPECT_EQ(s.MaxSceneDuration(), 60) << "keys after the bad one are not read";
        EXPECT_EQ(s.PostAlarmRecordingTime(), 2000);
    }
}

// Follows passwords from a hand-written file with clear text through a save and back. The crypt
// flags say how the value beside them is stored, and a save always writes the enciphered form.
TEST_F(CamFileTest, ClearPasswordsAreReadAndSavedEnciphered)
{
    const QString path = writeFile(QStringLiteral("Pw.cam"),
                                   QStringLiteral("[Connection]\r\nPasswordCrypt=0\r\nPassword=Secret1\r\n"
                                                  "ProxyPasswordCrypt=0\r\nProxyPassword=Прокси\r\n"
                                                  "[Titles]\r\nTitlesServerPass=tpass\r\n"));
    SettingsProbe s;
    load(path, s);
    EXPECT_EQ(s.Password(), QStringLiteral("Secret1"));
    EXPECT_EQ(s.ProxyPassword(), QStringLiteral("Прокси"));
    EXPECT_EQ(s.TitlesServerPass(), QStringLiteral("tpass"));
    // The flag follows the file on loading, so at this point the control still remembers that the
    // password came in clear text.
    EXPECT_FALSE(s.PasswordCrypt());

    save(path, s);
    // The save has switched the flags in the control too, so it agrees with the file just written.
    EXPECT_TRUE(s.PasswordCrypt());
    EXPECT_TRUE(s.ProxyPasswordCrypt());
    EXPECT_EQ(read(path, "Connection", "PasswordCrypt"), QStringLiteral("1"));
    EXPECT_EQ(read(path, "Connection", "Password"), HexXorEncode(kKey, QStringLiteral("Secret1")));
    // Each character takes two hex digits, so the seven characters of Secret1 make 14.
    EXPECT_EQ(read(path, "Connection", "Password").size(), 2 * 7);
    EXPECT_EQ(read(path, "Connection", "ProxyPasswordCrypt"), QStringLiteral("1"));
    EXPECT_EQ(read(path, "Connection", "ProxyPassword"), HexXorEncode(kKey, QStringLiteral("Прокси")));
    // The titles password has no crypt key of its own. The mark {hx} at the start of the value
    // says that it is enciphered, and text without the mark, such as tpass above, is read as it
    // stands.
    const QString titlesStored = read(path, "Titles", "TitlesServerPass");
    EXPECT_TRUE(titlesStored.startsWith(QStringLiteral("{hx}")));
    // Takes the whole file as bytes, so a clear password would be found under any key. The QFile
    // is local to the lambda and closes before the file is loaded again.
    const QByteArray bytes = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    EXPECT_FALSE(bytes.contains("Secret1"));
    EXPECT_FALSE(bytes.contains("tpass"));
    // Searched for in Windows-1251, since a UTF-8 search could never match Cyrillic text in this
    // file.
    EXPECT_FALSE(bytes.contains(toCp1251(QStringLiteral("Прокси"))));

    // A new control, so the passwords can only come from the enciphered values in the file.
    SettingsProbe again;
    load(path, again);
    EXPECT_EQ(again.Password(), QStringLiteral("Secret1"));
    EXPECT_EQ(again.ProxyPassword(), QStringLiteral("Прокси"));
    EXPECT_EQ(again.TitlesServerPass(), QStringLiteral("tpass"));
}

// Once ShowTitles is applied, the server's address, port and password must already be in place.
// The probe looks at them at the very moment the effect arrives, which a check after the load
// could not show.
TEST_F(CamFileTest, ShowTitlesIsAppliedAfterTheServerSettings)
{
    struct Probe : SettingsProbe
    {
        // Address, port and password as the control had them when ShowTitles was applied; stays
        // empty if that effect never comes.
        QString ipWhenShown;
        void ApplySetting(SettingEffect effect, const std::function<void()> &store) override
        {
            if (effect == SettingEffect::ShowTitles)
                ipWhenShown = TitlesServerIP() + QLatin1Char(':') + QString::number(TitlesServerPort()) + QLatin1Char(' ') + TitlesServerPass();
            // Handed on to the base, since this override replaces its handling and the setting
            // still has to be stored.
            SettingsProbe::ApplySetting(effect, store);
        }
    };
    // ShowTitles stands first in the file on purpose: the order has to come from the reader and
    // not from the lines.
    const QString path = writeFile(QStringLiteral("T.cam"),
                                   QStringLiteral("[Titles]\r\nShowTitles=1\r\nTitlesServerIP=10.1.1.1\r\nTitlesServerPort=4100\r\nTitlesServerPass=x\r\n"));
    Probe s;
    load(path, s);
    EXPECT_TRUE(s.ShowTitles());
    EXPECT_EQ(s.ipWhenShown, QStringLiteral("10.1.1.1:4100 x"));
}

// Checks the order in which the reader applies the recording settings: the switch first, then the
// folder, then the folder's name format. The probe's effects keep the order of the calls.
TEST_F(CamFileTest, RecordingSwitchesComeInTableOrder)
{
    const QString path = writeFile(QStringLiteral("Rec.cam"), QStringLiteral("[Recording]\r\nEnableRecording=1\r\nRecordDir=/srv/v\r\n"));
    SettingsProbe s;
    load(path, s);
    std::vector<SettingEffect> recording;
    // Loading applies many other settings too, so only the three effects of interest are kept, in
    // the order they came.
    for (SettingEffect e : s.effects) {
        if (e == SettingEffect::EnableRecording || e == SettingEffect::RecordFolder || e == SettingEffect::RecordFolderFormat)
            recording.push_back(e);
    }
    // The third effect is expected although the file has no RecordDirNameFormat key: a default
    // goes through the setter like a value from the file. The order is also not that of a saved
    // file, where RecordDir comes before EnableRecording.
    const std::vector<SettingEffect> expected = {SettingEffect::EnableRecording, SettingEffect::RecordFolder, SettingEffect::RecordFolderFormat};
    EXPECT_EQ(recording, expected);
}

namespace {

// Non-default values for every setting the file carries.
void setEverything(SettingsProbe &s)
{
    // Outer blanks, a semicolon, quotes and a line break are all awkward in an INI line, and the
    // round trip expects each of them back unchanged. CamName is not set in this function, because
    // it has to match the name of the file the caller uses.
    s.SetCamDescription(QStringLiteral(" У ворот; \"главная\"\r\nвторая строка "));
    s.SetLogging(true);
    s.SetAutostart(false);
    s.SetHost(QStringLiteral("10.0.0.5"));
    s.SetPort(8080);
    s.SetPath(QStringLiteral("/mjpg/video.mjpg?res=1"));
    s.SetBasicAuthorization(false);
    s.SetUserName(QStringLiteral("оператор"));
    s.SetPassword(QStringLiteral("p@ss:w/d"));
    s.SetUseProxy(true);
    s.SetProxyHost(QStringLiteral("proxy.local"));
    s.SetProxyPort(8888);
    s.SetProxyBasicAuthorization(false);
    s.SetProxyUserName(QStringLiteral("pu"));
    s.SetProxyPassword(QStringLiteral("pp"));
    s.SetHTTPVersion(QStringLiteral("1.1"));
    // Numbers here must lie in the range their setter accepts, or the control would hold a
    // corrected value, perhaps the initial one, and the check against a fresh control would fail.
    s.SetResponseType(2);
    s.SetFramePause(250);
    s.SetDropFrames(false);
    s.SetImageTimeOut(30000);
    s.SetLiveVideo(false);
    // The braces are plain text to the file and must come back as they are, not filled in.
    s.SetCaption(QStringLiteral("{HOST}:{PORT} {MODE}"));
    s.SetShowCaption(false);
    s.SetShowDateTime(false);
    s.SetShowFPS(false);
    s.SetDateTimeFormatString(QStringLiteral("dd.mm.yyyy hh:nn:ss"));
    s.SetCaptionPosition(TCaptionPosition::cpBottom);
    s.SetCaptionAlign(TCaptionAlign::caRight);
    s.SetCaptionBkColor(0x112233);
    s.SetCaptionTransparent(true);
    // The styles are mixed differently in the two fonts, so a style lost or swapped in the text
    // form shows up.
    s.SetCaptionFont(TextFont{QStringLiteral("Arial"), 12, true, true, false, true, FontPitch::Variable, QColor(255, 0, 0), 204});
    s.SetRotateAngle(180);
    s.SetReflectHorizontal(true);
    s.SetReflectVertical(true);
    s.SetRecordTitles(true);
    s.SetTitlesChannelID(7);
    s.SetTitlesFont(TextFont{QStringLiteral("Consolas"), 20, false, false, true, false, FontPitch::Fixed, QColor(1, 2, 3), 0});
    s.SetTitlesRect(EdgeRect{10, 20, 630, 470});
    // Set only to show that it is not saved: the round trip expects Titles to be empty after
    // loading.
    s.SetTitles(QStringLiteral("not stored"));
    s.SetTitlesServerIP(QStringLiteral("10.0.0.9"));
    s.SetTitlesServerPort(4006);
    s.SetTitlesServerLogin(QStringLiteral("titler"));
    s.SetTitlesServerPass(QStringLiteral("tp"));
    s.SetTitlesServerSafePass(false);
    s.SetShowTitles(true);
    s.SetUseJoystick(false);
    s.SetEnableControlPanel(false);
    s.SetInvertPTZ(true);
    s.SetCommandMethod(QStringLiteral("POST"));
    // The index makes each command's text unique, so two commands whose keys were mixed up would
    // be found.
    for (int i = 0; i < kCommandPropertyCount; ++i)
        s.SetCommand(CommandProperty(i), QStringLiteral("/cgi?c=%1").arg(i));
    s.SetBounds(QRect(5, 6, 640, 480));
    s.SetMotionDetection(true);
    s.SetChangeFramePauseOnMotion(true);
    s.SetFramePauseOnMotion(20);
    s.SetReturnFramePauseTime(9);
    s.SetEnableRecording(true);
    s.SetRecordDir(QStringLiteral("/srv/архив"));
    s.SetRecordDirNameFormat(QStringLiteral("yyyy\\mm\\dd"));
    s.SetRecordEveryFrame(3);
    s.SetCloseSceneIfTimeOut(false);
    s.SetUseMinDiskFreeSpace(true);
    // This is 5 GiB and does not fit in 32 bits, so a value cut short on the way to the file or
    // back would show.
    s.SetMinDiskFreeSpace(5368709120LL);
    s.SetUseMaxCameraUsedDiskSpace(true);
    s.SetMaxCameraUsedDiskSpace(10737418240LL);
    s.SetUseMaxSceneAge(false);
    s.SetMaxSceneAge(30);
    s.SetUseNoMotionInterval(true);
    s.SetNoMotionInterval(12);
    s.SetUseMaxSceneSize(false);
    // This is 2 to the power of 31, one more than a signed 32-bit integer can hold.
    s.SetMaxSceneSize(2147483648LL);
    s.SetUseMaxSceneDuration(false);
    s.SetMaxSceneDuration(15);
    s.SetUsePreAlarmRecordingTime(false);
    s.SetUsePostAlarmRecordingTime(false);
    // Inside the accepted span of 1000 to 10000; a value such as 15000 would turn into the initial
    // 2000 and test nothing.
    s.SetPostAlarmRecordingTime(7000);
    s.SetPreAlarmRecordingTime(5000);
    s.SetPreAlarmMaxBufferSize(8388608);
}

} // namespace

// Saves a control in which every compared setting was changed, loads the file into a new one and
// compares the two. A key that is written but not read, or read under another name, shows up as a
// difference.
TEST_F(CamFileTest, EveryKeySurvivesARoundTrip)
{
    const QString path = m_exeDir.filePath(QStringLiteral("cfg/IPCams/Въезд 2.cam"));
    // This test does not go through writeFile, so the folder has to be made before the save.
    QDir().mkpath(QFileInfo(path).path());
    SettingsProbe original;
    // Must equal the file name without .cam. The loader takes the name from the path, so any other
    // name would come back changed.
    original.SetCamName(QStringLiteral("Въезд 2"));
    setEverything(original);
    save(path, original);

    SettingsProbe loaded;
    load(path, loaded);
    EXPECT_EQ(loaded.Titles(), QString()) << "titles lines are not part of the file";
    // Taken from the control and not from the literals in setEverything, so a value its setter
    // adjusted is compared in its adjusted form.
    QVariantMap expected = snapshot(original);
    expectSame(snapshot(loaded), expected);
    // Nothing equals the initial values by chance: each compared value differs from a fresh control's.
    const QVariantMap fresh = snapshot(SettingsProbe());
    // Guards the test itself. A setting that is in snapshot but was forgotten in setEverything
    // would have its initial value on both sides and pass the comparison above; here it fails by
    // name.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_NE(fresh.value(it.key()), it.value()) << it.key().toStdString() << " is not exercised";
}

// Fixes the exact form of a saved file. A change in the order of sections or keys, in a key's
// spelling, in a number or font format or in an initial value breaks it, so such a change has to
// be made here as well.
TEST_F(CamFileTest, GoldenWindows1251File)
{
    const QString path = m_exeDir.filePath(QStringLiteral("cfg/IPCams/Въезд.cam"));
    QDir().mkpath(QFileInfo(path).path());
    SettingsProbe s;
    s.SetCamName(QStringLiteral("Въезд"));
    s.SetCamDescription(QStringLiteral("Главные ворота"));
    s.SetCaption(QStringLiteral("Ворота"));
    s.SetPassword(QStringLiteral("pw"));
    // This command is empty in a new control, as the other stop commands in the expected text are,
    // so the line shows that a set value lands under its own key.
    s.SetCommand(CommandProperty::ZoomInStopCommand, QStringLiteral("/zoom?stop"));
    s.SetRecordDir(QStringLiteral("/srv/video"));
    save(path, s);

    // The values not set above are the initial ones of a control. They need not match the reader's
    // defaults: CloseSceneIfTimeOut is saved as 1 but loads as false when the key is missing. The
    // password pw takes four hex digits, the empty proxy password leaves nothing after its equals
    // sign, and both have their crypt flag at 1.
    QString golden = QStringLiteral(
        "[General]\r\nCamName=Въезд\r\nAutostart=1\r\nLogging=0\r\nDescription=Главные ворота\r\n"
        "[Connection]\r\nHost=192.168.0.20\r\nPort=80\r\nBasicAuthorization=1\r\nPath=/video.cgi\r\nUsername=admin\r\n"
        "PasswordCrypt=1\r\nPassword=4536\r\nFramePause=5\r\nImageTimeOut=10000\r\nDropFrames=1\r\nResponseType=1\r\n"
        "UseProxy=0\r\nProxyHost=127.0.0.1\r\nProxyPort=3128\r\nProxyBasicAuthorization=1\r\nProxyUserName=proxyuser\r\n"
        "ProxyPasswordCrypt=1\r\nProxyPassword=\r\nHTTPVersion=1.0\r\n"
        "[Video]\r\nCaption=Ворота\r\nShowCaption=1\r\nShowDateTime=1\r\nShowFPS=1\r\nDateTimeFormatString=c\r\n"
        "CaptionPosition=top\r\nCaptionAlign=left\r\nCaptionBkColor=0\r\nCaptionTransparent=0\r\n"
        "CaptionFont=MS Sans Serif,8,,0,clWhite,1\r\n"
        "LiveVideo=1\r\nRotateAngle=0\r\nReflectHorizontal=0\r\nReflectVertical=0\r\n"
        "[Control]\r\nUseJoystick=1\r\nCommandMethod=GET\r\nEnableControlPanel=1\r\nInvertPTZ=0\r\n"
        "MoveUpCommand=/\r\nMoveDownCommand=/\r\nMoveLeftCommand=/\r\nMoveRightCommand=/\r\n"
        "MoveUpStopCommand=\r\nMoveDownStopCommand=\r\nMoveLeftStopCommand=\r\nMoveRightStopCommand=\r\n"
        "MoveCenterCommand=/\r\nZoomInCommand=/\r\nZoomOutCommand=/\r\nZoomInStopCommand=/zoom?stop\r\nZoomOutStopCommand=\r\n"
        "RestartCommand=/\r\nEnableOut1Command=/\r\nEnableOut2Command=/\r\nDisableOut1Command=/\r\nDisableOut2Command=/\r\n"
        "Preset1Command=/\r\nPreset2Command=/\r\nPreset3Command=/\r\nPreset4Command=/\r\nPreset5Command=/\r\n"
        "Preset6Command=/\r\nPreset7Command=/\r\nPreset8Command=/\r\nPreset9Command=/\r\nPreset10Command=/\r\n"
        "MoveXYCommand=/\r\nFocusNearCommand=/\r\nFocusFarCommand=/\r\nIrisMoreCommand=/\r\nIrisLessCommand=/\r\n"
        "AutoFocusCommand=/\r\nAutoIrisCommand=/\r\nModeDayCommand=/\r\nModeNightCommand=/\r\nModeAutoCommand=/\r\n"
        "[Position]\r\nLeft=0\r\nTop=0\r\nWidth=320\r\nHeight=240\r\n"
        "[Titles]\r\nShowTitles=0\r\nRecordTitles=0\r\nTitlesChannelID=1\r\n"
        "TitlesFont=Courier New,14,,0,clYellow,1\r\nTitlesRect=[0,0,400,300]\r\nTitlesServerIP=127.0.0.1\r\nTitlesServerPort=4005\r\n"
        "TitlesServerLogin=root\r\nTitlesServerPass={hx}%1\r\nTitlesServerSafePass=1\r\n"
        "[MotionDetector]\r\nMotionDetection=0\r\nChangeFramePauseOnMotion=0\r\nFramePauseOnMotion=5\r\nReturnFramePauseTime=0\r\n"
        "[Recording]\r\nRecordDir=/srv/video\r\nRecordDirNameFormat=yyyy-mm-dd\r\nEnableRecording=0\r\nRecordEveryFrame=1\r\n"
        "CloseSceneIfTimeOut=1\r\nUseMinDiskFreeSpace=0\r\nMinDiskFreeSpace=524288000\r\nUseMaxCameraUsedDiskSpace=0\r\n"
        "MaxCameraUsedDiskSpace=524288000\r\nUseMaxSceneAge=1\r\nMaxSceneAge=7\r\nUseNoMotionInterval=0\r\nNoMotionInterval=5\r\n"
        "UseMaxSceneSize=1\r\nMaxSceneSize=1073741824\r\nUseMaxSceneDuration=1\r\nMaxSceneDuration=60\r\n"
        "UsePostAlarmRecordingTime=1\r\nPostAlarmRecordingTime=2000\r\nUsePreAlarmRecordingTime=1\r\n"
        "PreAlarmRecordingTime=2000\r\nPreAlarmMaxBufferSize=33554432\r\n");
    // "mulo" under the default key: m^5, u^A, l^1, o^C.
    golden = golden.arg(QStringLiteral("58345d2c"));
    QFile f(path);
    // Opened without the Text flag, so Qt leaves the line ends as they are and a missing carriage
    // return would be noticed. ASSERT stops the test here, as reading an unopened file would only
    // add a misleading mismatch.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), toCp1251(golden));
}
