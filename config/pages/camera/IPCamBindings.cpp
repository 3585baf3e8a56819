// Which control stands for which camera setting, and how its value goes there and back.
#include "pages/camera/IPCamForm.h"

#include "control/CamFileSettings.h"
#include "DelphiFormat.h"
#include "image/MotionDetector.h"
#include "pages/camera/CamPageRules.h"
#include "services/FieldFilters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>

using namespace CamPageRules;

namespace {

// A position beyond the slider's range shows at its nearer end.
void showPosition(QScrollBar *slider, qint64 position)
{
    // The clamp works in 64 bits before the value becomes an int, so a huge number from a file
    // ends at the maximum instead of wrapping round. With a range of 0 to 1000, a stored 5000
    // shows as 1000, and 1000 is what applyTo then writes. The slider's range must be set before
    // this call.
    slider->setValue(int(std::clamp<qint64>(position, slider->minimum(), slider->maximum())));
}

QString trimmed(const QLineEdit *edit)
{
    return edit->text().trimmed();
}

// A titles field as a number; the default when it holds none.
int numberOr(const QLineEdit *edit, int defaultValue)
{
    // Unlike the ports and the timeout in applyTo, a titles field without a number raises no
    // message; the default is taken silently.
    return DecimalInteger(edit->text()).value_or(defaultValue);
}

// A rectangle edge from a corner and a size, kept within the integers a file can hold.
int edge(int corner, int size)
{
    // The sum is made in 64 bits, where two ints cannot overflow. A corner of 2147483600 with a
    // size of 100 ends at 2147483647 instead of turning negative.
    return int(std::clamp<qint64>(qint64(corner) + size, INT_MIN, INT_MAX));
}

} // namespace

// Copies the settings into the controls, and the fonts and the caption colour into members of the
// page. Each conversion here has its reverse in applyTo, so a change to one side needs the same
// change on the other. The schedule is not part of cam: m_sheduler has to be filled before this
// runs, as FormShow does.
void TfrmIPCam::loadFrom(TCamFileSettings &cam)
{
    // "Соединение"
    SetFieldText(m_edtCamName, cam.CamName());
    m_chkbxAutostart->setChecked(cam.Autostart());
    SetFieldText(m_edtHost, cam.Host());
    SetFieldText(m_edtPort, QString::number(cam.Port()));
    SetFieldText(m_edtURI, cam.Path());
    // Only the exact text 1.0 picks the first entry; any other value, an empty one included, picks
    // the second. applyTo writes the text of the chosen entry.
    m_cmbxHTTPVersion->setCurrentIndex(cam.HTTPVersion() == QLatin1String("1.0") ? 0 : 1);
    showPosition(m_scrlbrFramePause, cam.FramePause());
    m_chkbxDropFrames->setChecked(cam.DropFrames());
    SetFieldText(m_edtTimeOut, QString::number(cam.ImageTimeOut()));
    // Type 1 is index 0 and everything else is index 1, which applyTo writes as 2. A stored 3
    // therefore becomes 2 once the page is applied.
    m_cmbxResponseType->setCurrentIndex(cam.ResponseType() == 1 ? 0 : 1);
    m_chkbxUseAuth->setChecked(cam.BasicAuthorization());
    SetFieldText(m_edtUserName, cam.UserName());
    SetFieldText(m_edtPassword, cam.Password());
    m_chkbxUseProxy->setChecked(cam.UseProxy());
    SetFieldText(m_edtProxyHost, cam.ProxyHost());
    SetFieldText(m_edtProxyPort, QString::number(cam.ProxyPort()));
    m_chkbxUseProxyAuth->setChecked(cam.ProxyBasicAuthorization());
    SetFieldText(m_edtProxyUserName, cam.ProxyUserName());
    SetFieldText(m_edtProxyPassword, cam.ProxyPassword());

    // "Вид"
    m_chkbxShowCaption->setChecked(cam.ShowCaption());
    m_edtCaption->setText(cam.Caption());
    // The list index is the enum's own number, so the entries must keep the enum's order. A value
    // from outside is pulled in: 7 shows as entry 2.
    m_cmbxPosition->setCurrentIndex(std::clamp(int(cam.CaptionPosition()), 0, 2));
    m_cmbxAlign->setCurrentIndex(std::clamp(int(cam.CaptionAlign()), 0, 2));
    m_chkbxTransp->setChecked(cam.CaptionTransparent());
    m_chkbxShowDateTime->setChecked(cam.ShowDateTime());
    m_cmbxDateTimeFormat->setCurrentIndex(DateTimeFormatIndex(cam.DateTimeFormatString()));
    m_chkbxShowFPS->setChecked(cam.ShowFPS());
    // Font and background colour have no field of their own. They wait in members, which the
    // dialogs replace, until applyTo writes them.
    m_captionFont = cam.CaptionFont();
    m_captionBkColor = cam.CaptionBkColor();
    m_chkbxFlipVertical->setChecked(cam.ReflectVertical());
    m_chkbxFlipHorizontal->setChecked(cam.ReflectHorizontal());
    m_cmbxRotate->setCurrentIndex(RotateAngleIndex(cam.RotateAngle()));

    // "Параметры записи"
    m_chkbxEnableRecording->setChecked(cam.EnableRecording());
    m_edtRecordDir->setText(cam.RecordDir());
    showPosition(m_scrlbrRecordFrame, cam.RecordEveryFrame());
    m_chkbxCloseSceneIfTimeOut->setChecked(cam.CloseSceneIfTimeOut());
    m_chkbxNoMotionInterval->setChecked(cam.UseNoMotionInterval());
    showPosition(m_scrlbrNoMotionInterval, cam.NoMotionInterval());
    m_chkbxMaxFileSize->setChecked(cam.UseMaxSceneSize());
    // Sizes pass through MegabytesPosition on the way in and MegabytesBytes on the way out, so the
    // slider's number is not the stored one.
    showPosition(m_scrlbrMaxFileSize, MegabytesPosition(cam.MaxSceneSize()));
    m_chkbxMaxRecordLong->setChecked(cam.UseMaxSceneDuration());
    showPosition(m_scrlbrMaxRecordLong, cam.MaxSceneDuration());
    m_chkbxPreAlarm->setChecked(cam.UsePreAlarmRecordingTime());
    // The setting is a thousand times the slider's unit and the remainder is dropped: 5500 shows
    // as 5 and goes back as 5000.
    showPosition(m_scrlbrPreAlarm, cam.PreAlarmRecordingTime() / 1000);
    m_chkbxPostAlarm->setChecked(cam.UsePostAlarmRecordingTime());
    showPosition(m_scrlbrPostAlarm, cam.PostAlarmRecordingTime() / 1000);
    showPosition(m_scrlbrMaxBufferSize, MegabytesPosition(cam.PreAlarmMaxBufferSize()));
    m_chkbxDays->setChecked(cam.UseMaxSceneAge());
    showPosition(m_scrlbrDays, cam.MaxSceneAge());
    m_chkbxFreeSpace->setChecked(cam.UseMinDiskFreeSpace());
    showPosition(m_scrlbrFreeSpace, MegabytesPosition(cam.MinDiskFreeSpace()));
    m_chkbxUsedSpace->setChecked(cam.UseMaxCameraUsedDiskSpace());
    showPosition(m_scrlbrUsedSpace, MegabytesPosition(cam.MaxCameraUsedDiskSpace()));

    // "Детектор движения"
    const TMotionDetector &detector = cam.MotionDetector();
    m_chbxEnableMotionDetector->setChecked(cam.MotionDetection());
    showPosition(m_scrlbrAnalyzeFrame, detector.AnalyzeEveryFrame);
    // A scroll bar holds whole numbers only, so the detector's percentages go through
    // TenthsPosition here and TenthsPercent in applyTo.
    showPosition(m_scrlbrGlobalSensitivity, TenthsPosition(detector.GlobalSensitivity()));
    showPosition(m_scrlbrNumXSegments, detector.Columns());
    showPosition(m_scrlbrNumYSegments, detector.Rows());
    showPosition(m_scrlbrThreshold, TenthsPosition(detector.Threshold()));
    showPosition(m_scrlbrMaxIntensity, TenthsPosition(detector.MaxIntensity()));
    m_chkbxShowMotionInfo->setChecked(detector.ShowMotionInfo);
    m_chkbxShowGrid->setChecked(detector.ShowGrid);
    m_chkbxChangeFramePauseOnMotion->setChecked(cam.ChangeFramePauseOnMotion());
    showPosition(m_scrlbrNewFramePause, cam.FramePauseOnMotion());
    showPosition(m_scrlbrNewFramePauseTime, cam.ReturnFramePauseTime());

    // "PTZ", "Выходы", "Предустановки", "Прочее"
    m_cbbCommandMethod->setCurrentIndex(cam.CommandMethod() == QLatin1String("GET") ? 0 : 1);
    m_chbxInvertPTZ->setChecked(cam.InvertPTZ());
    m_chbxUseJoysick->setChecked(cam.UseJoystick());
    m_chbxShowControlPanel->setChecked(cam.EnableControlPanel());
    // The place in m_commandFields is the number of the CommandProperty, whichever tab the field
    // sits on. Every slot must hold a field by now, since none is tested for null.
    for (int i = 0; i < kCommandPropertyCount; ++i)
        m_commandFields[size_t(i)]->setText(cam.Command(CommandProperty(i)));

    // "Планировщик": the schedule itself was read into the page's own.
    m_chbxEnableSheduler->setChecked(m_sheduler->Active);

    // "Титры"
    m_chbxShowTitles->setChecked(cam.ShowTitles());
    m_chbxRecordTitles->setChecked(cam.RecordTitles());
    // The settings keep the edges of the rectangle while the page shows a corner and a size: left
    // 10 and right 330 give X 10 and width 320.
    const EdgeRect &rect = cam.TitlesRect();
    SetFieldText(m_edtX, QString::number(rect.left));
    SetFieldText(m_edtY, QString::number(rect.top));
    // Widened before the subtraction, because the distance between two ints can exceed an int:
    // from -2000000000 to 2000000000 it is 4000000000.
    SetFieldText(m_edtWidth, QString::number(qint64(rect.right) - rect.left));
    SetFieldText(m_edtHeight, QString::number(qint64(rect.bottom) - rect.top));
    // The font first, then the sample that shows it.
    m_titlesFont = cam.TitlesFont();
    showTitlesFont();
    SetFieldText(m_edtTitlesSeverIP, cam.TitlesServerIP());
    SetFieldText(m_edtTitlesSeverPort, QString::number(cam.TitlesServerPort()));
    SetFieldText(m_edtTitlesSeverLogin, cam.TitlesServerLogin());
    SetFieldText(m_edtTitlesSeverPass, cam.TitlesServerPass());
    SetFieldText(m_edtTitlesChannelID, QString::number(cam.TitlesChannelID()));
    m_chbxSafePass->setChecked(cam.TitlesServerSafePass());
}

// Copies the controls into cam and the schedule's switch into m_sheduler. A false return means
// that a number was refused with a message; this happens before the first setter, so cam and the
// schedule are then unchanged. A true return means only that cam is filled, as writing the file is
// left to the caller.
bool TfrmIPCam::applyTo(TCamFileSettings &cam)
{
    // The number fields first: a proxy port that is no number stops here even with the proxy off.
    const auto integer = [this](QLineEdit *edit) -> std::optional<int> {
        const std::optional<int> value = DecimalInteger(edit->text());
        // The message and the focus are dealt with here, so the callers below only have to test
        // for an empty result and leave.
        if (!value)
            refuse(NotAnIntegerText(trimmed(edit)), edit);
        return value;
    };
    // Each number is tested before the next is read, so the operator gets one message at a time:
    // with a bad port and a bad proxy port, only the port is reported.
    const std::optional<int> port = integer(m_edtPort);
    if (!port)
        return false;
    const std::optional<int> timeOut = integer(m_edtTimeOut);
    if (!timeOut)
        return false;
    const std::optional<int> proxyPort = integer(m_edtProxyPort);
    if (!proxyPort)
        return false;

    // The name before the caption, so that an empty caption becomes the camera's name.
    cam.SetCamName(trimmed(m_edtCamName));

    // "Соединение"
    cam.SetAutostart(m_chkbxAutostart->isChecked());
    // Text fields of this tab lose the spaces at their ends, user names and passwords included.
    // The titles server's fields further down are stored exactly as typed.
    cam.SetHost(trimmed(m_edtHost));
    cam.SetPort(*port);
    cam.SetPath(trimmed(m_edtURI));
    cam.SetHTTPVersion(m_cmbxHTTPVersion->currentText());
    cam.SetFramePause(m_scrlbrFramePause->value());
    cam.SetDropFrames(m_chkbxDropFrames->isChecked());
    cam.SetImageTimeOut(*timeOut);
    cam.SetResponseType(m_cmbxResponseType->currentIndex() == 0 ? 1 : 2);
    cam.SetBasicAuthorization(m_chkbxUseAuth->isChecked());
    cam.SetUserName(trimmed(m_edtUserName));
    cam.SetPassword(trimmed(m_edtPassword));
    cam.SetUseProxy(m_chkbxUseProxy->isChecked());
    cam.SetProxyHost(trimmed(m_edtProxyHost));
    cam.SetProxyPort(*proxyPort);
    cam.SetProxyBasicAuthorization(m_chkbxUseProxyAuth->isChecked());
    cam.SetProxyUserName(trimmed(m_edtProxyUserName));
    cam.SetProxyPassword(trimmed(m_edtProxyPassword));

    // "Вид"
    cam.SetShowCaption(m_chkbxShowCaption->isChecked());
    cam.SetCaption(m_edtCaption->text());
    // The cast needs a real choice, since a list with nothing selected gives -1. loadFrom has set
    // an index from 0 to 2 beforehand.
    cam.SetCaptionPosition(TCaptionPosition(m_cmbxPosition->currentIndex()));
    cam.SetCaptionAlign(TCaptionAlign(m_cmbxAlign->currentIndex()));
    cam.SetCaptionTransparent(m_chkbxTransp->isChecked());
    cam.SetShowDateTime(m_chkbxShowDateTime->isChecked());
    // The visible text is what gets stored, so the entries of this list are file values, and
    // rewording one changes what is written.
    cam.SetDateTimeFormatString(m_cmbxDateTimeFormat->currentText());
    cam.SetShowFPS(m_chkbxShowFPS->isChecked());
    cam.SetCaptionFont(m_captionFont);
    cam.SetCaptionBkColor(m_captionBkColor);
    cam.SetReflectVertical(m_chkbxFlipVertical->isChecked());
    cam.SetReflectHorizontal(m_chkbxFlipHorizontal->isChecked());
    // The angle is read from the entry's text, so the entries must be bare numbers; with a degree
    // sign added, toInt would give 0.
    cam.SetRotateAngle(m_cmbxRotate->currentText().toInt());

    // "Параметры записи"
    cam.SetEnableRecording(m_chkbxEnableRecording->isChecked());
    cam.SetRecordDir(trimmed(m_edtRecordDir));
    cam.SetRecordEveryFrame(m_scrlbrRecordFrame->value());
    cam.SetCloseSceneIfTimeOut(m_chkbxCloseSceneIfTimeOut->isChecked());
    cam.SetUseNoMotionInterval(m_chkbxNoMotionInterval->isChecked());
    cam.SetNoMotionInterval(m_scrlbrNoMotionInterval->value());
    cam.SetUseMaxSceneSize(m_chkbxMaxFileSize->isChecked());
    cam.SetMaxSceneSize(MegabytesBytes(m_scrlbrMaxFileSize->value()));
    cam.SetUseMaxSceneDuration(m_chkbxMaxRecordLong->isChecked());
    cam.SetMaxSceneDuration(m_scrlbrMaxRecordLong->value());
    cam.SetUsePreAlarmRecordingTime(m_chkbxPreAlarm->isChecked());
    // The product is an int, so the slider's maximum has to stay at or below 2147483.
    cam.SetPreAlarmRecordingTime(m_scrlbrPreAlarm->value() * 1000);
    cam.SetUsePostAlarmRecordingTime(m_chkbxPostAlarm->isChecked());
    cam.SetPostAlarmRecordingTime(m_scrlbrPostAlarm->value() * 1000);
    cam.SetPreAlarmMaxBufferSize(MegabytesBytes(m_scrlbrMaxBufferSize->value()));
    cam.SetUseMaxSceneAge(m_chkbxDays->isChecked());
    cam.SetMaxSceneAge(m_scrlbrDays->value());
    cam.SetUseMinDiskFreeSpace(m_chkbxFreeSpace->isChecked());
    cam.SetMinDiskFreeSpace(MegabytesBytes(m_scrlbrFreeSpace->value()));
    cam.SetUseMaxCameraUsedDiskSpace(m_chkbxUsedSpace->isChecked());
    cam.SetMaxCameraUsedDiskSpace(MegabytesBytes(m_scrlbrUsedSpace->value()));

    // "Детектор движения"
    TMotionDetector &detector = cam.MotionDetector();
    cam.SetMotionDetection(m_chbxEnableMotionDetector->isChecked());
    // The detector belongs to cam and is changed in place through the reference, so there is no
    // call that hands it back.
    detector.AnalyzeEveryFrame = m_scrlbrAnalyzeFrame->value();
    detector.SetGlobalSensitivity(TenthsPercent(m_scrlbrGlobalSensitivity->value()));
    detector.SetColumns(m_scrlbrNumXSegments->value());
    detector.SetRows(m_scrlbrNumYSegments->value());
    detector.SetThreshold(TenthsPercent(m_scrlbrThreshold->value()));
    detector.SetMaxIntensity(TenthsPercent(m_scrlbrMaxIntensity->value()));
    detector.ShowMotionInfo = m_chkbxShowMotionInfo->isChecked();
    detector.ShowGrid = m_chkbxShowGrid->isChecked();
    cam.SetChangeFramePauseOnMotion(m_chkbxChangeFramePauseOnMotion->isChecked());
    cam.SetFramePauseOnMotion(m_scrlbrNewFramePause->value());
    cam.SetReturnFramePauseTime(m_scrlbrNewFramePauseTime->value());

    // "PTZ", "Выходы", "Предустановки", "Прочее"
    cam.SetCommandMethod(m_cbbCommandMethod->currentIndex() == 0 ? QStringLiteral("GET") : QStringLiteral("POST"));
    cam.SetInvertPTZ(m_chbxInvertPTZ->isChecked());
    cam.SetUseJoystick(m_chbxUseJoysick->isChecked());
    cam.SetEnableControlPanel(m_chbxShowControlPanel->isChecked());
    // Same numbering as in loadFrom; both loops have to run over the same range, or a command
    // would be shown and not stored.
    for (int i = 0; i < kCommandPropertyCount; ++i)
        cam.SetCommand(CommandProperty(i), trimmed(m_commandFields[size_t(i)]));

    // "Планировщик": the page's schedule is written as it stands.
    m_sheduler->Active = m_chbxEnableSheduler->isChecked();

    // "Титры"
    cam.SetShowTitles(m_chbxShowTitles->isChecked());
    cam.SetRecordTitles(m_chbxRecordTitles->isChecked());
    const int x = numberOr(m_edtX, 0);
    const int y = numberOr(m_edtY, 0);
    // Back from corner and size to edges: X 10 and width 320 give right 330. An empty width counts
    // as 0, which puts the right edge on the left one.
    cam.SetTitlesRect({x, y, edge(x, numberOr(m_edtWidth, 0)), edge(y, numberOr(m_edtHeight, 0))});
    cam.SetTitlesFont(m_titlesFont);
    cam.SetTitlesServerIP(m_edtTitlesSeverIP->text());
    // A field without a number falls back to 4005 here and to 1 for the channel below, without
    // stopping the apply.
    cam.SetTitlesServerPort(numberOr(m_edtTitlesSeverPort, 4005));
    cam.SetTitlesServerLogin(m_edtTitlesSeverLogin->text());
    cam.SetTitlesServerPass(m_edtTitlesSeverPass->text());
    cam.SetTitlesChannelID(numberOr(m_edtTitlesChannelID, 1));
    cam.SetTitlesServerSafePass(m_chbxSafePass->isChecked());
    return true;
}
