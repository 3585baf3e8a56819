#pragma once

#include <QStringList>

class QWidget;

// What a form shows cut: every label, check box, radio button, push button, group box title, tab and menu
// bar item below `root` (root included) that is shown with its form and whose text needs more room than
// its widget gives it. One line each: the widget's object path, its text, the room it needs and has.
QStringList CutTexts(QWidget *root);

// The same for every state of the form's tab widgets: each page of each tab widget made current in turn
// (pages lay out their controls only when shown), lines of all states together, each once. The tab
// widgets are left on their first page.
QStringList CutTextsOnEveryTab(QWidget *root);
