#pragma once

#include "pages/PageFactory.h"
#include "tree/FileGroups.h"
#include "tree/TreeRules.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class MonitorList;
class QMenu;
class QSplitter;
class QStatusBar;
class TConfigPage;
class TConfigTree;

// The configurator's main window: on the left the tree of every configuration file under <exe dir>/cfg/,
// grouped by kind; on the right the page of the selected node; the add, delete and rename actions of the
// five file kinds.
class TfrmMain final : public QMainWindow
{
    Q_OBJECT

public:
    struct Options
    {
        // Whether a screen file found by the scan gets a node; the screen reader's test when not given.
        std::function<bool(const QString &path)> screenFileAccepted;
        // The monitors whose changes the open page hears of; the window system's when not given.
        MonitorList *monitors = nullptr;
        // Runs a new-file dialog modally and returns its result; tests drive the dialog instead.
        std::function<int(QDialog &dialog)> runDialog;
        // The editor pages; RegisterEditorPages when not given.
        std::function<void(PageFactory &factory)> registerPages;
    };

    explicit TfrmMain(QWidget *parent = nullptr);
    explicit TfrmMain(Options options, QWidget *parent = nullptr);
    ~TfrmMain() override;

    TConfigTree *Tree() const { return m_trvwMain; }
    TConfigTreeNode *RootNode() const { return m_root; }
    TConfigTreeNode *SettingsNode() const { return m_settings; }
    TConfigTreeNode *GroupNode(FileGroupId group) const;
    QAction *Action(ConfigAction action) const { return m_actions[size_t(action)]; }
    QMenu *PopupMenu() const { return m_pmnuTree; }
    // The page shown for the selected node; null before the first selection.
    TConfigPage *Page() const { return m_page; }
    QWidget *PageArea() const { return m_pnlMain; }
    MonitorList *Monitors() const { return m_options.monitors; }
    QLabel *RightHeader() const { return m_lblRightHeader; }
    QString StatusText() const;

    // The operations of the form (the actions and the tree's events run them).
    void trvwMainChange(QTreeWidgetItem *node);
    void UpdateStatusBarText(const QString &text);
    void SetActionsState();
    void AddExecute(FileGroupId group);
    void DeleteExecute(FileGroupId group);
    void RenameExecute(FileGroupId group);
    void trvwMainEdited(TConfigTreeNode *node, const QString &text);
    void AHelpExecute();
    void AGoSiteExecute();
    void AAboutExecute();
    // Tells the open page that the monitors changed.
    void DisplayChanged();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void buildActions();
    void buildTree();
    void loadNodes(FileGroupId group);
    void destroyPage();
    void showPage(TConfigTreeNode *node);
    void updateGroupCaptions();
    bool isInTree(const TConfigTreeNode *node) const;

    Options m_options;
    PageFactory m_pages;
    TConfigTree *m_trvwMain = nullptr;
    QLabel *m_lblRightHeader = nullptr;
    QWidget *m_pnlMain = nullptr;
    QLabel *m_status = nullptr;
    QMenu *m_pmnuTree = nullptr;
    TConfigPage *m_page = nullptr;
    TConfigTreeNode *m_root = nullptr;
    TConfigTreeNode *m_settings = nullptr;
    std::array<TConfigTreeNode *, 5> m_groups{};
    std::array<QAction *, kConfigActionCount> m_actions{};
    QAction *m_aExit = nullptr;
    QAction *m_aHelp = nullptr;
    QAction *m_aGoSite = nullptr;
    QAction *m_aAbout = nullptr;
};
