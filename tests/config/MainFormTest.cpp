// The configurator's main window over a generated cfg/ tree: the scan, the selection and its page, the
// actions per kind, right click and Del, delete, rename and add with their messages.
#include "ConfigTestSupport.h"
#include "dialogs/NewCam.h"
#include "dialogs/NewNamedFile.h"
#include "FakeMonitorList.h"
#include "FaultyFileOps.h"
#include "main/ConfigTree.h"
#include "main/MainForm.h"
#include "pages/ConfigPage.h"
#include "pages/GroupPages.h"
#include "WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <cerrno>
#include <unistd.h>

namespace {

// A page that notes what the host tells it.
class RecordingPage final : public TConfigPage
{
public:
    // The page borrows the log and writes to it even from its destructor, so the list must outlive
    // every page. The fixture member `pageLog` does, since each test's window is a local that goes
    // before the fixture.
    RecordingPage(QWidget *parent, QStringList *log) : TConfigPage(parent), m_log(log) {}
    ~RecordingPage() override { *m_log << QStringLiteral("destroyed"); }

    // Only the base name is logged, which keeps expectations free of the test's folder. The base
    // class still gets the full name, and tests read it back through `Page()->FileName()`.
    void SetFileName(const QString &fileName) override
    {
        *m_log << QStringLiteral("file ") + QFileInfo(fileName).fileName();
        TConfigPage::SetFileName(fileName);
    }
    // The caption is read before the base call, so the node must not be null.
    void SetTreeNode(TConfigTreeNode *node) override
    {
        *m_log << QStringLiteral("node ") + node->Caption();
        TConfigPage::SetTreeNode(node);
    }
    // Only the new name is logged. A rename therefore shows as "renamed a_b", followed by a
    // separate "file a_b.vw" when the host sets the new path.
    void FileRenamed(const QString &fileName, const QString &name) override
    {
        *m_log << QStringLiteral("renamed ") + name;
        TConfigPage::FileRenamed(fileName, name);
    }
    // These three notices leave a log entry and nothing else. Their order against each other and
    // against "destroyed" is what the tests compare.
    void FileDeleting() override { *m_log << QStringLiteral("deleting"); }
    void DisplayChanged() override { *m_log << QStringLiteral("display"); }
    void Leaving() override { *m_log << QStringLiteral("leaving"); }

private:
    QStringList *m_log;
};

// Takes the direct children only, in tree order, so a comparison checks sorting as well as
// content.
QStringList captions(const QTreeWidgetItem *parent)
{
    QStringList list;
    for (int i = 0; i < parent->childCount(); ++i)
        list << parent->child(i)->text(0);
    return list;
}

// The result follows the enum's order, not the menu's, and holds object names. The cast relies on
// the actions being numbered from 0 to kConfigActionCount - 1 without gaps.
QStringList visibleActions(const TfrmMain &form)
{
    QStringList list;
    for (int i = 0; i < kConfigActionCount; ++i) {
        if (form.Action(ConfigAction(i))->isVisible())
            list << form.Action(ConfigAction(i))->objectName();
    }
    return list;
}

class MainFormTest : public ConfigFixture
{
protected:
    // The window over the tree as it stands; editor pages note their calls in `pageLog`.
    std::unique_ptr<TfrmMain> open(std::function<bool(const QString &)> screenAccepted = {})
    {
        TfrmMain::Options options;
        // Without an argument this is an empty function, and the window then lists each screen
        // file it finds.
        options.screenFileAccepted = std::move(screenAccepted);
        options.monitors = &monitors;
        // `drive` is looked up when a dialog runs, not when the window opens, so a test can set or
        // replace it afterwards. With none set the dialog is rejected at once and no test blocks
        // in a modal loop.
        options.runDialog = [this](QDialog &dialog) { return drive ? drive(dialog) : int(QDialog::Rejected); };
        options.registerPages = [this](PageFactory &factory) {
            // Only the file kinds and the settings get recording pages. The root and the groups
            // are left out, so the window shows its own pages there and tests can cast to TfrmRoot
            // or TfrmRootGroup.
            for (const TNodeKind kind : {nkSettings, nkCameraFile, nkButtonFile, nkDorvantClientFile, nkViewFile, nkScreenFile})
                factory.Register(kind, [this](QWidget *parent) { return new RecordingPage(parent, &pageLog); });
        };
        auto form = std::make_unique<TfrmMain>(options);
        // The window gets a real size and is shown because later steps depend on layout: item
        // rectangles for mouse clicks, page widths, and activation for the caption editor.
        form->resize(1000, 700);
        form->show();
        return form;
    }

    // The caption must match exactly, case included. A missing node records a failure but does not
    // end the test, so callers that dereference the result depend on the file having been there at
    // the scan.
    TConfigTreeNode *node(TfrmMain &form, FileGroupId group, const QString &caption)
    {
        TConfigTreeNode *groupNode = form.GroupNode(group);
        for (int i = 0; i < groupNode->childCount(); ++i) {
            if (groupNode->child(i)->text(0) == caption)
                return TConfigTreeNode::From(groupNode->child(i));
        }
        ADD_FAILURE() << "no node " << caption.toStdString();
        return nullptr;
    }

    // The tree's files as a test writes them.
    void writeTree()
    {
        // A scan of this folder should list b.cam, A.CAM and Вход.cam. The hidden file, the wrong
        // extension, the directory named like a camera and the symbolic link must all be passed
        // over.
        write(QStringLiteral("cfg/IPCams/b.cam"));
        write(QStringLiteral("cfg/IPCams/A.CAM"));
        write(QStringLiteral("cfg/IPCams/Вход.cam"));
        write(QStringLiteral("cfg/IPCams/.a.cam"));
        write(QStringLiteral("cfg/IPCams/notes.txt"));
        QDir().mkpath(path(QStringLiteral("cfg/IPCams/folder.cam")));
        // The link points at a valid camera file, so it can only be skipped for being a link. A
        // failed assertion leaves this helper alone; the calling test goes on.
        ASSERT_EQ(::symlink(QFile::encodeName(path(QStringLiteral("cfg/IPCams/b.cam"))).constData(),
                            QFile::encodeName(path(QStringLiteral("cfg/IPCams/link.cam"))).constData()), 0);
        // The folder is spelt `views` here and `Views` in the delete and rename tests; the window
        // is expected to find it either way. The extensions differ in case for the same reason.
        write(QStringLiteral("cfg/views/Зал.vw"));
        write(QStringLiteral("cfg/views/Холл.VW"));
        write(QStringLiteral("cfg/Screens/Главный.sc"));
        // Nothing in the file makes it bad. It is listed or not depending on the function a test
        // passes to `open`.
        write(QStringLiteral("cfg/Screens/Bad.sc"));
        // A regular file where the clients' folder should be.
        write(QStringLiteral("cfg/Dorvant"), "x");
    }

    // Stands in for the user in dialogs: it gets the dialog before it has run and returns the
    // result the window sees.
    std::function<int(QDialog &)> drive;
    // Shared by all recording pages of a test, so when the selection moves, the old page's
    // farewell and the new page's first calls land in one sequence. Tests clear it before the step
    // they check.
    QStringList pageLog;
    // Handed to the window by address, so a test can change the monitors while the window is open.
    FakeMonitorList monitors;
};

TEST_F(MainFormTest, TheWindowItsMenusAndTheTreeShape)
{
    // No cfg folder exists at this point. The window must open on it with empty groups and without
    // creating anything.
    auto form = open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Конфигуратор программы Orbisentry"));
    ASSERT_NE(form->findChild<QStatusBar *>(QStringLiteral("stbrMain")), nullptr);
    ASSERT_NE(form->findChild<QWidget *>(QStringLiteral("pnlMain")), nullptr);
    EXPECT_EQ(form->findChild<QLabel *>(QStringLiteral("lblLeftHeader"))->text(), QStringLiteral("Конфигурация"));
    auto *tree = form->Tree();
    EXPECT_EQ(tree->objectName(), QStringLiteral("trvwMain"));
    EXPECT_EQ(tree->indentation(), 19);
    EXPECT_FALSE(tree->rootIsDecorated());

    // Separators become "-", so one comparison covers the texts, their order and the grouping:
    // five blocks of three actions with four separators between them.
    QStringList menu;
    for (QAction *a : form->PopupMenu()->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(menu, (QStringList{"Новый вид", "Удалить вид", "Переименовать вид", "-", "Новый экран", "Удалить экран",
                                 "Переименовать экран", "-", "Новая камера", "Удалить камеру", "Переименовать камеру", "-",
                                 "Новая кнопка", "Удалить кнопку", "Переименовать кнопку", "-", "Новый клиент Dorvant",
                                 "Удалить клиента Dorvant", "Переименовать клиента Dorvant"}));
    for (const char *name : {"AExit", "AHelp", "AGoSite", "AAbout"})
        EXPECT_NE(form->findChild<QAction *>(QString::fromLatin1(name)), nullptr) << name;

    EXPECT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_TRUE(form->RootNode()->isExpanded());
    EXPECT_EQ(captions(form->RootNode()), (QStringList{"Камеры (0 шт)", "Командные кнопки (0 шт)", "Клиенты Dorvant (0 шт)",
                                                       "Виды (0 шт)", "Экраны (0 шт)", "Настройки"}));
    // The root is already selected when the window opens, so its page, path and header are in
    // place before any click.
    EXPECT_EQ(tree->currentItem(), form->RootNode());
    EXPECT_NE(qobject_cast<TfrmRoot *>(form->Page()), nullptr);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Конфигуратор \\ "));
    EXPECT_EQ(form->RightHeader()->text(), QStringLiteral("Конфигуратор"));
    EXPECT_EQ(visibleActions(*form), QStringList());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("cfg")))) << "nothing is created until an add";
}

TEST_F(MainFormTest, TheScanListsTheFilesOfEachGroupInNtfsOrder)
{
    writeTree();
    QStringList screensRead;
    // The screen scan lets pending events run before each entry.
    bool eventRan = false;
    // The call is queued before the window exists and can run only when events are processed.
    // Opening the window must therefore process events before the first screen is checked, or the
    // names below would carry the suffix.
    QMetaObject::invokeMethod(qApp, [&] { eventRan = true; }, Qt::QueuedConnection);
    auto form = open([&](const QString &file) {
        // The suffix marks an entry that was checked too early, so a wrong order shows up in the
        // list comparison itself.
        screensRead << QFileInfo(file).fileName() + (eventRan ? QString() : QStringLiteral(" (before the event)"));
        return !file.endsWith(QStringLiteral("Bad.sc"));
    });
    // Captions drop the extension whatever its case, so A.CAM gives "A", while the node's path
    // keeps the spelling on disk.
    EXPECT_EQ(captions(form->GroupNode(FileGroupId::Cameras)), (QStringList{"A", "b", "Вход"}));
    EXPECT_EQ(node(*form, FileGroupId::Cameras, QStringLiteral("A"))->Path(), path(QStringLiteral("cfg/IPCams/A.CAM")));
    EXPECT_EQ(captions(form->GroupNode(FileGroupId::Views)), (QStringList{"Зал", "Холл"}));
    // Both screens were offered to the function, once each and in sorted order. The refused one is
    // then missing from the tree and from the group's count.
    EXPECT_EQ(screensRead, (QStringList{"Bad.sc", "Главный.sc"}));
    EXPECT_EQ(captions(form->GroupNode(FileGroupId::Screens)), QStringList{"Главный"});
    // The clients show 0 although cfg/Dorvant exists, because it is a regular file here; the scan
    // treats that like an empty group.
    EXPECT_EQ(captions(form->RootNode()), (QStringList{"Камеры (3 шт)", "Командные кнопки (0 шт)", "Клиенты Dorvant (0 шт)",
                                                       "Виды (2 шт)", "Экраны (1 шт)", "Настройки"}));
}

TEST_F(MainFormTest, SelectingANodeShowsItsPathItsActionsAndItsPage)
{
    writeTree();
    auto form = open();
    TConfigTreeNode *entrance = node(*form, FileGroupId::Cameras, QStringLiteral("Вход"));
    // Selecting takes effect before the call returns: status, header, actions and page are checked
    // without waiting for events.
    form->Tree()->setCurrentItem(entrance);
    EXPECT_EQ(form->StatusText(), QStringLiteral("Конфигуратор \\ Камеры (3 шт) \\ Вход \\ "));
    EXPECT_EQ(form->RightHeader()->text(), QStringLiteral("Вход"));
    EXPECT_EQ(visibleActions(*form), (QStringList{"ADeleteCam", "ARenameCam"}));
    // The page learns its file first and its node second.
    EXPECT_EQ(pageLog, (QStringList{"file Вход.cam", "node Вход"}));
    ASSERT_NE(form->Page(), nullptr);
    EXPECT_EQ(form->Page()->FileName(), path(QStringLiteral("cfg/IPCams/Вход.cam")));
    EXPECT_EQ(form->Page()->TreeNode(), entrance);
    EXPECT_EQ(form->Page()->parentWidget(), form->PageArea());

    pageLog.clear();
    form->Tree()->setCurrentItem(form->GroupNode(FileGroupId::Screens));
    // The old page is told that it is being left and is gone by the time the selection call
    // returns, so no pointer to it may be kept across a selection.
    EXPECT_EQ(pageLog, (QStringList{"leaving", "destroyed"}));
    // Two here, against one in the scan test: this window was opened without a screen check, so
    // Bad.sc counts.
    EXPECT_EQ(form->RightHeader()->text(), QStringLiteral("Экраны (2 шт)"));
    EXPECT_EQ(visibleActions(*form), QStringList{"AAddScreen"});
    EXPECT_NE(qobject_cast<TfrmRootScreens *>(form->Page()), nullptr);

    // The settings have a recording page too, and that page receives the monitor change and the
    // closing below.
    form->Tree()->setCurrentItem(form->SettingsNode());
    EXPECT_EQ(visibleActions(*form), QStringList());
    EXPECT_EQ(form->StatusText(), QStringLiteral("Конфигуратор \\ Настройки \\ "));

    // Monitors changing and the window closing reach the open page.
    pageLog.clear();
    monitors.SetMonitors({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)});
    // Closing already destroys the page, while the window object itself lives on until the test
    // ends.
    form->close();
    EXPECT_EQ(pageLog, (QStringList{"display", "leaving", "destroyed"}));
}

TEST_F(MainFormTest, GroupPagesRunTheirAddActionsAlsoWhileTheyAreHidden)
{
    auto form = open();
    QStringList dialogs;
    drive = [&](QDialog &dialog) {
        dialogs << dialog.objectName();
        return int(QDialog::Rejected);
    };
    // Each group is paired with the button on its page and the dialog that button must open, both
    // by object name.
    const struct { FileGroupId group; const char *button; const char *dialog; } cases[] = {
        {FileGroupId::Cameras, "btbtnNewCam", "frmNewCam"},
        {FileGroupId::Buttons, "btbtnNewCommandButton", "frmNewCommandButton"},
        {FileGroupId::DorvantClients, "btbtnNewDorvantClient", "frmNewDorvantClient"},
        {FileGroupId::Views, "btbtnNewView", "frmNewView"},
        {FileGroupId::Screens, "btbtnNewScreen", "frmNewScreen"},
    };
    for (const auto &c : cases) {
        form->Tree()->setCurrentItem(form->GroupNode(c.group));
        auto *page = qobject_cast<TfrmRootGroup *>(form->Page());
        ASSERT_NE(page, nullptr) << c.button;
        EXPECT_EQ(page->TopBar()->height(), 41);
        EXPECT_EQ(page->TopBar()->width(), page->width()) << "the bar follows the page's width";
        // All actions are hidden so that the click below proves the button does not depend on its
        // action being visible. Selecting the next group starts from this state.
        for (int i = 0; i < kConfigActionCount; ++i)
            form->Action(ConfigAction(i))->setVisible(false);
        auto *button = page->findChild<QPushButton *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr) << c.button;
        button->click();
        // Taking the name out leaves the list empty again, so each round sees only its own dialog.
        EXPECT_EQ(dialogs.takeLast(), QString::fromLatin1(c.dialog));
    }
    form->Tree()->setCurrentItem(form->GroupNode(FileGroupId::Views));
    EXPECT_NE(form->Page()->findChild<QWidget *>(QStringLiteral("scrlbxViews")), nullptr);
    EXPECT_EQ(form->GroupNode(FileGroupId::Cameras)->childCount(), 0) << "cancelled dialogs add nothing";
}

TEST_F(MainFormTest, RightClickSelectsAndDelWhileEditingDeletesNothing)
{
    writeTree();
    auto form = open();
    TConfigTree *tree = form->Tree();
    // An item under a collapsed parent has no rectangle, and the click below would miss it.
    form->GroupNode(FileGroupId::Views)->setExpanded(true);
    TConfigTreeNode *hall = node(*form, FileGroupId::Views, QStringLiteral("Холл"));
    // Item rectangles are in viewport coordinates and the viewport is what receives the mouse, so
    // the events go there and not to the tree widget.
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(hall).center());
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(hall).center());
    EXPECT_EQ(tree->currentItem(), hall);
    EXPECT_EQ(visibleActions(*form), (QStringList{"ADeleteView", "ARenameView"}));
    // An open popup would take the keyboard from the steps below.
    form->PopupMenu()->close();

    form->activateWindow();
    // The caption editor needs keyboard focus, which only an active window can give it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Action(ConfigAction::RenameView)->trigger();
    ASSERT_TRUE(tree->IsEditing());
    // The key goes to the tree itself, not to the editor, to show that the tree ignores Del while
    // a caption is being edited. Neither the file nor the message list may change.
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("cfg/views/Холл.VW"))));
    EXPECT_EQ(ui.Requests().size(), 0u);

    // Not editing, Del asks; only file nodes are deleted this way.
    QTest::keyClick(tree->findChild<QLineEdit *>(), Qt::Key_Escape);
    ASSERT_FALSE(tree->IsEditing());
    // Answers are queued before the step that asks, since the question is answered while the key
    // is still being handled.
    ui.AnswerMessage(MessageBox::Answer::Cancel);
    QTest::keyClick(tree, Qt::Key_Delete);
    EXPECT_EQ(ui.Messages(), QStringList{"Удаление|Удалить вид \"Холл\"?"});
    tree->setCurrentItem(form->GroupNode(FileGroupId::Views));
    QTest::keyClick(tree, Qt::Key_Delete);
    // The count stays at one: the list still holds the question about the view, and Del on the
    // group added none.
    EXPECT_EQ(ui.Messages().size(), 1);
    // Caption editing is for file nodes only.
    tree->editItem(form->GroupNode(FileGroupId::Views));
    EXPECT_FALSE(tree->IsEditing());
}

TEST_F(MainFormTest, DeleteAsksRemovesTheFileAndReportsAFailure)
{
    // One row per kind with its wording. The folder and extension also come from the row's path,
    // so a new kind needs only a new row.
    const struct { FileGroupId group; const char *file; const char *caption; const char *question; const char *error; const char *title; } cases[] = {
        {FileGroupId::Cameras, "cfg/IPCams/Вход.cam", "Вход", "Удалить камеру \"Вход\"?", "Не удалось удалить камеру!", "Ошибка удаления камеры"},
        {FileGroupId::Views, "cfg/Views/Зал.vw", "Зал", "Удалить вид \"Зал\"?", "Не удалось удалить вид!", "Ошибка удаления вида"},
        {FileGroupId::Screens, "cfg/Screens/Главный.sc", "Главный", "Удалить экран \"Главный\"?", "Не удалось удалить экран!", "Ошибка удаления экрана"},
        {FileGroupId::Buttons, "cfg/CommandButtons/Ворота.btn", "Ворота", "Удалить командную кнопку \"Ворота\"?",
         "Не удалось удалить командную кнопку!", "Ошибка удаления кнопки"},
        {FileGroupId::DorvantClients, "cfg/Dorvant/Проходная.id", "Проходная", "Удалить клиента Dorvant \"Проходная\"?",
         "Не удалось удалить клиента Dorvant!", "Ошибка удаления клиента Dorvant"},
    };
    for (const auto &c : cases) {
        write(QString::fromUtf8(c.file));
        // Each folder gets a second file with the same extension: cfg/IPCams/Вход.cam is joined by
        // cfg/IPCams/Другой.cam. It shows later that only the chosen file went.
        write(QFileInfo(QString::fromUtf8(c.file)).path() + QStringLiteral("/Другой") + QLatin1Char('.') + QFileInfo(QString::fromUtf8(c.file)).suffix());
    }
    // The files have to be written before this, because the window scans the folders as it opens.
    auto form = open();
    for (const auto &c : cases) {
        const QString file = QString::fromUtf8(c.file);
        const FileGroup &group = FileGroups::Get(c.group);
        TConfigTreeNode *target = node(*form, c.group, QString::fromUtf8(c.caption));
        form->Tree()->setCurrentItem(target);

        // Cancel keeps everything.
        ui.AnswerMessage(MessageBox::Answer::Cancel);
        form->Action(TreeRules::DeleteAction(group))->trigger();
        // Requests add up within a round and are forgotten at its end: one after the cancelled
        // question, three after the failed removal with its question and error.
        ASSERT_EQ(ui.Requests().size(), 1u) << c.caption;
        EXPECT_EQ(ui.Requests().back().text, QString::fromUtf8(c.question));
        EXPECT_EQ(ui.Requests().back().title, QStringLiteral("Удаление"));
        EXPECT_EQ(ui.Requests().back().icon, MessageBox::Icon::Question);
        EXPECT_EQ(ui.Requests().back().buttons, MessageBox::Buttons::OkCancel);
        EXPECT_EQ(ui.Requests().back().owner, form.get());
        EXPECT_TRUE(QFileInfo::exists(path(file)));

        // A removal that fails keeps the node and says why.
        {
            // The fault lasts only as long as this object, so the block must end before the
            // deletion that is meant to succeed.
            FaultyFileOps faulty;
            faulty.Fail(FileOps::Op::Remove, 1, EACCES);
            // Two answers are needed, one for the question and one for the error message that
            // follows it.
            ui.AnswerMessage(MessageBox::Answer::Ok);
            ui.AnswerMessage(MessageBox::Answer::Ok);
            form->Action(TreeRules::DeleteAction(group))->trigger();
        }
        ASSERT_EQ(ui.Requests().size(), 3u) << c.caption;
        EXPECT_EQ(ui.Requests().back().text, QString::fromUtf8(c.error) +
                  QStringLiteral("\n\rВозможно диск защищен от записи или недостаточно прав для удаления"));
        EXPECT_EQ(ui.Requests().back().title, QString::fromUtf8(c.title));
        EXPECT_EQ(ui.Requests().back().icon, MessageBox::Icon::None);
        // The same node is still selected after the failure, so the next deletion needs no new
        // selection.
        EXPECT_EQ(form->Tree()->currentItem(), target);

        // OK removes the file and the node; the selection moves on.
        pageLog.clear();
        ui.AnswerMessage(MessageBox::Answer::Ok);
        // The node leaves the tree here, so `target` must not be used after this call.
        form->Action(TreeRules::DeleteAction(group))->trigger();
        EXPECT_FALSE(QFileInfo::exists(path(file))) << c.caption;
        EXPECT_EQ(captions(form->GroupNode(c.group)), QStringList{"Другой"}) << c.caption;
        // The page hears of the deletion before it is left and destroyed. Only three entries are
        // compared because the next selection may open another recording page, which writes to the
        // same log.
        EXPECT_EQ(pageLog.mid(0, 3), (QStringList{"deleting", "leaving", "destroyed"}));
        EXPECT_NE(form->Tree()->currentItem(), nullptr);
        ui.ForgetRequests();
    }
    // Another kind's action does nothing to a selected file.
    form->Tree()->setCurrentItem(node(*form, FileGroupId::Views, QStringLiteral("Другой")));
    // The selected node is a view, so the camera action must stop before it even asks.
    form->Action(ConfigAction::DeleteCam)->trigger();
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(MainFormTest, RenameMovesTheFileOrRefusesAndReportsAFailedMove)
{
    // The two contents differ, so the checks can tell a moved file from a newly created or
    // overwritten one.
    write(QStringLiteral("cfg/Views/Вход.vw"), "entrance");
    write(QStringLiteral("cfg/Views/Зал.vw"), "hall");
    auto form = open();
    TConfigTreeNode *entrance = node(*form, FileGroupId::Views, QStringLiteral("Вход"));
    form->Tree()->setCurrentItem(entrance);

    // Through the tree's own editor: the text is taken once the editor is gone.
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->Action(ConfigAction::RenameView)->trigger();
    auto *editor = form->Tree()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr);
    // A dot in the typed name becomes an underscore, so "a.b" ends as caption "a_b" and file
    // a_b.vw.
    editor->setText(QStringLiteral("a.b"));
    pageLog.clear();
    QTest::keyClick(editor, Qt::Key_Return);
    // The rename runs after the editor has closed, not inside the key press, so the test has to
    // wait for the caption.
    ASSERT_TRUE(waitFor([&] { return entrance->Caption() == QStringLiteral("a_b"); }));
    EXPECT_EQ(files(QStringLiteral("cfg/Views")), (QStringList{"a_b.vw", "Зал.vw"}));
    EXPECT_EQ(read(QStringLiteral("cfg/Views/a_b.vw")), "entrance");
    EXPECT_EQ(entrance->Path(), path(QStringLiteral("cfg/Views/a_b.vw")));
    // The page hears of the rename first and gets the new path second. It is the same page
    // throughout: nothing was left or destroyed.
    EXPECT_EQ(pageLog, (QStringList{"renamed a_b", "file a_b.vw"}));
    EXPECT_EQ(form->Page()->FileName(), entrance->Path());
    EXPECT_EQ(form->RightHeader()->text(), QStringLiteral("a_b"));
    EXPECT_EQ(form->StatusText(), QStringLiteral("Конфигуратор \\ Виды (2 шт) \\ a_b \\ "));

    // Spaces alone count as an empty name. "зал" collides with Зал.vw because names are compared
    // without regard to case, and the message quotes what was typed.
    const struct { const char *typed; const char *message; } refusals[] = {
        {"   ", "Ошибка|Имя не может быть пустым!"},
        {"зал", "Ошибка|Объект с именем \"зал\" уже существует!"},
    };
    for (const auto &r : refusals) {
        ui.AnswerMessage(MessageBox::Answer::Ok);
        // Calling the handler directly skips the editor, so the outcome can be checked at once
        // without waiting.
        form->trvwMainEdited(entrance, QString::fromUtf8(r.typed));
        EXPECT_EQ(ui.Messages().takeLast(), QString::fromUtf8(r.message));
        EXPECT_EQ(ui.Requests().back().icon, MessageBox::Icon::Error);
        EXPECT_EQ(entrance->Caption(), QStringLiteral("a_b"));
    }
    // Unchanged text has to be caught before the duplicate check, or the node would collide with
    // its own file.
    form->trvwMainEdited(entrance, QStringLiteral("a_b"));
    EXPECT_EQ(ui.Requests().size(), 2u) << "the same text does nothing";

    // A move that fails (here: the disk refuses it) keeps caption and file.
    {
        FaultyFileOps faulty;
        faulty.Fail(FileOps::Op::Move, 1, EROFS);
        ui.AnswerMessage(MessageBox::Answer::Ok);
        form->trvwMainEdited(entrance, QStringLiteral("Холл"));
    }
    EXPECT_EQ(ui.Messages().takeLast(), QStringLiteral("Ошибка сохранения параметров|Не удалось сохранить изменения!\n\r"
                                                       "Возможно диск защищен от записи или недостаточно прав для изменения файла"));
    EXPECT_EQ(entrance->Caption(), QStringLiteral("a_b"));
    // A name too long for the file system fails the same way.
    ui.AnswerMessage(MessageBox::Answer::Ok);
    // The name has 200 characters but takes 400 bytes in UTF-8, two per letter, which exceeds the
    // usual limit of 255 bytes for a file name on Linux.
    form->trvwMainEdited(entrance, QString(200, QChar(0x0416)));
    // Two refusals, the refused move and the long name make four. The takeLast calls above worked
    // on a returned copy and removed nothing from the record.
    EXPECT_EQ(ui.Messages().size(), 4);
    EXPECT_EQ(files(QStringLiteral("cfg/Views")), (QStringList{"a_b.vw", "Зал.vw"}));
    EXPECT_EQ(read(QStringLiteral("cfg/Views/Зал.vw")), "hall");
}

TEST_F(MainFormTest, AddAppendsTheWrittenFileAndSelectsItOnceTheDialogIsGone)
{
    // This file takes the default name, so the dialog has to propose the next free one, "Новая
    // кнопка (1)".
    write(QStringLiteral("cfg/CommandButtons/Новая кнопка.btn"));
    write(QStringLiteral("cfg/CommandButtons/Б.btn"));
    auto form = open();
    form->Tree()->setCurrentItem(form->GroupNode(FileGroupId::Buttons));
    QString proposed;
    drive = [&](QDialog &dialog) {
        // The cast to a reference throws if a different dialog arrives, so the test cannot go on
        // with the wrong one.
        auto &named = dynamic_cast<TfrmNewNamedFile &>(dialog);
        proposed = named.NameEdit()->text();
        named.NameEdit()->setText(QStringLiteral("А"));
        // The OK handler writes the file and sets the dialog's result, which is returned below as
        // if the dialog had run.
        named.btbtnOkClick();
        EXPECT_EQ(form->Tree()->currentItem(), form->GroupNode(FileGroupId::Buttons)) << "not selected while the dialog runs";
        return dialog.result();
    };
    form->Action(ConfigAction::AddButton)->trigger();
    EXPECT_EQ(proposed, QStringLiteral("Новая кнопка (1)"));
    // Sorted order would put "А" first. The new node stays last because adding does not sort the
    // group again.
    EXPECT_EQ(captions(form->GroupNode(FileGroupId::Buttons)), (QStringList{"Б", "Новая кнопка", "А"})) << "appended at the end";
    EXPECT_TRUE(form->GroupNode(FileGroupId::Buttons)->isExpanded());
    TConfigTreeNode *added = node(*form, FileGroupId::Buttons, QStringLiteral("А"));
    EXPECT_EQ(added->Path(), path(QStringLiteral("cfg/CommandButtons/А.btn")));
    EXPECT_EQ(added->Kind(), nkButtonFile);
    // The node exists as soon as the action returns, but its selection follows later through the
    // event loop.
    ASSERT_TRUE(waitFor([&] { return form->Tree()->currentItem() == added; }));
    // The status bar shows the group's caption from before the refresh.
    EXPECT_EQ(form->StatusText(), QStringLiteral("Конфигуратор \\ Командные кнопки (2 шт) \\ А \\ "));
    EXPECT_EQ(form->GroupNode(FileGroupId::Buttons)->text(0), QStringLiteral("Командные кнопки (3 шт)"));
    EXPECT_EQ(form->Page()->FileName(), added->Path());

    // A dialog whose write fails adds no node.
    {
        FaultyFileOps faulty;
        // The full disk is simulated at file creation, and the one queued answer is for the error
        // message that results.
        faulty.Fail(FileOps::Op::Create, 1, ENOSPC);
        ui.AnswerMessage(MessageBox::Answer::Ok);
        drive = [&](QDialog &dialog) {
            auto &named = dynamic_cast<TfrmNewNamedFile &>(dialog);
            named.NameEdit()->setText(QStringLiteral("В"));
            named.btbtnOkClick();
            return dialog.result();
        };
        form->Action(ConfigAction::AddButton)->trigger();
    }
    EXPECT_EQ(ui.Messages(), QStringList{"Ошибка добавления кнопки|Не удалось добавить кнопку!\n\r"
                                         "Возможно на диске нет свободного места или диск защищен от записи"});
    EXPECT_EQ(form->GroupNode(FileGroupId::Buttons)->childCount(), 3);
    // The failed add left no В.btn behind. Here the files come back sorted, unlike the tree, where
    // "А" stays at the end.
    EXPECT_EQ(files(QStringLiteral("cfg/CommandButtons")), (QStringList{"А.btn", "Б.btn", "Новая кнопка.btn"}));
}

TEST_F(MainFormTest, HelpSiteAndExit)
{
    // The site address comes from this file, which is in place before the window opens.
    write(QStringLiteral("installation.ini"), "[Links]\r\nSite=https://example.test/orbisentry\r\n");
    auto form = open();
    ui.AnswerMessage(MessageBox::Answer::Ok);
    form->findChild<QAction *>(QStringLiteral("AHelp"))->trigger();
    EXPECT_EQ(ui.Messages(), QStringList{"Ошибка|Файл справочной системы не найден!"});
    // The help file appears only now, with the window already open, so its existence must be
    // checked on each use and not once at the start.
    const QString help = write(QStringLiteral("orbisentry.chm"), "help");
    form->findChild<QAction *>(QStringLiteral("AHelp"))->trigger();
    form->findChild<QAction *>(QStringLiteral("AGoSite"))->trigger();
    // The test support records what would be opened, so no viewer or browser starts. The first,
    // failed help request left no entry.
    EXPECT_EQ(ui.Opened, (QStringList{QStringLiteral("document ") + help, "address https://example.test/orbisentry"}));
    form->findChild<QAction *>(QStringLiteral("AExit"))->trigger();
    EXPECT_FALSE(form->isVisible());
}

} // namespace
