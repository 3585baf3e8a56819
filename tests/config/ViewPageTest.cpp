// The view page as the operator meets it: shown, changed, saved; a background chosen and cleared, a new
// container, templates and their names, failing writes; the question when the page goes (selection,
// deletion, rename, closing the configurator); a live test with a fake camera and its threads stopped.
#include "CameraRig.h"
#include "FakeCamera.h"
#include "FakeMonitorList.h"
#include "FaultyFileOps.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "main/ConfigTree.h"
#include "main/MainForm.h"
#include "NearColor.h"
#include "PageTestSupport.h"
#include "pages/view/ViewPage.h"
#include "TestJpeg.h"
#include "ThreadIds.h"
#include "ui/IPCam2.h"
#include "view/View.h"
#include "view/ViewFile.h"
#include "view/ViewItem.h"
#include "WaitFor.h"

#include <QAbstractButton>
#include <QAction>
#include <QImage>
#include <QScrollArea>

#include <cerrno>

namespace {

// Title and text joined by a bar, the form in which ui.Messages() lists a shown message. The line
// break is "\n\r" in that order and is compared literally.
const char *const kSaveFailed = "Ошибка сохранения вида|Не удалось сохранить вид!\n\r"
                                "Возможно на диске нет свободного места или диск защищен от записи";

// The tests compare whole files with bytes built from the expected content. The default container
// at 10,20 with 100 x 80 is the baseline: a file still holding it has not been overwritten by a
// moved one.
class ViewPageTest : public ConfigFixture
{
protected:
    // A view file in the writer's own form: 640 x 480 with the given containers.
    QString writeView(const QString &name, const std::vector<ViewFile::Item> &items = {{QString(), QStringLiteral("Camera"), 10, 20, 100, 80}})
    {
        // Uses the program's own writer, so a later byte comparison checks what the page hands to
        // the writer and not the file format itself.
        return write(QStringLiteral("cfg/Views/") + name + QStringLiteral(".vw"), ViewFile::Bytes(content(items)));
    }
    // The size differs on purpose from the 320 x 240 of a view without a file, so a test can tell
    // a view that was read from a default one.
    static ViewFile::Content content(const std::vector<ViewFile::Item> &items, const QString &bitmap = QString())
    {
        ViewFile::Content c;
        c.hasGeneral = true;
        c.width = 640;
        c.height = 480;
        c.bitmapPath = bitmap;
        c.items = items;
        return c;
    }
    QByteArray readView(const QString &name) const { return read(QStringLiteral("cfg/Views/") + name + QStringLiteral(".vw")); }

    // The page of a file in a shown, active window (focus only works there).
    TfrmView *open(const QString &file) { return ShowPage(host, new TfrmView, file); }
    static QAbstractButton *button(const TfrmView *page, const char *name)
    {
        return Child<QAbstractButton>(page, QString::fromLatin1(name));
    }
    // Moves the container without resizing it, so just the first two of its four numbers change in
    // the saved file. A failed assertion leaves this helper but not the calling test.
    static void moveFirstContainer(TfrmView *page, const QPoint &to)
    {
        TViewItem *item = page->View()->Items().value(0);
        ASSERT_NE(item, nullptr);
        item->SetBounds(QRect(to, item->size()));
    }

    // Keeps the window with the page alive; resetting it destroys the page, which the live test
    // uses to leave a page while its test runs. As a member of the derived class it is destroyed
    // before the members of ConfigFixture.
    std::unique_ptr<QWidget> host;
};

// Follows the change mark through one round: clear after loading, set by a moved container, clear
// again after saving. The save button must be enabled exactly while the mark is set.
TEST_F(ViewPageTest, ShowsTheFileMarksChangesAndSaveWritesThem)
{
    const QString file = writeView(QStringLiteral("Зал"));
    TfrmView *page = open(file);
    EXPECT_EQ(page->findChild<QFrame *>(QStringLiteral("pnlTop"))->height(), TfrmView::kTopBarHeight);
    QStringList captions;
    for (const char *name : {"btbtnTestView", "btbtnStopTestView", "btbtnBackground", "btbtnClearBackground",
                             "btbtnNewContainer", "btbtnSaveView", "btbtnSaveTemplate"})
        captions << button(page, name)->text();
    EXPECT_EQ(captions, (QStringList{"Тест вида", "Остановить тест вида", "Фоновой рисунок", "Очистить фон вида",
                                     "Новый контейнер", "Сохранить вид", "Сохранить как шаблон"}));

    // Shown: the file's view in design mode at 0,0 of the white scroll area, nothing changed yet.
    TView *view = page->View();
    ASSERT_NE(view, nullptr);
    auto *area = page->findChild<QScrollArea *>(QStringLiteral("scrlbxView"));
    ASSERT_NE(area, nullptr);
    // The view is a child of the scrolled widget and not of the area itself; the position checked
    // next is relative to that parent.
    EXPECT_EQ(view->parentWidget(), area->widget());
    EXPECT_EQ(view->geometry(), QRect(0, 0, 640, 480));
    EXPECT_EQ(area->widget()->palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_TRUE(view->DesignMode());
    EXPECT_EQ(view->ViewName(), QStringLiteral("Зал"));
    ASSERT_EQ(view->Items().size(), 1);
    // Loading creates containers and sets their bounds too, but this must not count as a change,
    // or leaving an untouched view would raise the question about saving.
    EXPECT_FALSE(page->Changed());
    EXPECT_FALSE(button(page, "btbtnSaveView")->isEnabled());

    // Any change the view reports sets the mark.
    moveFirstContainer(page, QPoint(30, 40));
    EXPECT_TRUE(page->Changed());
    EXPECT_TRUE(button(page, "btbtnSaveView")->isEnabled());

    button(page, "btbtnSaveView")->click();
    // From 10,20 the container went to 30,40, and nothing else in the file may differ.
    EXPECT_EQ(readView(QStringLiteral("Зал")), ViewFile::Bytes(content({{QString(), QStringLiteral("Camera"), 30, 40, 100, 80}})));
    EXPECT_FALSE(page->Changed());
    EXPECT_FALSE(button(page, "btbtnSaveView")->isEnabled());
    // A successful save is silent: no message box was asked for.
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(ViewPageTest, AMissingFileShowsAnEmptyDefaultViewThatSavingCreates)
{
    // The file is never written beforehand; opening must neither fail nor count the default view
    // as a change.
    TfrmView *page = open(path(QStringLiteral("cfg/Views/Новый.vw")));
    ASSERT_NE(page->View(), nullptr);
    EXPECT_EQ(page->View()->size(), QSize(320, 240));
    EXPECT_TRUE(page->View()->Items().isEmpty());
    EXPECT_FALSE(page->Changed());
    // Saved by a direct call, since the save button is disabled while nothing has changed, and
    // click() on a disabled button does nothing.
    ASSERT_TRUE(page->SaveView());
    ViewFile::Content saved;
    ASSERT_TRUE(ViewFile::Read(path(QStringLiteral("cfg/Views/Новый.vw")), &saved));
    EXPECT_EQ(QSize(saved.width, saved.height), QSize(320, 240));
    EXPECT_TRUE(saved.items.empty());
}

TEST_F(ViewPageTest, ABackgroundIsChosenFromTheBackgroundsFolderAndCleared)
{
    QImage sky(64, 48, QImage::Format_RGB888);
    sky.fill(QColor(20, 60, 200));
    // The folder has to exist before the picture is saved into it, as QImage::save does not create
    // folders.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Backgrounds"))));
    const QString bmp = path(QStringLiteral("Backgrounds/Небо.bmp"));
    ASSERT_TRUE(sky.save(bmp, "BMP"));
    const QString file = writeView(QStringLiteral("Зал"));
    TfrmView *page = open(file);

    // Cancelled: nothing changes.
    ui.AnswerOpenFile(QString());
    button(page, "btbtnBackground")->click();
    EXPECT_FALSE(page->Changed());
    // Exactly one request must exist before front() is read for the dialog's filter, folder and
    // owner.
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests().front().dialog.filter, QStringLiteral("Точечный рисунок|*.bmp"));
    EXPECT_EQ(ui.Requests().front().dialog.folder, path(QStringLiteral("Backgrounds")));
    EXPECT_EQ(ui.Requests().front().owner, page);

    ui.AnswerOpenFile(bmp);
    button(page, "btbtnBackground")->click();
    // The view remembers the chosen path and loads the picture from it; the size check that
    // follows proves that the 64 x 48 file was really read.
    EXPECT_EQ(page->View()->BitmapPath(), bmp);
    EXPECT_EQ(QSize(page->View()->Background().Width(), page->View()->Background().Height()), QSize(64, 48));
    EXPECT_TRUE(page->Changed());
    ASSERT_TRUE(page->SaveView());
    // The view file stores the path of the picture, not its pixels, and the container stays as it
    // was.
    EXPECT_EQ(readView(QStringLiteral("Зал")), ViewFile::Bytes(content({{QString(), QStringLiteral("Camera"), 10, 20, 100, 80}}, bmp)));

    button(page, "btbtnClearBackground")->click();
    EXPECT_TRUE(page->View()->BitmapPath().isEmpty());
    // The save just before cleared the mark, so it can have been set again just by clearing the
    // background.
    EXPECT_TRUE(page->Changed());
    ASSERT_TRUE(page->SaveView());
    // These are the same bytes the test started with, so no trace of the path remains in the file.
    EXPECT_EQ(readView(QStringLiteral("Зал")), ViewFile::Bytes(content({{QString(), QStringLiteral("Camera"), 10, 20, 100, 80}})));
}

TEST_F(ViewPageTest, ANewContainerIsAddedAndTakesTheFocus)
{
    TfrmView *page = open(writeView(QStringLiteral("Зал")));
    // Remembered to tell the two containers apart later, so the test does not depend on where a
    // new one is put in the list.
    const TViewItem *first = page->View()->Items().value(0);
    button(page, "btbtnNewContainer")->click();
    const QList<TViewItem *> items = page->View()->Items();
    ASSERT_EQ(items.size(), 2);
    TViewItem *added = items.at(0) == first ? items.at(1) : items.at(0);
    // Focus may arrive only after events have been processed, so this waits for it. It also needs
    // the active window that open() provides.
    EXPECT_TRUE(waitFor([&] { return added->hasFocus(); }));
    EXPECT_EQ(added->geometry(), QRect(0, 0, 320, 240));
    EXPECT_TRUE(page->Changed());
}

TEST_F(ViewPageTest, TemplatesGetTheIniExtensionUnlessTheyHaveItExactly)
{
    // The extension is compared with case and appended, never exchanged: "corner.INI" becomes
    // "corner.INI.ini" and "a.b" becomes "a.b.ini". A dot in a folder name, as in "/t.d/corner",
    // does not count as an extension.
    const struct { const char *chosen; const char *written; } names[] = {
        {"/t/corner.INI", "/t/corner.INI.ini"},
        {"/t/corner", "/t/corner.ini"},
        {"/t/corner.ini", "/t/corner.ini"},
        {"/t/a.b", "/t/a.b.ini"},
        {"/t.d/corner", "/t.d/corner.ini"},
    };
    for (const auto &n : names)
        EXPECT_EQ(ViewTemplateFileName(QString::fromUtf8(n.chosen)), QString::fromUtf8(n.written)) << n.chosen;

    TfrmView *page = open(writeView(QStringLiteral("Зал")));
    // Leaves the page at 50,60 while the view's file still says 10,20, so the checks can tell
    // which of the two was written.
    moveFirstContainer(page, QPoint(50, 60));
    // The old content makes the replacement visible: the second save below, given "corner", must
    // end in this same file.
    const QString existing = write(QStringLiteral("Templates/Views/corner.ini"), "old");
    const struct { const char *answer; const char *file; } saves[] = {
        {"Templates/Views/corner.INI", "Templates/Views/corner.INI.ini"},
        {"Templates/Views/corner", "Templates/Views/corner.ini"},  // replaced without a question
    };
    for (const auto &s : saves) {
        // The answer has to be ready before the click, because the dialog is asked for while the
        // click is being handled.
        ui.AnswerSaveFile(path(QString::fromUtf8(s.answer)));
        button(page, "btbtnSaveTemplate")->click();
        EXPECT_EQ(read(QString::fromUtf8(s.file)), ViewFile::Bytes(content({{QString(), QStringLiteral("Camera"), 50, 60, 100, 80}})))
            << s.file;
    }
    const FakeUiServices::Request &request = ui.Requests().front();
    EXPECT_EQ(request.kind, FakeUiServices::Kind::SaveFile);
    EXPECT_EQ(request.dialog.title, QStringLiteral("Сохранение шаблона вида..."));
    EXPECT_EQ(request.dialog.filter, QStringLiteral("Шаблоны видов (*.ini)|*.ini"));
    EXPECT_EQ(request.dialog.folder, path(QStringLiteral("Templates/Views")));
    EXPECT_EQ(ui.Requests().size(), 2u) << "no question before replacing";
    // The view itself is not saved by it.
    EXPECT_TRUE(page->Changed());
    // The template took the moved container, but the view's own file keeps the old position;
    // saving a template is no substitute for saving the view.
    EXPECT_EQ(readView(QStringLiteral("Зал")), ViewFile::Bytes(content({{QString(), QStringLiteral("Camera"), 10, 20, 100, 80}})));

    // Cancelled: nothing written.
    ui.AnswerSaveFile(QString());
    button(page, "btbtnSaveTemplate")->click();
    // The cancelled dialog added no third file; the two present come from the loop above.
    EXPECT_EQ(files(QStringLiteral("Templates/Views")), (QStringList{"corner.INI.ini", "corner.ini"}));
}

TEST_F(ViewPageTest, AFailedSaveIsReportedAndKeepsTheMarkAndThePreviousFile)
{
    const QString file = writeView(QStringLiteral("Зал"));
    const QByteArray before = readView(QStringLiteral("Зал"));
    TfrmView *page = open(file);
    moveFirstContainer(page, QPoint(70, 80));
    {
        // The failing operations apply within this block, so the later saves reach the disk
        // normally again.
        FaultyFileOps ops;
        // Fails the step that puts the new file in place of the old one. By then new content may
        // already lie in a temporary file, hence the check below that none is left behind.
        ops.Fail(FileOps::Op::Replace, 1, ENOSPC);
        ui.AnswerMessage(MessageBox::Answer::Ok);
        button(page, "btbtnSaveView")->click();
    }
    EXPECT_EQ(ui.Messages(), QStringList{QString::fromUtf8(kSaveFailed)});
    EXPECT_EQ(ui.Requests().back().icon, MessageBox::Icon::Error);
    EXPECT_EQ(ui.Requests().back().owner, page);
    EXPECT_TRUE(page->Changed());
    EXPECT_TRUE(button(page, "btbtnSaveView")->isEnabled());
    // The view is never written straight into its file, so a failure at the replacing step leaves
    // the previous content whole.
    EXPECT_EQ(readView(QStringLiteral("Зал")), before);
    EXPECT_EQ(files(QStringLiteral("cfg/Views")), QStringList{"Зал.vw"}) << "no temporary file left";

    // A template whose folder is a regular file.
    ui.ForgetRequests();
    // A regular file where the folder should be makes the write fail on the real file system,
    // without injected errors. It must come through untouched.
    write(QStringLiteral("Templates/Views"), "not a folder");
    ui.AnswerSaveFile(path(QStringLiteral("Templates/Views/corner")));
    ui.AnswerMessage(MessageBox::Answer::Ok);
    button(page, "btbtnSaveTemplate")->click();
    EXPECT_EQ(ui.Messages(), QStringList{QString::fromUtf8(kSaveFailed)});
    EXPECT_EQ(read(QStringLiteral("Templates/Views")), QByteArray("not a folder"));

    // Saved once the disk takes it again.
    ui.ForgetRequests();
    // Works without moving the container again: the mark outlived both failures, so the button is
    // still enabled and the unsaved position is still on the page.
    button(page, "btbtnSaveView")->click();
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_FALSE(page->Changed());
}

// The page in the configurator's window: it asks when it goes with unsaved changes.
class ViewPageHostTest : public ViewPageTest
{
protected:
    // The form gets a pointer to the fixture's monitor list, so it must not outlive the fixture.
    // The tests hold it in a local variable, which goes first.
    std::unique_ptr<TfrmMain> openForm()
    {
        TfrmMain::Options options;
        options.monitors = &monitors;
        auto form = std::make_unique<TfrmMain>(options);
        form->resize(1100, 750);
        form->show();
        return form;
    }
    // Finds a node by its exact caption, the file name without extension, and gives null if there
    // is none. After a rename the node has to be looked up under the new caption.
    static TConfigTreeNode *viewNode(TfrmMain &form, const QString &caption)
    {
        TConfigTreeNode *group = form.GroupNode(FileGroupId::Views);
        for (int i = 0; i < group->childCount(); ++i) {
            if (group->child(i)->text(0) == caption)
                return TConfigTreeNode::From(group->child(i));
        }
        return nullptr;
    }
    // Changing the current item makes the old page go within this call, so the answer to its
    // question must be prepared before. Page pointers from an earlier selection must not be used
    // afterwards. The result is null if the page is of another kind, and the test still continues.
    static TfrmView *select(TfrmMain &form, const QString &caption)
    {
        TConfigTreeNode *node = viewNode(form, caption);
        EXPECT_NE(node, nullptr) << caption.toStdString();
        form.Tree()->setCurrentItem(node);
        auto *page = qobject_cast<TfrmView *>(form.Page());
        EXPECT_NE(page, nullptr);
        return page;
    }
    static QString question(const char *name)
    {
        return QStringLiteral("Подтверждение|Вид %1 был изменен. Сохранить изменения?").arg(QString::fromUtf8(name));
    }

    FakeMonitorList monitors;
};

// Goes through no change, No, Yes, Yes with a failing write, and closing the window. Each stage
// starts from the file the previous one left, so their order matters.
TEST_F(ViewPageHostTest, LeavingWithChangesAsksAndSavesOnlyOnYes)
{
    writeView(QStringLiteral("Зал"));
    writeView(QStringLiteral("Холл"));
    const QByteArray original = readView(QStringLiteral("Зал"));
    auto form = openForm();

    // Unchanged: no question.
    select(*form, QStringLiteral("Зал"));
    select(*form, QStringLiteral("Холл"));
    EXPECT_TRUE(ui.Requests().empty());

    // No: the file stays as it was.
    TfrmView *page = select(*form, QStringLiteral("Зал"));
    moveFirstContainer(page, QPoint(90, 90));
    ui.AnswerMessage(MessageBox::Answer::No);
    select(*form, QStringLiteral("Холл"));
    EXPECT_EQ(ui.Messages(), QStringList{question("Зал")});
    EXPECT_EQ(ui.Requests().back().icon, MessageBox::Icon::Question);
    EXPECT_EQ(ui.Requests().back().buttons, MessageBox::Buttons::YesNo);
    EXPECT_EQ(readView(QStringLiteral("Зал")), original);

    // Yes: written.
    ui.ForgetRequests();
    // After No the page is built anew from the file, so the container is back at 10,20 and has to
    // be moved again.
    page = select(*form, QStringLiteral("Зал"));
    moveFirstContainer(page, QPoint(90, 90));
    ui.AnswerMessage(MessageBox::Answer::Yes);
    select(*form, QStringLiteral("Холл"));
    EXPECT_EQ(ui.Messages(), QStringList{question("Зал")});
    EXPECT_EQ(readView(QStringLiteral("Зал")), ViewFile::Bytes(content({{QString(), QStringLiteral("Camera"), 90, 90, 100, 80}})));

    // Yes, but the write fails: reported, and the page goes all the same.
    ui.ForgetRequests();
    page = select(*form, QStringLiteral("Зал"));
    moveFirstContainer(page, QPoint(5, 5));
    {
        FaultyFileOps ops;
        ops.Fail(FileOps::Op::Replace, 1, EROFS);
        // Two boxes follow each other and take the answers in this order: Yes to the question,
        // then Ok to the failure message.
        ui.AnswerMessage(MessageBox::Answer::Yes);
        ui.AnswerMessage(MessageBox::Answer::Ok);
        select(*form, QStringLiteral("Холл"));
    }
    EXPECT_EQ(ui.Messages(), (QStringList{question("Зал"), QString::fromUtf8(kSaveFailed)}));
    // A failed save does not hold the operator on the page: the selection moves on and the change
    // to 5,5 is lost.
    EXPECT_EQ(form->Tree()->SelectedNode()->Caption(), QStringLiteral("Холл"));
    // The file still holds 90,90 from the successful save before, not 5,5.
    EXPECT_EQ(readView(QStringLiteral("Зал")), ViewFile::Bytes(content({{QString(), QStringLiteral("Camera"), 90, 90, 100, 80}})));

    // Closing the configurator asks as well.
    ui.ForgetRequests();
    page = select(*form, QStringLiteral("Холл"));
    moveFirstContainer(page, QPoint(1, 2));
    ui.AnswerMessage(MessageBox::Answer::Yes);
    // The open page is asked through the same question as on a change of selection, and Yes writes
    // the file before the window is gone.
    form->close();
    EXPECT_EQ(ui.Messages(), QStringList{question("Холл")});
    EXPECT_EQ(readView(QStringLiteral("Холл")), ViewFile::Bytes(content({{QString(), QStringLiteral("Camera"), 1, 2, 100, 80}})));
    EXPECT_TRUE(ui.ScriptUsed());
}

TEST_F(ViewPageHostTest, ARenamedViewIsSavedUnderItsNewNameAndADeletedOneIsNotOffered)
{
    writeView(QStringLiteral("Зал"));
    writeView(QStringLiteral("Холл"));
    auto form = openForm();
    TfrmView *page = select(*form, QStringLiteral("Зал"));
    moveFirstContainer(page, QPoint(11, 12));
    // Calls the handler for a finished edit directly, so no editor has to be opened in the tree.
    form->trvwMainEdited(viewNode(*form, QStringLiteral("Зал")), QStringLiteral("Фойе"));
    // A rename must keep the same page object and give it the new path. Opening a new page instead
    // would lose the unsaved move to 11,12.
    ASSERT_EQ(form->Page(), page);
    EXPECT_EQ(page->FileName(), path(QStringLiteral("cfg/Views/Фойе.vw")));
    button(page, "btbtnSaveView")->click();
    // If the page had kept its old path, saving would have brought Зал.vw back beside the renamed
    // file.
    EXPECT_EQ(files(QStringLiteral("cfg/Views")), (QStringList{"Фойе.vw", "Холл.vw"}));
    EXPECT_EQ(readView(QStringLiteral("Фойе")), ViewFile::Bytes(content({{QString(), QStringLiteral("Camera"), 11, 12, 100, 80}})));

    // The question names the view by its new name.
    moveFirstContainer(page, QPoint(13, 14));
    ui.AnswerMessage(MessageBox::Answer::No);
    select(*form, QStringLiteral("Холл"));
    EXPECT_EQ(ui.Messages(), QStringList{question("Фойе")});

    // Deleting a changed view asks only whether to delete it.
    ui.ForgetRequests();
    page = select(*form, QStringLiteral("Холл"));
    moveFirstContainer(page, QPoint(15, 16));
    // This Ok answers the question about deleting. The single message expected below shows that no
    // question about saving followed, although the page had changes.
    ui.AnswerMessage(MessageBox::Answer::Ok);
    form->Action(ConfigAction::DeleteView)->trigger();
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Удаление|Удалить вид \"Холл\"?")});
    EXPECT_EQ(files(QStringLiteral("cfg/Views")), QStringList{"Фойе.vw"});
    EXPECT_TRUE(ui.ScriptUsed());
}

TEST_F(ViewPageTest, TheLiveTestShowsTheCameraAndStoppingOrLeavingEndsItsThreads)
{
    // Needed before the solid test picture can be made and decoded.
    ASSERT_TRUE(InitJpegCodec());
    const QColor picture(40, 180, 90);
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    camera.setScript(FakeCamera::repeatingStream(MakeSolidJpeg(160, 120, picture), 20));
    const QString camFile = CameraRig::WriteCamFile(CameraRig::PictureOnly(path(QStringLiteral("cfg/IPCams"))),
                                                    QStringLiteral("Вход"), camera.port());
    ASSERT_FALSE(camFile.isEmpty());
    // One container names the camera file, the other has no item, so starting the test also has to
    // cope with an empty container.
    const QString file = writeView(QStringLiteral("Зал"), {{camFile, QStringLiteral("Camera"), 20, 30, 320, 240},
                                                          {QString(), QStringLiteral("Camera"), 360, 30, 200, 150}});

    // Taken once the fake camera is running, so threads that exist by now belong to the baseline
    // and do not count as left over.
    const QSet<QString> threads = LiveThreadIds();
    TfrmView *page = open(file);
    TViewItem *container = nullptr;
    for (TViewItem *item : page->View()->Items()) {
        // Found by its item name, so the order of the containers in the view does not matter.
        if (item->ItemName() == camFile)
            container = item;
    }
    ASSERT_NE(container, nullptr);

    // The first round ends with the stop button, the second by destroying the page while the test
    // is running. The second also proves that a stopped test can be started again.
    for (int round = 0; round < 2; ++round) {
        button(page, "btbtnTestView")->click();
        EXPECT_TRUE(page->View()->Active());
        // Fetched anew in each round, because stopping takes the hosted control away and the
        // earlier pointer is no longer valid.
        auto *cam = qobject_cast<TIPCam2 *>(container->HostedControl());
        ASSERT_NE(cam, nullptr);
        // Connecting and drawing take time, so this polls. The point 160,120 is the middle of the
        // 320 x 240 container, and the colour need only be near because JPEG is lossy.
        EXPECT_TRUE(waitFor([&] {
            const QImage shown = container->grab().toImage();
            return cam->IsConnected() && NearColor(shown.pixelColor(160, 120), picture);
        })) << "the camera container never showed the camera's picture";
        // Shows that the test really started threads; without this the later check for none left
        // could pass without proving anything.
        EXPECT_FALSE(OwnThreadsStartedSince(threads).isEmpty());
        if (round == 0) {
            button(page, "btbtnStopTestView")->click();
            EXPECT_FALSE(page->View()->Active());
            EXPECT_EQ(container->HostedControl(), nullptr);
            EXPECT_TRUE(page->View()->DesignMode());
        } else {
            // Leaving the page ends the test with it.
            host.reset();
        }
        // Threads may need a moment to end, so this waits and names the ones still running on
        // failure. After the second round the page and its containers are destroyed, so just the
        // thread ids may be used here.
        EXPECT_TRUE(waitFor([&] { return OwnThreadsStartedSince(threads).isEmpty(); }))
            << QStringList(OwnThreadsStartedSince(threads).values()).join(QLatin1Char(' ')).toStdString() << " still run";
    }
    // The camera's side must see the end as well: as many connections as were made over both
    // rounds have to be finished within the time limit.
    EXPECT_TRUE(camera.waitForFinishedConnections(camera.connectionCount(), kWaitBoundMs));
}

} // namespace
