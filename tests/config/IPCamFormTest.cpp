// The camera editor page as the operator meets it: its frame and tabs, the value labels, the key filters,
// the dialogs, the schedule tab, and the checks of "Применить".
#include "CamPageFixture.h"
#include "pages/camera/DVRShedulerBar.h"
#include "ThreadIds.h"

#include <QApplication>
#include <QClipboard>
#include <QTabWidget>
#include <QTest>

namespace {

using IPCamFormTest = CamPageFixture;

// Opens one camera and compares the page's widgets with fixed names, positions and captions. Pixel
// geometry is checked exactly, so a layout change on the form has to be repeated here.
TEST_F(IPCamFormTest, FrameTabsAndScheduleBar)
{
    TfrmIPCam &form = open(writeCam(QStringLiteral("Вход")));
    EXPECT_EQ(form.objectName(), QStringLiteral("frmIPCam"));
    EXPECT_EQ(form.font().family(), QStringLiteral("Tahoma"));
    auto *top = form.findChild<QFrame *>(QStringLiteral("pnlTop"));
    // An ASSERT, because the next lines dereference the pointer and a renamed panel would
    // otherwise crash the run instead of failing this test.
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->geometry(), QRect(0, 0, form.width(), 41));
    // Only the outer window is resized. The form has to follow its width, and the top panel has to
    // stretch with the form while its height stays 41.
    window->resize(1000, 700);
    EXPECT_EQ(form.width(), 1000);
    EXPECT_EQ(top->geometry(), QRect(0, 0, 1000, 41));
    auto *apply = form.findChild<QPushButton *>(QStringLiteral("btbtnApply"));
    EXPECT_EQ(apply->parentWidget(), top);
    EXPECT_EQ(apply->geometry(), QRect(8, 8, 100, 25));
    EXPECT_EQ(apply->text(), QStringLiteral("Применить"));
    EXPECT_FALSE(apply->icon().isNull());

    auto *tabs = form.findChild<QTabWidget *>(QStringLiteral("pgctrlAddCam"));
    EXPECT_EQ(tabs->geometry(), QRect(8, 56, 550, 450));
    const QStringList names{"tbshtConnection", "tbshtView", "tbshtArchive", "tbshtMotion", "tbshtPTZ",
                            "tbshtOutputs", "tbshtPresets", "tbshtOther", "tbshtSheduler", "tbshtTitles"};
    const QStringList tabCaptions{"Соединение", "Вид", "Параметры записи", "Детектор движения", "PTZ",
                                  "Выходы", "Предустановки", "Прочее", "Планировщик", "Титры"};
    // Stops the test before the loop when the count differs, because widget(i) returns null past
    // the last tab and the loop dereferences it.
    ASSERT_EQ(tabs->count(), 10);
    // Order matters as well as content: index i must give the same tab in the widget, in the
    // object names and in the captions.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(tabs->widget(i)->objectName(), names.at(i));
        EXPECT_EQ(tabs->tabText(i), tabCaptions.at(i));
    }
    // Every load brings the first tab to the front.
    tabs->setCurrentIndex(5);
    // FormShow() runs the load again on the open form, so the tab selected just before must give
    // way to index 0.
    form.FormShow();
    EXPECT_EQ(tabs->currentIndex(), 0);

    auto *panel = form.findChild<QFrame *>(QStringLiteral("pnlSheduler"));
    EXPECT_EQ(panel->size(), QSize(477, 182));
    TDVRShedulerBar *bar = form.ShedulerBar();
    EXPECT_EQ(bar->parentWidget(), panel);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 477, 182));
    // Compares addresses, not contents: the bar has to work on the form's own schedule list, so
    // that what is drawn on it lands in the list the form holds.
    EXPECT_EQ(bar->ShedulerItems, &form.Sheduler().Items);
    // The pressed button and the bar's CurrJobType are separate state, so both are checked to
    // agree before anything is clicked.
    EXPECT_TRUE(field<QRadioButton>("rbRecord")->isChecked());
    EXPECT_EQ(bar->CurrJobType, jtRecord);

    auto *sample = form.findChild<QFrame *>(QStringLiteral("pnlFontSample"));
    EXPECT_EQ(sample->size(), QSize(305, 65));
    EXPECT_TRUE(sample->autoFillBackground());
    EXPECT_EQ(sample->palette().color(QPalette::Window), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("lblTitlesSample"))->geometry(), QRect(0, 0, 305, 65));
}

// Runs one table through three places that must agree for each job: the swatch beside the button,
// the job type the button selects, and the colour the bar paints with.
TEST_F(IPCamFormTest, SwatchesAndJobButtons)
{
    TfrmIPCam &form = open(writeCam(QStringLiteral("Вход")));
    const struct { const char *button, *swatch; TJobType job; QColor color; } jobs[] = {
        {"rbDisable", "shpDisable", jtDisconnect, Qt::white},
        {"rbEnable", "shpEnable", jtConnect, QColor(0x00, 0x80, 0x00)},
        {"rbRecord", "shpRecord", jtRecord, QColor(0xFF, 0x00, 0x00)},
        {"rbMotion", "shpMotion", jtAlarmRecord, QColor(0xFF, 0xFF, 0x00)},
    };
    for (const auto &j : jobs) {
        auto *swatch = form.findChild<QFrame *>(QString::fromLatin1(j.swatch));
        ASSERT_NE(swatch, nullptr) << j.swatch;
        EXPECT_EQ(swatch->size(), QSize(17, 17));
        EXPECT_EQ(swatch->palette().color(QPalette::Window), j.color) << j.swatch;
        // click() goes through the button's signals, so this covers the connection to the bar.
        // Recording is the initial choice, and the table starts with another button, so its own
        // row is a real change too.
        field<QRadioButton>(j.button)->click();
        EXPECT_EQ(form.ShedulerBar()->CurrJobType, j.job) << j.button;
        // The bar's colour is compared with the swatch for three jobs only. The disconnected job
        // is left out, and its white is checked on the swatch alone.
        if (j.job != jtDisconnect) {
            EXPECT_EQ(TDVRShedulerBar::JobTypeColor(j.job, QPalette()), j.color);
        }
    }
    const QStringList texts{field<QRadioButton>("rbDisable")->text(), field<QRadioButton>("rbEnable")->text(),
                            field<QRadioButton>("rbRecord")->text(), field<QRadioButton>("rbMotion")->text()};
    // The parentheses around the braced list are needed: without them the preprocessor would split
    // it at the commas into extra macro arguments.
    EXPECT_EQ(texts, (QStringList{"Отключено", "Просмотр", "Просмотр и запись", "Просмотр и запись по детектору"}));
}

// Each step moves a slider and reads its label straight away, so the labels have to be updated
// within the valueChanged signal. The threshold steps build on one another: later expectations use
// the column and row counts left by earlier lines.
TEST_F(IPCamFormTest, ValueLabelsFollowTheirSliders)
{
    // The lambda sets the values before the file is written, so the form meets them through a
    // normal load. The grid is 20 by 10, or 200 segments, which makes 1.5% equal 3 segments and
    // 50% equal 100.
    open(writeCam(QStringLiteral("Вход"), [](TCamFileSettings &cam) {
        cam.SetFramePause(150);
        cam.MotionDetector().SetColumns(20);
        cam.MotionDetector().SetRows(10);
        cam.MotionDetector().SetThreshold(1.5);
        cam.MotionDetector().SetMaxIntensity(50);
    }));
    // The load sets them: the labels follow at once.
    EXPECT_EQ(label("lblFramePauseValue"), QStringLiteral("150 мсек (< 6,67 fps)"));
    EXPECT_EQ(label("lblThresholdValue"), QStringLiteral("1,5% (3 сегментов)"));
    EXPECT_EQ(label("lblMaxIntensityValue"), QStringLiteral("50% (100 сегментов)"));

    // The rate is 1000 divided by the pause in milliseconds, to two decimals with a comma: 1000 /
    // 3000 gives 0,33 and 1000 / 150 gives 6,67.
    slider("scrlbrFramePause")->setValue(3000);
    EXPECT_EQ(label("lblFramePauseValue"), QStringLiteral("3000 мсек (< 0,33 fps)"));
    slider("scrlbrNewFramePause")->setValue(150);
    EXPECT_EQ(label("lblNewFramePauseValue"), QStringLiteral("150 мсек (< 6,67 fps)"));
    slider("scrlbrMaxFileSize")->setValue(500);
    EXPECT_EQ(label("lblMaxFileSizeValue"), QStringLiteral("500 МБайт"));
    // The slider counts megabytes and the label changes unit for larger values: 500 stays in
    // megabytes, while 650 / 1024 = 0.635 is shown as 0,63 gigabytes.
    slider("scrlbrMaxFileSize")->setValue(650);
    EXPECT_EQ(label("lblMaxFileSizeValue"), QStringLiteral("0,63 ГБайт"));
    // A whole number of gigabytes is shown without decimals: 204800 / 1024 is exactly 200.
    slider("scrlbrUsedSpace")->setValue(204800);
    EXPECT_EQ(label("lblUsedSpaceValue"), QStringLiteral("200 ГБайт"));
    slider("scrlbrNoMotionInterval")->setValue(30);
    // The seconds' unit begins with the Latin c.
    EXPECT_EQ(label("lblNoMotionIntervalValue"), QStringLiteral("30 cек"));
    // The Latin and Cyrillic letters look the same on screen, so the code point is checked too.
    // Index 3 is the first character after "30" and the space.
    EXPECT_EQ(label("lblNoMotionIntervalValue").at(3).unicode(), 0x63);
    slider("scrlbrPreAlarm")->setValue(7);
    EXPECT_EQ(label("lblPreAlarmValue"), QStringLiteral("7 cек"));
    slider("scrlbrDays")->setValue(30);
    EXPECT_EQ(label("lblDaysValue"), QStringLiteral("30 Дней"));
    slider("scrlbrMaxRecordLong")->setValue(90);
    EXPECT_EQ(label("lblMaxRecordLongValue"), QStringLiteral("90 минут"));
    slider("scrlbrNewFramePauseTime")->setValue(12);
    EXPECT_EQ(label("lblNewFramePauseTimeValue"), QStringLiteral("12 секунд"));
    // The slider works in tenths of a percent, so 125 reads as 12,5% and its maximum of 1000
    // stands for 100%.
    slider("scrlbrGlobalSensitivity")->setValue(125);
    EXPECT_EQ(label("lblGlobalSensitivityValue"), QStringLiteral("12,5%"));
    // Now 40 columns by 10 rows make 400 segments, so the unchanged 1.5% and 50% become 6 and 200
    // segments.
    slider("scrlbrNumXSegments")->setValue(40);
    EXPECT_EQ(label("lblNumXSegmentsValue"), QStringLiteral("40 шт"));

    // A segment slider rewrites both threshold labels.
    EXPECT_EQ(label("lblThresholdValue"), QStringLiteral("1,5% (6 сегментов)"));
    EXPECT_EQ(label("lblMaxIntensityValue"), QStringLiteral("50% (200 сегментов)"));
    // 40 by 5 is 200 segments again, so both counts return to 3 and 100. This shows that rows
    // enter the product just as columns do.
    slider("scrlbrNumYSegments")->setValue(5);
    EXPECT_EQ(label("lblThresholdValue"), QStringLiteral("1,5% (3 сегментов)"));
    EXPECT_EQ(label("lblMaxIntensityValue"), QStringLiteral("50% (100 сегментов)"));
    // The lowest threshold is one tenth of a percent. Of 200 segments that is 0.2, which the label
    // shows as 0 segments.
    slider("scrlbrThreshold")->setValue(1);
    EXPECT_EQ(label("lblThresholdValue"), QStringLiteral("0,1% (0 сегментов)"));

    // Steps: the pre-alarm slider's arrows move by 10, the disk-space sliders' by 10 both ways.
    EXPECT_EQ(slider("scrlbrPreAlarm")->singleStep(), 10);
    EXPECT_EQ(slider("scrlbrFreeSpace")->singleStep(), 10);
    EXPECT_EQ(slider("scrlbrFreeSpace")->pageStep(), 10);
    EXPECT_EQ(slider("scrlbrDays")->singleStep(), 1);
    // Ranges.
    const struct { const char *name; int low, high; } ranges[] = {
        {"scrlbrFramePause", 5, 10000}, {"scrlbrRecordFrame", 1, 100}, {"scrlbrNoMotionInterval", 1, 600},
        {"scrlbrMaxFileSize", 1, 2048}, {"scrlbrMaxRecordLong", 1, 1440}, {"scrlbrPreAlarm", 1, 60},
        {"scrlbrPostAlarm", 1, 10}, {"scrlbrMaxBufferSize", 1, 1024}, {"scrlbrDays", 1, 3000},
        {"scrlbrFreeSpace", 10, 102400}, {"scrlbrUsedSpace", 10, 204800}, {"scrlbrAnalyzeFrame", 1, 100},
        {"scrlbrGlobalSensitivity", 0, 1000}, {"scrlbrNumXSegments", 2, 255}, {"scrlbrNumYSegments", 2, 255},
        {"scrlbrThreshold", 1, 1000}, {"scrlbrMaxIntensity", 10, 1000}, {"scrlbrNewFramePause", 5, 10000},
        {"scrlbrNewFramePauseTime", 1, 60},
    };
    // The limits are in slider units, not label units: the threshold's 1 to 1000 means 0.1% to
    // 100%, and the used space's 204800 means 200 gigabytes.
    for (const auto &r : ranges) {
        EXPECT_EQ(slider(r.name)->minimum(), r.low) << r.name;
        EXPECT_EQ(slider(r.name)->maximum(), r.high) << r.name;
    }
}

// Checks the same list of proxy widgets after each way the switch can change: before a load, by a
// load, by a mouse click and by a programmatic click.
TEST_F(IPCamFormTest, ProxyControlsFollowTheProxySwitch)
{
    const char *const proxyWidgets[] = {"edtProxyHost", "edtProxyPort", "edtProxyUserName", "edtProxyPassword",
                                        "chkbxUseProxyAuth", "lblProxyHost", "lblProxyPort", "lblProxyUserName",
                                        "lblProxyPassword", "lblProxyColon"};
    // The second argument is only printed on failure. It names the stage, since the same widgets
    // are checked several times.
    const auto enabled = [&](bool expected, const char *when) {
        for (const char *name : proxyWidgets)
            EXPECT_EQ(field<QWidget>(name)->isEnabled(), expected) << name << " " << when;
        // The camera's own user and password stay usable either way.
        EXPECT_TRUE(edit("edtUserName")->isEnabled());
        EXPECT_TRUE(edit("edtPassword")->isEnabled());
    };
    {
        // Before any load the proxy controls are off.
        TfrmIPCam fresh;
        // This form is a local one that has loaded nothing, so its widgets are looked up on it
        // directly and not through the field() helper, which takes only a name.
        for (const char *name : proxyWidgets)
            EXPECT_FALSE(fresh.findChild<QWidget *>(QString::fromLatin1(name))->isEnabled()) << name;
    }
    open(writeCam(QStringLiteral("Вход"), [](TCamFileSettings &cam) { cam.SetUseProxy(true); }));
    enabled(true, "loaded on");
    // The click is aimed at the left edge, where the box itself is drawn. QCheckBox ignores clicks
    // outside its box and text, so the centre of a wide control could miss.
    QTest::mouseClick(check("chkbxUseProxy"), Qt::LeftButton, {}, QPoint(5, check("chkbxUseProxy")->height() / 2));
    EXPECT_FALSE(check("chkbxUseProxy")->isChecked());
    enabled(false, "clicked off");
    check("chkbxUseProxy")->click();
    enabled(true, "clicked on");
    // The authorisation switch enables nothing.
    check("chkbxUseAuth")->setChecked(false);
    // With both authorisation boxes cleared, the proxy user name and password must still be
    // enabled, since they depend on the proxy switch alone.
    check("chkbxUseProxyAuth")->setChecked(false);
    enabled(true, "authorisation off");

    // A camera stored without a proxy must leave the controls disabled after the load, with no
    // click on the switch.
    open(writeCam(QStringLiteral("Двор")));
    enabled(false, "loaded off");
}

// Feeds unwanted characters in by typing and by pasting. A filter drops the bad characters and
// keeps the rest, and does not refuse the whole input: "8a0 " becomes "80".
TEST_F(IPCamFormTest, KeyFiltersKeepFieldsClean)
{
    open(writeCam(QStringLiteral("Вход")));
    const struct { const char *name; const char *typed; const char *kept; } typing[] = {
        {"edtCamName", "Въезд/2:б.\\*?\"<>|", "Въезд2б"},
        {"edtPort", "8a0 ", "80 "},
        {"edtTimeOut", "1x5", "15"},
        {"edtProxyPort", "3-1", "31"},
        {"edtX", "1a. 2", "12"},
        {"edtTitlesSeverPort", "40-05", "4005"},
        {"edtTitlesChannelID", "+7", "7"},
        {"edtTitlesSeverIP", "10,0.0.a1 ", "100.0.1"},
    };
    // The proxy port is among the fields typed into, and it is disabled while the proxy is off.
    check("chkbxUseProxy")->setChecked(true);
    for (const auto &t : typing) {
        QLineEdit *e = edit(t.name);
        e->clear();
        // For the titles server address the dots survive but the comma, the letter and the space
        // do not, so "10,0.0.a1 " ends as "100.0.1". The number fields drop dots as well.
        TypeText(e, QString::fromUtf8(t.typed));
        EXPECT_EQ(e->text(), QString::fromUtf8(t.kept)) << t.name;
    }
    // Pasted text meets the same filters.
    QApplication::clipboard()->setText(QStringLiteral("Двор.\tСевер/1"));
    edit("edtCamName")->clear();
    edit("edtCamName")->paste();
    EXPECT_EQ(edit("edtCamName")->text(), QStringLiteral("ДворСевер1"));
    QApplication::clipboard()->setText(QStringLiteral("12a34"));
    edit("edtPort")->clear();
    edit("edtPort")->paste();
    EXPECT_EQ(edit("edtPort")->text(), QStringLiteral("1234"));
    // The titles fields take no control shortcuts at all: Ctrl+V pastes nothing there.
    edit("edtY")->clear();
    // The clipboard still holds "12a34" from the port check, so an empty field here means the
    // shortcut was swallowed, not that there was nothing to paste.
    QTest::keyClick(edit("edtY"), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit("edtY")->text(), QString());
    QTest::keyClicks(edit("edtY"), QStringLiteral("12"));
    // Backspace must get through the same filter that stops the shortcuts, or the operator could
    // not correct a digit.
    QTest::keyClick(edit("edtY"), Qt::Key_Backspace);
    EXPECT_EQ(edit("edtY")->text(), QStringLiteral("1"));

    // Typing stops at each field's length; the name field has none.
    const struct { const char *name; int limit; } limits[] = {
        {"edtHost", 100}, {"edtURI", 100}, {"edtPort", 5}, {"edtTimeOut", 6}, {"edtUserName", 15},
        {"edtPassword", 15}, {"edtProxyUserName", 15}, {"edtProxyPassword", 15}, {"edtX", 4}, {"edtWidth", 4},
        {"edtTitlesSeverIP", 15}, {"edtTitlesSeverPort", 5}, {"edtTitlesSeverLogin", 16},
        {"edtTitlesSeverPass", 16}, {"edtTitlesChannelID", 16},
    };
    for (const auto &l : limits) {
        QLineEdit *e = edit(l.name);
        e->clear();
        // Five characters more than the limit are typed. The digit 1 is used because every filter
        // in the table lets it through, so only the length can stop the input.
        QTest::keyClicks(e, QString(l.limit + 5, QLatin1Char('1')));
        EXPECT_EQ(e->text().size(), l.limit) << l.name;
    }
    EXPECT_EQ(edit("edtPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit("edtProxyPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit("edtTitlesSeverPass")->echoMode(), QLineEdit::Password);
}

// Covers stored values longer than the typing limit: a 20-character password where 15 can be
// typed, a 40-character proxy password, and a 28-character login where 16 can be typed.
TEST_F(IPCamFormTest, LongStoredValuesAreShownAndWrittenWhole)
{
    const QString password = QStringLiteral("Aa5Is1Kh8Ht2Og4Kd1De");
    const QString login = QStringLiteral("titles-operator-of-the-north");
    const QString file = writeCam(QStringLiteral("Вход"), [&](TCamFileSettings &cam) {
        cam.SetPassword(password);
        cam.SetProxyPassword(password + password);
        cam.SetTitlesServerLogin(login);
    });
    open(file);
    // QLineEdit cuts text set from code to its maximum length too, so the load has to raise the
    // limit before it fills the field. Otherwise applying an untouched page would store a
    // shortened password.
    EXPECT_EQ(edit("edtPassword")->text(), password);
    EXPECT_EQ(edit("edtTitlesSeverLogin")->text(), login);
    apply();
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join(QLatin1Char('\n')).toStdString();
    // Reads the file back from disk, so the checks see what was written and not what the page
    // shows.
    const auto cam = load(file);
    EXPECT_EQ(cam->Password(), password);
    EXPECT_EQ(cam->ProxyPassword(), password + password);
    EXPECT_EQ(cam->TitlesServerLogin(), login);
    // Typing into the long value goes no further than its length.
    QTest::keyClicks(edit("edtPassword"), QStringLiteral("xyz"));
    EXPECT_EQ(edit("edtPassword")->text(), password);
    // A shorter value read later takes the field's own length again.
    open(writeCam(QStringLiteral("Двор"), [](TCamFileSettings &cam) { cam.SetPassword(QStringLiteral("abc")); }));
    // Three characters are already there, so of the 20 typed only 12 fit. The limit is back to 15,
    // although a 20-character value was loaded earlier.
    QTest::keyClicks(edit("edtPassword"), QString(20, QLatin1Char('x')));
    EXPECT_EQ(edit("edtPassword")->text().size(), 15);
}

// Scripted answers stand in for the font and colour dialogs. The test first cancels each dialog,
// then answers each, applies the page and compares the stored file with the answers.
TEST_F(IPCamFormTest, DialogsHoldTheFontsAndTheColour)
{
    const QString file = writeCam(QStringLiteral("Вход"), [](TCamFileSettings &cam) {
        TextFont titles;
        titles.name = QStringLiteral("Courier New");
        titles.size = 14;
        titles.color = Qt::yellow;
        titles.charset = 204;
        cam.SetTitlesFont(titles);
    });
    TfrmIPCam &form = open(file);
    EXPECT_EQ(label("lblTitlesSample"), QStringLiteral("Courier New, 14"));
    EXPECT_EQ(field<QLabel>("lblTitlesSample")->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    EXPECT_EQ(field<QLabel>("lblTitlesSample")->font().pointSize(), 14);

    // Cancelled dialogs change nothing.
    ui.AnswerFont(std::nullopt);
    field<QPushButton>("btnSelectFont")->click();
    EXPECT_EQ(label("lblTitlesSample"), QStringLiteral("Courier New, 14"));
    ui.AnswerFont(std::nullopt);
    field<QPushButton>("btnFont")->click();
    ui.AnswerColor(std::nullopt);
    field<QPushButton>("btnColor")->click();

    // Starts from the stored font, so the yellow colour is carried over and only the name, size,
    // weight and charset differ.
    TextFont titles = load(file)->TitlesFont();
    titles.name = QStringLiteral("Arial");
    titles.size = 20;
    titles.bold = true;
    titles.charset = 238;
    ui.AnswerFont(titles);
    field<QPushButton>("btnSelectFont")->click();
    EXPECT_EQ(label("lblTitlesSample"), QStringLiteral("Arial, 20"));
    EXPECT_TRUE(field<QLabel>("lblTitlesSample")->font().bold());

    TextFont caption;
    caption.name = QStringLiteral("Tahoma");
    caption.size = 11;
    caption.italic = true;
    caption.color = QColor(0x11, 0x22, 0x33);
    caption.charset = 204;
    ui.AnswerFont(caption);
    field<QPushButton>("btnFont")->click();
    ui.AnswerColor(QColor(0x33, 0x66, 0x99));
    field<QPushButton>("btnColor")->click();
    // Each dialog opens on the font or colour it holds, over the page.
    const std::vector<FakeUiServices::Request> &requests = ui.Requests();
    // Three cancelled dialogs and three answered ones. A cancelled dialog still counts as a
    // request.
    ASSERT_EQ(requests.size(), 6u);
    for (const auto &r : requests)
        EXPECT_EQ(r.owner, &form);
    apply();
    const auto cam = load(file);
    // Compares the whole font, since the sample label names only the family and the size.
    EXPECT_EQ(cam->TitlesFont(), titles);
    EXPECT_EQ(cam->CaptionFont(), caption);
    // The file keeps the colour with blue in the high byte and red in the low one, the reverse of
    // QColor's argument order: 0x33, 0x66, 0x99 is stored as 0x00996633.
    EXPECT_EQ(cam->CaptionBkColor(), 0x00996633);
    EXPECT_EQ(ui.Messages(), QStringList());
}

TEST_F(IPCamFormTest, RecordFolderIsChosenInTheFolderPicker)
{
    open(writeCam(QStringLiteral("Вход")));
    const QString before = edit("edtRecordDir")->text();
    // An empty folder name is the picker's answer for no choice, and it must not wipe the folder
    // already in the field.
    ui.AnswerFolder(QString());
    field<QPushButton>("btbtnRecordDir")->click();
    EXPECT_EQ(edit("edtRecordDir")->text(), before);
    ui.AnswerFolder(path(QStringLiteral("архив")));
    field<QPushButton>("btbtnRecordDir")->click();
    EXPECT_EQ(edit("edtRecordDir")->text(), path(QStringLiteral("архив")));
    ASSERT_EQ(ui.Requests().size(), 2u);
    EXPECT_EQ(ui.Requests().back().kind, FakeUiServices::Kind::Folder);
    EXPECT_EQ(ui.Requests().back().text, QStringLiteral("Выберите папку"));
}

TEST_F(IPCamFormTest, FileRenamedByTheTreeFillsTheNameField)
{
    TfrmIPCam &form = open(writeCam(QStringLiteral("Вход")));
    // The form gets the new path and the new name as separate arguments. Both the name field and
    // FileName() have to change, or the page would show one camera and point to another file.
    form.FileRenamed(camPath(QStringLiteral("Въезд")), QStringLiteral("Въезд"));
    EXPECT_EQ(edit("edtCamName")->text(), QStringLiteral("Въезд"));
    EXPECT_EQ(form.FileName(), camPath(QStringLiteral("Въезд")));
}

// Every check of "Применить", in its order, from fields that pass all of them: the message, the field that
// gets the focus afterwards, and a file left as it was.
TEST_F(IPCamFormTest, ApplyRefusesWithTheCheckMessagesAndWritesNothing)
{
    // A second camera on disk gives the duplicate-name cases something to collide with.
    writeCam(QStringLiteral("Двор"));
    const QString file = writeCam(QStringLiteral("Вход"));
    // Taken as raw bytes, so even a rewrite that changes only the layout of the file would show up
    // in the comparison.
    const QByteArray before = read(QStringLiteral("cfg/IPCams/Вход.cam"));
    struct Case
    {
        // Applied to a freshly loaded page, so each case departs from valid fields only by what it
        // changes.
        std::function<void(CamPageFixture &)> change;
        const char *message;
        const char *focus;  // null: the focus stays where it was
    };
    // setText() does not pass through the key filters, so values such as "8 0" reach the check
    // itself. The returned lambda keeps only the pointers, so the arguments must be string
    // literals.
    const auto set = [](const char *name, const char *text) {
        return [name, text](CamPageFixture &f) { f.edit(name)->setText(QString::fromUtf8(text)); };
    };
    // The proxy fields are checked only while the proxy is on, and a disabled field could not take
    // the focus.
    const auto withProxy = [](const char *name, const char *text) {
        return [name, text](CamPageFixture &f) {
            f.check("chkbxUseProxy")->setChecked(true);
            f.edit(name)->setText(QString::fromUtf8(text));
        };
    };
    // Number limits are tried just outside the range: 0 and 65536 for the port, 999 and 120001 for
    // the timeout. The case with both name and host empty pins the order, since only the name is
    // reported. " ДВОР " shows that the name is trimmed before it is compared and quoted.
    const Case cases[] = {
        {set("edtCamName", "   "), "Необходимо указать имя камеры!", "edtCamName"},
        {[](CamPageFixture &f) {
             f.edit("edtCamName")->clear();
             f.edit("edtHost")->clear();
         },
         "Необходимо указать имя камеры!", "edtCamName"},
        {set("edtHost", "  "), "Необходимо указать IP-адрес или имя хоста!", "edtHost"},
        {set("edtPort", ""), "Не указан порт!", "edtPort"},
        {set("edtPort", "8 0"), "Порт должен быть целым числом!", "edtPort"},
        {set("edtPort", "0"), "Порт должен быть целым числом от 1 до 65535!", "edtPort"},
        {set("edtPort", "65536"), "Порт должен быть целым числом от 1 до 65535!", "edtPort"},
        {set("edtURI", " "), "Не указан URI!", "edtURI"},
        {set("edtCamName", "Двор"), "Камера с именем \"Двор\" уже существует! Задайте другое имя.", nullptr},
        {set("edtCamName", " ДВОР "), "Камера с именем \"ДВОР\" уже существует! Задайте другое имя.", nullptr},
        // The file system ignores letter case, so the same name in other letters is another camera's.
        {set("edtCamName", "вход"), "Камера с именем \"вход\" уже существует! Задайте другое имя.", nullptr},
        {set("edtTimeOut", ""), "Не указан таймаут!", "edtTimeOut"},
        {set("edtTimeOut", "1 000"), "Таймаут должен быть целым числом!", "edtTimeOut"},
        {set("edtTimeOut", "999"), "Таймаут должен быть целым числом от 1000 до 120000!", "edtTimeOut"},
        {set("edtTimeOut", "120001"), "Таймаут должен быть целым числом от 1000 до 120000!", "edtTimeOut"},
        {withProxy("edtProxyHost", " "), "Необходимо указать IP-адрес или имя хоста Proxy!", "edtProxyHost"},
        {withProxy("edtProxyPort", ""), "Не указан порт Proxy!", "edtProxyPort"},
        {withProxy("edtProxyPort", "31 28"), "Порт Proxy должен быть целым числом!", "edtProxyPort"},
        {withProxy("edtProxyPort", "70000"), "Порт Proxy должен быть целым числом от 1 до 65535!", "edtProxyPort"},
        {[](CamPageFixture &f) {
             f.check("chbxShowTitles")->setChecked(true);
             f.edit("edtTitlesSeverIP")->setText(QStringLiteral("  "));
         },
         "Не указан IP адрес сервера титрования!", "edtTitlesSeverIP"},
        {[](CamPageFixture &f) {
             f.check("chbxRecordTitles")->setChecked(true);
             f.edit("edtTitlesSeverIP")->clear();
         },
         "Не указан IP адрес сервера титрования!", "edtTitlesSeverIP"},
        // With the proxy off its port is not checked, but it must still convert; the field is disabled
        // then, so the focus stays.
        {set("edtProxyPort", "31 28"), "\"31 28\" не является целым числом", nullptr},
    };
    for (const Case &c : cases) {
        // Loads the file again for each case, which clears the edits left by the case before.
        open(file);
        c.change(*this);
        // Puts the focus in a known place after the edits, so the cases with no focus field have a
        // fixed answer: it must still be on the host.
        edit("edtHost")->setFocus();
        // Drops whatever was recorded earlier, so the count below covers only the message box
        // raised by this apply.
        ui.ForgetRequests();
        ui.AnswerMessage(MessageBox::Answer::Ok);
        apply();
        // Exactly one box: the checks must stop at the first failure. An ASSERT, because front()
        // on an empty list is undefined.
        ASSERT_EQ(ui.Requests().size(), 1u) << c.message;
        const FakeUiServices::Request &r = ui.Requests().front();
        EXPECT_EQ(r.text, QString::fromUtf8(c.message));
        EXPECT_EQ(r.title, QStringLiteral("Ошибка")) << c.message;
        EXPECT_EQ(r.icon, MessageBox::Icon::Error) << c.message;
        EXPECT_EQ(r.owner, page) << c.message;
        // focusWidget() gives the page's child that last received setFocus(), so the check does
        // not depend on the window being active on the desktop.
        EXPECT_EQ(page->focusWidget(), c.focus ? field<QWidget>(c.focus) : edit("edtHost")) << c.message;
        EXPECT_EQ(read(QStringLiteral("cfg/IPCams/Вход.cam")), before) << c.message;
        // The folder listing shows that the refused name created no new file and renamed nothing.
        EXPECT_EQ(files(QLatin1String(kFolder)), (QStringList{"Вход.cam", "Двор.cam"})) << c.message;
    }
    // The field that takes the focus is brought to the front on its tab.
    EXPECT_EQ(field<QTabWidget>("pgctrlAddCam")->currentWidget()->objectName(), QStringLiteral("tbshtConnection"));
    // A load puts the first tab in front, so finding the titles tab there afterwards means the
    // refused apply switched to it.
    open(file);
    check("chbxShowTitles")->setChecked(true);
    edit("edtTitlesSeverIP")->clear();
    ui.AnswerMessage(MessageBox::Answer::Ok);
    apply();
    EXPECT_EQ(field<QTabWidget>("pgctrlAddCam")->currentWidget()->objectName(), QStringLiteral("tbshtTitles"));
    EXPECT_TRUE(ui.ScriptUsed());
}

// Compares the live threads before and after a full load, edit and apply, and then looks for
// folders on disk.
TEST_F(IPCamFormTest, LoadingAndApplyingStartNoThreadAndMakeNoRecordFolder)
{
    const QString records = path(QStringLiteral("records"));
    // Recording, motion detection and titles are all on, so the absence of threads and folders
    // cannot be put down to features that are switched off.
    const QString file = writeCam(QStringLiteral("Вход"), [&](TCamFileSettings &cam) {
        cam.SetRecordDir(records);
        cam.SetEnableRecording(true);
        cam.SetMotionDetection(true);
        cam.SetShowTitles(true);
    });
    // Taken before the page is opened, so a thread started by the load counts as well as one
    // started by the apply.
    const QSet<QString> before = LiveThreadIds();
    open(file);
    slider("scrlbrDays")->setValue(20);
    apply();
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join(QLatin1Char('\n')).toStdString();
    // Shows that the apply really wrote the file. Without this, the checks below would also hold
    // for an apply that did nothing.
    EXPECT_EQ(load(file)->MaxSceneAge(), 20);
    EXPECT_TRUE(OwnThreadsStartedSince(before).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(records));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("storage"))));
}

} // namespace
