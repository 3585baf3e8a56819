#pragma once

#include "tree/ConfigNode.h"

#include <QRect>
#include <QString>

class QCheckBox;
class QIcon;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

// Pieces the small editor pages (command button, access client) are built of.

// The frame of such a page: the font Tahoma 8 pt; a raised bar 41 pixels high across the top, following
// the page's width, with the page's one button (100 x 25 at 8,8); the page control (550 x 450 at 8,54).
struct PageFrame
{
    static constexpr int kTopBarHeight = 41;
    QPushButton *button;
    QTabWidget *pages;
};
PageFrame SetUpPageFrame(QWidget *page, const QString &buttonName, const QString &buttonText, const QIcon &buttonIcon,
                         const QString &pageControlName);

// The frame with "Применить" (btbtnApply).
struct ApplyPageFrame
{
    QPushButton *apply;
    QTabWidget *pages;
};
ApplyPageFrame SetUpApplyPage(QWidget *page, const QString &pageControlName);
QLabel *PageLabel(QWidget *parent, const QString &text, const QRect &at, const QString &name = QString());
QCheckBox *PageCheckBox(QWidget *parent, const QString &name, const QString &text, const QRect &at);
QLineEdit *PageEdit(QWidget *parent, const QString &name, const QRect &at);
// A spin edit that keeps its value within min..max (a value set from outside goes to the nearest bound).
QSpinBox *PageSpinEdit(QWidget *parent, const QString &name, int min, int max, const QRect &at);

// After "Применить": a node of the page's kind takes as its path the folder of the page's file, the
// node's caption and the kind's extension, which is the file's own path as long as the tree names the
// node after its file.
void SetNodePathFromCaption(TConfigTreeNode *node, TNodeKind kind, const QString &fileName);
