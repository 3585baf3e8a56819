// Every caption of the configurator shows whole: the main window, each page the tree selects (each of
// its tabs) and each new-file dialog, on a real X server with the faces the program sets up at start.
#include "ConfigTestSupport.h"
#include "dialogs/NewCam.h"
#include "dialogs/NewNamedFile.h"
#include "dialogs/NewView.h"
#include "FakeMonitorList.h"
#include "main/MainForm.h"
#include "TextFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

class FormsFitTest : public ConfigFixture
{
protected:
    FakeMonitorList monitors;
};

TEST_F(FormsFitTest, EveryPageShowsItsCaptionsWhole)
{
    write(QStringLiteral("cfg/IPCams/Камера.cam"));
    write(QStringLiteral("cfg/CommandButtons/Кнопка.btn"));
    write(QStringLiteral("cfg/Dorvant/Клиент.id"));
    write(QStringLiteral("cfg/Views/Вид.vw"));
    write(QStringLiteral("cfg/Screens/Экран.sc"));
    TfrmMain::Options options;
    options.monitors = &monitors;
    options.screenFileAccepted = [](const QString &) { return true; };
    options.runDialog = [](QDialog &) { return int(QDialog::Rejected); };
    TfrmMain form(options);
    // As the program shows it: maximised on the primary monitor.
    form.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    form.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QList<QTreeWidgetItem *> nodes{form.RootNode()};
    for (int i = 0; i < nodes.size(); ++i) {
        for (int c = 0; c < nodes.at(i)->childCount(); ++c)
            nodes << nodes.at(i)->child(c);
    }
    ASSERT_EQ(nodes.size(), 12) << "the root, five groups, a file of each kind and the settings";
    for (QTreeWidgetItem *node : nodes) {
        form.trvwMainChange(node);
        ASSERT_NE(form.Page(), nullptr) << node->text(0).toStdString();
        EXPECT_EQ(CutTextsOnEveryTab(&form), QStringList()) << node->text(0).toStdString();
    }
}

TEST_F(FormsFitTest, EveryNewFileDialogShowsItsCaptionsWhole)
{
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.push_back(std::make_unique<TfrmNewCam>());
    dialogs.push_back(std::make_unique<TfrmNewView>());
    dialogs.push_back(std::make_unique<TfrmNewScreen>());
    dialogs.push_back(std::make_unique<TfrmNewCommandButton>());
    dialogs.push_back(std::make_unique<TfrmNewDorvantClient>());
    for (const auto &dialog : dialogs) {
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        EXPECT_EQ(CutTextsOnEveryTab(dialog.get()), QStringList()) << dialog->windowTitle().toStdString();
        dialog->hide();
    }
}

} // namespace
