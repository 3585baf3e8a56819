// The configurator as the operator meets it: its start-up, then, over an installation tree laid out as
// the build lays it out, a camera, a view and a screen made through its dialogs, read back by the
// station's own classes, renamed and deleted again; and the station's start-up and watchdog settings set
// on their page, read back by the station's and the watchdog's own readers.
#include "app/ConfigMain.h"
#include "Autostart.h"
#include "archive/PreRecordingBuffer.h"
#include "ConfigTestSupport.h"
#include "DesktopEntry.h"
#include "dialogs/NewCam.h"
#include "dialogs/NewNamedFile.h"
#include "dialogs/NewView.h"
#include "button/NetButton.h"
#include "dorvant/ProtectionPost.h"
#include "dorvant/ProtectionPostControl.h"
#include "FakeCamera.h"
#include "FakeClock.h"
#include "FakeHotKeys.h"
#include "FakeLauncher.h"
#include "FakeMessageBox.h"
#include "FakeMonitorList.h"
#include "FakeProcessTable.h"
#include "FakeVktpServer.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "image/MotionDetector.h"
#include "LaunchWatchdog.h"
#include "main/ConfigTree.h"
#include "pages/button/CommandButtonPage.h"
#include "pages/camera/DVRShedulerBar.h"
#include "pages/camera/IPCamForm.h"
#include "pages/dorvant/DorvantClientPage.h"
#include "pages/GroupPages.h"
#include "pages/screen/ScreenPage.h"
#include "pages/station/SettingsPage.h"
#include "pages/view/ViewPage.h"
#include "screen/VideoScreen.h"
#include "ScopedEnv.h"
#include "StationDescription.h"
#include "TestJpeg.h"
#include "ui/IPCam2.h"
#include "view/View.h"
#include "view/ViewItem.h"
#include "WatchdogSettings.h"
#include "WaitFor.h"
#include "WinVersion.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the whole configurator in-process: ConfigStartup::Run gets replaced steps, and a test's
// operator function works on the main form it hands over. The fixture answers the new-file
// dialogs, lays out a temporary installation and runs a fake camera and a fake guard server. Once
// the form has closed or the files are saved, the station's own classes load them and are compared
// with what was entered. Order matters throughout: servers start before their ports are typed in,
// and message, font, colour and folder answers are queued before the click that asks for them.
TEST(ConfigStartup, VersionsBefore98AreRefusedWithoutAWindowAndOthersStart)
{
    // Code 3 is the refused one, with an accepted code on either side of it.
    const struct { quint8 code; bool starts; } cases[] = {{0, true}, {3, false}, {4, true}};
    for (const auto &c : cases) {
        FakeMessageBox boxes;
        // An answer is queued just for the refused case; the accepted ones must show no box at
        // all, which the count of 0 checks below.
        if (!c.starts)
            boxes.Answer(MessageBox::Answer::Ok);
        // Both steps append to one list, so the comparison proves their order as well as that each
        // ran once.
        QStringList steps;
        ConfigStartup::Steps run;
        run.showSplash = [&] { steps << QStringLiteral("splash"); };
        // The arbitrary 7 shows that Run passes on the main form's result instead of making up its
        // own.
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
            // A refusal still ends with exit code 0, and the empty list shows that neither the
            // splash nor the form was reached.
            EXPECT_EQ(code, 0);
            EXPECT_TRUE(steps.isEmpty());
            // Fatal on purpose: the reference taken next needs an element in the list.
            ASSERT_EQ(boxes.Count(), 1);
            const MessageBox::Request &box = boxes.Requests().front();
            EXPECT_EQ(box.text, QStringLiteral("Данная программа предназначена для работы в ОС Windows 98 или более новой!"));
            EXPECT_EQ(box.title, QStringLiteral("Неверная версия Windows"));
            EXPECT_EQ(box.icon, MessageBox::Icon::Error);
            // No form exists yet at this point, so the box has no owner window.
            EXPECT_EQ(box.owner, nullptr);
        }
    }
}

// A file's bytes as another object of its class writes them again, under the same name in another folder
// (a camera's name comes from its file's name).
template <typename T>
QByteArray rewritten(const QString &file, const QString &folder)
{
    // mkpath also succeeds when the folder is there already, so several files can be rewritten
    // into one folder.
    QDir().mkpath(folder);
    const QString again = QDir(folder).filePath(QFileInfo(file).fileName());
    T object;
    object.LoadFromFile(file);
    object.SaveToFile(again);
    QFile f(again);
    // A file that can't be opened yields empty bytes, which then differ from the non-empty
    // original and fail the caller's comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture for the end-to-end tests. A test passes an operator function to runConfigurator, which
// starts the program and routes its dialogs to fill(); afterwards the test reads the saved files
// with the station's classes. The fake camera is a member, so it still serves frames to the
// station's controls after the configurator has closed. The exercise functions return void because
// the fatal ASSERT macros need that.
class ConfigProgramTest : public ConfigFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // a half-built installation.
        ASSERT_TRUE(InitJpegCodec());
        // The installation tree as the build lays it out.
        const QString built = qEnvironmentVariable("SUITE_TOOLS_DIR");
        // The variable must name the build's output folder. Without this check an empty value
        // would make the relative folder names resolve against the current directory.
        ASSERT_FALSE(built.isEmpty());
        for (const QString &folder : {QStringLiteral("Templates"), QStringLiteral("Backgrounds"), QStringLiteral("Icons")})
            ASSERT_TRUE(copyTree(QDir(built).filePath(folder), path(folder))) << folder.toStdString();
        // The camera has to be listening before any dialog is filled, since fill() types its port.
        ASSERT_TRUE(camera.start());
        // The 160 by 120 picture size is what the live check in exercise() expects to receive.
        camera.setScript(FakeCamera::repeatingStream(MakeTestJpeg(160, 120, 1), 10));
    }

    // Copies a folder recursively and stops at the first failure. QFile::copy doesn't overwrite,
    // so the target must not hold files of the same names.
    static bool copyTree(const QString &from, const QString &to)
    {
        if (!QDir().mkpath(to))
            return false;
        const QDir source(from);
        for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString target = QDir(to).filePath(entry.fileName());
            // Folders recurse and files are copied; either way a failure makes the condition true.
            if (entry.isDir() ? !copyTree(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
                return false;
        }
        // An empty or missing source counts as a failure, at every depth, so a build that left out
        // the templates is noticed here and not later as an empty menu.
        return !source.isEmpty();
    }

    // Runs a new-file dialog as the operator would fill it.
    int fill(QDialog &dialog)
    {
        dialog.show();
        if (auto *cam = qobject_cast<TfrmNewCam *>(&dialog)) {
            // The menu is refreshed first, because the template is then looked up in it by its
            // caption.
            cam->UpdatePopupMenu();
            ChooseTemplate(cam->findChild<QMenu *>(QStringLiteral("pmnuCamList")), QStringLiteral("MJPEG stream"));
            cam->edtCamName()->setText(QStringLiteral("Вход"));
            cam->findChild<QLineEdit *>(QStringLiteral("edtHost"))->setText(QStringLiteral("127.0.0.1"));
            // The fake camera's actual port, so the file that comes out of the dialog can really
            // connect.
            cam->findChild<QLineEdit *>(QStringLiteral("edtPort"))->setText(QString::number(camera.port()));
            cam->findChild<QLineEdit *>(QStringLiteral("edtUsername"))->setText(QStringLiteral("viewer"));
            // A Cyrillic password also checks that the text survives the file's encoding when it
            // is read back.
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
        } else if (auto *button = qobject_cast<TfrmNewCommandButton *>(&dialog)) {
            button->NameEdit()->setText(QStringLiteral("Ворота"));
            button->btbtnOkClick();
        } else if (auto *client = qobject_cast<TfrmNewDorvantClient *>(&dialog)) {
            client->NameEdit()->setText(QStringLiteral("Проходная"));
            client->btbtnOkClick();
        }
        // A new QDialog starts with the result Rejected, so if the OK handler turns the input
        // down, the program sees a cancelled dialog.
        const int result = dialog.result();
        dialog.hide();
        return result;
    }

    void exercise(TfrmMain &form);
    void exercisePages(TfrmMain &form);
    void editCameraOnEveryTab(TfrmMain &form);
    void setStationSettings(TfrmMain &form);
    // The camera, the view and the screen that the dialogs made, as the station's readers take them.
    void expectDialogFilesReadBack(const QString &camFile, const QString &viewFile, const QString &screenFile);

    // The program started as its main block starts it, the operator's part played by `operate`.
    void runConfigurator(const std::function<void(TfrmMain &form)> &operate)
    {
        ConfigStartup::Steps run;
        run.showSplash = [] {};
        run.form.monitors = &monitors;
        // Dialogs come here instead of running their own modal loop, which would block the test
        // with nobody to press a button.
        run.form.runDialog = [this](QDialog &dialog) { return fill(dialog); };
        run.runMainForm = [&](TfrmMain &form) {
            operate(form);
            form.close();
            return 0;
        };
        // Code 0 is one that the start-up test shows to be accepted; the 0 expected back is the
        // one returned by the step above.
        EXPECT_EQ(ConfigStartup::Run(0, run), 0);
        EXPECT_TRUE(ui.ScriptUsed());
    }

    // Adds a file through its group page's button and dialog; the page of its node once it is selected.
    template <typename Page>
    Page *add(TfrmMain &form, FileGroupId group, const char *button, const char *caption)
    {
        // Selecting the group node brings up its page, where the button clicked next is found by
        // name.
        form.Tree()->setCurrentItem(form.GroupNode(group));
        form.Page()->findChild<QPushButton *>(QString::fromLatin1(button))->click();
        // The new node may be selected after the click has returned, so its caption is awaited.
        // form.Page() belongs to the new file from then on.
        EXPECT_TRUE(waitFor([&] {
            const TConfigTreeNode *selected = form.Tree()->SelectedNode();
            return selected && selected->Caption() == QString::fromUtf8(caption);
        })) << caption;
        EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join(QLatin1Char('\n')).toStdString();
        return qobject_cast<Page *>(form.Page());
    }

    // Started in SetUp for every test, unlike guardServer, which exercisePages() starts itself.
    FakeCamera camera;
    FakeMonitorList monitors;
    FakeVktpServer guardServer;
    // The user's autostart folder lies in here.
    QTemporaryDir configHome;
    // Declared after configHome because it needs that path. Members are destroyed in reverse, so
    // the variable is restored before the folder is removed.
    const ScopedEnv xdgConfigHome{"XDG_CONFIG_HOME", QFile::encodeName(configHome.path())};
};

// Used by two tests, so it expects just what fill() entered and what the templates supply; a page
// edit to one of these files would break it.
void ConfigProgramTest::expectDialogFilesReadBack(const QString &camFile, const QString &viewFile,
                                                  const QString &screenFile)
{
    {
        TIPCam2 cam;
        cam.LoadFromFile(camFile);
        EXPECT_EQ(cam.CamName(), QStringLiteral("Вход"));
        // The dialog was given a name and no caption, so the name serves as both.
        EXPECT_EQ(cam.Caption(), QStringLiteral("Вход"));
        EXPECT_EQ(cam.Host(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(cam.Port(), camera.port());
        // This path was typed nowhere: it comes from the "MJPEG stream" template.
        EXPECT_EQ(cam.Path(), QStringLiteral("/video.mjpg"));
        EXPECT_EQ(cam.UserName(), QStringLiteral("viewer"));
        EXPECT_EQ(cam.Password(), QStringLiteral("тайна"));
    }
    {
        TView view;
        ASSERT_TRUE(view.LoadFromFile(viewFile));
        EXPECT_EQ(view.size(), QSize(960, 720));
        const QList<TViewItem *> items = view.Items();
        // Fatal because the next line takes the item at index 3.
        ASSERT_EQ(items.size(), 4);
        // The last cell of the 2x2 template: 960 / 2 = 480 wide and 720 / 2 = 360 high, starting
        // where the first cell ends.
        EXPECT_EQ(items.at(3)->geometry(), QRect(480, 360, 480, 360));
    }
    TVideoScreen screen(&monitors);
    ASSERT_TRUE(screen.LoadFromFile(screenFile));
    EXPECT_EQ(screen.ScreenName(), QStringLiteral("Главный"));
    // The new-screen dialog asks just for a name; views are assigned later on the screen's page.
    EXPECT_TRUE(screen.Views().isEmpty());
}

// Takes three files through their whole life: made, read back, shown live, renamed, deleted. Each
// stage relies on the one before, and the last needs the names given by the renaming.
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
        // The captions are compared as UTF-8 because they are Cyrillic literals; the button names
        // are plain Latin.
        EXPECT_TRUE(waitFor([&] {
            const TConfigTreeNode *selected = form.Tree()->SelectedNode();
            return selected && selected->Caption() == QString::fromUtf8(add.caption);
        })) << add.caption;
        EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join(QLatin1Char('\n')).toStdString();
    }
    // Comparing the complete listing also shows that no temporary or duplicate file was left
    // behind.
    EXPECT_EQ(files(QStringLiteral("cfg/IPCams")), QStringList{"Вход.cam"});
    EXPECT_EQ(files(QStringLiteral("cfg/Views")), QStringList{"Зал.vw"});
    EXPECT_EQ(files(QStringLiteral("cfg/Screens")), QStringList{"Главный.sc"});

    // The station's readers take back what was set; its writers write the same bytes again.
    const QString camFile = path(QStringLiteral("cfg/IPCams/Вход.cam"));
    const QString viewFile = path(QStringLiteral("cfg/Views/Зал.vw"));
    const QString screenFile = path(QStringLiteral("cfg/Screens/Главный.sc"));
    expectDialogFilesReadBack(camFile, viewFile, screenFile);
    // The copies go to a folder outside cfg, so they don't show up in the folder listings checked
    // further down.
    EXPECT_EQ(rewritten<TIPCam2>(camFile, path(QStringLiteral("again"))), read(QStringLiteral("cfg/IPCams/Вход.cam")));
    EXPECT_EQ(rewritten<TView>(viewFile, path(QStringLiteral("again"))), read(QStringLiteral("cfg/Views/Зал.vw")));
    EXPECT_EQ(rewritten<TVideoScreen>(screenFile, path(QStringLiteral("again"))), read(QStringLiteral("cfg/Screens/Главный.sc")));

    // The new camera file shows the fake camera's picture.
    {
        TIPCam2 live;
        live.LoadFromFile(camFile);
        int pictures = 0;
        // With the control itself as context object, the connection ends together with it.
        QObject::connect(&live, &TIPCam2::OnNewBitmap, &live, [&] { ++pictures; });
        live.Connect();
        // Frames arrive through the event loop, so the size and the connection are looked at after
        // a first picture has come.
        EXPECT_TRUE(waitFor([&] { return pictures > 0; }));
        EXPECT_TRUE(live.IsConnected());
        // The size comes from the decoded frame and matches the picture set in SetUp, so the image
        // really is the fake camera's.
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
        // Taken before the rename, to prove later that the move left the content byte for byte the
        // same.
        const QByteArray before = read(folder + QLatin1Char('/') + QString::fromUtf8(r.from) + ext);
        // Each group holds exactly one file here, so its first child is the node wanted.
        TConfigTreeNode *node = TConfigTreeNode::From(form.GroupNode(r.group)->child(0));
        form.Tree()->setCurrentItem(node);
        // Called directly with the new text, as when the operator finishes editing the caption in
        // the tree.
        form.trvwMainEdited(node, QString::fromUtf8(r.to));
        // A single entry under the new name means the old file is gone too.
        EXPECT_EQ(files(folder), QStringList{QString::fromUtf8(r.to) + ext});
        EXPECT_EQ(read(folder + QLatin1Char('/') + QString::fromUtf8(r.to) + ext), before);
        EXPECT_EQ(node->Caption(), QString::fromUtf8(r.to));
    }
    // Deleting each node removes its file.
    for (const auto &r : renames) {
        const FileGroup &group = FileGroups::Get(r.group);
        form.Tree()->setCurrentItem(form.GroupNode(r.group)->child(0));
        // The confirmation appears while trigger() runs, so its answer has to be waiting already.
        ui.AnswerMessage(MessageBox::Answer::Ok);
        form.Action(TreeRules::DeleteAction(group))->trigger();
        EXPECT_EQ(files(QString::fromLatin1(r.folder)), QStringList());
        EXPECT_EQ(form.GroupNode(r.group)->childCount(), 0);
    }
    // The folders outlive their files, and the groups not used here have created none of their
    // own.
    EXPECT_EQ(files(QStringLiteral("cfg")), (QStringList{"IPCams", "Screens", "Views"}));
}

TEST_F(ConfigProgramTest, MakesReadsRenamesAndDeletesACameraAViewAndAScreen)
{
    runConfigurator([this](TfrmMain &form) { exercise(form); });
}

// Sets the station's options, saves, then leaves the page and returns to see them loaded again.
// The three files made first let the test check that saving the settings doesn't disturb them.
void ConfigProgramTest::setStationSettings(TfrmMain &form)
{
    form.show();
    add<QWidget>(form, FileGroupId::Cameras, "btbtnNewCam", "Вход");
    add<QWidget>(form, FileGroupId::Views, "btbtnNewView", "Зал");
    add<QWidget>(form, FileGroupId::Screens, "btbtnNewScreen", "Главный");

    form.Tree()->setCurrentItem(form.SettingsNode());
    auto *page = qobject_cast<TfrmSettings *>(form.Page());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(form.RightHeader()->text(), QStringLiteral("Настройки"));
    // Captures the pointer by reference: `page` is reassigned further down, and later lookups must
    // go to the new page.
    const auto find = [&page](const char *name) {
        QWidget *w = page->findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    // click() toggles, so the box has to start unchecked; the reloaded page confirms below that it
    // ended up checked.
    static_cast<QAbstractButton *>(find("chkbxAutostart"))->click();
    static_cast<QAbstractButton *>(find("chkbxStartWatchdog"))->click();
    static_cast<QTabWidget *>(find("pgctrlSettings"))->setCurrentIndex(1);
    // Entered in seconds and stored in milliseconds: the watchdog's reader is expected to return
    // 30000.
    static_cast<QSpinBox *>(find("spnedtCheckInterval"))->setValue(30);
    static_cast<QAbstractButton *>(find("chkbxRestartProgramIfNotResponding"))->click();
    static_cast<QSpinBox *>(find("spnedtProgramNotRespondingCount"))->setValue(5);
    static_cast<QAbstractButton *>(find("chkbxPeriodicalRestart"))->click();
    // Item 1 is the computer and not the program, which the stored settings express as
    // PeriodicalRestartComp.
    static_cast<QComboBox *>(find("cmbxPeriodicalRestartTarget"))->setCurrentIndex(1);
    static_cast<QAbstractButton *>(find("rdbtnEveryDayOfWeek"))->click();
    // The list starts with Monday at 0, so 6 is Sunday.
    static_cast<QComboBox *>(find("cmbxEveryDayOfWeek"))->setCurrentIndex(6);
    static_cast<QAbstractButton *>(find("btbtnSave"))->click();
    EXPECT_EQ(ui.Messages(), QStringList());

    // Another node and back: the page is made again and shows everything as saved.
    form.Tree()->setCurrentItem(form.GroupNode(FileGroupId::Cameras));
    form.Tree()->setCurrentItem(form.SettingsNode());
    // The earlier page was replaced when the selection moved, so the old pointer must not be used
    // again.
    page = qobject_cast<TfrmSettings *>(form.Page());
    ASSERT_NE(page, nullptr);
    // The tab was left at 1, so finding 0 proves that this is a fresh page filled from the saved
    // settings.
    EXPECT_EQ(static_cast<QTabWidget *>(find("pgctrlSettings"))->currentIndex(), 0);
    EXPECT_TRUE(static_cast<QAbstractButton *>(find("chkbxAutostart"))->isChecked());
    EXPECT_TRUE(static_cast<QAbstractButton *>(find("chkbxStartWatchdog"))->isChecked());
    // This box was not touched above; it is checked by default and has to survive the save.
    EXPECT_TRUE(static_cast<QAbstractButton *>(find("chkbxLog"))->isChecked());
    EXPECT_EQ(static_cast<QSpinBox *>(find("spnedtCheckInterval"))->value(), 30);
    EXPECT_TRUE(static_cast<QAbstractButton *>(find("chkbxRestartProgramIfNotResponding"))->isChecked());
    EXPECT_EQ(static_cast<QSpinBox *>(find("spnedtProgramNotRespondingCount"))->value(), 5);
    EXPECT_TRUE(find("spnedtProgramNotRespondingCount")->isEnabled());
    // Options that were left alone must stay off and not be switched on by their neighbours.
    EXPECT_FALSE(static_cast<QAbstractButton *>(find("chkbxRestartCompIfNotResponding"))->isChecked());
    EXPECT_FALSE(static_cast<QAbstractButton *>(find("chkbxMaxCpuUsage"))->isChecked());
    EXPECT_TRUE(static_cast<QAbstractButton *>(find("chkbxPeriodicalRestart"))->isChecked());
    EXPECT_EQ(static_cast<QComboBox *>(find("cmbxPeriodicalRestartTarget"))->currentText(), QStringLiteral("Компьютер"));
    EXPECT_TRUE(static_cast<QAbstractButton *>(find("rdbtnEveryDayOfWeek"))->isChecked());
    EXPECT_EQ(static_cast<QComboBox *>(find("cmbxEveryDayOfWeek"))->currentText(), QStringLiteral("Воскресенье"));
    // Choosing the day of the week doesn't disable the hourly field of the other schedule kind.
    EXPECT_TRUE(find("spnedtEveryHour")->isEnabled());
}

// Compares the saved settings from three sides: the station's launch of the watchdog, the
// watchdog's own reader and the desktop's autostart entry.
TEST_F(ConfigProgramTest, StationSettingsSetOnTheirPageAreWhatTheStationAndTheWatchdogRead)
{
    runConfigurator([this](TfrmMain &form) { setStationSettings(form); });

    expectDialogFilesReadBack(path(QStringLiteral("cfg/IPCams/Вход.cam")), path(QStringLiteral("cfg/Views/Зал.vw")),
                              path(QStringLiteral("cfg/Screens/Главный.sc")));

    // The station starts the watchdog when none runs.
    FakeProcessTable processes;
    FakeLauncher launcher;
    LaunchWatchdog(processes, launcher);
    EXPECT_EQ(launcher.Programs(), QStringList{WatchdogPath()});

    // The watchdog reads what was set, and the station it supervises is this installation's.
    WatchdogSettings expected;
    // The whole structure is compared at the end, so a field not set here must come back with its
    // default.
    expected.path = path(QStringLiteral("orbsen"));
    expected.WindowName = QStringLiteral("KestrolVane Orbisentry");
    expected.ProcName = QStringLiteral("orbsen");
    expected.CheckInterval = 30000;
    expected.RestartProgramIfNotResponding = true;
    expected.ProgramNotRespondingCount = 5;
    expected.PeriodicalRestartComp = true;
    // The value that goes with rdbtnEveryDayOfWeek being the chosen button; EveryDayOfWeek holds
    // the list index as it was picked.
    expected.PeriodicalRestartType = 3;
    expected.EveryDayOfWeek = 6;
    EXPECT_EQ(LoadSettings(), expected);

    // The desktop starts the station from this folder at log-on.
    const QString entry = configHome.filePath(QStringLiteral("autostart/orbsen.desktop"));
    // XDG_CONFIG_HOME points to the temporary folder, so the entry lands here and the user's real
    // autostart folder is untouched.
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto keys = DesktopEntryKeys(file.readAll());
    ASSERT_TRUE(keys.has_value());
    // The Exec line is split into arguments first, so the check doesn't depend on how the path is
    // quoted.
    EXPECT_EQ(DesktopExecArguments(keys->value(QStringLiteral("Exec"))), QStringList{path(QStringLiteral("orbsen"))});
    EXPECT_EQ(keys->value(QStringLiteral("Name")), QStringLiteral("KestrolVane Orbisentry"));
    // The program's own check has to agree with the file just parsed by hand.
    EXPECT_TRUE(IsAutostartEnabled(StationAutostart()));
}

// Binds a container to a file through its context menu, as the operator chooses it there.
void bind(TViewItem *container, const QString &caption)
{
    // The menu is built anew before the search, so it can offer the files made since the view was
    // opened.
    container->BuildContextMenu();
    QAction *item = FindMenuItem(container->ContextMenu(), caption);
    ASSERT_NE(item, nullptr) << caption.toStdString();
    item->trigger();
}

// findChild searches all levels below the page and matches the class as well as the name, so a
// control of another kind is reported as missing.
template <typename Widget>
Widget *childOf(const QWidget *page, const char *name)
{
    auto *child = page->findChild<Widget *>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Makes files in order of dependence: camera, button and client first, so the view's containers
// can bind to them, then the view, so the screen can take it. At the end a screen loaded from disk
// has to show all of it working.
void ConfigProgramTest::exercisePages(TfrmMain &form)
{
    form.show();
    // Must come before the client page is filled, because the server's port is typed there.
    ASSERT_TRUE(guardServer.listen());
    add<QWidget>(form, FileGroupId::Cameras, "btbtnNewCam", "Вход");
    const QString camFile = path(QStringLiteral("cfg/IPCams/Вход.cam"));

    // The button and the client are set on their pages.
    auto *buttonPage = add<TfrmCommandButton>(form, FileGroupId::Buttons, "btbtnNewCommandButton", "Ворота");
    ASSERT_NE(buttonPage, nullptr);
    childOf<QLineEdit>(buttonPage, "edtButtonName")->setText(QStringLiteral("Открыть"));
    childOf<QLineEdit>(buttonPage, "edtHost1")->setText(QStringLiteral("127.0.0.1"));
    childOf<QSpinBox>(buttonPage, "spnedtPort1")->setValue(8088);
    childOf<QPushButton>(buttonPage, "btbtnApply")->click();
    const QString btnFile = path(QStringLiteral("cfg/CommandButtons/Ворота.btn"));

    auto *clientPage = add<TfrmDorvantClient>(form, FileGroupId::DorvantClients, "btbtnNewDorvantClient", "Проходная");
    ASSERT_NE(clientPage, nullptr);
    // The blanks are deliberate: the reader below expects the address without them.
    childOf<QLineEdit>(clientPage, "edtServerIP")->setText(QStringLiteral(" 127.0.0.1 "));
    childOf<QSpinBox>(clientPage, "spnedtServerPort")->setValue(guardServer.port());
    childOf<QLineEdit>(clientPage, "edtControlPoint")->setText(QStringLiteral("7"));
    childOf<QPushButton>(clientPage, "btbtnApply")->click();
    const QString idFile = path(QStringLiteral("cfg/Dorvant/Проходная.id"));

    // The view: three of its containers bound through their menus, moved and sized, saved.
    auto *viewPage = add<TfrmView>(form, FileGroupId::Views, "btbtnNewView", "Зал");
    ASSERT_NE(viewPage, nullptr);
    // The 2x2 template gives four containers. Three are bound and the fourth stays empty, so the
    // later code also meets a container without a file.
    const QList<TViewItem *> containers = viewPage->View()->Items();
    ASSERT_EQ(containers.size(), 4);
    const struct { const char *caption; QString file; const char *type; QRect bounds; } bindings[] = {
        {"Вход", camFile, "Camera", QRect(0, 0, 640, 480)},
        {"Ворота", btnFile, "Button", QRect(660, 10, 120, 40)},
        {"Проходная", idFile, "DorvantClient", QRect(660, 100, 300, 400)},
    };
    for (size_t i = 0; i < std::size(bindings); ++i) {
        TViewItem *container = containers.at(qsizetype(i));
        bind(container, QString::fromUtf8(bindings[i].caption));
        // A container stores the file's full path, not the caption shown in the menu.
        EXPECT_EQ(container->ItemName(), bindings[i].file);
        EXPECT_EQ(container->ItemType(), QString::fromLatin1(bindings[i].type));
        // Placed one pixel too far left, so the key press below has exactly one pixel to make up:
        // for the camera x goes from -1 to 0.
        container->SetBounds(bindings[i].bounds.translated(-1, 0));
        // The last pixel by the keyboard, as the operator nudges a container.
        container->setFocus();
        QTest::keyClick(container, Qt::Key_Right, Qt::ControlModifier);
        EXPECT_EQ(container->geometry(), bindings[i].bounds);
    }
    // The flag is checked on both sides of the save: set by the edits, cleared once the file is
    // written.
    EXPECT_TRUE(viewPage->Changed());
    childOf<QAbstractButton>(viewPage, "btbtnSaveView")->click();
    EXPECT_FALSE(viewPage->Changed());

    // The screen: the view assigned, Ctrl+F5, monitor 1, 30 s.
    auto *screenPage = add<TfrmScreenProp>(form, FileGroupId::Screens, "btbtnNewScreen", "Главный");
    ASSERT_NE(screenPage, nullptr);
    // The page lists the view by name because the view was saved before this screen was made.
    const QList<QListWidgetItem *> found = screenPage->AllViews()->findItems(QStringLiteral("Зал"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    found.front()->setSelected(true);
    childOf<QPushButton>(screenPage, "btbtnAddView")->click();
    // Item 5 is F5, which the file holds as virtual key code 116.
    childOf<QComboBox>(screenPage, "cmbxKey")->setCurrentIndex(5);
    childOf<QCheckBox>(screenPage, "chkbxCtrl")->setChecked(true);
    // The buttons count monitors from 1 and the file from 0, so this one is read back as 0.
    childOf<QRadioButton>(screenPage, "rdbtnMonitor1")->click();
    childOf<QCheckBox>(screenPage, "chkbxTimerEnable")->setChecked(true);
    // Thirty seconds on the slider become 30000 milliseconds in the file.
    childOf<QScrollBar>(screenPage, "scrlbrTimerInterval")->setValue(30);
    childOf<QPushButton>(screenPage, "btbtnSave")->click();
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join(QLatin1Char('\n')).toStdString();

    // The station's readers take every file back as it was set.
    {
        THTTPButton button;
        ASSERT_TRUE(button.LoadFromFile(btnFile));
        EXPECT_EQ(button.text(), QStringLiteral("Открыть"));
        EXPECT_EQ(button.CommandSet1().Host, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(button.CommandSet1().Port, 8088);
        TProtectionPost post;
        post.LoadFromFile(idFile);
        EXPECT_EQ(post.ServerHost(), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(post.ServerPort(), guardServer.port());
        EXPECT_EQ(post.ControlPointID(), QStringLiteral("7"));
        TView view;
        ASSERT_TRUE(view.LoadFromFile(path(QStringLiteral("cfg/Views/Зал.vw"))));
        EXPECT_EQ(view.size(), QSize(960, 720));
        // Counting the matches keeps the loop from passing when no item matches; items are found
        // by file, so their order in the view doesn't matter.
        int bound = 0;
        for (const TViewItem *item : view.Items()) {
            for (const auto &b : bindings) {
                if (item->ItemName() != b.file)
                    continue;
                ++bound;
                EXPECT_EQ(item->ItemType(), QString::fromLatin1(b.type));
                EXPECT_EQ(item->geometry(), b.bounds) << b.caption;
            }
        }
        EXPECT_EQ(bound, 3);
    }
    // Declared before the screen, which holds it, so it is destroyed after the screen.
    FakeHotKeys hotKeys;
    TVideoScreen screen(&monitors, &hotKeys);
    ASSERT_TRUE(screen.LoadFromFile(path(QStringLiteral("cfg/Screens/Главный.sc"))));
    EXPECT_EQ(screen.ScreenName(), QStringLiteral("Главный"));
    EXPECT_EQ(screen.Views(), QStringList{"Зал"});
    EXPECT_EQ(screen.Key(), 116);
    EXPECT_TRUE(screen.Ctrl());
    EXPECT_FALSE(screen.Shift() || screen.Alt());
    EXPECT_EQ(screen.MonitorNumber(), 0);
    EXPECT_TRUE(screen.TimerEnable());
    EXPECT_EQ(screen.TimerInterval(), 30000);

    // Made active, the screen shows the view, whose camera container receives the fake camera's frames
    // and whose guard post logs in.
    screen.SetActive(true);
    const QList<TView *> views = screen.ViewControls();
    ASSERT_EQ(views.size(), 1);
    TIPCam2 *cam = nullptr;
    TProtectionPostControl *panel = nullptr;
    for (TViewItem *item : views.front()->Items()) {
        // qobject_cast gives null for a null pointer too, so the unbound container needs no test
        // of its own.
        if (auto *c = qobject_cast<TIPCam2 *>(item->HostedControl()))
            cam = c;
        if (auto *p = qobject_cast<TProtectionPostControl *>(item->HostedControl()))
            panel = p;
    }
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(panel, nullptr);
    int frames = 0;
    QObject::connect(cam, &TIPCam2::OnNewBitmap, cam, [&] { ++frames; });
    // Two frames show a running stream, where one could be a single picture.
    EXPECT_TRUE(waitFor([&] { return frames >= 2; })) << "the camera container received no frames";
    EXPECT_TRUE(waitFor([&] { return panel->Post().LoggedIn(); }));
    // The one combination set on the page is held while the screen is active.
    EXPECT_EQ(hotKeys.Grabbed().size(), 1u);
    // Deactivated while the frame counter that the camera's handler refers to still exists.
    screen.SetActive(false);
}

TEST_F(ConfigProgramTest, MakesACameraAButtonAClientAViewAndAScreenOnTheirPagesThatTheStationShows)
{
    runConfigurator([this](TfrmMain &form) { exercisePages(form); });
}

// The caption font the operator chooses in the end-to-end test.
TextFont editedCaptionFont()
{
    TextFont font;
    font.name = QStringLiteral("Tahoma");
    font.size = 10;
    font.bold = true;
    font.color = Qt::white;
    font.charset = 204;
    return font;
}

// A camera control whose one-second step the test runs by hand.
class TimedCam final : public TIPCam2
{
public:
    using TIPCam2::TIPCam2;
    using TIPCam2::DoTimer;
};

// Changes something on each tab and applies it all at once, then renames the camera in a second
// step. The values differ from what the new camera starts with where a default could hide a lost
// edit, and the test that calls this expects the same numbers after conversion.
void ConfigProgramTest::editCameraOnEveryTab(TfrmMain &form)
{
    form.show();
    auto *page = add<TfrmIPCam>(form, FileGroupId::Cameras, "btbtnNewCam", "Вход");
    ASSERT_NE(page, nullptr);
    const auto find = [page](const char *name) {
        QWidget *w = page->findChild<QWidget *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    };
    const auto text = [&](const char *name, const QString &value) { static_cast<QLineEdit *>(find(name))->setText(value); };
    // setChecked sets the state whatever it was before, so these edits don't depend on the
    // template's defaults, as a click would.
    const auto tick = [&](const char *name, bool on) { static_cast<QCheckBox *>(find(name))->setChecked(on); };
    const auto slide = [&](const char *name, int n) { static_cast<QScrollBar *>(find(name))->setValue(n); };
    const auto choose = [&](const char *name, int index) { static_cast<QComboBox *>(find(name))->setCurrentIndex(index); };
    auto *tabs = static_cast<QTabWidget *>(find("pgctrlAddCam"));
    // What the dialog wrote is on the page.
    EXPECT_EQ(static_cast<QLineEdit *>(find("edtHost"))->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(static_cast<QLineEdit *>(find("edtUserName"))->text(), QStringLiteral("viewer"));

    // "Соединение"
    tick("chkbxAutostart", false);
    // The pause slider works in plain milliseconds: 40 is stored as 40, unlike the recording
    // sliders, which count seconds.
    slide("scrlbrFramePause", 40);
    tick("chkbxDropFrames", false);
    text("edtTimeOut", QStringLiteral("5000"));
    text("edtPassword", QStringLiteral("новая тайна"));
    // "Вид"
    tabs->setCurrentIndex(1);
    text("edtCaption", QStringLiteral("Главный въезд"));
    // List positions become named values: 2 is the bottom here, 1 in the next list is centred, and
    // 2 in the rotation list is 180 degrees.
    choose("cmbxPosition", 2);
    choose("cmbxAlign", 1);
    choose("cmbxDateTimeFormat", 3);
    choose("cmbxRotate", 2);
    tick("chkbxFlipHorizontal", true);
    ui.AnswerFont(editedCaptionFont());
    static_cast<QPushButton *>(find("btnFont"))->click();
    // Blue at 0x80 is read back as 0x00800000, because the stored colour keeps blue in its high
    // byte and red in the low one.
    ui.AnswerColor(QColor(0x00, 0x00, 0x80));
    static_cast<QPushButton *>(find("btnColor"))->click();
    // "Параметры записи"
    tabs->setCurrentIndex(2);
    ui.AnswerFolder(path(QStringLiteral("records")));
    static_cast<QPushButton *>(find("btbtnRecordDir"))->click();
    slide("scrlbrDays", 30);
    tick("chkbxFreeSpace", true);
    // In megabytes; the file holds the product with 1048576.
    slide("scrlbrFreeSpace", 2000);
    // Seconds before the alarm, read back from the pre-recording buffer as 4000 milliseconds.
    slide("scrlbrPreAlarm", 4);
    slide("scrlbrPostAlarm", 6);
    // "Детектор движения"
    tabs->setCurrentIndex(3);
    slide("scrlbrNumXSegments", 16);
    slide("scrlbrNumYSegments", 12);
    // Both detector sliders count tenths: 25 becomes 2.5 and 80 becomes 8.0.
    slide("scrlbrThreshold", 25);
    slide("scrlbrGlobalSensitivity", 80);
    // "PTZ", "Выходы", "Предустановки", "Прочее"
    tabs->setCurrentIndex(4);
    // The second item is POST.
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
    // Turns hours into pixels: the bar begins at x = 20 and an hour is 19 wide, so 8:00 lies at
    // 172 and 18:00 at 362. The y values pick the day rows, 20 pixels apart from Monday at 30.
    const auto dragHours = [bar](int fromHour, int toHour, int y1, int y2) {
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(20 + fromHour * 19, y1));
        QTest::mouseMove(bar, QPoint(20 + toHour * 19, y2));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(20 + toHour * 19, y2));
    };
    dragHours(8, 18, 30, 30);
    // Chosen before the drag, because the mode applies to what is drawn next; Monday, drawn
    // before, keeps its own.
    static_cast<QRadioButton *>(find("rbMotion"))->click();
    // One drag across two rows, from Tuesday at 50 to Wednesday at 70, gives an item for each day.
    dragHours(8, 18, 50, 70);
    // "Титры"
    tabs->setCurrentIndex(9);
    tick("chbxRecordTitles", true);
    text("edtTitlesSeverIP", QStringLiteral("127.0.0.1"));
    text("edtTitlesChannelID", QStringLiteral("5"));

    // One click saves the edits of all tabs, including those no longer visible.
    static_cast<QPushButton *>(find("btbtnApply"))->click();
    EXPECT_EQ(ui.Messages(), QStringList());
    // Renamed by its name field: the file, the node and the header follow.
    tabs->setCurrentIndex(0);
    // Renamed after the first save, so the second Apply has to move an existing file instead of
    // writing a new one beside it.
    text("edtCamName", QStringLiteral("Въезд"));
    static_cast<QPushButton *>(find("btbtnApply"))->click();
    EXPECT_EQ(ui.Messages(), QStringList());
    EXPECT_EQ(files(QStringLiteral("cfg/IPCams")), QStringList{"Въезд.cam"});
    EXPECT_EQ(form.Tree()->SelectedNode()->Caption(), QStringLiteral("Въезд"));
    // The node's path must follow as well, since later actions on the node find the file through
    // it.
    EXPECT_EQ(form.Tree()->SelectedNode()->Path(), path(QStringLiteral("cfg/IPCams/Въезд.cam")));
    EXPECT_EQ(form.RightHeader()->text(), QStringLiteral("Въезд"));

    add<QWidget>(form, FileGroupId::Views, "btbtnNewView", "Зал");
    add<QWidget>(form, FileGroupId::Screens, "btbtnNewScreen", "Главный");
}

// Reads the edited file with the station's camera control, then moves a fake clock through the
// week to see the drawn schedule take effect. Nothing waits for real time: each step sets the
// clock and runs the one-second handler by hand.
TEST_F(ConfigProgramTest, ACameraEditedOnEveryTabIsWhatTheStationReadsAndFollows)
{
    runConfigurator([this](TfrmMain &form) { editCameraOnEveryTab(form); });

    const QString camFile = path(QStringLiteral("cfg/IPCams/Въезд.cam"));
    // Made before the camera, which refers to it for as long as it lives.
    FakeClock clock;  // Monday, 11 March 2024, 10:00
    TimedCam cam(nullptr, clock);
    cam.LoadFromFile(camFile);
    EXPECT_EQ(cam.CamName(), QStringLiteral("Въезд"));
    EXPECT_EQ(cam.Host(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(cam.Port(), camera.port());
    // No tab changed the path, so the template's value must have come through both saves.
    EXPECT_EQ(cam.Path(), QStringLiteral("/video.mjpg"));
    EXPECT_EQ(cam.Password(), QStringLiteral("новая тайна"));
    // With autostart off, a connection seen in the steps below can come from the schedule alone.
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
    EXPECT_EQ(cam.CaptionFont(), editedCaptionFont());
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
    // Each text gives day, start, end and mode. Monday has mode 2; the two days drawn with
    // rbMotion have mode 3.
    EXPECT_EQ(items, (QStringList{"1 8:00:00 18:00:00 2", "2 8:00:00 18:00:00 3", "3 8:00:00 18:00:00 3"}));

    // The station's control follows the drawn schedule second by second.
    const struct { QDateTime at; bool connecting, recording, detecting; } steps[] = {
        {QDateTime(QDate(2024, 3, 11), QTime(10, 0)), true, true, false},   // Monday: recorded
        {QDateTime(QDate(2024, 3, 11), QTime(19, 0)), false, false, false}, // after 18:00: off
        {QDateTime(QDate(2024, 3, 12), QTime(9, 0)), true, true, true},     // Tuesday: by the detector
        {QDateTime(QDate(2024, 3, 14), QTime(9, 0)), false, false, false},  // Thursday: nothing drawn
    };
    for (const auto &step : steps) {
        // Set before DoTimer(), which compares the schedule with the clock at that moment.
        clock.setNow(step.at);
        cam.DoTimer();
        EXPECT_EQ(cam.IsConnecting(), step.connecting) << step.at.toString().toStdString();
        // Under the detector recording counts as started too; what sets Tuesday apart from Monday
        // is the detection flag.
        EXPECT_EQ(cam.RecordingStarted(), step.recording) << step.at.toString().toStdString();
        EXPECT_EQ(cam.MotionDetection(), step.detecting) << step.at.toString().toStdString();
    }
    cam.Disconnect();

    // The view and the screen made beside it read back as their dialogs made them.
    TView view;
    ASSERT_TRUE(view.LoadFromFile(path(QStringLiteral("cfg/Views/Зал.vw"))));
    EXPECT_EQ(view.size(), QSize(960, 720));
    // The view made after the camera was renamed still has the four cells of its template.
    EXPECT_EQ(view.Items().size(), 4);
    TVideoScreen screen(&monitors);
    ASSERT_TRUE(screen.LoadFromFile(path(QStringLiteral("cfg/Screens/Главный.sc"))));
    EXPECT_EQ(screen.ScreenName(), QStringLiteral("Главный"));
}

} // namespace
