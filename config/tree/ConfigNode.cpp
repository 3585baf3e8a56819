/*
 * Stamps each node with kType at construction, so that From can check an item's type before
 * casting it.
 */
#include "tree/ConfigNode.h"

TConfigTreeNode::TConfigTreeNode(TNodeKind kind, const QString &caption, const QString &path)
    : QTreeWidgetItem(kType)
{
    Data.Kind = kind;
    Data.Path = path;
    setText(0, caption);
}

TConfigTreeNode *TConfigTreeNode::From(QTreeWidgetItem *item)
{
    return item && item->type() == kType ? static_cast<TConfigTreeNode *>(item) : nullptr;
}
