/*
 * Builds the configurator's window and keeps its tree, page, header band and status line in step
 * with the files. The constructor makes the actions, then the widgets that use them, then the page
 * factories, and fills the tree last. After that a change of the current node drives everything:
 * trvwMainChange refreshes captions and actions, destroys the old page and shows the new one.
 * Adding, deleting and renaming work on the file first and touch the node only when that
 * succeeded. m_page is shared by these paths and is null between two pages, so its users check it.
 */
#include "main/MainForm.h"

#include "AboutBox.h"
#include "CaptionRoom.h"
#include "dialogs/NewCam.h"
#include "dialogs/NewNamedFile.h"
#include "dialogs/NewView.h"
#include "ExeDir.h"
#include "FileOps.h"
#include "InstallSettings.h"
#include "main/ConfigTree.h"
#include "MonitorList.h"
#include "pages/ConfigPage.h"
#include "pages/GroupPages.h"
#include "RegularFile.h"
#include "services/ConfigIcons.h"
#include "services/UiServices.h"
#include "tree/GroupScan.h"
#include "tree/ScreenFileCheck.h"
#include "util/FilesUtils.h"
#include "VistaFuncs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

constexpr int kLeftPaneWidth = 250;

// A band in the highlight colour with a bold white caption.
QWidget *headerBand(const QString &caption, QLabel **label, const QIcon &icon, QWidget *parent)
{
    auto *band = new QWidget(parent);
    QPalette highlight = band->palette();
    highlight.setColor(QPalette::Window, band->palette().color(QPalette::Highlight));
    highlight.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(highlight);
    // A plain child widget paints no background of its own; without this the highlight colour set
    // in the palette would not be seen.
    band->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(band);
    layout->setContentsMargins(6, 4, 6, 4);
    // A null icon adds no picture, so the caption starts at the left margin, as in the right-hand
    // band.
    if (!icon.isNull()) {
        auto *picture = new QLabel(band);
        picture->setPixmap(icon.pixmap(16, 16));
        layout->addWidget(picture);
    }
    *label = new QLabel(caption, band);
    QFont bold = (*label)->font();
    bold.setBold(true);
    (*label)->setFont(bold);
    layout->addWidget(*label, 1);
    return band;
}

// A new-file dialog as the add action needs it: the name field it proposes a name in, and the path of
// the file OK wrote.
struct NewFileDialog
{
    // The dialog is owned here although it also has a Qt parent; deleting it takes it off the
    // parent's child list, so it is not deleted twice. The name field and the function below point
    // into it and are valid only while it lives.
    std::unique_ptr<QDialog> dialog;
    QLineEdit *name = nullptr;
    std::function<QString()> written;
};

// Keeps the concrete dialog type inside the lambda, so the path can still be read after the dialog
// is held as a plain QDialog. Written is a separate parameter because the member may belong to a
// base class: TfrmNewScreen is paired with TfrmNewNamedFile::FileName.
template <typename Dialog, typename Written>
NewFileDialog made(Dialog *dialog, QLineEdit *name, Written written)
{
    return {std::unique_ptr<QDialog>(dialog), name, [dialog, written] { return (dialog->*written)(); }};
}

NewFileDialog createNewFileDialog(FileGroupId group, QWidget *owner)
{
    switch (group) {
    case FileGroupId::Cameras: {
        auto *d = new TfrmNewCam(owner);
        return made(d, d->edtCamName(), &TfrmNewCam::CamFileName);
    }
    case FileGroupId::Views: {
        auto *d = new TfrmNewView(owner);
        return made(d, d->NameEdit(), &TfrmNewView::ViewFileName);
    }
    case FileGroupId::Buttons: {
        auto *d = new TfrmNewCommandButton(owner);
        return made(d, d->NameEdit(), &TfrmNewNamedFile::FileName);
    }
    case FileGroupId::DorvantClients: {
        auto *d = new TfrmNewDorvantClient(owner);
        return made(d, d->NameEdit(), &TfrmNewNamedFile::FileName);
    }
    case FileGroupId::Screens: {
        auto *d = new TfrmNewScreen(owner);
        return made(d, d->NameEdit(), &TfrmNewNamedFile::FileName);
    }
    }
    // A group without a case gets an empty dialog pointer, which AddExecute takes as nothing to
    // do.
    return {};
}

} // namespace

TfrmMain::TfrmMain(QWidget *parent)
    : TfrmMain(Options(), parent)
{
}

TfrmMain::TfrmMain(Options options, QWidget *parent)
    : QMainWindow(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Конфигуратор программы Orbisentry"));
    CaptionRoom::KeepWhole(this);
    // Options left empty are filled in before use: these two before the tree is built, as the
    // screen scan needs the file test, and the monitors just before their signal is connected.
    if (!m_options.runDialog)
        m_options.runDialog = [](QDialog &dialog) { return dialog.exec(); };
    if (!m_options.screenFileAccepted)
        m_options.screenFileAccepted = ScreenFileAccepted;
    buildActions();
    buildWindow();

    // The group pages' factories store these pointers, so buildActions must have run by now.
    GroupAddActions add;
    add.cameras = Action(ConfigAction::AddCam);
    add.buttons = Action(ConfigAction::AddButton);
    add.dorvantClients = Action(ConfigAction::AddDorvantClient);
    add.views = Action(ConfigAction::AddView);
    add.screens = Action(ConfigAction::AddScreen);
    // All pages are registered before buildTree, because selecting the root there already creates
    // the first page.
    RegisterGroupPages(m_pages, add);
    if (m_options.registerPages)
        m_options.registerPages(m_pages);
    else
        RegisterEditorPages(m_pages);

    buildTree();
    if (!m_options.monitors)
        m_options.monitors = &MonitorList::System();
    connect(m_options.monitors, &MonitorList::Changed, this, &TfrmMain::DisplayChanged);
}

TfrmMain::~TfrmMain()
{
    // The page goes before the tree whose node it may hold.
    delete m_page;
    m_page = nullptr;
}

void TfrmMain::buildActions()
{
    // An action's place in the array is its enum value, which lets Action() index without a
    // search. The enum's values must therefore run from 0 to kConfigActionCount - 1.
    for (int i = 0; i < kConfigActionCount; ++i) {
        const auto action = ConfigAction(i);
        auto *a = new QAction(TreeRules::ActionText(action), this);
        a->setObjectName(TreeRules::ActionName(action));
        m_actions[size_t(i)] = a;
    }
    for (const FileGroup &group : FileGroups::All()) {
        // The id is copied so that the lambdas below hold a value and not a reference to the loop
        // variable. The popup menu, the tree's delete request and the group page's button all end
        // in these same handlers.
        const FileGroupId id = group.id;
        connect(Action(TreeRules::AddAction(group)), &QAction::triggered, this, [this, id] { AddExecute(id); });
        connect(Action(TreeRules::DeleteAction(group)), &QAction::triggered, this, [this, id] { DeleteExecute(id); });
        connect(Action(TreeRules::RenameAction(group)), &QAction::triggered, this, [this, id] { RenameExecute(id); });
        Action(TreeRules::AddAction(group))->setIcon(ConfigIcons::Node(group.fileKind));
    }

    m_aExit = new QAction(QStringLiteral("Выход"), this);
    m_aExit->setObjectName(QStringLiteral("AExit"));
    // Leaving through close() rather than quitting outright sends the window through closeEvent,
    // where the open page gets its Leaving call.
    connect(m_aExit, &QAction::triggered, this, &QWidget::close);
    m_aHelp = new QAction(QStringLiteral("Справка"), this);
    m_aHelp->setObjectName(QStringLiteral("AHelp"));
    connect(m_aHelp, &QAction::triggered, this, &TfrmMain::AHelpExecute);
    m_aGoSite = new QAction(QStringLiteral("Сайт программы..."), this);
    m_aGoSite->setObjectName(QStringLiteral("AGoSite"));
    connect(m_aGoSite, &QAction::triggered, this, &TfrmMain::AGoSiteExecute);
    m_aAbout = new QAction(QStringLiteral("О программе..."), this);
    m_aAbout->setObjectName(QStringLiteral("AAbout"));
    connect(m_aAbout, &QAction::triggered, this, &TfrmMain::AAboutExecute);
}

void TfrmMain::buildWindow()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addAction(m_aExit);
    QMenu *help = menuBar()->addMenu(QStringLiteral("Справка"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(m_aHelp);
    help->addAction(m_aGoSite);
    help->addSeparator();
    help->addAction(m_aAbout);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splMain"));
    // Neither pane can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);

    auto *left = new QWidget(splitter);
    left->setObjectName(QStringLiteral("pnlLeft"));
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    QLabel *leftCaption = nullptr;
    leftLayout->addWidget(headerBand(QStringLiteral("Конфигурация"), &leftCaption, ConfigIcons::Configuration(), left));
    leftCaption->setObjectName(QStringLiteral("lblLeftHeader"));
    // A strip of 10 pixels in the tree's base colour, so that it looks like the tree's own top
    // margin.
    auto *gap = new QWidget(left);
    gap->setFixedHeight(10);
    gap->setAutoFillBackground(true);
    QPalette window = gap->palette();
    window.setColor(QPalette::Window, gap->palette().color(QPalette::Base));
    gap->setPalette(window);
    leftLayout->addWidget(gap);
    m_trvwMain = new TConfigTree(left);
    m_trvwMain->setObjectName(QStringLiteral("trvwMain"));
    SetExplorerTheme(m_trvwMain);
    leftLayout->addWidget(m_trvwMain, 1);

    auto *right = new QWidget(splitter);
    right->setObjectName(QStringLiteral("pnlRight"));
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    // The band hands back its label, which selection changes, renames and the page's
    // CaptionChanged later write to.
    rightLayout->addWidget(headerBand(QStringLiteral("Описание"), &m_lblRightHeader, QIcon(), right));
    m_lblRightHeader->setObjectName(QStringLiteral("lblRightHeader"));
    m_pnlMain = new QWidget(right);
    m_pnlMain->setObjectName(QStringLiteral("pnlMain"));
    // showPage puts each page into this layout, which makes the page fill the area.
    auto *pageLayout = new QVBoxLayout(m_pnlMain);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_pnlMain, 1);

    splitter->addWidget(left);
    splitter->addWidget(right);
    // Only the right pane has a stretch factor, so it takes up the width gained when the window
    // grows.
    splitter->setStretchFactor(1, 1);
    // These are proportions as much as widths: the splitter shares its real width out according to
    // them.
    splitter->setSizes({kLeftPaneWidth, 800});
    setCentralWidget(splitter);

    statusBar()->setObjectName(QStringLiteral("stbrMain"));
    statusBar()->setSizeGripEnabled(false);
    m_status = new QLabel(statusBar());
    m_status->setObjectName(QStringLiteral("lblStatus"));
    statusBar()->addWidget(m_status, 1);

    m_pmnuTree = new QMenu(m_trvwMain);
    m_pmnuTree->setObjectName(QStringLiteral("pmnuTree"));
    for (int i = 0; i < kConfigActionCount; ++i) {
        // Splits the actions into runs of three: a separator goes before 3, 6, 9 and so on, and
        // none before 0. QMenu collapses separators by default, so a run whose actions are hidden
        // leaves no double line.
        if (i > 0 && i % 3 == 0)
            m_pmnuTree->addSeparator();
        m_pmnuTree->addAction(m_actions[size_t(i)]);
    }
    // For a scroll area the signal gives the position in viewport coordinates, hence the mapping
    // through the viewport and not the tree itself.
    connect(m_trvwMain, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_pmnuTree->popup(m_trvwMain->viewport()->mapToGlobal(at)); });
    connect(m_trvwMain, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { trvwMainChange(current); });
    // The node only selects the group here; DeleteExecute works on the selected node and asks the
    // question. A kind that belongs to no group is ignored.
    connect(m_trvwMain, &TConfigTree::DeleteRequested, this, [this](TConfigTreeNode *node) {
        if (const FileGroup *group = FileGroups::OfKind(node->Kind()))
            Action(TreeRules::DeleteAction(*group))->trigger();
    });
    connect(m_trvwMain, &TConfigTree::Edited, this, &TfrmMain::trvwMainEdited);
}

void TfrmMain::buildTree()
{
    // Group nodes are laid out in the order of All(), with the settings node after them, while the
    // files are read in ScanOrder(). All group nodes must therefore exist before the first
    // loadNodes call.
    m_root = new TConfigTreeNode(nkRoot, QStringLiteral("Конфигуратор"));
    m_root->setIcon(0, ConfigIcons::Node(nkRoot));
    m_trvwMain->addTopLevelItem(m_root);
    for (const FileGroup &group : FileGroups::All()) {
        auto *node = new TConfigTreeNode(group.groupKind, group.firstCaption);
        node->setIcon(0, ConfigIcons::Node(group.groupKind));
        m_root->addChild(node);
        m_groups[size_t(group.id)] = node;
    }
    m_settings = new TConfigTreeNode(nkSettings, QStringLiteral("Настройки"));
    m_settings->setIcon(0, ConfigIcons::Node(nkSettings));
    m_root->addChild(m_settings);
    m_root->setExpanded(true);

    for (const FileGroupId group : FileGroups::ScanOrder())
        loadNodes(group);
    // Selected after the scan, so that the captions trvwMainChange builds count the loaded files.
    m_trvwMain->setCurrentItem(m_root);
    // Selecting the node that is already current reports no change.
    if (!m_page)
        trvwMainChange(m_root);
}

void TfrmMain::loadNodes(FileGroupId id)
{
    const FileGroup &group = FileGroups::Get(id);
    // Both functions stay empty for the groups other than screens.
    std::function<bool(const QString &)> accept;
    std::function<void()> beforeEntry;
    if (id == FileGroupId::Screens) {
        accept = m_options.screenFileAccepted;
        // Screens are read one by one; the window keeps painting meanwhile, the operator's input waits.
        beforeEntry = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    }
    TConfigTreeNode *groupNode = GroupNode(id);
    for (const ScannedFile &file : ScanGroup(group, FileGroups::Folder(group), accept, beforeEntry)) {
        auto *node = new TConfigTreeNode(group.fileKind, file.caption, file.path);
        node->setIcon(0, ConfigIcons::Node(group.fileKind));
        // A QTreeWidgetItem is not editable by default, and the in-place editor opened by
        // RenameExecute needs this flag. Nodes made in AddExecute get it too.
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        groupNode->addChild(node);
    }
}

// Gives null until buildTree has filled the array.
TConfigTreeNode *TfrmMain::GroupNode(FileGroupId group) const
{
    return m_groups[size_t(group)];
}

QString TfrmMain::StatusText() const
{
    return m_status->text();
}

void TfrmMain::UpdateStatusBarText(const QString &text)
{
    // Captions above the selected node, nearest first: for a camera file, its group's caption and
    // then the root's. The node's own text comes as the parameter, and without a selection the
    // list stays empty.
    QStringList ancestors;
    if (const TConfigTreeNode *node = m_trvwMain->SelectedNode()) {
        for (const QTreeWidgetItem *up = node->parent(); up; up = up->parent())
            ancestors << up->text(0);
    }
    m_status->setText(TreeRules::StatusBarText(text, ancestors));
}

// Runs only from trvwMainChange, so a count on screen changes with the selection: a file just
// added is counted when its queued selection arrives.
void TfrmMain::updateGroupCaptions()
{
    for (const FileGroup &group : FileGroups::All())
        GroupNode(group.id)->setText(0, FileGroups::CountCaption(group, GroupNode(group.id)->childCount()));
}

void TfrmMain::SetActionsState()
{
    const TConfigTreeNode *node = m_trvwMain->SelectedNode();
    if (!node)
        return;
    // No value and an empty list differ: without a value the actions stay as they were, while an
    // empty list would hide them all.
    const std::optional<QList<ConfigAction>> visible = TreeRules::VisibleActions(node->Kind());
    if (!visible)
        return;
    for (int i = 0; i < kConfigActionCount; ++i)
        m_actions[size_t(i)]->setVisible(visible->contains(ConfigAction(i)));
}

// Handles a move of the current node. A null item still refreshes the group captions, but leaves
// the header and the open page as they are.
void TfrmMain::trvwMainChange(QTreeWidgetItem *item)
{
    TConfigTreeNode *node = TConfigTreeNode::From(item);
    // The status bar shows the captions as they were before this refresh.
    if (node)
        UpdateStatusBarText(node->Caption());
    updateGroupCaptions();
    SetActionsState();
    if (!node)
        return;
    // Read after updateGroupCaptions, so a group's header carries the fresh count.
    m_lblRightHeader->setText(node->Caption());
    // The old page goes first, so its question about unsaved changes comes before the new page is
    // made and the area holds one page at a time.
    destroyPage();
    showPage(node);
}

void TfrmMain::destroyPage()
{
    if (!m_page)
        return;
    TConfigPage *page = m_page;
    // Called while the page is still whole and its node still exists, since the page may ask a
    // question and save here.
    page->Leaving();
    // Cleared before the delete, so that code reached from the page's destructor finds no page
    // instead of a half-destroyed one.
    m_page = nullptr;
    delete page;
}

void TfrmMain::showPage(TConfigTreeNode *node)
{
    // Relies on a page being registered for each kind of node the tree holds.
    m_page = m_pages.Create(node->Kind(), m_pnlMain);
    // Must come before show(): a TFilePage reads its file at the first show event and needs the
    // path by then. The root, group and settings pages have no file and get neither call.
    if (FileGroups::IsFileKind(node->Kind())) {
        m_page->SetFileName(node->Path());
        m_page->SetTreeNode(node);
    }
    // Qt drops this connection when the page is destroyed.
    connect(m_page, &TConfigPage::CaptionChanged, m_lblRightHeader, &QLabel::setText);
    m_pnlMain->layout()->addWidget(m_page);
    // While the window itself is hidden, as during construction, the page's show event waits until
    // the window appears.
    m_page->show();
}

// Compares addresses only and never reads through the node, so it may be asked about a node that
// has since been deleted. It looks only at the groups' direct children: the root, the settings and
// the group nodes give false.
bool TfrmMain::isInTree(const TConfigTreeNode *node) const
{
    for (const TConfigTreeNode *group : m_groups) {
        if (group->indexOfChild(const_cast<TConfigTreeNode *>(node)) >= 0)
            return true;
    }
    return false;
}

void TfrmMain::AddExecute(FileGroupId id)
{
    const FileGroup &group = FileGroups::Get(id);
    NewFileDialog made = createNewFileDialog(id, this);
    if (!made.dialog)
        return;
    // The name is proposed before the dialog runs, so the user can accept it as it stands.
    made.name->setText(TreeRules::ProposedName(group, FileGroups::Folder(group), FileOps::current()));
    if (m_options.runDialog(*made.dialog) != QDialog::Accepted)
        return;
    // Read while the dialog still exists, because the function calls into it. An empty path adds
    // no node.
    const QString path = made.written();
    if (path.isEmpty())
        return;
    TConfigTreeNode *groupNode = GroupNode(id);
    // The caption is the file name without folder and extension: "cfg/front.x" would give "front".
    auto *node = new TConfigTreeNode(group.fileKind, ExtractFileNameNoExt(path), path);
    node->setIcon(0, ConfigIcons::Node(group.fileKind));
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    groupNode->addChild(node);
    // Selected once the dialog is gone, so the new file's page comes after it.
    QMetaObject::invokeMethod(this, [this, node] {
        // This runs from the event loop, by which time the node may have been deleted again.
        if (isInTree(node))
            m_trvwMain->setCurrentItem(node);
    }, Qt::QueuedConnection);
    groupNode->setExpanded(true);
    m_trvwMain->setFocus();
}

void TfrmMain::DeleteExecute(FileGroupId id)
{
    const FileGroup &group = FileGroups::Get(id);
    TConfigTreeNode *node = m_trvwMain->SelectedNode();
    // The action can be triggered while something else is selected; only a file node of this very
    // group goes further.
    if (!node || node->Kind() != group.fileKind)
        return;
    const QString caption = node->Caption();
    if (UiServices::current().Message(this, group.deleteQuestion.arg(caption), QStringLiteral("Удаление"),
                                      MessageBox::Icon::Question, MessageBox::Buttons::OkCancel)
        != MessageBox::Answer::Ok)
        return;
    // The file goes first: when it can't be removed, the node and its page stay as they were.
    if (!FileOps::current().Remove(node->Path())) {
        UiServices::current().Message(this, group.deleteError, group.deleteErrorTitle, MessageBox::Icon::None);
        return;
    }
    // The page lets go of its changes and of the node before the node goes.
    if (m_page && m_page->TreeNode() == node) {
        // The order matters: FileDeleting makes the page drop its changes, so the Leaving call
        // inside destroyPage has nothing left to offer for saving.
        m_page->FileDeleting();
        destroyPage();
    }
    // The item's destructor takes it out of the tree. As it was the current one, the tree moves on
    // to another node, and trvwMainChange shows that node's page.
    delete node;
}

// Only opens the in-place editor; the rename itself happens in trvwMainEdited when the tree
// reports the edited text.
void TfrmMain::RenameExecute(FileGroupId id)
{
    TConfigTreeNode *node = m_trvwMain->SelectedNode();
    if (node && node->Kind() == FileGroups::Get(id).fileKind)
        m_trvwMain->editItem(node);
}

void TfrmMain::trvwMainEdited(TConfigTreeNode *node, const QString &text)
{
    if (!isInTree(node))
        return;
    const FileGroup *group = FileGroups::OfKind(node->Kind());
    // Only file nodes can be renamed; a node that merely belongs to a group, such as the group's
    // own, stops here.
    if (!group || node->Kind() != group->fileKind)
        return;
    UiServices &ui = UiServices::current();
    // Decides from the typed text and the node's present caption and path. Nothing changes yet, so
    // the refusals below have nothing to undo.
    const TreeRules::RenameDecision decision =
        TreeRules::DecideRename(text, node->Caption(), node->Path(), group->extension, FileOps::current());
    switch (decision.kind) {
    case TreeRules::RenameDecision::RefuseEmpty:
        ui.Message(this, QString::fromUtf8(TreeRules::kRenameEmptyText), QStringLiteral("Ошибка"), MessageBox::Icon::Error);
        m_trvwMain->setFocus();
        return;
    case TreeRules::RenameDecision::Unchanged:
        return;
    case TreeRules::RenameDecision::RefuseExists:
        ui.Message(this, TreeRules::RenameExistsText(decision.name), QStringLiteral("Ошибка"), MessageBox::Icon::Error);
        m_trvwMain->setFocus();
        return;
    case TreeRules::RenameDecision::Move:
        break;
    }
    // The move can still fail after the check above. Path and caption are then left alone and go
    // on naming the file that exists.
    if (!FileOps::current().MoveNoReplace(node->Path(), decision.newPath)) {
        ui.Message(this, QString::fromUtf8(TreeRules::kRenameFailedText), QString::fromUtf8(TreeRules::kRenameFailedTitle),
                   MessageBox::Icon::Error);
        return;
    }
    node->Data.Path = decision.newPath;
    node->setText(0, decision.name);
    // The open page has its own copy of the path and would otherwise keep using the old name.
    if (m_page && m_page->TreeNode() == node)
        m_page->FileRenamed(decision.newPath, decision.name);
    // A rename moves no selection, so trvwMainChange doesn't run and both texts are set here.
    m_lblRightHeader->setText(decision.name);
    UpdateStatusBarText(decision.name);
}

void TfrmMain::AHelpExecute()
{
    const QString help = ExePath(QStringLiteral("orbisentry.chm"));
    // Checked first, so a missing help file gives a message here instead of a failed attempt to
    // open it.
    if (IsRegularFile(help))
        UiServices::current().OpenDocument(help);
    else
        UiServices::current().Message(this, QStringLiteral("Файл справочной системы не найден!"), QStringLiteral("Ошибка"),
                                      MessageBox::Icon::Error);
}

void TfrmMain::AGoSiteExecute()
{
    UiServices::current().OpenAddress(InstallSettings::productSiteAddress());
}

void TfrmMain::AAboutExecute()
{
    ShowAboutBox();
}

void TfrmMain::DisplayChanged()
{
    if (m_page)
        m_page->DisplayChanged();
}

// Leaving returns nothing, so the page can save or drop its changes but can't hold the window
// open.
void TfrmMain::closeEvent(QCloseEvent *event)
{
    // A page with unsaved changes asks as it does when the selection moves.
    destroyPage();
    QMainWindow::closeEvent(event);
}
