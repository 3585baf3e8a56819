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
#include "ui/IPCam2.h"
#include "view/View.h"
#include "view/ViewItem.h"
#include "WaitFor.h"
#include "WinVersion.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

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

} // namespace
