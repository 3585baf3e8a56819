#pragma once

#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>

class TConfigTreeNode;

// The configuration tree's view: a right click selects the node under the mouse before the pop-up menu
// opens, Del asks for the selected node's deletion (never while a caption is being edited), and a caption
// edit that ends with Enter hands its text to the owner instead of changing the caption itself.
class TConfigTree final : public QTreeWidget
{
    Q_OBJECT

public:
    explicit TConfigTree(QWidget *parent = nullptr);

    TConfigTreeNode *SelectedNode() const;
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }

signals:
    void DeleteRequested(TConfigTreeNode *node);
    // A caption edit ended with this text; the caption is unchanged until the owner changes it.
    void Edited(TConfigTreeNode *node, const QString &text);

protected:
    // No lines and no expand buttons: a double click opens and closes a group.
    void drawBranches(QPainter *, const QRect &, const QModelIndex &) const override {}
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};
