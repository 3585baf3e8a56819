// The ten tabs of the camera editor: their controls at their places, and the value labels that follow
// the sliders.
#include "pages/camera/IPCamForm.h"

#include "pages/camera/CamPageRules.h"
#include "pages/camera/DVRShedulerBar.h"
#include "pages/camera/CamTabControls.h"

#include <QPushButton>
#include <QRadioButton>

using namespace CamPageControls;

namespace {

// A value label that shows the slider's position through the text function, from now on and at once.
template <typename Text>
QLabel *followValue(QScrollBar *slider, QLabel *label, Text text)
{
    // The lambda holds copies of the label pointer and the text function, because it runs long
    // after this call has returned. Text may be a plain function such as
    // CamPageRules::MegabytesText or a lambda. Either way it must take the slider's number and
    // give something QLabel::setText accepts.
    const auto show = [label, text](int n) { label->setText(text(n)); };
    // The label is the context object of the connection, so Qt drops the connection when either
    // the slider or the label is destroyed, and the lambda cannot run on a label that is gone.
    QObject::connect(slider, &QScrollBar::valueChanged, label, show);
    // QScrollBar emits valueChanged only when the value really changes. Without this direct call
    // the label would stay without its text until the first move, and also after a load that sets
    // the value the slider already has.
    show(slider->value());
    // The label is handed back for a caller that wants to keep it, as the frame pause does with
    // m_lblFramePauseValue. The others can drop the result, since the connection already has what
    // it needs.
    return label;
}

// The unit brings its own leading space, so 5 with " шт" gives "5 шт". It is read as UTF-8 because
// the units are plain char literals with Cyrillic letters, which a Latin-1 conversion would
// garble.
QString withUnit(int n, const char *unit)
{
    return QString::number(n) + QString::fromUtf8(unit);
}

// " cек": the first letter is the Latin c, as the station's texts have always had it.
const char *const kSeconds = " cек";

} // namespace

// Makes one command line, 21 pixels high, and files it under its property, so that code working on
// the commands can go through m_commandFields instead of needing a named member for each field.
// The PTZ, outputs, presets and other tabs make their command fields through here. A property that
// gets no field keeps the null pointer the array starts with, so a loop over the array must check
// for null.
QLineEdit *TfrmIPCam::commandField(CommandProperty property, QWidget *parent, const char *name, int x, int y, int width)
{
    QLineEdit *edit = Edit(parent, name, QRect(x, y, width, 21));
    // The property's number is the index, and the array does not check it, so it must lie below
    // kCommandPropertyCount. Each property may have one field only: a second call with the same
    // property would take over the slot, and the first field would stay on the tab but no longer
    // be reached through the array.
    m_commandFields[size_t(property)] = edit;
    return edit;
}

// Builds the camera name, the connection settings and the proxy settings as two groups nested in
// one outer group. Values are not read here; the controls only get their places, limits and
// signals. The member pointers for these controls have no initial value in the class, so nothing
// may use them before this has run.
void TfrmIPCam::buildConnectionTab(QWidget *tab)
{
    QGroupBox *camera = Group(tab, QString(), QRect(8, 8, 526, 400), "grpbxCamera");
    m_edtCamName = LabeledEdit(camera, QStringLiteral("Имя камеры"), {16, 18}, "edtCamName", QRect(16, 34, 250, 21), TypedChars::Name);
    m_edtCamName->setToolTip(QStringLiteral("Уникальное имя камеры"));
    m_chkbxAutostart = Check(camera, "chkbxAutostart", QStringLiteral("Автоподключение при старте программы"), 16, 60);

    // Positions are relative to the direct parent, not to the tab. A control at (12, 20) in this
    // group, which itself sits at (16, 84), appears at (28, 104) in the camera group. Moving a
    // group therefore moves its contents with it.
    QGroupBox *connection = Group(camera, QStringLiteral("Параметры соединения"), QRect(16, 84, 494, 182), "grpbxConnection");
    m_edtHost = LabeledEdit(connection, QStringLiteral("Хост:"), {12, 20}, "edtHost", QRect(12, 36, 200, 21), TypedChars::Any, 100);
    m_edtPort = LabeledEdit(connection, QStringLiteral("Порт"), {220, 20}, "edtPort", QRect(220, 36, 60, 21), TypedChars::Number, 5);
    m_edtURI = LabeledEdit(connection, QStringLiteral("URI"), {288, 20}, "edtURI", QRect(288, 36, 140, 21), TypedChars::Any, 100);
    Label(connection, QStringLiteral("HTTP"), 436, 20);
    m_cmbxHTTPVersion = List(connection, "cmbxHTTPVersion", {QStringLiteral("1.0"), QStringLiteral("1.1")},
                             QRect(436, 36, 50, 21), true);

    Label(connection, QStringLiteral("Пауза между кадрами:"), 12, 66);
    // The range 5 to 10000 and the text function are the same as for the new frame pause on the
    // motion tab. Keep the two alike, or a pause that can be chosen in one place could not be
    // chosen in the other.
    m_scrlbrFramePause = Slider(connection, "scrlbrFramePause", 5, 10000, QRect(12, 82, 300, 17));
    m_lblFramePauseValue = followValue(m_scrlbrFramePause, ValueLabel(connection, "lblFramePauseValue", 320, 82),
                                       CamPageRules::FramePauseText);
    m_chkbxDropFrames = Check(connection, "chkbxDropFrames", QStringLiteral("Отбрасывать лишние кадры"), 12, 106);

    m_edtTimeOut = LabeledEdit(connection, QStringLiteral("Таймаут (мсек)"), {12, 132}, "edtTimeOut", QRect(12, 148, 90, 21),
                               TypedChars::Number, 6);
    Label(connection, QStringLiteral("Режим"), 120, 132);
    m_cmbxResponseType = List(connection, "cmbxResponseType", {QStringLiteral("Обычный"), QStringLiteral("Совместимость")},
                              QRect(120, 148, 120, 21));

    m_chkbxUseAuth = Check(connection, "chkbxUseAuth", QStringLiteral("Использовать HTTP авторизацию:"), 250, 106);
    m_edtUserName = LabeledEdit(connection, QStringLiteral("Пользователь"), {250, 132}, "edtUserName", QRect(250, 148, 110, 21),
                                TypedChars::Any, 15);
    m_edtPassword = LabeledEdit(connection, QStringLiteral("Пароль"), {370, 132}, "edtPassword", QRect(370, 148, 110, 21),
                                TypedChars::Any, 15);
    // The echo mode changes only what is drawn. text() still returns the real password, so reading
    // and writing the field works as for any other line.
    m_edtPassword->setEchoMode(QLineEdit::Password);

    QGroupBox *proxy = Group(camera, QStringLiteral("HTTP прокси-сервер"), QRect(16, 272, 494, 122), "grpbxProxy");
    m_chkbxUseProxy = Check(proxy, "chkbxUseProxy", QStringLiteral("Использовать Proxy-сервер"), 12, 18);
    // The proxy labels are kept, unlike the other captions of this tab, so that they can be
    // reached together with their fields after the build. This is why the proxy fields use Label
    // and Edit separately: LabeledEdit returns the edit alone. The group fills slots 0 to 4 of
    // m_proxyLabels, which is its full size, so another label needs a larger array in the class.
    m_proxyLabels[0] = Label(proxy, QStringLiteral("Хост Proxy"), 12, 40, "lblProxyHost");
    m_edtProxyHost = Edit(proxy, "edtProxyHost", QRect(12, 56, 200, 21));
    m_proxyLabels[1] = Label(proxy, QStringLiteral(":"), 214, 58, "lblProxyColon");
    m_proxyLabels[2] = Label(proxy, QStringLiteral("Порт Proxy"), 220, 40, "lblProxyPort");
    m_edtProxyPort = Edit(proxy, "edtProxyPort", QRect(220, 56, 60, 21));
    SetTypingFilter(m_edtProxyPort, TypedChars::Number);
    m_chkbxUseProxyAuth = Check(proxy, "chkbxUseProxyAuth", QStringLiteral("Использовать Proxy авторизацию"), 222, 18);
    m_proxyLabels[3] = Label(proxy, QStringLiteral("Proxy пользователь"), 12, 80, "lblProxyUserName");
    m_edtProxyUserName = Edit(proxy, "edtProxyUserName", QRect(12, 96, 200, 21));
    SetTypingFilter(m_edtProxyUserName, TypedChars::Any, 15);
    m_proxyLabels[4] = Label(proxy, QStringLiteral("Proxy Пароль"), 220, 80, "lblProxyPassword");
    m_edtProxyPassword = Edit(proxy, "edtProxyPassword", QRect(220, 96, 140, 21));
    m_edtProxyPassword->setEchoMode(QLineEdit::Password);
    SetTypingFilter(m_edtProxyPassword, TypedChars::Any, 15);
    // toggled comes on a change of state, whether by a click or by setChecked, and carries the new
    // state straight into the slot. Connecting does not run the slot, so a load that leaves the
    // box as it was gets no call from here. The line stands after the proxy controls are made, so
    // the slot cannot meet pointers that are not yet set.
    connect(m_chkbxUseProxy, &QCheckBox::toggled, this, &TfrmIPCam::setProxyControlsEnabled);
}

// Builds the caption settings and the picture settings. The caption's font and background colour
// have no value control here, only buttons that lead to click handlers; the class holds those two
// values in m_captionFont and m_captionBkColor until they are applied.
void TfrmIPCam::buildViewTab(QWidget *tab)
{
    QGroupBox *captions = Group(tab, QStringLiteral("Подписи"), QRect(8, 8, 526, 230), "grpbxCaption");
    m_chkbxShowCaption = Check(captions, "chkbxShowCaption", QStringLiteral("Текст:"), 12, 24);
    m_edtCaption = Edit(captions, "edtCaption", QRect(90, 22, 420, 21));
    Label(captions, QStringLiteral("Положение текста"), 12, 54);
    m_cmbxPosition = List(captions, "cmbxPosition", {QStringLiteral("Верх"), QStringLiteral("Центр"), QStringLiteral("Низ")},
                          QRect(12, 70, 150, 21));
    Label(captions, QStringLiteral("Выравнивание текста:"), 180, 54);
    m_cmbxAlign = List(captions, "cmbxAlign", {QStringLiteral("Лево"), QStringLiteral("Центр"), QStringLiteral("Право")},
                       QRect(180, 70, 150, 21));
    m_chkbxTransp = Check(captions, "chkbxTransp", QStringLiteral("Прозрачный фон текста"), 346, 72);
    m_chkbxShowDateTime = Check(captions, "chkbxShowDateTime", QStringLiteral("Показывать дату/время"), 12, 104);
    Label(captions, QStringLiteral("Формат даты/времени:"), 12, 128);
    // The formats come from CamPageRules, as do the rotation angles below, so their content and
    // order are decided there. A change to that order changes which entry a given list index
    // means.
    m_cmbxDateTimeFormat = List(captions, "cmbxDateTimeFormat", CamPageRules::DateTimeFormats(), QRect(12, 144, 200, 21));
    m_chkbxShowFPS = Check(captions, "chkbxShowFPS", QStringLiteral("Показывать FPS"), 12, 178);
    // The button is a local variable because only its click matters later. The parent given to the
    // constructor owns and deletes it, as Qt does for child widgets.
    auto *btnFont = new QPushButton(QStringLiteral("Шрифт..."), captions);
    btnFont->setObjectName(QStringLiteral("btnFont"));
    btnFont->setGeometry(346, 140, 90, 25);
    connect(btnFont, &QPushButton::clicked, this, &TfrmIPCam::btnFontClick);
    auto *btnColor = new QPushButton(QStringLiteral("Фон..."), captions);
    btnColor->setObjectName(QStringLiteral("btnColor"));
    btnColor->setGeometry(346, 172, 90, 25);
    connect(btnColor, &QPushButton::clicked, this, &TfrmIPCam::btnColorClick);

    QGroupBox *picture = Group(tab, QStringLiteral("Изображение"), QRect(8, 246, 526, 110), "grpbxPicture");
    m_chkbxFlipVertical = Check(picture, "chkbxFlipVertical", QStringLiteral("Отразить по вертикали"), 12, 24);
    m_chkbxFlipHorizontal = Check(picture, "chkbxFlipHorizontal", QStringLiteral("Отразить по горизонтали"), 12, 48);
    Label(picture, QStringLiteral("Повернуть на угол:"), 12, 78);
    m_cmbxRotate = List(picture, "cmbxRotate", CamPageRules::RotateAngles(), QRect(130, 76, 70, 21));
}

// Builds the recording settings: where and how often to record, when to begin a new file, how much
// to buffer, and when to remove files. Many limits are a check box with a slider under it, the box
// for whether the limit applies and the slider for its size. A scroll bar pulls a value outside
// its range to the nearest end, so the ranges here also bound what the page can show and write
// back.
void TfrmIPCam::buildArchiveTab(QWidget *tab)
{
    QGroupBox *box = Group(tab, QString(), QRect(8, 8, 526, 408), "grpbxRecording");
    m_chkbxEnableRecording = Check(box, "chkbxEnableRecording", QStringLiteral("Включить запись"), 12, 16);
    m_edtRecordDir = LabeledEdit(box, QStringLiteral("Папка для записи:"), {12, 40}, "edtRecordDir", QRect(12, 56, 470, 21));
    auto *btbtnRecordDir = new QPushButton(QStringLiteral("..."), box);
    btbtnRecordDir->setObjectName(QStringLiteral("btbtnRecordDir"));
    btbtnRecordDir->setGeometry(486, 56, 25, 21);
    connect(btbtnRecordDir, &QPushButton::clicked, this, &TfrmIPCam::btbtnRecordDirClick);
    Label(box, QStringLiteral("Записывать каждый N - ый кадр"), 12, 84);
    // N starts at 1, which means each frame is recorded; 0 cannot be chosen. With 5, one frame out
    // of five would be kept.
    m_scrlbrRecordFrame = Slider(box, "scrlbrRecordFrame", 1, 100, QRect(12, 100, 200, 17));
    followValue(m_scrlbrRecordFrame, ValueLabel(box, "lblRecordFrameValue", 220, 100), [](int n) { return QString::number(n); });

    QGroupBox *newFile = Group(box, QStringLiteral("Создавать новый файл если:"), QRect(12, 124, 250, 172), "grpbxNewFile");
    m_chkbxCloseSceneIfTimeOut = Check(newFile, "chkbxCloseSceneIfTimeOut", QStringLiteral("Потеря соединения с камерой"), 8, 18);
    m_chkbxNoMotionInterval = Check(newFile, "chkbxNoMotionInterval", QStringLiteral("Не было движения:"), 8, 40);
    m_scrlbrNoMotionInterval = Slider(newFile, "scrlbrNoMotionInterval", 1, 600, QRect(8, 60, 140, 17));
    followValue(m_scrlbrNoMotionInterval, ValueLabel(newFile, "lblNoMotionIntervalValue", 154, 60, 90),
                [](int n) { return withUnit(n, kSeconds); });
    m_chkbxMaxFileSize = Check(newFile, "chkbxMaxFileSize", QStringLiteral("Размер файла больше чем:"), 8, 84);
    m_scrlbrMaxFileSize = Slider(newFile, "scrlbrMaxFileSize", 1, 2048, QRect(8, 104, 140, 17));
    followValue(m_scrlbrMaxFileSize, ValueLabel(newFile, "lblMaxFileSizeValue", 154, 104, 90), CamPageRules::MegabytesText);
    m_chkbxMaxRecordLong = Check(newFile, "chkbxMaxRecordLong", QStringLiteral("Длительность записи больше:"), 8, 128);
    // The slider counts minutes, so its upper end of 1440 is 24 x 60, one full day, and its lower
    // end is a single minute.
    m_scrlbrMaxRecordLong = Slider(newFile, "scrlbrMaxRecordLong", 1, 1440, QRect(8, 148, 140, 17));
    followValue(m_scrlbrMaxRecordLong, ValueLabel(newFile, "lblMaxRecordLongValue", 154, 148, 90),
                [](int n) { return withUnit(n, " минут"); });

    QGroupBox *cache = Group(box, QStringLiteral("Кэширование записи"), QRect(270, 124, 244, 172), "grpbxCache");
    m_chkbxPreAlarm = Check(cache, "chkbxPreAlarm", QStringLiteral("До старта записи:"), 8, 18);
    m_scrlbrPreAlarm = Slider(cache, "scrlbrPreAlarm", 1, 60, QRect(8, 38, 140, 17), 10);
    followValue(m_scrlbrPreAlarm, ValueLabel(cache, "lblPreAlarmValue", 154, 38, 84), [](int n) { return withUnit(n, kSeconds); });
    m_chkbxPostAlarm = Check(cache, "chkbxPostAlarm", QStringLiteral("После остановки записи:"), 8, 62);
    // The camera keeps a post-alarm time of 1 to 10 seconds; the slider offers no more.
    m_scrlbrPostAlarm = Slider(cache, "scrlbrPostAlarm", 1, 10, QRect(8, 82, 140, 17));
    followValue(m_scrlbrPostAlarm, ValueLabel(cache, "lblPostAlarmValue", 154, 82, 84), [](int n) { return withUnit(n, kSeconds); });
    Label(cache, QStringLiteral("Максимальный размер буфера:"), 8, 106);
    m_scrlbrMaxBufferSize = Slider(cache, "scrlbrMaxBufferSize", 1, 1024, QRect(8, 124, 140, 17));
    followValue(m_scrlbrMaxBufferSize, ValueLabel(cache, "lblMaxBufferSizeValue", 154, 124, 84), CamPageRules::MegabytesText);

    QGroupBox *remove = Group(box, QStringLiteral("Удалять файлы если:"), QRect(12, 300, 502, 100), "grpbxRemove");
    m_chkbxDays = Check(remove, "chkbxDays", QStringLiteral("Файл старше чем:"), 8, 18);
    m_scrlbrDays = Slider(remove, "scrlbrDays", 1, 3000, QRect(8, 38, 140, 17));
    followValue(m_scrlbrDays, ValueLabel(remove, "lblDaysValue", 154, 38, 90), [](int n) { return withUnit(n, " Дней"); });
    m_chkbxFreeSpace = Check(remove, "chkbxFreeSpace", QStringLiteral("Места на диске меньше чем:"), 250, 18);
    m_scrlbrFreeSpace = Slider(remove, "scrlbrFreeSpace", 10, 102400, QRect(250, 38, 140, 17), 10, 10);
    followValue(m_scrlbrFreeSpace, ValueLabel(remove, "lblFreeSpaceValue", 396, 38, 100), CamPageRules::MegabytesText);
    m_chkbxUsedSpace = Check(remove, "chkbxUsedSpace", QStringLiteral("Занято всего камерой более:"), 8, 60);
    m_scrlbrUsedSpace = Slider(remove, "scrlbrUsedSpace", 10, 204800, QRect(8, 80, 140, 17), 10, 10);
    followValue(m_scrlbrUsedSpace, ValueLabel(remove, "lblUsedSpaceValue", 154, 80, 100), CamPageRules::MegabytesText);
}

// Builds the detector settings. Two kinds of value label are used: those that depend on one slider
// are tied to it by followValue, while the two suppression limits depend on the segment counts as
// well and are rewritten by updateSegmentLabels.
void TfrmIPCam::buildMotionTab(QWidget *tab)
{
    QGroupBox *box = Group(tab, QString(), QRect(8, 8, 526, 408), "grpbxMotion");
    m_chbxEnableMotionDetector = Check(box, "chbxEnableMotionDetector", QStringLiteral("Включить детектор движения"), 12, 16);

    // Makes a titled group with a slider and a label, and returns both without connecting them,
    // since the caller decides what drives the label. The label takes the room that is left: in a
    // group 250 wide with a slider of 160 it starts at 160 + 14 = 174 and is 250 - 160 - 20 = 70
    // wide, ending 6 pixels before the group's edge.
    const auto sliderGroup = [](QWidget *parent, const QString &title, const QRect &geometry, const char *name, int low,
                                int high, const char *labelName, int sliderWidth) {
        QGroupBox *group = Group(parent, title, geometry);
        QScrollBar *slider = Slider(group, name, low, high, QRect(8, 20, sliderWidth, 17));
        QLabel *label = ValueLabel(group, labelName, sliderWidth + 14, 20, geometry.width() - sliderWidth - 20);
        return std::make_pair(slider, label);
    };
    auto [analyze, analyzeLabel] = sliderGroup(box, QStringLiteral("Обработка каждого N-го кадра:"), QRect(12, 40, 250, 48),
                                               "scrlbrAnalyzeFrame", 1, 100, "lblAnalyzeFrameValue", 160);
    m_scrlbrAnalyzeFrame = analyze;
    followValue(analyze, analyzeLabel, [](int n) { return QString::number(n); });
    auto [sensitivity, sensitivityLabel] = sliderGroup(box, QStringLiteral("Порог сегмента:"), QRect(270, 40, 244, 48),
                                                       "scrlbrGlobalSensitivity", 0, 1000, "lblGlobalSensitivityValue", 150);
    m_scrlbrGlobalSensitivity = sensitivity;
    followValue(sensitivity, sensitivityLabel, CamPageRules::PercentText);
    // The grid has at least two columns and two rows and at most 255 of each, so the number of
    // segments runs from 2 x 2 = 4 to 255 x 255 = 65025.
    auto [columns, columnsLabel] = sliderGroup(box, QStringLiteral("X сегментов:"), QRect(12, 92, 250, 48), "scrlbrNumXSegments",
                                               2, 255, "lblNumXSegmentsValue", 160);
    m_scrlbrNumXSegments = columns;
    followValue(columns, columnsLabel, [](int n) { return withUnit(n, " шт"); });
    auto [rows, rowsLabel] = sliderGroup(box, QStringLiteral("Y сегментов:"), QRect(270, 92, 244, 48), "scrlbrNumYSegments", 2,
                                         255, "lblNumYSegmentsValue", 150);
    m_scrlbrNumYSegments = rows;
    followValue(rows, rowsLabel, [](int n) { return withUnit(n, " шт"); });

    QGroupBox *suppress = Group(box, QStringLiteral("Подавить сигнал движения, если:"), QRect(12, 144, 502, 76), "grpbxSuppress");
    auto [threshold, thresholdLabel] = sliderGroup(suppress, QStringLiteral("Значение движения менее:"), QRect(8, 18, 240, 50),
                                                   "scrlbrThreshold", 1, 1000, "lblThresholdValue", 90);
    // The structured bindings end with this function, so the slider and its label are copied into
    // members. The label is needed later too, because updateSegmentLabels writes to it.
    m_scrlbrThreshold = threshold;
    m_lblThresholdValue = thresholdLabel;
    auto [intensity, intensityLabel] = sliderGroup(suppress, QStringLiteral("Значение движения более:"),
                                                   QRect(254, 18, 240, 50), "scrlbrMaxIntensity", 10, 1000,
                                                   "lblMaxIntensityValue", 90);
    m_scrlbrMaxIntensity = intensity;
    m_lblMaxIntensityValue = intensityLabel;
    // The two limits are shown in terms of the segment grid, so moving the column or row slider
    // must refresh them just as moving the limits does. The column and row sliders thus have two
    // receivers: their own label and this slot. The slot takes no argument, and Qt simply drops
    // the value the signal carries.
    for (QScrollBar *slider : {m_scrlbrThreshold, m_scrlbrMaxIntensity, m_scrlbrNumXSegments, m_scrlbrNumYSegments})
        connect(slider, &QScrollBar::valueChanged, this, &TfrmIPCam::updateSegmentLabels);
    // Gives both labels their first text, as no slider has moved yet. It must come after the four
    // sliders and both labels are stored, since the slot reads them all without a check.
    updateSegmentLabels();

    QGroupBox *other = Group(box, QStringLiteral("Прочее:"), QRect(12, 224, 502, 50), "grpbxMotionOther");
    m_chkbxShowMotionInfo = Check(other, "chkbxShowMotionInfo", QStringLiteral("Отображать сегменты с движением"), 8, 20);
    m_chkbxShowGrid = Check(other, "chkbxShowGrid", QStringLiteral("Отображать сетку"), 260, 20);

    m_chkbxChangeFramePauseOnMotion =
        Check(box, "chkbxChangeFramePauseOnMotion", QStringLiteral("Изменить паузу между кадрами"), 12, 282);
    // QCheckBox does not wrap its caption, so the second half of the sentence is a separate label,
    // set in to x = 30 to stand under the caption's text. Being a separate widget, it does not
    // toggle the box when clicked.
    Label(box, QStringLiteral("при срабатывании детектора"), 30, 300);
    Label(box, QStringLiteral("Новая пауза между кадрами:"), 12, 322);
    m_scrlbrNewFramePause = Slider(box, "scrlbrNewFramePause", 5, 10000, QRect(12, 338, 240, 17));
    followValue(m_scrlbrNewFramePause, ValueLabel(box, "lblNewFramePauseValue", 260, 338), CamPageRules::FramePauseText);
    Label(box, QStringLiteral("Вернуть прежнее значение через:"), 12, 362);
    m_scrlbrNewFramePauseTime = Slider(box, "scrlbrNewFramePauseTime", 1, 60, QRect(12, 378, 240, 17));
    followValue(m_scrlbrNewFramePauseTime, ValueLabel(box, "lblNewFramePauseTimeValue", 260, 378),
                [](int n) { return withUnit(n, " секунд"); });
}

// Rewrites both limit texts from the current positions of the four sliders, whichever of them
// moved, so it can be called at any time once the motion tab is built and repeated calls do no
// harm.
void TfrmIPCam::updateSegmentLabels()
{
    const int columns = m_scrlbrNumXSegments->value();
    const int rows = m_scrlbrNumYSegments->value();
    m_lblThresholdValue->setText(CamPageRules::SegmentsText(m_scrlbrThreshold->value(), columns, rows));
    m_lblMaxIntensityValue->setText(CamPageRules::SegmentsText(m_scrlbrMaxIntensity->value(), columns, rows));
}

// Builds the request settings and two tables of move commands. The tables are data: each row names
// its caption, its properties and its object names, and one lambda turns the rows into fields
// through commandField.
void TfrmIPCam::buildPtzTab(QWidget *tab)
{
    Label(tab, QStringLiteral("Тип HTTP запроса:"), 12, 14);
    m_cbbCommandMethod = List(tab, "cbbCommandMethod", {QStringLiteral("GET"), QStringLiteral("POST")}, QRect(120, 12, 80, 21));
    m_chbxInvertPTZ = Check(tab, "chbxInvertPTZ", QStringLiteral("Перевернуть управление"), 12, 42);
    m_chbxUseJoysick = Check(tab, "chbxUseJoysick", QStringLiteral("Использовать джойстик"), 200, 42);
    m_chbxShowControlPanel = Check(tab, "chbxShowControlPanel", QStringLiteral("Отображать PTZ панель"), 370, 42);

    // One line of a command table. Commands that have no stop counterpart, such as the centre
    // command, leave stop empty and stopName null; stopName is read only when stop has a value.
    struct Row
    {
        const char *label;
        CommandProperty start;
        const char *startName;
        std::optional<CommandProperty> stop;
        const char *stopName;
    };
    // Rows begin at y = 34, under the column captions, and follow every 25 pixels. The six pan
    // rows end at 34 + 5 x 25 + 21 = 180 in a group 190 high, so one more row would need a higher
    // group and the groups below moved down.
    const auto rows = [this](QGroupBox *group, std::initializer_list<Row> list) {
        Label(group, QStringLiteral("Старт"), 90, 16);
        Label(group, QStringLiteral("Стоп"), 310, 16);
        int y = 34;
        for (const Row &row : list) {
            // The caption arrives as a char pointer from the table, so it has to be converted at
            // run time; QStringLiteral works only on a literal. The 3 added to y brings the
            // caption level with the text in the taller edit.
            Label(group, QString::fromUtf8(row.label), 8, y + 3);
            commandField(row.start, group, row.startName, 90, y, 210);
            if (row.stop)
                commandField(*row.stop, group, row.stopName, 310, y, 206);
            y += 25;
        }
    };
    using P = CommandProperty;
    rows(Group(tab, QStringLiteral("Панорамирование:"), QRect(8, 68, 526, 190), "grpbxPan"),
         {{"Влево:", P::MoveLeftCommand, "edtLeft", P::MoveLeftStopCommand, "edtLeftStop"},
          {"Вправо:", P::MoveRightCommand, "edtRight", P::MoveRightStopCommand, "edtRightStop"},
          {"Вверх:", P::MoveUpCommand, "edtUp", P::MoveUpStopCommand, "edtUpStop"},
          {"Вниз:", P::MoveDownCommand, "edtDown", P::MoveDownStopCommand, "edtDownStop"},
          {"В точку XY:", P::MoveXYCommand, "edtXY", std::nullopt, nullptr},
          {"Центр:", P::MoveCenterCommand, "edtCenter", std::nullopt, nullptr}});
    rows(Group(tab, QStringLiteral("Трансфокатор:"), QRect(8, 264, 526, 92), "grpbxZoom"),
         {{"Ближе:", P::ZoomInCommand, "edtIn", P::ZoomInStopCommand, "edtInStop"},
          {"Дальше:", P::ZoomOutCommand, "edtOut", P::ZoomOutStopCommand, "edtOutStop"}});
}

// Builds two alike groups, one for each output, with a command to switch it on and one to switch
// it off. Both commands are stored by property through commandField, so the groups themselves need
// no members.
void TfrmIPCam::buildOutputsTab(QWidget *tab)
{
    const auto output = [this, tab](const QString &title, int y, const char *name, CommandProperty on, const char *onName,
                                    CommandProperty off, const char *offName) {
        QGroupBox *group = Group(tab, title, QRect(8, y, 526, 80), name);
        Label(group, QStringLiteral("Вкл.:"), 8, 24);
        commandField(on, group, onName, 60, 22, 450);
        Label(group, QStringLiteral("Выкл.:"), 8, 52);
        commandField(off, group, offName, 60, 50, 450);
    };
    output(QStringLiteral("Выход1"), 8, "grpbxOut1", CommandProperty::EnableOut1Command, "edtOut1Enable",
           CommandProperty::DisableOut1Command, "edtOut1Disable");
    output(QStringLiteral("Выход2"), 96, "grpbxOut2", CommandProperty::EnableOut2Command, "edtOut2Enable",
           CommandProperty::DisableOut2Command, "edtOut2Disable");
}

// Builds ten numbered preset lines, 30 pixels apart, from y = 12 for the first to 12 + 9 x 30 =
// 282 for the last. Captions and object names count from 1 while the loop counts from 0, so i = 0
// gives "edtPreset1".
void TfrmIPCam::buildPresetsTab(QWidget *tab)
{
    for (int i = 0; i < 10; ++i) {
        const int y = 12 + i * 30;
        Label(tab, QStringLiteral("Предустановка %1:").arg(i + 1), 12, y + 3);
        // The name is kept in a local variable so that the pointer from constData() stays valid
        // for the whole call below.
        const QByteArray name = QByteArrayLiteral("edtPreset") + QByteArray::number(i + 1);
        // The property is found by adding i to Preset1Command, so the ten preset values must stand
        // one after another in the enum. Putting another value between them, or reordering them,
        // would compile and silently tie fields to the wrong commands.
        commandField(CommandProperty(int(CommandProperty::Preset1Command) + i), tab, name.constData(), 120, y, 400);
    }
}

// Builds the focus, iris and mode commands as three groups of three, and the restart command as a
// single line placed directly on the tab.
void TfrmIPCam::buildOtherTab(QWidget *tab)
{
    struct Row
    {
        const char *label;
        CommandProperty property;
        const char *name;
    };
    // The group's height is fixed at 100 and rows are 26 apart, at y = 20, 46 and 72. The third
    // ends at 72 + 21 = 93; a fourth would start at 98 and be cut off by the group's edge.
    const auto group = [this, tab](const QString &title, int y, const char *name, std::initializer_list<Row> list) {
        QGroupBox *box = Group(tab, title, QRect(8, y, 526, 100), name);
        int rowY = 20;
        for (const Row &row : list) {
            Label(box, QString::fromUtf8(row.label), 8, rowY + 3);
            commandField(row.property, box, row.name, 80, rowY, 430);
            rowY += 26;
        }
    };
    using P = CommandProperty;
    group(QStringLiteral("Фокус"), 8, "grpbxFocus",
          {{"Ближе:", P::FocusNearCommand, "edtFocusNear"}, {"Дальше:", P::FocusFarCommand, "edtFocusFar"},
           {"Авто:", P::AutoFocusCommand, "edtAutoFocus"}});
    group(QStringLiteral("Диафрагма"), 114, "grpbxIris",
          {{"Больше:", P::IrisMoreCommand, "edtIrisMore"}, {"Меньше:", P::IrisLessCommand, "edtIrisLess"},
           {"Авто:", P::AutoIrisCommand, "edtAutoIris"}});
    group(QStringLiteral("Режим"), 220, "grpbxMode",
          {{"День:", P::ModeDayCommand, "edtModeDay"}, {"Ночь:", P::ModeNightCommand, "edtModeNight"},
           {"Авто:", P::ModeAutoCommand, "edtModeAuto"}});
    Label(tab, QStringLiteral("Перезагрузка:"), 12, 333);
    commandField(P::RestartCommand, tab, "edtReboot", 100, 330, 420);
}

// Builds the week schedule: the bar to paint on and four radio buttons that choose what a stroke
// paints. m_sheduler must exist before this runs, because the bar is pointed at its items.
void TfrmIPCam::buildShedulerTab(QWidget *tab)
{
    QGroupBox *box = Group(tab, QString(), QRect(8, 8, 526, 296), "grpbxSheduler");
    m_chbxEnableSheduler = Check(box, "chbxEnableSheduler", QStringLiteral("Включить планировщик"), 12, 16);
    m_pnlSheduler = new QFrame(box);
    m_pnlSheduler->setObjectName(QStringLiteral("pnlSheduler"));
    m_pnlSheduler->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_pnlSheduler->setGeometry(12, 40, 477, 182);
    m_shedulerBar = new TDVRShedulerBar(m_pnlSheduler);
    m_shedulerBar->setGeometry(0, 0, 477, 182);
    // The bar works on the page's own schedule through this pointer, with no copy between them, so
    // the page has nothing to collect from the bar before writing. A load must refill the existing
    // TSheduler: putting a new object in m_sheduler would leave the bar with a pointer to the old
    // items unless this line is repeated.
    m_shedulerBar->ShedulerItems = &m_sheduler->Items;

    // One choice of job: its radio button, colour swatch, job type and place. The button is given
    // as a pointer to a class member, which lets a single loop create all four buttons and still
    // store each in its own named member.
    struct Job
    {
        QRadioButton *TfrmIPCam::*button;
        const char *name;
        const char *swatchName;
        const char *caption;
        TJobType job;
        QColor color;
        QPoint at;
    };
    // The places form two columns, x = 12 and x = 250, with rows at y = 232 and 258. The colour
    // given here goes to the swatch alone and is not passed to the bar, so the colours the bar
    // draws with have to be kept in step separately.
    const Job jobs[] = {
        {&TfrmIPCam::m_rbDisable, "rbDisable", "shpDisable", "Отключено", jtDisconnect, Qt::white, {12, 232}},
        {&TfrmIPCam::m_rbEnable, "rbEnable", "shpEnable", "Просмотр", jtConnect, QColor(0x00, 0x80, 0x00), {12, 258}},
        {&TfrmIPCam::m_rbRecord, "rbRecord", "shpRecord", "Просмотр и запись", jtRecord, QColor(0xFF, 0x00, 0x00), {250, 232}},
        {&TfrmIPCam::m_rbMotion, "rbMotion", "shpMotion", "Просмотр и запись по детектору", jtAlarmRecord,
         QColor(0xFF, 0xFF, 0x00), {250, 258}},
    };
    for (const Job &job : jobs) {
        auto *swatch = new QFrame(box);
        swatch->setObjectName(QString::fromLatin1(job.swatchName));
        swatch->setFrameStyle(QFrame::Box | QFrame::Plain);
        swatch->setGeometry(job.at.x(), job.at.y(), 17, 17);
        // A child frame does not paint its Window colour by itself. Without this the swatch would
        // show the group's background instead of the job's colour.
        swatch->setAutoFillBackground(true);
        QPalette palette = swatch->palette();
        palette.setColor(QPalette::Window, job.color);
        swatch->setPalette(palette);
        auto *button = new QRadioButton(QString::fromUtf8(job.caption), box);
        button->setObjectName(QString::fromLatin1(job.name));
        button->move(job.at.x() + 22, job.at.y());
        // There is no layout to size the button, and move() sets only its position. Without
        // adjustSize() it would keep a default size and could cut off a long caption such as
        // "Просмотр и запись по детектору".
        button->adjustSize();
        // Stores the button in the member the table row points to, so the first pass, for example,
        // sets m_rbDisable.
        this->*job.button = button;
        // The type is copied so that the lambda can hold it by value. The jobs table is local to
        // this function and is gone by the time the user clicks, so a reference to job would
        // dangle.
        const TJobType type = job.job;
        // The four buttons share one parent and so exclude each other: choosing one emits toggled
        // twice, off for the old and on for the new. Only the button going on sets the bar's job
        // type; without the test the result would depend on the order of the two signals.
        connect(button, &QRadioButton::toggled, this, [this, type](bool on) {
            if (on)
                m_shedulerBar->CurrJobType = type;
        });
    }
    // Selecting the button after the loop, when its signal is already connected, also sets the
    // bar's CurrJobType to jtRecord. Before the connection it would mark the button but leave the
    // bar's type untouched.
    m_rbRecord->setChecked(true);
}

// Builds the title settings: the title window's place and size, a font sample, and the external
// source of titles.
void TfrmIPCam::buildTitlesTab(QWidget *tab)
{
    QGroupBox *box = Group(tab, QString(), QRect(8, 8, 526, 408), "grpbxTitles");
    m_chbxShowTitles = Check(box, "chbxShowTitles", QStringLiteral("Отображать титры"), 12, 16);
    m_chbxRecordTitles = Check(box, "chbxRecordTitles", QStringLiteral("Записывать титры"), 200, 16);
    Label(box, QStringLiteral("Положение и размеры окна для вывода титров: "), 12, 44);
    // labelWidth is the distance from the caption's left edge to the field, chosen by hand for
    // each caption. The width field, for instance, starts at 172 + 52 = 224 and ends at 274, which
    // leaves 12 pixels before the next caption at 286.
    const auto rectField = [box](const QString &label, int x, const char *name, int labelWidth) {
        Label(box, label, x, 68);
        QLineEdit *edit = Edit(box, name, QRect(x + labelWidth, 66, 50, 21));
        SetTypingFilter(edit, TypedChars::Digits, 4);
        DropControlShortcuts(edit);
        return edit;
    };
    m_edtX = rectField(QStringLiteral("X:"), 12, "edtX", 18);
    m_edtY = rectField(QStringLiteral("Y:"), 92, "edtY", 18);
    m_edtWidth = rectField(QStringLiteral("Ширина:"), 172, "edtWidth", 52);
    m_edtHeight = rectField(QStringLiteral("Высота:"), 286, "edtHeight", 50);

    Label(box, QStringLiteral("Образец шрифта:"), 12, 98);
    m_pnlFontSample = new QFrame(box);
    m_pnlFontSample->setObjectName(QStringLiteral("pnlFontSample"));
    m_pnlFontSample->setGeometry(12, 114, 305, 65);
    // Grey of its own, whatever the tab's colour: the titles are often yellow or white.
    m_pnlFontSample->setAutoFillBackground(true);
    // palette() returns a reference to a constant palette, so a copy is changed and set back. That
    // gives the frame its own colour and leaves the tab's palette as it is.
    QPalette grey = m_pnlFontSample->palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    m_pnlFontSample->setPalette(grey);
    // The sample label fills the frame but paints no background of its own, so the grey shows
    // behind the text. It gets neither text nor font here; both depend on the titles font, which
    // is chosen or loaded later.
    m_lblTitlesSample = new QLabel(m_pnlFontSample);
    m_lblTitlesSample->setObjectName(QStringLiteral("lblTitlesSample"));
    m_lblTitlesSample->setGeometry(0, 0, 305, 65);
    m_lblTitlesSample->setAlignment(Qt::AlignCenter);
    auto *btnSelectFont = new QPushButton(QStringLiteral("Выбрать шрифт..."), box);
    btnSelectFont->setObjectName(QStringLiteral("btnSelectFont"));
    btnSelectFont->setGeometry(330, 114, 130, 25);
    connect(btnSelectFont, &QPushButton::clicked, this, &TfrmIPCam::btnSelectFontClick);

    QGroupBox *server = Group(box, QStringLiteral("Внешний источник титров: "), QRect(12, 194, 502, 136), "grpbxTitlesServer");
    m_edtTitlesSeverIP = LabeledEdit(server, QStringLiteral("IP:"), {8, 26}, "edtTitlesSeverIP", QRect(60, 22, 150, 21),
                                     TypedChars::Address, 15);
    DropControlShortcuts(m_edtTitlesSeverIP);
    m_edtTitlesSeverPort = LabeledEdit(server, QStringLiteral("Порт:"), {230, 26}, "edtTitlesSeverPort", QRect(280, 22, 60, 21),
                                       TypedChars::Digits, 5);
    DropControlShortcuts(m_edtTitlesSeverPort);
    m_edtTitlesSeverLogin = LabeledEdit(server, QStringLiteral("Логин:"), {8, 56}, "edtTitlesSeverLogin", QRect(60, 52, 150, 21),
                                        TypedChars::Any, 16);
    m_edtTitlesSeverPass = LabeledEdit(server, QStringLiteral("Пароль:"), {230, 56}, "edtTitlesSeverPass", QRect(280, 52, 150, 21),
                                       TypedChars::Any, 16);
    m_edtTitlesSeverPass->setEchoMode(QLineEdit::Password);
    m_edtTitlesChannelID = LabeledEdit(server, QStringLiteral("Канал:"), {8, 86}, "edtTitlesChannelID", QRect(60, 82, 60, 21),
                                       TypedChars::Digits, 16);
    DropControlShortcuts(m_edtTitlesChannelID);
    m_chbxSafePass = Check(server, "chbxSafePass", QStringLiteral("Безопасная проверка пароля"), 8, 110);
}
