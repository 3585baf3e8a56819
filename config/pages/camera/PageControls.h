#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QRect>
#include <QScrollBar>
#include <QStringList>

// The controls of the camera editor's tabs, each made at its place with its name, and the typing rules of
// its fields.
namespace CamPageControls {

inline QLabel *Label(QWidget *parent, const QString &text, int x, int y, const char *name = nullptr)
{
    auto *label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    label->move(x, y);
    label->adjustSize();
    return label;
}

// A slider's value label: wide enough for every text it shows.
inline QLabel *ValueLabel(QWidget *parent, const char *name, int x, int y, int width = 160)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(x, y, width, 17);
    return label;
}

inline QLineEdit *Edit(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    return edit;
}

// An edit under (or beside) its label; typing limited to that many characters when a limit is given.
QLineEdit *LabeledEdit(QWidget *parent, const QString &label, QPoint labelAt, const char *name, const QRect &geometry,
                       int typingLimit = 0);

inline QCheckBox *Check(QWidget *parent, const char *name, const QString &text, int x, int y, int width = 0)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->move(x, y);
    box->adjustSize();
    if (width > 0)
        box->resize(width, box->height());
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

// Limits what the operator types into the field to that many characters, while a longer value read from
// the file is shown and kept whole (a cut password would be stored cut at the next "Применить").
void LimitTyping(QLineEdit *edit, int characters);
// Shows a value read from the file in a field whose typing may be limited.
void ShowStored(QLineEdit *edit, const QString &text);

// Titles fields: of the typed characters only digits, Backspace and Enter get through; control shortcuts
// are dropped too. Values read from the file are shown as they stand.
void SetTitlesFilter(QLineEdit *edit);
// The titles server's address: digits and the full stop, likewise.
void SetAddressFilter(QLineEdit *edit);

} // namespace CamPageControls
