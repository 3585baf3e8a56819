#pragma once

#include <QString>
#include <QTreeWidgetItem>
#include <QtGlobal>

// The kinds of the configuration tree's nodes, with the codes the configurator has always given them
// (1, 3, 9, 11 and 12 are never given).
enum TNodeKind : quint8 {
    nkRoot = 0,
    nkSettings = 2,
    nkCameraGroup = 4,
    nkButtonGroup = 5,
    nkDorvantClientGroup = 6,
    nkButtonFile = 7,
    nkDorvantClientFile = 8,
    nkCameraFile = 10,
    nkViewGroup = 13,
    nkViewFile = 14,
    nkScreenGroup = 15,
    nkScreenFile = 16,
};

// What every node carries. Path is the full path of a file node's file, kept whole: a path cut short
// would name another file.
struct TConfigNodeData
{
    QString Path;
    TNodeKind Kind = nkRoot;
};

// A node of the configuration tree: its caption is column 0, its record lives and dies with it.
class TConfigTreeNode : public QTreeWidgetItem
{
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 1;

    TConfigTreeNode(TNodeKind kind, const QString &caption, const QString &path = QString());

    TConfigNodeData Data;

    TNodeKind Kind() const { return Data.Kind; }
    const QString &Path() const { return Data.Path; }
    QString Caption() const { return text(0); }

    // The node as a configuration node; nullptr for any other item (or none).
    static TConfigTreeNode *From(QTreeWidgetItem *item);
};
