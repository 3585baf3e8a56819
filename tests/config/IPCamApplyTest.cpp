// "Применить" of the camera editor page: what reaches the camera file, read back by the station's own
// reader; the conversions of every tab; renames; failed writes and unreadable files.
#include "CamPageFixture.h"
#include "Exceptions.h"
#include "FaultyFileOps.h"
#include "IniFiles.h"
#include "pages/camera/DVRShedulerBar.h"
#include "ui/IPCam2.h"

#include <QTabWidget>
#include <QTest>

#include <cerrno>

namespace {

// The tests write a camera file, open it in the editor page, change controls by object name, press
// apply and load the file again to compare values or raw bytes. Data passes through two
// conversions, file to control and control to file, and values the controls cannot hold come back
// trimmed or limited. The scripted ui collects the messages, so answers must be queued before the
// action that asks. FaultyFileOps makes a chosen file operation fail, to show what is left on disk
// and in the page, its node and its caption when an apply stops halfway.
const QString kPassword = QStringLiteral("Aa5Is1Kh8Ht2Og4Kd1De");  // 20 characters, more than the field types

// Every setting of a camera off its default, keys the page shows nowhere included.
void setEveryKeyOffItsDefault(TCamFileSettings &cam, const QString &records, const QString &mask)
{
    cam.SetAutostart(false);
    cam.SetLogging(true);
    cam.SetCamDescription(QStringLiteral("Въезд со стороны склада"));
    cam.SetHost(QStringLiteral("10.1.2.3"));
    cam.SetPort(8081);
    cam.SetPath(QStringLiteral("/mjpg/video.mjpg"));
    cam.SetBasicAuthorization(false);
    cam.SetUserName(QStringLiteral("оператор"));
    cam.SetPassword(kPassword);
    cam.SetUseProxy(true);
    cam.SetProxyHost(QStringLiteral("proxy.local"));
    cam.SetProxyPort(8080);
    cam.SetProxyBasicAuthorization(false);
    cam.SetProxyUserName(QStringLiteral("puser"));
    cam.SetProxyPassword(QStringLiteral("psecret"));
    cam.SetHTTPVersion(QStringLiteral("1.1"));
    cam.SetResponseType(2);
    cam.SetFramePause(150);
    cam.SetDropFrames(false);
    cam.SetImageTimeOut(15000);

    cam.SetLiveVideo(false);
    cam.SetCaption(QStringLiteral("Въезд, север"));
    cam.SetShowCaption(false);
    cam.SetShowDateTime(false);
    cam.SetShowFPS(false);
    // The file's own default "c" is none of the page's formats: it is shown, and written, as the first.
    cam.SetDateTimeFormatString(QStringLiteral("c"));
    cam.SetCaptionPosition(TCaptionPosition::cpBottom);
    cam.SetCaptionAlign(TCaptionAlign::caRight);
    cam.SetCaptionBkColor(int(0x8000000F));  // a system colour: kept as its value
    cam.SetCaptionTransparent(true);
    TextFont caption;
    caption.name = QStringLiteral("Tahoma");
    caption.size = 11;
    caption.bold = caption.italic = caption.underline = caption.strikeOut = true;
    caption.pitch = FontPitch::Variable;
    caption.color = QColor(0x10, 0x20, 0x30);
    caption.charset = 204;
    cam.SetCaptionFont(caption);
    cam.SetRotateAngle(270);
    cam.SetReflectHorizontal(true);
    cam.SetReflectVertical(true);

    cam.SetShowTitles(true);
    cam.SetRecordTitles(true);
    cam.SetTitlesChannelID(7);
    TextFont titles;
    titles.name = QStringLiteral("Arial");
    titles.size = 18;
    titles.color = Qt::cyan;
    titles.charset = 238;
    cam.SetTitlesFont(titles);
    // The four numbers are edges, not a position and a size: left 10, top 20, right 330, bottom
    // 260, which makes an area 320 wide and 240 high.
    cam.SetTitlesRect({10, 20, 330, 260});
    // The titles client of the station's reader starts at once: a closed port on this machine.
    cam.SetTitlesServerIP(QStringLiteral("127.0.0.1"));
    cam.SetTitlesServerPort(9);
    cam.SetTitlesServerLogin(QStringLiteral("titles"));
    cam.SetTitlesServerPass(QStringLiteral("тайна титров"));
    cam.SetTitlesServerSafePass(false);

    cam.SetUseJoystick(false);
    cam.SetEnableControlPanel(false);
    cam.SetInvertPTZ(true);
    cam.SetCommandMethod(QStringLiteral("POST"));
    // Each command carries its own index, so the first is "/cgi/ptz?c=0". Two commands swapped on
    // the way through the page would then change the bytes of the file.
    for (int i = 0; i < kCommandPropertyCount; ++i)
        cam.SetCommand(CommandProperty(i), QStringLiteral("/cgi/ptz?c=%1").arg(i));

    cam.SetMotionDetection(true);
    cam.SetChangeFramePauseOnMotion(true);
    cam.SetFramePauseOnMotion(400);
    cam.SetReturnFramePauseTime(12);

    cam.SetEnableRecording(true);
    cam.SetRecordDir(records);
    cam.SetRecordDirNameFormat(QStringLiteral("yyyy.mm.dd"));
    cam.SetRecordEveryFrame(3);
    cam.SetCloseSceneIfTimeOut(false);
    cam.SetUseMinDiskFreeSpace(true);
    // Disk limits are stored in bytes but shown in megabytes. A whole multiple, here 20 * 1048576
    // = 20971520, survives that round trip, so the unchanged apply can be compared byte for byte.
    cam.SetMinDiskFreeSpace(20 * 1048576LL);
    cam.SetUseMaxCameraUsedDiskSpace(true);
    cam.SetMaxCameraUsedDiskSpace(1000 * 1048576LL);
    cam.SetUseMaxSceneAge(false);
    cam.SetMaxSceneAge(5000);        // beyond the slider: written back as its end
    cam.SetUseNoMotionInterval(true);
    cam.SetNoMotionInterval(900);    // likewise
    cam.SetUseMaxSceneSize(false);
    cam.SetMaxSceneSize(100 * 1048576LL);
    cam.SetUseMaxSceneDuration(false);
    cam.SetMaxSceneDuration(90);
    cam.SetUsePreAlarmRecordingTime(false);
    cam.SetUsePostAlarmRecordingTime(false);
    // Both alarm times are whole seconds in milliseconds. The sliders count seconds, and a
    // remainder such as the 500 in 5500 would not be shown.
    cam.SetPostAlarmRecordingTime(7000);
    cam.SetPreAlarmRecordingTime(9000);
    cam.SetPreAlarmMaxBufferSize(64 * 1048576LL);
    cam.SetBounds(QRect(5, 6, 640, 480));

    TMotionDetector &detector = cam.MotionDetector();
    detector.SetColumns(20);
    detector.SetRows(15);
    // The slider for this value works in tenths, so 12.5 becomes 125 and returns exactly. A second
    // decimal would be lost; the threshold of 2.5 below is chosen the same way.
    detector.SetGlobalSensitivity(12.5);
    detector.AnalyzeEveryFrame = 4;
    detector.ShowMotionInfo = false;
    detector.ShowGrid = true;
    detector.ShowMask = true;
    detector.SetThreshold(2.5);
    detector.SetMinBrightness(5);
    detector.SetMaxBrightness(90);
    detector.SetMaxIntensity(75);
    detector.SetAfterMotionInterval(3000);
    detector.SetMask(mask);

    TSheduler &sheduler = cam.Sheduler();
    sheduler.Active = true;
    sheduler.Items.AddItem(1, jtRecord, QTime(8, 0), QTime(18, 0));
    sheduler.Items.AddItem(3, jtConnect, QTime(0, 0), QTime(23, 59, 59));
    // Jobs the page cannot draw: shown and written back as they are.
    sheduler.Items.AddItem(6, jtAlarmNoRecord, QTime(1, 0), QTime(2, 0));
    sheduler.Items.AddItem(7, jtRecordAndAlarm, QTime(3, 0), QTime(4, 30));
}

// The file as another object of its class writes it again over a copy of it (a camera's name comes from
// its file's name, and keys the writer does not know stay where they are).
template <typename T>
QByteArray rewrittenBy(T &object, const QString &file, const QString &folder)
{
    QDir().mkpath(folder);
    const QString again = QDir(folder).filePath(QFileInfo(file).fileName());
    // QFile::copy refuses to overwrite an existing file, so a copy left by an earlier call has to
    // go first.
    QFile::remove(again);
    QFile::copy(file, again);
    object.LoadFromFile(file);
    object.SaveToFile(again);
    QFile f(again);
    // A file that cannot be opened gives an empty array, which makes the caller's comparison with
    // the real bytes fail.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns the section as "key=value" strings in the order of the file, so one list comparison
// checks keys, values, order and the absence of extra keys. An empty schedule gives just
// "Active=0".
QStringList sectionKeys(const QString &file, const QString &section)
{
    IniFile ini(file);
    return ini.ReadSectionValues(section);
}

class IPCamApplyTest : public CamPageFixture
{
protected:
    // The messages gathered so far are printed when the check fails, which tells why an apply was
    // refused. They pile up until ForgetRequests, so the check covers everything since the test
    // began or since that call.
    void expectNoMessages() const
    {
        EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join(QLatin1Char('\n')).toStdString();
    }
};

// The whole file is compared, not chosen values, so a key the page forgets, reorders or reformats
// fails the test even if nobody listed it here.
TEST_F(IPCamApplyTest, ApplyingUnchangedKeepsTheFileButForTheShownConversions)
{
    const QString mask = write(QStringLiteral("mask.bmp"), QByteArray("BM"));
    const QString records = path(QStringLiteral("records"));
    const QString file = writeCam(QStringLiteral("Вход"), [&](TCamFileSettings &cam) { setEveryKeyOffItsDefault(cam, records, mask); },
                                  "[General]\r\nUnknownKey=keep me\r\n[Extra]\r\nKeep=yes\r\n");
    const QByteArray before = camBytes(QStringLiteral("Вход"));
    // Makes sure the foreign key is in the file before the page touches it; otherwise its survival
    // later would prove nothing.
    ASSERT_TRUE(before.contains("UnknownKey=keep me\r\n"));

    open(file);
    // Values beyond the sliders show at their ends; the format "c" as the first item.
    EXPECT_EQ(slider("scrlbrDays")->value(), 3000);
    EXPECT_EQ(slider("scrlbrNoMotionInterval")->value(), 600);
    EXPECT_EQ(combo("cmbxDateTimeFormat")->currentIndex(), 0);
    EXPECT_EQ(page->Sheduler().Items.Count(), 4);
    EXPECT_TRUE(check("chbxEnableSheduler")->isChecked());
    apply();
    expectNoMessages();

    // The expectation starts from the bytes before the apply and differs in three keys. All else,
    // the foreign key and the [Extra] section included, has to come back as it was.
    QByteArray expected = before;
    for (const auto &[from, to] : {std::pair{"DateTimeFormatString=c\r\n", "DateTimeFormatString=dd/mm/yyyy hh:nn:ss\r\n"},
                                   std::pair{"MaxSceneAge=5000\r\n", "MaxSceneAge=3000\r\n"},
                                   std::pair{"NoMotionInterval=900\r\n", "NoMotionInterval=600\r\n"}}) {
        // QByteArray::replace does nothing when the text is not found, so a changed default or
        // spelling would go unnoticed without this check.
        ASSERT_TRUE(expected.contains(from)) << from;
        expected.replace(from, to);
    }
    const QByteArray after = camBytes(QStringLiteral("Вход"));
    EXPECT_EQ(after, expected);

    // The station's reader takes every value back: it writes the same bytes again.
    TIPCam2 station;
    // The station's class loads the applied file and saves it over a copy. Equal bytes mean that
    // no value was refused or altered by that reader; the checks below then look at single values
    // through its own accessors.
    EXPECT_EQ(rewrittenBy(station, file, path(QStringLiteral("again"))), after);
    EXPECT_EQ(station.Password(), kPassword);
    EXPECT_TRUE(station.Logging());
    EXPECT_EQ(station.CamDescription(), QStringLiteral("Въезд со стороны склада"));
    EXPECT_FALSE(station.LiveVideo());
    EXPECT_EQ(station.RecordDirNameFormat(), QStringLiteral("yyyy.mm.dd"));
    EXPECT_EQ(station.geometry(), QRect(5, 6, 640, 480));
    EXPECT_EQ(station.MotionDetector()->Mask(), mask);
    EXPECT_TRUE(station.MotionDetector()->ShowMask);
    EXPECT_EQ(station.MotionDetector()->AfterMotionInterval(), 3000);
    ASSERT_EQ(station.Sheduler()->Items.Count(), 4);
    // Index 3 is the fourth job added: day 7, from 3:00:00 to 4:30:00, and 5 as the number of
    // jtRecordAndAlarm. The page cannot draw this kind, so it shows that such jobs pass through
    // untouched.
    EXPECT_EQ(station.Sheduler()->Items.GetItem(3).ToText(), QStringLiteral("7 3:00:00 4:30:00 5"));
    EXPECT_EQ(station.MaxSceneAge(), 3000);
    station.SetShowTitles(false);

    // A second apply of the same page writes the same bytes once more.
    apply();
    expectNoMessages();
    EXPECT_EQ(camBytes(QStringLiteral("Вход")), after);
}

TEST_F(IPCamApplyTest, AMissingFileShowsTheDefaultsAndIsCreatedByApply)
{
    const QString file = camPath(QStringLiteral("Новая камера"));
    // The folder is made but the file is not, so open meets a path with nothing at it. That must
    // give a page with an enabled apply button, unlike a file that exists but cannot be read.
    QDir().mkpath(QFileInfo(file).path());
    open(file);
    EXPECT_EQ(edit("edtCamName")->text(), QStringLiteral("Новая камера"));
    EXPECT_EQ(edit("edtHost")->text(), QStringLiteral("192.168.0.20"));
    EXPECT_EQ(edit("edtPort")->text(), QStringLiteral("80"));
    EXPECT_EQ(edit("edtURI")->text(), QStringLiteral("/video.cgi"));
    EXPECT_EQ(page->Sheduler().Items.Count(), 0);
    EXPECT_FALSE(check("chbxEnableSheduler")->isChecked());
    EXPECT_TRUE(field<QPushButton>("btbtnApply")->isEnabled());
    apply();
    expectNoMessages();
    // The listing includes hidden names, so a temporary file left beside the new camera would fail
    // this comparison too.
    EXPECT_EQ(files(QLatin1String(kFolder)), QStringList{"Новая камера.cam"});
    const auto cam = load(file);
    EXPECT_EQ(cam->CamName(), QStringLiteral("Новая камера"));
    // An empty caption is written as the camera's name.
    EXPECT_EQ(cam->Caption(), QStringLiteral("Новая камера"));
    // With no jobs the section holds the switch alone; no Job line is written for an empty list.
    EXPECT_EQ(sectionKeys(file, QStringLiteral("Sheduler")), QStringList{"Active=0"});
}

TEST_F(IPCamApplyTest, ConnectionTabConversions)
{
    // The proxy starts switched off, so that the first pass can leave a bad proxy port in its
    // field. The time-out and proxy port are not set here, and the 10000 and 3128 checked below
    // are the defaults.
    const QString file = writeCam(QStringLiteral("Вход"), [](TCamFileSettings &cam) {
        cam.SetHTTPVersion(QStringLiteral("1.1"));
        cam.SetResponseType(2);
        cam.SetUseProxy(false);
        cam.SetAutostart(false);
    });
    open(file);
    EXPECT_EQ(combo("cmbxHTTPVersion")->currentIndex(), 1);
    EXPECT_TRUE(combo("cmbxHTTPVersion")->isEditable());
    // The list counts from 0 and the stored type from 1: type 2 is item 1, and choosing item 0
    // below is saved as 1.
    EXPECT_EQ(combo("cmbxResponseType")->currentIndex(), 1);
    EXPECT_EQ(combo("cmbxResponseType")->currentText(), QStringLiteral("Совместимость"));
    EXPECT_FALSE(check("chkbxAutostart")->isChecked());
    EXPECT_EQ(edit("edtTimeOut")->text(), QStringLiteral("10000"));
    EXPECT_EQ(edit("edtProxyPort")->text(), QStringLiteral("3128"));

    edit("edtHost")->setText(QStringLiteral("  cam.local  "));
    // The port is read as a decimal number, so the leading zeros vanish and 80 is stored.
    edit("edtPort")->setText(QStringLiteral("0080"));
    edit("edtURI")->setText(QStringLiteral(" /img.jpg "));
    // This list is editable, so text outside its items can be typed. "2.0" is not kept: the file
    // gets "1.0", as checked after the apply.
    combo("cmbxHTTPVersion")->setEditText(QStringLiteral("2.0"));
    combo("cmbxResponseType")->setCurrentIndex(0);
    edit("edtTimeOut")->setText(QStringLiteral(" 2500 "));
    edit("edtUserName")->setText(QStringLiteral(" admin2 "));
    edit("edtPassword")->setText(QStringLiteral(" secret "));
    edit("edtProxyPort")->setText(QStringLiteral("99999"));  // the proxy is off: converted, then the setter's
    slider("scrlbrFramePause")->setValue(40);
    check("chkbxDropFrames")->setChecked(false);
    check("chkbxAutostart")->setChecked(true);
    apply();
    expectNoMessages();
    const auto cam = load(file);
    EXPECT_EQ(cam->Host(), QStringLiteral("cam.local"));
    EXPECT_EQ(cam->Port(), 80);
    EXPECT_EQ(cam->Path(), QStringLiteral("/img.jpg"));
    EXPECT_EQ(cam->HTTPVersion(), QStringLiteral("1.0"));
    EXPECT_EQ(cam->ResponseType(), 1);
    EXPECT_EQ(cam->ImageTimeOut(), 2500);
    EXPECT_EQ(cam->UserName(), QStringLiteral("admin2"));
    EXPECT_EQ(cam->Password(), QStringLiteral("secret"));
    // 99999 is beyond the largest port, 65535, and the stored port stays 3128. Since the proxy is
    // off, the apply neither complains nor stops, and the other fields are still saved.
    EXPECT_EQ(cam->ProxyPort(), 3128);
    EXPECT_EQ(cam->FramePause(), 40);
    EXPECT_FALSE(cam->DropFrames());
    EXPECT_TRUE(cam->Autostart());

    // The page is opened anew from what the first pass wrote. This time the proxy is switched on,
    // so its fields have to hold usable values, and the second item of each list is the one
    // tested.
    open(file);
    combo("cmbxHTTPVersion")->setCurrentIndex(1);
    combo("cmbxResponseType")->setCurrentIndex(1);
    check("chkbxUseProxy")->setChecked(true);
    edit("edtProxyHost")->setText(QStringLiteral(" proxy "));
    edit("edtProxyPort")->setText(QStringLiteral("8080"));
    check("chkbxUseProxyAuth")->setChecked(false);
    edit("edtProxyUserName")->setText(QStringLiteral(" pu "));
    edit("edtProxyPassword")->setText(QStringLiteral(" pp "));
    apply();
    expectNoMessages();
    const auto again = load(file);
    EXPECT_EQ(again->HTTPVersion(), QStringLiteral("1.1"));
    EXPECT_EQ(again->ResponseType(), 2);
    EXPECT_TRUE(again->UseProxy());
    EXPECT_EQ(again->ProxyHost(), QStringLiteral("proxy"));
    EXPECT_EQ(again->ProxyPort(), 8080);
    EXPECT_FALSE(again->ProxyBasicAuthorization());
    EXPECT_EQ(again->ProxyUserName(), QStringLiteral("pu"));
    EXPECT_EQ(again->ProxyPassword(), QStringLiteral("pp"));
}

TEST_F(IPCamApplyTest, ViewTabConversions)
{
    const QString file = writeCam(QStringLiteral("Вход"), [](TCamFileSettings &cam) {
        cam.SetDateTimeFormatString(QStringLiteral("hh:nn"));
        cam.SetCaptionPosition(TCaptionPosition::cpCenter);
        cam.SetCaptionAlign(TCaptionAlign::caRight);
        cam.SetRotateAngle(180);
        cam.SetCaption(QStringLiteral("Подпись"));
    });
    open(file);
    EXPECT_EQ(combo("cmbxDateTimeFormat")->currentText(), QStringLiteral("hh:nn"));
    EXPECT_EQ(combo("cmbxPosition")->currentText(), QStringLiteral("Центр"));
    EXPECT_EQ(combo("cmbxAlign")->currentText(), QStringLiteral("Право"));
    EXPECT_EQ(combo("cmbxRotate")->currentText(), QStringLiteral("180"));
    EXPECT_EQ(edit("edtCaption")->text(), QStringLiteral("Подпись"));

    // The items are chosen by position, so the checks after the apply pin the order of each list:
    // here the third format is "dd/mm hh:nn:ss", and the second rotation below is 90 degrees.
    // Reordering a list without its conversion breaks them.
    combo("cmbxDateTimeFormat")->setCurrentIndex(2);
    combo("cmbxPosition")->setCurrentIndex(2);
    combo("cmbxAlign")->setCurrentIndex(0);
    combo("cmbxRotate")->setCurrentIndex(1);
    edit("edtCaption")->setText(QStringLiteral("   "));
    // The name is set first, so the empty caption becomes the new name.
    edit("edtCamName")->setText(QStringLiteral("Въезд"));
    check("chkbxShowCaption")->setChecked(false);
    check("chkbxTransp")->setChecked(true);
    check("chkbxShowDateTime")->setChecked(false);
    check("chkbxShowFPS")->setChecked(false);
    check("chkbxFlipVertical")->setChecked(true);
    check("chkbxFlipHorizontal")->setChecked(true);
    apply();
    expectNoMessages();
    // The apply also renamed the camera, so the result has to be read from the new path; the file
    // under the old name has been moved.
    const auto cam = load(camPath(QStringLiteral("Въезд")));
    EXPECT_EQ(cam->DateTimeFormatString(), QStringLiteral("dd/mm hh:nn:ss"));
    EXPECT_EQ(cam->CaptionPosition(), TCaptionPosition::cpBottom);
    EXPECT_EQ(cam->CaptionAlign(), TCaptionAlign::caLeft);
    EXPECT_EQ(cam->RotateAngle(), 90);
    EXPECT_EQ(cam->Caption(), QStringLiteral("Въезд"));
    EXPECT_FALSE(cam->ShowCaption());
    EXPECT_TRUE(cam->CaptionTransparent());
    EXPECT_FALSE(cam->ShowDateTime());
    EXPECT_FALSE(cam->ShowFPS());
    EXPECT_TRUE(cam->ReflectVertical());
    EXPECT_TRUE(cam->ReflectHorizontal());
}

TEST_F(IPCamApplyTest, RecordingAndMotionSlidersConvertBothWays)
{
    const QString file = writeCam(QStringLiteral("Вход"), [](TCamFileSettings &cam) {
        // The seeds are picked to meet each conversion at its edge: exact multiples, remainders
        // that are cut, and values beyond either end of a slider.
        cam.SetMaxSceneSize(1073741824);
        cam.SetMinDiskFreeSpace(10485760 + 5);      // not whole megabytes: shown cut to them
        cam.SetMaxCameraUsedDiskSpace(1099511627776LL);  // 1 TiB: beyond the slider
        cam.SetPreAlarmMaxBufferSize(33554432);
        cam.SetPreAlarmRecordingTime(5500);
        cam.SetPostAlarmRecordingTime(3000);
        cam.SetFramePauseOnMotion(20000);
        cam.MotionDetector().SetGlobalSensitivity(12.34);
        cam.MotionDetector().SetThreshold(0.1);
        cam.MotionDetector().SetMaxIntensity(0.5);  // below the slider's 1 %
    });
    open(file);
    // Sizes are divided by 1048576, times by 1000, and the sensitivity, threshold and intensity
    // are multiplied by 10. So 5500 ms shows as 5 and 12.34 as 123. Results outside a slider stop
    // at its end: 1 TiB would be 1048576 MB but shows as 204800, and an intensity of 0.5 would be
    // 5 but shows as 10.
    const struct { const char *name; int shown; } shown[] = {
        {"scrlbrMaxFileSize", 1024}, {"scrlbrFreeSpace", 10}, {"scrlbrUsedSpace", 204800}, {"scrlbrMaxBufferSize", 32},
        {"scrlbrPreAlarm", 5}, {"scrlbrPostAlarm", 3}, {"scrlbrNewFramePause", 10000}, {"scrlbrGlobalSensitivity", 123},
        {"scrlbrThreshold", 1}, {"scrlbrMaxIntensity", 10},
    };
    for (const auto &s : shown)
        EXPECT_EQ(slider(s.name)->value(), s.shown) << s.name;

    // 2048 MB is 2147483648 bytes, one more than a signed 32-bit number holds, so the conversion
    // back must multiply in 64 bits.
    slider("scrlbrMaxFileSize")->setValue(2048);
    slider("scrlbrFreeSpace")->setValue(102400);
    slider("scrlbrMaxBufferSize")->setValue(1024);
    // The pre-alarm time is moved although its checkbox is cleared further down. Both are saved:
    // switching a limit off does not discard its value.
    slider("scrlbrPreAlarm")->setValue(60);
    slider("scrlbrPostAlarm")->setValue(10);
    slider("scrlbrMaxIntensity")->setValue(1000);
    slider("scrlbrRecordFrame")->setValue(7);
    slider("scrlbrAnalyzeFrame")->setValue(9);
    slider("scrlbrNumXSegments")->setValue(255);
    slider("scrlbrNumYSegments")->setValue(2);
    slider("scrlbrNewFramePauseTime")->setValue(60);
    check("chkbxShowMotionInfo")->setChecked(false);
    check("chkbxShowGrid")->setChecked(true);
    check("chbxEnableMotionDetector")->setChecked(true);
    check("chkbxChangeFramePauseOnMotion")->setChecked(true);
    check("chkbxPreAlarm")->setChecked(false);
    check("chkbxEnableRecording")->setChecked(true);
    // The folder is typed with blanks at both ends and a closing slash. All of these are removed
    // before it is stored, as the comparison with the plain path shows.
    edit("edtRecordDir")->setText(QStringLiteral("  ") + path(QStringLiteral("rec")) + QStringLiteral("/ "));
    apply();
    expectNoMessages();
    const auto cam = load(file);
    EXPECT_EQ(cam->MaxSceneSize(), 2147483648LL);
    EXPECT_EQ(cam->MinDiskFreeSpace(), 107374182400LL);
    // This slider was never moved, yet the file changes: 1 TiB was limited to 204800 MB when
    // shown, and the apply writes 204800 * 1048576 = 214748364800.
    EXPECT_EQ(cam->MaxCameraUsedDiskSpace(), 214748364800LL);
    EXPECT_EQ(cam->PreAlarmMaxBufferSize(), 1073741824);
    EXPECT_EQ(cam->PreAlarmRecordingTime(), 60000);
    EXPECT_EQ(cam->PostAlarmRecordingTime(), 10000);
    EXPECT_FALSE(cam->UsePreAlarmRecordingTime());
    EXPECT_EQ(cam->RecordEveryFrame(), 7);
    // Also untouched by the test: the 20000 in the file was shown as the slider's end, 10000, and
    // is written back as that.
    EXPECT_EQ(cam->FramePauseOnMotion(), 10000);
    EXPECT_EQ(cam->ReturnFramePauseTime(), 60);
    EXPECT_TRUE(cam->MotionDetection());
    EXPECT_TRUE(cam->ChangeFramePauseOnMotion());
    EXPECT_TRUE(cam->EnableRecording());
    EXPECT_EQ(cam->RecordDir(), path(QStringLiteral("rec")));
    const TMotionDetector &d = cam->MotionDetector();
    // The sensitivity slider stayed at 123, which is written as 12.3; the second decimal of 12.34
    // is lost by opening and applying alone.
    EXPECT_DOUBLE_EQ(d.GlobalSensitivity(), 12.3);
    EXPECT_DOUBLE_EQ(d.Threshold(), 0.1);
    EXPECT_DOUBLE_EQ(d.MaxIntensity(), 100.0);
    EXPECT_EQ(d.AnalyzeEveryFrame, 9);
    EXPECT_EQ(d.Columns(), 255);
    EXPECT_EQ(d.Rows(), 2);
    EXPECT_FALSE(d.ShowMotionInfo);
    EXPECT_TRUE(d.ShowGrid);
}

TEST_F(IPCamApplyTest, CommandFieldsAndPtzSwitches)
{
    const QString file = writeCam(QStringLiteral("Вход"), [](TCamFileSettings &cam) {
        cam.SetCommandMethod(QStringLiteral("POST"));
        // Each command gets its own number, so a field bound to the wrong property shows the wrong
        // text instead of passing by chance.
        for (int i = 0; i < kCommandPropertyCount; ++i)
            cam.SetCommand(CommandProperty(i), QStringLiteral("/c%1").arg(i));
    });
    open(file);
    EXPECT_EQ(combo("cbbCommandMethod")->currentIndex(), 1);
    const struct { const char *field; CommandProperty property; } fields[] = {
        {"edtLeft", CommandProperty::MoveLeftCommand}, {"edtLeftStop", CommandProperty::MoveLeftStopCommand},
        {"edtRight", CommandProperty::MoveRightCommand}, {"edtRightStop", CommandProperty::MoveRightStopCommand},
        {"edtUp", CommandProperty::MoveUpCommand}, {"edtUpStop", CommandProperty::MoveUpStopCommand},
        {"edtDown", CommandProperty::MoveDownCommand}, {"edtDownStop", CommandProperty::MoveDownStopCommand},
        {"edtXY", CommandProperty::MoveXYCommand}, {"edtCenter", CommandProperty::MoveCenterCommand},
        {"edtIn", CommandProperty::ZoomInCommand}, {"edtInStop", CommandProperty::ZoomInStopCommand},
        {"edtOut", CommandProperty::ZoomOutCommand}, {"edtOutStop", CommandProperty::ZoomOutStopCommand},
        {"edtOut1Enable", CommandProperty::EnableOut1Command}, {"edtOut1Disable", CommandProperty::DisableOut1Command},
        {"edtOut2Enable", CommandProperty::EnableOut2Command}, {"edtOut2Disable", CommandProperty::DisableOut2Command},
        {"edtPreset1", CommandProperty::Preset1Command}, {"edtPreset10", CommandProperty::Preset10Command},
        {"edtFocusNear", CommandProperty::FocusNearCommand}, {"edtFocusFar", CommandProperty::FocusFarCommand},
        {"edtAutoFocus", CommandProperty::AutoFocusCommand}, {"edtIrisMore", CommandProperty::IrisMoreCommand},
        {"edtIrisLess", CommandProperty::IrisLessCommand}, {"edtAutoIris", CommandProperty::AutoIrisCommand},
        {"edtModeDay", CommandProperty::ModeDayCommand}, {"edtModeNight", CommandProperty::ModeNightCommand},
        {"edtModeAuto", CommandProperty::ModeAutoCommand}, {"edtReboot", CommandProperty::RestartCommand},
    };
    // The text read from the file is checked first and then replaced by one made from the field's
    // name. The loop after the apply uses that name to prove the way back: edtLeft must store
    // "/new/edtLeft", without the blanks around it.
    for (const auto &f : fields) {
        EXPECT_EQ(edit(f.field)->text(), QStringLiteral("/c%1").arg(int(f.property))) << f.field;
        edit(f.field)->setText(QStringLiteral("  /new/") + QString::fromLatin1(f.field) + QStringLiteral("  "));
    }
    // Every command has its field, and no field stands for two.
    QSet<QString> commandFields;
    // The table leaves out presets 2 to 9, so all line edits of the page are searched. Listed
    // fields now hold "/new/" texts and the others still hold their seeded "/c" texts. Object
    // names go into a set, so the count equals the number of commands only if each has a field
    // with a name of its own.
    for (const QLineEdit *e : page->findChildren<QLineEdit *>()) {
        if (e->text().startsWith(QLatin1String("/c")) || e->text().contains(QLatin1String("/new/")))
            commandFields << e->objectName();
    }
    EXPECT_EQ(commandFields.size(), kCommandPropertyCount);
    combo("cbbCommandMethod")->setCurrentIndex(0);
    check("chbxInvertPTZ")->setChecked(true);
    check("chbxUseJoysick")->setChecked(false);
    check("chbxShowControlPanel")->setChecked(false);
    apply();
    expectNoMessages();
    const auto cam = load(file);
    for (const auto &f : fields)
        EXPECT_EQ(cam->Command(f.property), QStringLiteral("/new/") + QString::fromLatin1(f.field)) << f.field;
    EXPECT_EQ(cam->CommandMethod(), QStringLiteral("GET"));
    EXPECT_TRUE(cam->InvertPTZ());
    EXPECT_FALSE(cam->UseJoystick());
    EXPECT_FALSE(cam->EnableControlPanel());
}

TEST_F(IPCamApplyTest, TitlesTabConversions)
{
    const QString file = writeCam(QStringLiteral("Вход"), [](TCamFileSettings &cam) {
        // Edges again: 110 - 10 and 220 - 20 are what the page shows as width 100 and height 200.
        cam.SetTitlesRect({10, 20, 110, 220});
        cam.SetTitlesServerIP(QStringLiteral(" 10.0.0.9 "));
        cam.SetTitlesChannelID(12);
        cam.SetRecordTitles(true);
    });
    open(file);
    const struct { const char *name; const char *text; } shown[] = {
        {"edtX", "10"}, {"edtY", "20"}, {"edtWidth", "100"}, {"edtHeight", "200"},
        {"edtTitlesSeverIP", " 10.0.0.9 "}, {"edtTitlesSeverPort", "4005"}, {"edtTitlesChannelID", "12"},
        {"edtTitlesSeverLogin", "root"}, {"edtTitlesSeverPass", "mulo"},
    };
    for (const auto &s : shown)
        EXPECT_EQ(edit(s.name)->text(), QString::fromUtf8(s.text)) << s.name;
    EXPECT_TRUE(check("chbxRecordTitles")->isChecked());
    EXPECT_TRUE(check("chbxSafePass")->isChecked());

    // The first four texts are X, Y, width and height, while the expected rectangle holds edges.
    // In the first case the right edge is 5 + 7 = 12 and the bottom 6 + 8 = 14. The last case
    // separates zero from empty: "0" is stored as port 0 and channel 0, where an empty text gives
    // 4005 and 1.
    const struct { const char *x, *y, *w, *h, *port, *channel; EdgeRect rect; int portValue, channelValue; } cases[] = {
        {"5", "6", "7", "8", "4010", "3", {5, 6, 12, 14}, 4010, 3},
        // An empty width or height gives a rectangle of no width or height at X, Y; empty numbers their defaults.
        {"5", "6", "", "", "", "", {5, 6, 5, 6}, 4005, 1},
        {"", "", "9", "9", "0", "0", {0, 0, 9, 9}, 0, 0},
    };
    for (const auto &c : cases) {
        // The file still holds the result of the previous round. All six fields are overwritten in
        // each round, so the cases do not depend on one another.
        open(file);
        edit("edtX")->setText(QString::fromLatin1(c.x));
        edit("edtY")->setText(QString::fromLatin1(c.y));
        edit("edtWidth")->setText(QString::fromLatin1(c.w));
        edit("edtHeight")->setText(QString::fromLatin1(c.h));
        edit("edtTitlesSeverPort")->setText(QString::fromLatin1(c.port));
        edit("edtTitlesChannelID")->setText(QString::fromLatin1(c.channel));
        apply();
        expectNoMessages();
        const auto cam = load(file);
        EXPECT_EQ(cam->TitlesRect(), c.rect) << c.x << c.w;
        EXPECT_EQ(cam->TitlesServerPort(), c.portValue);
        EXPECT_EQ(cam->TitlesChannelID(), c.channelValue);
        // The address goes as typed, blanks at its ends included.
        EXPECT_EQ(cam->TitlesServerIP(), QStringLiteral(" 10.0.0.9 "));
    }
    open(file);
    check("chbxShowTitles")->setChecked(true);
    check("chbxRecordTitles")->setChecked(false);
    check("chbxSafePass")->setChecked(false);
    // Blanks around the login and the password are kept on this tab, unlike those on the
    // connection tab, which are trimmed.
    edit("edtTitlesSeverLogin")->setText(QStringLiteral(" login "));
    edit("edtTitlesSeverPass")->setText(QStringLiteral(" pass "));
    apply();
    expectNoMessages();
    const auto cam = load(file);
    EXPECT_TRUE(cam->ShowTitles());
    EXPECT_FALSE(cam->RecordTitles());
    EXPECT_FALSE(cam->TitlesServerSafePass());
    EXPECT_EQ(cam->TitlesServerLogin(), QStringLiteral(" login "));
    EXPECT_EQ(cam->TitlesServerPass(), QStringLiteral(" pass "));
}

TEST_F(IPCamApplyTest, TheDrawnScheduleIsWrittenWithEveryApply)
{
    const QString file = writeCam(QStringLiteral("Вход"), [](TCamFileSettings &cam) {
        cam.Sheduler().Active = false;
        cam.Sheduler().Items.AddItem(2, jtRecordAndAlarm, QTime(1, 0), QTime(2, 0));
    });
    // A damaged line in the file reads as the default item.
    {
        QByteArray bytes = camBytes(QStringLiteral("Вход"));
        ASSERT_TRUE(bytes.contains("Job0=2 1:00:00 2:00:00 5"));
        // The added line lacks the seconds and the job number that the line before it has. It is
        // not dropped: it counts as an item and is later written out as "1 0:00:00 23:59:59 0".
        bytes.replace("Job0=2 1:00:00 2:00:00 5", "Job0=2 1:00:00 2:00:00 5\r\nJob1=4 12:00 13:00");
        write(QStringLiteral("cfg/IPCams/Вход.cam"), bytes);
    }
    open(file);
    EXPECT_FALSE(check("chbxEnableSheduler")->isChecked());
    ASSERT_EQ(page->Sheduler().Items.Count(), 2);
    TDVRShedulerBar *bar = page->ShedulerBar();
    // The tab with the schedule is made current before the mouse events are sent to its bar.
    field<QTabWidget>("pgctrlAddCam")->setCurrentIndex(8);
    // Wednesday and Thursday 1:00-2:00 by the detector: two rows at once.
    field<QRadioButton>("rbMotion")->click();
    // Positions are in the bar's own pixels. The full-day drag further down runs from x 20 to 476,
    // which is 456 / 24 = 19 pixels an hour, so 39 is 1:00 and 58 is 2:00. Going from y 70 to 100
    // reaches from the row of day 3 into that of day 4.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(39, 70));
    QTest::mouseMove(bar, QPoint(58, 100));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(58, 100));
    check("chbxEnableSheduler")->setChecked(true);
    apply();
    expectNoMessages();
    // The jobs from the file keep their places and the drawn ones follow, one for each row. The
    // last number is the kind of job: 5 was loaded from the file, and 3 is what the detector
    // button draws.
    const QStringList drawn{"Active=1", "Job0=2 1:00:00 2:00:00 5", "Job1=1 0:00:00 23:59:59 0", "Job2=3 1:00:00 2:00:00 3",
                            "Job3=4 1:00:00 2:00:00 3"};
    EXPECT_EQ(sectionKeys(file, QStringLiteral("Sheduler")), drawn);

    // Under a new name the schedule goes with the file: Sunday switched off all day.
    edit("edtCamName")->setText(QStringLiteral("Въезд"));
    field<QRadioButton>("rbDisable")->click();
    // The drag covers the whole width of one row. The right end, x 476, is stored as 23:59:59 and
    // not as 24:00, which a QTime cannot hold.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(20, 170));
    QTest::mouseMove(bar, QPoint(476, 170));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(476, 170));
    check("chbxEnableSheduler")->setChecked(false);
    apply();
    expectNoMessages();
    // The page keeps its list between applies, so the second file has all the earlier jobs under
    // the same numbers, one more at the end and a changed switch.
    QStringList renamed = drawn;
    renamed[0] = QStringLiteral("Active=0");
    renamed << QStringLiteral("Job4=7 0:00:00 23:59:59 0");
    EXPECT_EQ(sectionKeys(camPath(QStringLiteral("Въезд")), QStringLiteral("Sheduler")), renamed);
}

TEST_F(IPCamApplyTest, RenamesMoveTheFileAndTheNode)
{
    const QString first = writeCam(QStringLiteral("Вход"));
    TfrmIPCam &form = open(first);
    // A new name: the file is moved and written, the node and the header follow.
    edit("edtCamName")->setText(QStringLiteral(" Въезд "));
    // A setting is changed together with the name, to show that the apply writes the moved file
    // and does not stop at the move.
    slider("scrlbrDays")->setValue(11);
    apply();
    expectNoMessages();
    const QString second = camPath(QStringLiteral("Въезд"));
    EXPECT_EQ(files(QLatin1String(kFolder)), QStringList{"Въезд.cam"});
    EXPECT_EQ(load(second)->MaxSceneAge(), 11);
    EXPECT_EQ(form.FileName(), second);
    EXPECT_EQ(node->Path(), second);
    EXPECT_EQ(node->Caption(), QStringLiteral("Въезд"));
    ASSERT_EQ(captions->size(), 1);
    // Taking the entry out empties the record of caption changes, so the later check for 0 sees
    // just what the second apply would add.
    EXPECT_EQ(captions->takeFirst().at(0).toString(), QStringLiteral("Въезд"));
    // The name is also stored inside the file. It is read directly from the key here, because a
    // loaded camera takes its name from the file's name and would hide an old value.
    EXPECT_EQ(IniFile(second).ReadString(QStringLiteral("General"), QStringLiteral("CamName"), QString()), QStringLiteral("Въезд"));

    // A second apply under the new name: no uniqueness refusal, the same file written again.
    slider("scrlbrDays")->setValue(12);
    apply();
    expectNoMessages();
    EXPECT_EQ(files(QLatin1String(kFolder)), QStringList{"Въезд.cam"});
    EXPECT_EQ(load(second)->MaxSceneAge(), 12);
    EXPECT_EQ(captions->size(), 0);

    // And back again.
    edit("edtCamName")->setText(QStringLiteral("Вход"));
    apply();
    expectNoMessages();
    EXPECT_EQ(files(QLatin1String(kFolder)), QStringList{"Вход.cam"});
    EXPECT_EQ(node->Path(), first);
    EXPECT_EQ(node->Caption(), QStringLiteral("Вход"));
    // The slider was not touched before the way back, so the 12 shows that the earlier setting
    // survives another move.
    EXPECT_EQ(load(first)->MaxSceneAge(), 12);
}

TEST_F(IPCamApplyTest, AFailedMoveWritesNothing)
{
    const QString file = writeCam(QStringLiteral("Вход"));
    const QByteArray before = camBytes(QStringLiteral("Вход"));
    TfrmIPCam &form = open(file);
    FaultyFileOps ops;
    // The fault is set after the page has opened and hits the first move, which belongs to the
    // apply. The answer to the message is queued before the apply as well, because the message is
    // asked within it.
    ops.Fail(FileOps::Op::Move, 1, EACCES);
    edit("edtCamName")->setText(QStringLiteral("Въезд"));
    slider("scrlbrDays")->setValue(11);
    ui.AnswerMessage(MessageBox::Answer::Ok);
    apply();
    EXPECT_EQ(ui.Messages(), QStringList{"Ошибка сохранения параметров|Не удалось сохранить изменения!\n\rВозможно диск защищен "
                                          "от записи или недостаточно прав для изменения файла"});
    EXPECT_EQ(ui.Requests().front().icon, MessageBox::Icon::Error);
    EXPECT_EQ(files(QLatin1String(kFolder)), QStringList{"Вход.cam"});
    EXPECT_EQ(camBytes(QStringLiteral("Вход")), before);
    // The move comes first and its failure ends the apply. Had the write been tried anyway, a file
    // under the new name could appear beside the old one.
    EXPECT_EQ(ops.Count(FileOps::Op::Replace), 0);
    EXPECT_EQ(form.FileName(), file);
    EXPECT_EQ(node->Caption(), QStringLiteral("Вход"));
    EXPECT_EQ(captions->size(), 0);
}

TEST_F(IPCamApplyTest, AFailedWriteAfterTheMoveKeepsTheMovedFileWhole)
{
    const QString file = writeCam(QStringLiteral("Вход"));
    const QByteArray before = camBytes(QStringLiteral("Вход"));
    TfrmIPCam &form = open(file);
    FaultyFileOps ops;
    // Here the move succeeds and the write after it fails. The two are separate steps and the move
    // is not undone, so the file ends up under its new name with its old content.
    ops.Fail(FileOps::Op::Replace, 1, ENOSPC, 0);
    edit("edtCamName")->setText(QStringLiteral("Въезд"));
    slider("scrlbrDays")->setValue(11);
    ui.AnswerMessage(MessageBox::Answer::Ok);
    apply();
    EXPECT_EQ(ui.Messages(), QStringList{"Ошибка добавления камеры|Не удалось добавить камеру!\n\rВозможно на диске нет "
                                          "свободного места или диск защищен от записи"});
    EXPECT_EQ(files(QLatin1String(kFolder)), QStringList{"Въезд.cam"});
    EXPECT_EQ(camBytes(QStringLiteral("Въезд")), before);
    // The page, its node and the header follow the file where it now is.
    EXPECT_EQ(form.FileName(), camPath(QStringLiteral("Въезд")));
    EXPECT_EQ(node->Path(), camPath(QStringLiteral("Въезд")));
    EXPECT_EQ(node->Caption(), QStringLiteral("Въезд"));
    // The caption change is announced once even though the apply failed, because the file really
    // has a new name. Without it the header would go on showing a camera whose file is no longer
    // there.
    EXPECT_EQ(captions->size(), 1);
}

TEST_F(IPCamApplyTest, AFailedWriteLeavesThePreviousFileByteForByte)
{
    const QString file = writeCam(QStringLiteral("Вход"), [](TCamFileSettings &cam) {
        cam.Sheduler().Active = true;
        cam.Sheduler().Items.AddItem(1, jtRecord, QTime(8, 0), QTime(9, 0));
    });
    const QByteArray before = camBytes(QStringLiteral("Вход"));
    open(file);
    // A plain setting and the schedule's switch are both changed, so the byte comparison after the
    // failure covers both parts of the file.
    slider("scrlbrDays")->setValue(11);
    check("chbxEnableSheduler")->setChecked(false);
    {
        // The inner block limits the life of the fault: once it ends, the apply at the end of the
        // test meets a working disk.
        FaultyFileOps ops;
        ops.Fail(FileOps::Op::Replace, 1, ENOSPC, 0);
        ui.AnswerMessage(MessageBox::Answer::Ok);
        apply();
    }
    EXPECT_EQ(ui.Messages(), QStringList{"Ошибка добавления камеры|Не удалось добавить камеру!\n\rВозможно на диске нет "
                                          "свободного места или диск защищен от записи"});
    EXPECT_EQ(camBytes(QStringLiteral("Вход")), before);
    // Hidden names are listed too, so this also shows that the failed write left no temporary file
    // behind.
    EXPECT_EQ(files(QLatin1String(kFolder)), QStringList{"Вход.cam"});
    EXPECT_EQ(captions->size(), 0);
    // With the disk back, the same page writes.
    ui.ForgetRequests();
    // Nothing is typed again before this apply. The page has kept the edits through the failure,
    // and the 11 set earlier now reaches the file.
    apply();
    expectNoMessages();
    EXPECT_EQ(load(file)->MaxSceneAge(), 11);
}

TEST_F(IPCamApplyTest, AFileMovedAwayMeanwhileIsWrittenUnderThePagesName)
{
    const QString file = writeCam(QStringLiteral("Вход"));
    open(file);
    // Another program renames the file while the page is open.
    ASSERT_TRUE(QFile::rename(file, camPath(QStringLiteral("Чужая"))));
    // The name is changed as well, which would normally move the file. The file the page remembers
    // is gone, so there is nothing to move, and the one under the foreign name must stay where it
    // is.
    edit("edtCamName")->setText(QStringLiteral("Въезд"));
    apply();
    expectNoMessages();
    EXPECT_EQ(files(QLatin1String(kFolder)), (QStringList{"Въезд.cam", "Чужая.cam"}));
    EXPECT_EQ(node->Path(), camPath(QStringLiteral("Въезд")));
    // Deleted: the page writes it again under its own name, nothing is moved.
    QFile::remove(camPath(QStringLiteral("Въезд")));
    // The name is the same as in the last apply and the file is missing, so this takes the way of
    // a plain write that creates the file.
    apply();
    expectNoMessages();
    EXPECT_EQ(files(QLatin1String(kFolder)), (QStringList{"Въезд.cam", "Чужая.cam"}));
}

TEST_F(IPCamApplyTest, AnUnreadableFileLeavesThePageReadOnly)
{
    const QString file = writeCam(QStringLiteral("Вход"), [](TCamFileSettings &cam) { cam.SetMaxSceneAge(44); });
    QByteArray bytes = camBytes(QStringLiteral("Вход"));
    // A whole number is replaced by text that cannot be converted, which breaks the reading in the
    // middle of the file. The changed bytes are kept in the variable for the comparison at the
    // end.
    bytes.replace("MinDiskFreeSpace=524288000", "MinDiskFreeSpace=abc");
    write(QStringLiteral("cfg/IPCams/Вход.cam"), bytes);
    // The file is read while the page opens, so the answer has to be waiting before open is
    // called.
    ui.AnswerMessage(MessageBox::Answer::Ok);
    TfrmIPCam &form = open(file);
    ASSERT_EQ(ui.Messages().size(), 1);
    EXPECT_EQ(ui.Messages().front(), QStringLiteral("Ошибка|Ошибка чтения файла камеры Вход: 'abc' is not a valid integer value"));
    EXPECT_EQ(ui.Requests().front().icon, MessageBox::Icon::Error);
    EXPECT_TRUE(form.IsReadOnly());
    EXPECT_FALSE(field<QPushButton>("btbtnApply")->isEnabled());
    // The handler is called directly, past the disabled button. It has to refuse by itself: the
    // file keeps its bytes, damaged line included, and no second message appears.
    form.btbtnApplyClick();
    EXPECT_EQ(camBytes(QStringLiteral("Вход")), bytes);
    EXPECT_EQ(ui.Messages().size(), 1);
    // What was read before the bad key is shown; MaxSceneAge comes after it and keeps the default.
    EXPECT_EQ(slider("scrlbrDays")->value(), 7);
}

} // namespace
