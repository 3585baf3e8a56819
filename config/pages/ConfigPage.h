#pragma once

#include <QString>
#include <QWidget>

class TConfigTreeNode;

// A page of the configurator's page area: a borderless form filling the area, made for the selected node
// and destroyed when the selection changes. The page host hands it what it edits before showing it and
// tells it of the few things that happen to its node meanwhile; everything else is the page's own
// business (it reads its file when shown and writes it only on its own command).
//
// The host calls, in this order: SetFileName (file pages), SetTreeNode (file pages; the camera,
// button and client pages use it), show(); then any of FileRenamed, FileDeleting, DisplayChanged while
// it lives; Leaving just before it is destroyed (the selection moved, or the program closes).
class TConfigPage : public QWidget
{
    Q_OBJECT

public:
    explicit TConfigPage(QWidget *parent = nullptr);
    ~TConfigPage() override;

    // The full path of the page's file.
    const QString &FileName() const { return m_fileName; }
    virtual void SetFileName(const QString &fileName) { m_fileName = fileName; }

    // The page's node. The host destroys the page before the node, so it is valid while the page lives.
    TConfigTreeNode *TreeNode() const { return m_treeNode; }
    virtual void SetTreeNode(TConfigTreeNode *node) { m_treeNode = node; }

    // The tree renamed the page's file: the new path and the new name (without folder and extension). By
    // default the page takes the new FileName; the camera page also puts the name into its name field.
    virtual void FileRenamed(const QString &fileName, const QString &name);
    // The page's file is about to be deleted: a page with unsaved changes drops them (the view page must
    // not offer to save a deleted view).
    virtual void FileDeleting() {}
    // Monitors were added, removed or changed their resolution (the screen page lists them).
    virtual void DisplayChanged() {}
    // The page is about to be destroyed (the view page asks whether to save its changes).
    virtual void Leaving() {}

signals:
    // The page moved its own file (the camera page renames its file when its name field was changed):
    // the host's header shows the new caption.
    void CaptionChanged(const QString &caption);

private:
    QString m_fileName;
    TConfigTreeNode *m_treeNode = nullptr;
};
