/*
 * Adjusts a QTreeWidget so that it reports renames and deletions instead of carrying them out. The
 * delegate catches the end of a caption edit and, through the event queue, has the tree emit
 * Edited; plain Del emits DeleteRequested for file nodes.
 */
#include "main/ConfigTree.h"

#include "tree/ConfigNode.h"
#include "tree/FileGroups.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// Commits an edit by reporting it; the model's caption stays until the rename decides.
class EditReporter final : public QStyledItemDelegate
{
public:
    explicit EditReporter(TConfigTree *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    // The model parameter stays unused: the base class would write the text into it here, and the
    // caption would change before the owner had agreed.
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        const auto *line = qobject_cast<QLineEdit *>(editor);
        TConfigTreeNode *node = TConfigTreeNode::From(m_tree->itemFromIndex(index));
        if (!line || !node)
            return;
        // Decided once the editor is gone: the decision may show a message box.
        const QString text = line->text();
        QMetaObject::invokeMethod(m_tree, [tree = m_tree, node, text] { emit tree->Edited(node, text); },
                                  Qt::QueuedConnection);
    }

private:
    TConfigTree *m_tree;
};

} // namespace

TConfigTree::TConfigTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setIndentation(19);
    // Double click is left out of the triggers, since it opens and closes groups.
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setItemDelegate(new EditReporter(this));
}

TConfigTreeNode *TConfigTree::SelectedNode() const
{
    return TConfigTreeNode::From(currentItem());
}

void TConfigTree::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // A right click on empty space keeps the current node.
        if (QTreeWidgetItem *item = itemAt(event->position().toPoint()))
            setCurrentItem(item);
    }
    QTreeWidget::mousePressEvent(event);
}

void TConfigTree::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        TConfigTreeNode *node = SelectedNode();
        if (node && !IsEditing() && FileGroups::IsFileKind(node->Kind()))
            emit DeleteRequested(node);
        // Plain Del is consumed even when nothing is requested; with a modifier it goes to the
        // base class.
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}
