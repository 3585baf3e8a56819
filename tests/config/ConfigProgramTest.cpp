// The configurator as the operator meets it: its start-up, then, over an installation tree laid out as
// the build lays it out, a camera, a view and a screen made through its dialogs, read back by the
// station's own classes, renamed and deleted again.
#include "app/ConfigMain.h"
#include "ConfigTestSupport.h"
#include "dialogs/NewCam.h"
#include "dialogs/NewNamedFile.h"
#include "dialogs/NewView.h"
#include "FakeCamera.h"
#include "FakeMessageBox.h"
#include "FakeMonitorList.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "main/ConfigTree.h"
#include "pages/GroupPages.h"
#include "screen/VideoScreen.h"
#include "TestJpeg.h"
#include "archive/PreRecordingBuffer.h"
#include "FakeClock.h"
#include "image/MotionDetector.h"
#include "pages/camera/DVRShedulerBar.h"
#include "pages/camera/IPCamForm.h"
#include "ui/IPCam2.h"
#include "view/View.h"
#include "view/ViewItem.h"
#include "WaitFor.h"
#include "WinVersion.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

namespace {

TEST(ConfigStartup, VersionsBefore98AreRefusedWithoutAWindowAndOthersStart)
{
    const struct { quint8 code; bool starts; } cases[] = {{0, true}, {3, false}, {4, true}};
    for (const auto &c : cases) {
        FakeMessageBox boxes;
        if (!c.starts)
            boxes.Answer(MessageBox::Answer::Ok);
        QStringList steps;
        ConfigStartup::Steps run;
        run.showSplash = [&] { steps << QStringLiteral("splash"); };
        run.runMainForm = [&](TfrmMain &form) {
            steps << QStringLiteral("main ") + form.windowTitle();
            return 7;
        };
        const int code = ConfigStartup::Run(c.code, run);
        if (c.starts) {
            EXPECT_EQ(code, 7);
            EXPECT_EQ(steps, (QStringList{"splash", "main Конфигуратор программы Orbisentry"})) << int(c.code);
            EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("KestrolVane® Orbisentry Configurator"));
            EXPECT_EQ(boxes.Count(), 0);
        } else {
            EXPECT_EQ(code, 0);
            EXPECT_TRUE(steps.isEmpty());
            ASSERT_EQ(boxes.Count(), 1);
            const MessageBox::Request &box = boxes.Requests().front();
            EXPECT_EQ(box.text, QStringLiteral("Данная программа предназначена для работы в ОС Windows 98 или более новой!"));
            EXPECT_EQ(box.title, QStringLiteral("Неверная версия Windows"));
            EXPECT_EQ(box.icon, MessageBox::Icon::Error);
            EXPECT_EQ(box.owner, nullptr);
        }
    }
}

// A file's bytes as another object of its class writes them again, under the same name in another folder
// (a camera's name comes from its file's name).
template <typename T>
QByteArray rewritten(const QString &file, const QString &folder)
{
    QDir().mkpath(folder);
    const QString again = QDir(folder).filePath(QFileInfo(file).fileName());
    T object;
    object.LoadFromFile(file);
    object.SaveToFile(again);
    QFile f(again);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ConfigProgramTest : public ConfigFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitJpegCodec());
        // The installation tree as the build lays it out.
        const QString built = qEnvironmentVariable("SUITE_TOOLS_DIR");
        ASSERT_FALSE(built.isEmpty());
        for (const QString &folder : {QStringLiteral("Templates"), QStringLiteral("Backgrounds"), QStringLiteral("Icons")})
            ASSERT_TRUE(copyTree(QDir(built).filePath(folder), path(folder))) << folder.toStdString();
        ASSERT_TRUE(camera.start());
        camera.setScript(FakeCamera::repeatingStream(MakeTestJpeg(160, 120, 1), 10));
    }

    static bool copyTree(const QString &from, const QString &to)
    {
        if (!QDir().mkpath(to))
            return false;
        const QDir source(from);
        for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString target = QDir(to).filePath(entry.fileName());
            if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
                return false;
        }
        return !source.isEmpty();
    }

    // Runs a new-file dialog as the operator would fill it.
    int fill(QDialog &dialog)
    {
        dialog.show();
        if (auto *cam = qobject_cast<TfrmNewCam *>(&dialog)) {
            cam->UpdatePopupMenu();
            ChooseTemplate(cam->findChild<QMenu *>(QStringLiteral("pmnuCamList")), QStringLiteral("MJPEG stream"));
            cam->edtCamName()->setText(QStringLiteral("Вход"));
            cam->findChild<QLineEdit *>(QStringLiteral("edtHost"))->setText(QStringLiteral("127.0.0.1"));
            cam->findChild<QLineEdit *>(QStringLiteral("edtPort"))->setText(QString::number(camera.port()));
            cam->findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(QStringLiteral("viewer"));
            cam->findChild<QLineEdit *>(QStringLiteral("edtPassword"))->setText(QStringLiteral("тайна"));
            cam->btnOkClick();
        } else if (auto *view = qobject_cast<TfrmNewView *>(&dialog)) {
            view->UpdatePopupMenu();
            ChooseTemplate(view->findChild<QMenu *>(QStringLiteral("pmnuTemplates")), QStringLiteral("2x2"));
            view->NameEdit()->setText(QStringLiteral("Зал"));
            view->btnOkClick();
        } else if (auto *screen = qobject_cast<TfrmNewScreen *>(&dialog)) {
            screen->NameEdit()->setText(QStringLiteral("Главный"));
            screen->btbtnOkClick();
        }
        const int result = dialog.result();
        dialog.hide();
        return result;
    }

    void exercise(TfrmMain &form);
    void editCameraOnEveryTab(TfrmMain &form);
    void addThroughDialog(TfrmMain &form, FileGroupId group, const char *button, const char *caption);

    FakeCamera camera;
    FakeMonitorList monitors;
};

void ConfigProgramTest::exercise(TfrmMain &form)
{
    form.show();
    const struct { FileGroupId group; const char *button; const char *caption; } adds[] = {
        {FileGroupId::Cameras, "btbtnNewCam", "Вход"},
        {FileGroupId::Views, "btbtnNewView", "Зал"},
        {FileGroupId::Screens, "btbtnNewScreen", "Главный"},
    };
    for (const auto &add : adds) {
        form.Tree()->setCurrentItem(form.GroupNode(add.group));
        form.Page()->findChild<QPushButton *>(QString::fromLatin1(add.button))->click();
        EXPECT_TRUE(waitFor([&] {
            const TConfigTreeNode *selected = form.Tree()->SelectedNode();
            return selected && selected->Caption() == QString::fromUtf8(add.caption);
        })) << add.caption;
        EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(files(QStringLiteral("cfg/IPCams")), QStringList{"Вход.cam"});
    EXPECT_EQ(files(QStringLiteral("cfg/Views")), QStringList{"Зал.vw"});
    EXPECT_EQ(files(QStringLiteral("cfg/Screens")), QStringList{"Главный.sc"});

    // The station's readers take back what was set; its writers write the same bytes again.
    const QString camFile = path(QStringLiteral("cfg/IPCams/Вход.cam"));
    const QString viewFile = path(QStringLiteral("cfg/Views/Зал.vw"));
    const QString screenFile = path(QStringLiteral("cfg/Screens/Главный.sc"));
    {
        TIPCam2 cam;
        cam.LoadFromFile(camFile);
        EXPECT_EQ(cam.CamName(), QStringLiteral("Вход"));
        EXPECT_EQ(cam.Caption(), QStringLiteral("Вход"));
        EXPECT_EQ(cam.Host(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(cam.Port(), camera.port());
        EXPECT_EQ(cam.Path(), QStringLiteral("/video.mjpg"));
        EXPECT_EQ(cam.UserName(), QStringLiteral("viewer"));
        EXPECT_EQ(cam.Password(), QStringLiteral("тайна"));
    }
    EXPECT_EQ(rewritten<TIPCam2>(camFile, path(QStringLiteral("again"))), read(QStringLiteral("cfg/IPCams/Вход.cam")));
    {
        TView view;
        ASSERT_TRUE(view.LoadFromFile(viewFile));
        EXPECT_EQ(view.size(), QSize(960, 720));
        const QList<TViewItem *> items = view.Items();
        ASSERT_EQ(items.size(), 4);
        EXPECT_EQ(items.at(3)->geometry(), QRect(480, 360, 480, 360));
    }
    EXPECT_EQ(rewritten<TView>(viewFile, path(QStringLiteral("again"))), read(QStringLiteral("cfg/Views/Зал.vw")));
    {
        TVideoScreen screen(&monitors);
        ASSERT_TRUE(screen.LoadFromFile(screenFile));
        EXPECT_EQ(screen.ScreenName(), QStringLiteral("Главный"));
        EXPECT_TRUE(screen.Views().isEmpty());
    }
    EXPECT_EQ(rewritten<TVideoScreen>(screenFile, path(QStringLiteral("again"))), read(QStringLiteral("cfg/Screens/Главный.sc")));

    // The new camera file shows the fake camera's picture.
    {
        TIPCam2 live;
        live.LoadFromFile(camFile);
        int pictures = 0;
        QObject::connect(&live, &TIPCam2::OnNewBitmap, &live, [&] { ++pictures; });
        live.Connect();
        EXPECT_TRUE(waitFor([&] { return pictures > 0; }));
        EXPECT_TRUE(live.IsConnected());
        EXPECT_EQ(QSize(live.OriginalImageWidth(), live.OriginalImageHeight()), QSize(160, 120));
        live.Disconnect();
    }

    // Renaming each node moves its file and nothing else.
    const struct { FileGroupId group; const char *from; const char *to; const char *folder; const char *ext; } renames[] = {
        {FileGroupId::Cameras, "Вход", "Въезд", "cfg/IPCams", ".cam"},
        {FileGroupId::Views, "Зал", "Холл", "cfg/Views", ".vw"},
        {FileGroupId::Screens, "Главный", "Запасной", "cfg/Screens", ".sc"},
    };
    for (const auto &r : renames) {
        const QString folder = QString::fromLatin1(r.folder);
        const QString ext = QString::fromLatin1(r.ext);
        const QByteArray before = read(folder + QLatin1Char('/') + QString::fromUtf8(r.from) + ext);
        TConfigTreeNode *node = TConfigTreeNode::From(form.GroupNode(r.group)->child(0));
        form.Tree()->setCurrentItem(node);
        form.trvwMainEdited(node, QString::fromUtf8(r.to));
        EXPECT_EQ(files(folder), QStringList{QString::fromUtf8(r.to) + ext});
        EXPECT_EQ(read(folder + QLatin1Char('/') + QString::fromUtf8(r.to) + ext), before);
        EXPECT_EQ(node->Caption(), QString::fromUtf8(r.to));
    }
    // Deleting each node removes its file.
    for (const auto &r : renames) {
        const FileGroup &group = FileGroups::Get(r.group);
        form.Tree()->setCurrentItem(form.GroupNode(r.group)->child(0));
        ui.AnswerMessage(MessageBox::Answer::Ok);
        form.Action(TreeRules::DeleteAction(group))->trigger();
        EXPECT_EQ(files(QString::fromLatin1(r.folder)), QStringList());
        EXPECT_EQ(form.GroupNode(r.group)->childCount(), 0);
    }
    EXPECT_EQ(files(QStringLiteral("cfg")), (QStringList{"IPCams", "Screens", "Views"}));
}

TEST_F(ConfigProgramTest, MakesReadsRenamesAndDeletesACameraAViewAndAScreen)
{
    ConfigStartup::Steps run;
    run.showSplash = [] {};
    run.form.monitors = &monitors;
    run.form.runDialog = [this](QDialog &dialog) { return fill(dialog); };
    run.runMainForm = [&](TfrmMain &form) {
        exercise(form);
        form.close();
        return 0;
    };
    EXPECT_EQ(ConfigStartup::Run(0, run), 0);
    EXPECT_TRUE(ui.ScriptUsed());
}

// A camera control whose one-second step the test runs by hand.
class TimedCam final : public TIPCam2
{
public:
    using TIPCam2::TIPCam2;
    using TIPCam2::DoTimer;
};

void ConfigProgramTest::addThroughDialog(TfrmMain &form, FileGroupId group, const char *button, const char *caption)
{
    form.Tree()->setCurrentItem(form.GroupNode(group));
    form.Page()->findChild<QPushButton *>(QString::fromLatin1(button))->click();
    EXPECT_TRUE(waitFor([&] {
        const TConfigTreeNode *selected = form.Tree()->SelectedNode();
        return selected && selected->Caption() == QString::fromUtf8(caption);
    })) << caption;
}

void ConfigProgramTest::editCameraOnEveryTab(TfrmMain &form)
{
    form.show();
    addThroughDialog(form, FileGroupId::Cameras, "btbtnNewCam", "Вход");
    auto *page = qobject_cast<TfrmIPCam *>(form.Page());
    ASSERT_NE(page, nullptr);
    const auto find = [page](const char *name) {
        QWidget *w = page->findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    const auto text = [&](const char *name, const QString &value) { static_cast<QLineEdit *>(find(name))->setText(value); };
    const auto tick = [&](const char *name, bool on) { static_cast<QCheckBox *>(find(name))->setChecked(on); };
    const auto slide = [&](const char *name, int n) { static_cast<QScrollBar *>(find(name))->setValue(n); };
    const auto choose = [&](const char *name, int index) { static_cast<QComboBox *>(find(name))->setCurrentIndex(index); };
    auto *tabs = static_cast<QTabWidget *>(find("pgctrlAddCam"));
    // What the dialog wrote is on the page.
    EXPECT_EQ(static_cast<QLineEdit *>(find("edtHost"))->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(static_cast<QLineEdit *>(find("edtUserName"))->text(), QStringLiteral("viewer"));

    // "Соединение"
    tick("chkbxAutostart", false);
    slide("scrlbrFramePause", 40);
    tick("chkbxDropFrames", false);
    text("edtTimeOut", QStringLiteral("5000"));
    text("edtPassword", QStringLiteral("новая тайна"));
    // "Вид"
    tabs->setCurrentIndex(1);
    text("edtCaption", QStringLiteral("Главный въезд"));
    choose("cmbxPosition", 2);
    choose("cmbxAlign", 1);
    choose("cmbxDateTimeFormat", 3);
    choose("cmbxRotate", 2);
    tick("chkbxFlipHorizontal", true);
    TextFont captionFont;
    captionFont.name = QStringLiteral("Tahoma");
    captionFont.size = 10;
    captionFont.bold = true;
    captionFont.color = Qt::white;
    captionFont.charset = 204;
    ui.AnswerFont(captionFont);
    static_cast<QPushButton *>(find("btnFont"))->click();
    ui.AnswerColor(QColor(0x00, 0x00, 0x80));
    static_cast<QPushButton *>(find("btnColor"))->click();
    // "Параметры записи"
    tabs->setCurrentIndex(2);
    ui.AnswerFolder(path(QStringLiteral("records")));
    static_cast<QPushButton *>(find("btbtnRecordDir"))->click();
    slide("scrlbrDays", 30);
    tick("chkbxFreeSpace", true);
    slide("scrlbrFreeSpace", 2000);
    slide("scrlbrPreAlarm", 4);
    slide("scrlbrPostAlarm", 6);
    // "Детектор движения"
    tabs->setCurrentIndex(3);
    slide("scrlbrNumXSegments", 16);
    slide("scrlbrNumYSegments", 12);
    slide("scrlbrThreshold", 25);
    slide("scrlbrGlobalSensitivity", 80);
    // "PTZ", "Выходы", "Предустановки", "Прочее"
    tabs->setCurrentIndex(4);
    choose("cbbCommandMethod", 1);
    text("edtLeft", QStringLiteral("/ptz?move=left"));
    tabs->setCurrentIndex(5);
    text("edtOut1Enable", QStringLiteral("/io?out1=1"));
    tabs->setCurrentIndex(6);
    text("edtPreset3", QStringLiteral("/ptz?preset=3"));
    tabs->setCurrentIndex(7);
    text("edtReboot", QStringLiteral("/reboot"));
    // "Планировщик": Monday 8:00-18:00 recorded, Tuesday and Wednesday 8:00-18:00 by the detector.
    tabs->setCurrentIndex(8);
    tick("chbxEnableSheduler", true);
    TDVRShedulerBar *bar = page->ShedulerBar();
    const auto dragHours = [bar](int fromHour, int toHour, int y1, int y2) {
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(20 + fromHour * 19, y1));
        QTest::mouseMove(bar, QPoint(20 + toHour * 19, y2));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(20 + toHour * 19, y2));
    };
    dragHours(8, 18, 30, 30);
    static_cast<QRadioButton *>(find("rbMotion"))->click();
    dragHours(8, 18, 50, 70);
    // "Титры"
    tabs->setCurrentIndex(9);
    tick("chbxRecordTitles", true);
    text("edtTitlesSeverIP", QStringLiteral("127.0.0.1"));
    text("edtTitlesChannelID", QStringLiteral("5"));

    static_cast<QPushButton *>(find("btbtnApply"))->click();
    EXPECT_EQ(ui.Messages(), QStringList());
    // Renamed by its name field: the file, the node and the header follow.
    tabs->setCurrentIndex(0);
    text("edtCamName", QStringLiteral("Въезд"));
    static_cast<QPushButton *>(find("btbtnApply"))->click();
    EXPECT_EQ(ui.Messages(), QStringList());
    EXPECT_EQ(files(QStringLiteral("cfg/IPCams")), QStringList{"Въезд.cam"});
    EXPECT_EQ(form.Tree()->SelectedNode()->Caption(), QStringLiteral("Въезд"));
    EXPECT_EQ(form.Tree()->SelectedNode()->Path(), path(QStringLiteral("cfg/IPCams/Въезд.cam")));
    EXPECT_EQ(form.RightHeader()->text(), QStringLiteral("Въезд"));

    addThroughDialog(form, FileGroupId::Views, "btbtnNewView", "Зал");
    addThroughDialog(form, FileGroupId::Screens, "btbtnNewScreen", "Главный");
    EXPECT_TRUE(ui.ScriptUsed());
}

TEST_F(ConfigProgramTest, ACameraEditedOnEveryTabIsWhatTheStationReadsAndFollows)
{
    ConfigStartup::Steps run;
    run.showSplash = [] {};
    run.form.monitors = &monitors;
    run.form.runDialog = [this](QDialog &dialog) { return fill(dialog); };
    run.runMainForm = [&](TfrmMain &form) {
        editCameraOnEveryTab(form);
        form.close();
        return 0;
    };
    EXPECT_EQ(ConfigStartup::Run(0, run), 0);

    const QString camFile = path(QStringLiteral("cfg/IPCams/Въезд.cam"));
    FakeClock clock;  // Monday, 11 March 2024, 10:00
    TimedCam cam(nullptr, clock);
    cam.LoadFromFile(camFile);
    EXPECT_EQ(cam.CamName(), QStringLiteral("Въезд"));
    EXPECT_EQ(cam.Host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(cam.Port(), camera.port());
    EXPECT_EQ(cam.Path(), QStringLiteral("/video.mjpg"));
    EXPECT_EQ(cam.Password(), QStringLiteral("новая тайна"));
    EXPECT_FALSE(cam.Autostart());
    EXPECT_EQ(cam.FramePause(), 40);
    EXPECT_FALSE(cam.DropFrames());
    EXPECT_EQ(cam.ImageTimeOut(), 5000);
    EXPECT_EQ(cam.Caption(), QStringLiteral("Главный въезд"));
    EXPECT_EQ(cam.CaptionPosition(), TCaptionPosition::cpBottom);
    EXPECT_EQ(cam.CaptionAlign(), TCaptionAlign::caCenter);
    EXPECT_EQ(cam.DateTimeFormatString(), QStringLiteral("hh:nn:ss"));
    EXPECT_EQ(cam.RotateAngle(), 180);
    EXPECT_TRUE(cam.ReflectHorizontal());
    EXPECT_EQ(cam.CaptionFont(), [] {
        TextFont f;
        f.name = QStringLiteral("Tahoma");
        f.size = 10;
        f.bold = true;
        f.color = Qt::white;
        f.charset = 204;
        return f;
    }());
    EXPECT_EQ(cam.CaptionBkColor(), 0x00800000);
    EXPECT_EQ(cam.RecordDir(), path(QStringLiteral("records")));
    EXPECT_EQ(cam.MaxSceneAge(), 30);
    EXPECT_TRUE(cam.UseMinDiskFreeSpace());
    EXPECT_EQ(cam.MinDiskFreeSpace(), 2000 * 1048576LL);
    EXPECT_EQ(cam.PreRecordingBuffer()->MaxTime(), 4000);
    EXPECT_EQ(cam.PostAlarmRecordingTime(), 6000);
    EXPECT_EQ(cam.MotionDetector()->Columns(), 16);
    EXPECT_EQ(cam.MotionDetector()->Rows(), 12);
    EXPECT_DOUBLE_EQ(cam.MotionDetector()->Threshold(), 2.5);
    EXPECT_DOUBLE_EQ(cam.MotionDetector()->GlobalSensitivity(), 8.0);
    EXPECT_EQ(cam.CommandMethod(), QStringLiteral("POST"));
    EXPECT_EQ(cam.Command(CommandProperty::MoveLeftCommand), QStringLiteral("/ptz?move=left"));
    EXPECT_EQ(cam.Command(CommandProperty::EnableOut1Command), QStringLiteral("/io?out1=1"));
    EXPECT_EQ(cam.Command(CommandProperty::Preset3Command), QStringLiteral("/ptz?preset=3"));
    EXPECT_EQ(cam.Command(CommandProperty::RestartCommand), QStringLiteral("/reboot"));
    EXPECT_TRUE(cam.RecordTitles());
    EXPECT_EQ(cam.TitlesChannelID(), 5);
    EXPECT_TRUE(cam.Sheduler()->Active);
    QStringList items;
    for (int i = 0; i < cam.Sheduler()->Items.Count(); ++i)
        items << cam.Sheduler()->Items.GetItem(i).ToText();
    EXPECT_EQ(items, (QStringList{"1 8:00:00 18:00:00 2", "2 8:00:00 18:00:00 3", "3 8:00:00 18:00:00 3"}));

    // The station's control follows the drawn schedule second by second.
    const struct { QDateTime at; bool connecting, recording, detecting; } steps[] = {
        {QDateTime(QDate(2024, 3, 11), QTime(10, 0)), true, true, false},   // Monday: recorded
        {QDateTime(QDate(2024, 3, 11), QTime(19, 0)), false, false, false}, // after 18:00: off
        {QDateTime(QDate(2024, 3, 12), QTime(9, 0)), true, true, true},     // Tuesday: by the detector
        {QDateTime(QDate(2024, 3, 14), QTime(9, 0)), false, false, false},  // Thursday: nothing drawn
    };
    for (const auto &step : steps) {
        clock.setNow(step.at);
        cam.DoTimer();
        EXPECT_EQ(cam.IsConnecting(), step.connecting) << step.at.toString().toStdString();
        EXPECT_EQ(cam.RecordingStarted(), step.recording) << step.at.toString().toStdString();
        EXPECT_EQ(cam.MotionDetection(), step.detecting) << step.at.toString().toStdString();
    }
    cam.Disconnect();

    // The view and the screen made beside it read back as their dialogs made them.
    TView view;
    ASSERT_TRUE(view.LoadFromFile(path(QStringLiteral("cfg/Views/Зал.vw"))));
    EXPECT_EQ(view.size(), QSize(960, 720));
    EXPECT_EQ(view.Items().size(), 4);
    TVideoScreen screen(&monitors);
    ASSERT_TRUE(screen.LoadFromFile(path(QStringLiteral("cfg/Screens/Главный.sc"))));
    EXPECT_EQ(screen.ScreenName(), QStringLiteral("Главный"));
}

} // namespace
