#pragma once

#include "pages/PageControls.h"
#include "services/FieldFilters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QScrollBar>
#include <QStringList>

// The controls of the camera editor's tabs, each made at its place with its name, and the typing rules of
// its fields.
namespace CamPageControls {

// A label as wide as its text.
inline QLabel *Label(QWidget *parent, const QString &text, int x, int y, const char *name = nullptr)
{
    QLabel *label = PageLabel(parent, text, QRect(x, y, 0, 0), name ? QString::fromLatin1(name) : QString());
    label->adjustSize();
    return label;
}

// A slider's value label: wide enough for every text it shows.
inline QLabel *ValueLabel(QWidget *parent, const char *name, int x, int y, int width = 160)
{
    return PageLabel(parent, QString(), QRect(x, y, width, 17), QString::fromLatin1(name));
}

inline QLineEdit *Edit(QWidget *parent, const char *name, const QRect &geometry)
{
    return PageEdit(parent, QString::fromLatin1(name), geometry);
}

// An edit with its label above it; what the operator types is filtered by kind and length (0: none).
QLineEdit *LabeledEdit(QWidget *parent, const QString &label, QPoint labelAt, const char *name, const QRect &geometry,
                       TypedChars refused = TypedChars::Any, int maxLength = 0);

// A check box as wide as its text.
inline QCheckBox *Check(QWidget *parent, const char *name, const QString &text, int x, int y)
{
    QCheckBox *box = PageCheckBox(parent, QString::fromLatin1(name), text, QRect(x, y, 0, 0));
    box->adjustSize();
    return box;
}

inline QComboBox *List(QWidget *parent, const char *name, const QStringList &items, const QRect &geometry,
                       bool editable = false)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    box->addItems(items);
    box->setGeometry(geometry);
    return box;
}

inline QGroupBox *Group(QWidget *parent, const QString &title, const QRect &geometry, const char *name = nullptr)
{
    auto *group = new QGroupBox(title, parent);
    if (name)
        group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(geometry);
    return group;
}

// A horizontal slider over the range; the arrows move it by the small step, a click beside the thumb by
// the large one.
inline QScrollBar *Slider(QWidget *parent, const char *name, int minimum, int maximum, const QRect &geometry,
                          int smallStep = 1, int largeStep = 1)
{
    auto *bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setRange(minimum, maximum);
    bar->setSingleStep(smallStep);
    bar->setPageStep(largeStep);
    bar->setGeometry(geometry);
    return bar;
}

// The titles fields take no key pressed with Ctrl: no clipboard or undo shortcut reaches them.
void DropControlShortcuts(QLineEdit *edit);

} // namespace CamPageControls
