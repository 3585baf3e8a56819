/*
 * Finds captions in a widget tree that do not fit where they are drawn and returns a line of text
 * for each finding, with the widget's path. CutTexts visits the root and its descendants as they
 * stand; checkOne picks the check by widget class, and the checks compare the text's size with the
 * room that geometry and style leave. Hidden widgets are skipped, so CutTextsOnEveryTab makes the
 * tab pages current in turn, lets the layouts settle and collects the lines without repeats.
 * CutTexts does not settle anything itself: its caller must have the layouts done.
 */
#include "TextFit.h"

#include <QApplication>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Names run from the root down to the widget, with the class name where no object name is set, as
// in "Form/QGroupBox/title".
QString pathOf(const QWidget *widget, const QWidget *root)
{
    QStringList names;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QString name = w->objectName();
        names.prepend(name.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : name);
        if (w == root)
            break;
    }
    return names.join(QLatin1Char('/'));
}

QString line(const QWidget *widget, const QWidget *root, const QString &text, int needs, int has)
{
    return QStringLiteral("%1 \"%2\": needs %3, has %4").arg(pathOf(widget, root), text).arg(needs).arg(has);
}

// How much of the widget's width its ancestors up to the window cut away on the left and right.
int hiddenWidth(const QWidget *widget)
{
    QRect visible = widget->rect();
    for (const QWidget *up = widget; !up->isWindow() && up->parentWidget(); up = up->parentWidget()) {
        const QWidget *parent = up->parentWidget();
        // The parent's area is moved into the widget's coordinates and intersected. A widget 100
        // wide at x 60 in a parent 120 wide keeps 60 pixels, so 40 are hidden. One wholly outside,
        // also above or below, counts as hidden over its full width.
        visible &= QRect(widget->mapFrom(parent, QPoint(0, 0)), parent->size());
    }
    return widget->width() - qMax(0, visible.width());
}

// The width of a caption as a button draws it: "&" marks the shortcut and takes no room.
int captionWidth(const QWidget *widget, const QString &text)
{
    // "&Save" measures as "Save", and "&&" as a single "&".
    return widget->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

void checkLabel(const QLabel *label, const QWidget *root, QStringList *cut)
{
    if (label->text().isEmpty() || !label->pixmap().isNull())
        return;
    // Wrapped text grows downwards, so its height at the present width decides, not its width.
    if (label->wordWrap()) {
        const int needs = label->heightForWidth(label->width());
        if (needs > label->height())
            *cut << line(label, root, label->text(), needs, label->height()) + QStringLiteral(" (height)");
        return;
    }
    // The size hint includes the label's margins and indent, so it is compared with the whole
    // label and not with its contents. With a hint of 90, a width of 100 and 20 hidden, the line
    // says needs 90, has 80.
    const int needs = label->sizeHint().width();
    const int has = label->width() - hiddenWidth(label);
    if (needs > has)
        *cut << line(label, root, label->text(), needs, has);
}

// A check box or radio button draws its caption from the left of its contents; what passes the
// widget's right edge is lost.
void checkIndicatorButton(const QAbstractButton *button, QStyle::SubElement contents, const QWidget *root,
                          QStringList *cut)
{
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect room = button->style()->subElementRect(contents, &option, button);
    // room.left() already covers the indicator and the gap after it: contents starting at 20 and a
    // caption of 75 need 95 pixels of the button's width.
    int needs = room.left() + captionWidth(button, button->text());
    if (!button->icon().isNull())
        needs += button->iconSize().width() + 4;
    const int has = button->width() - hiddenWidth(button);
    if (needs > has)
        *cut << line(button, root, button->text(), needs, has);
}

// A push button centres its icon and caption in its contents; what passes them runs into the bevel
// or is lost.
void checkPushButton(const QPushButton *button, const QWidget *root, QStringList *cut)
{
    if (button->text().isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    option.text = button->text();
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    int needs = captionWidth(button, button->text());
    if (!button->icon().isNull())
        needs += button->iconSize().width() + 4;
    if (button->menu())
        needs += button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
    // The hidden strip is taken off the contents in full, although part of it may be bevel, so a
    // button that is partly covered is judged strictly.
    const int has = room.width() - hiddenWidth(button);
    if (needs > has)
        *cut << line(button, root, button->text(), needs, has) + QStringLiteral(" (contents)");
}

void checkGroupBox(const QGroupBox *box, const QWidget *root, QStringList *cut)
{
    if (box->title().isEmpty())
        return;
    // QGroupBox::initStyleOption is protected, so the option is filled by hand; the check box and
    // the alignment must be in it, because both move the title.
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.textAlignment = box->alignment();
    option.lineWidth = 1;
    option.midLineWidth = 0;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    const int has = box->width() - hiddenWidth(box);
    // right() is the last pixel inside the rectangle, hence the + 1: a title at x 8 and 93 wide
    // has right() 100, needs 101 and does not fit a box of 100.
    if (label.right() >= has)
        *cut << line(box, root, box->title(), label.right() + 1, has);
}

void checkTabBar(const QTabBar *bar, const QWidget *root, QStringList *cut)
{
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QRect tab = bar->tabRect(i);
        const int has = bar->width() - hiddenWidth(bar);
        // A tab the bar cannot hold lies past its end, behind the scroll buttons, or has its text elided.
        const int needs = captionWidth(bar, bar->tabText(i)) + bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
        // The numbers reported are the worse of both conditions. In a bar of 200, a tab 80 wide
        // whose right() is 219 and whose caption needs 70 gives needs 220, has 80.
        if (tab.right() >= has || tab.width() < needs)
            *cut << line(bar, root, bar->tabText(i), qMax(needs, tab.right() + 1), qMin(tab.width(), has));
    }
}

void checkMenuBar(const QMenuBar *bar, const QWidget *root, QStringList *cut)
{
    // Items that do not fit go into the extension button's menu.
    const auto *extension = bar->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    // Qt's menu bar shows this button only when items overflow, so without it every item fits.
    if (!extension || !extension->isVisibleTo(bar))
        return;
    for (QAction *action : bar->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        const QRect at = bar->actionGeometry(action);
        if (at.isEmpty() || at.right() >= extension->x())
            *cut << line(bar, root, action->text(), at.right() + 1, extension->x()) + QStringLiteral(" (hidden)");
    }
}

// isVisibleTo asks whether the widget would show if the root did, so a form never put on screen
// can be checked. A root that is a window counts even while hidden. Pages of a tab widget that are
// not current fail this test.
bool shown(const QWidget *widget, const QWidget *root)
{
    return widget == root ? !widget->isHidden() || widget->isWindow() : widget->isVisibleTo(root);
}

// Where a label's or a check box's one-line text is drawn, in its parent's coordinates; empty for none.
QRect textPlace(const QWidget *widget)
{
    const int lineHeight = widget->fontMetrics().height();
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        if (label->text().isEmpty() || !label->pixmap().isNull() || label->wordWrap())
            return {};
        const QRect contents = label->contentsRect();
        // Takes frame and margins off the size hint to leave the text: hint 90, label 100,
        // contents 96 give 86. The result is not limited to the label, so text that spills out
        // keeps its full width.
        const int width = qMax(0, label->sizeHint().width() - (label->width() - contents.width()));
        const Qt::Alignment align = label->alignment();
        int x = contents.left();
        // With contents from 2 to 97 and a width of 86, x becomes 97 + 1 - 86 = 12, and the text
        // ends on pixel 97.
        if (align & Qt::AlignRight)
            x = contents.right() + 1 - width;
        else if (align & Qt::AlignHCenter)
            x = contents.left() + (contents.width() - width) / 2;
        int y = contents.top() + (contents.height() - lineHeight) / 2;
        if (align & Qt::AlignTop)
            y = contents.top();
        else if (align & Qt::AlignBottom)
            y = contents.bottom() + 1 - lineHeight;
        return QRect(x, y, width, lineHeight).translated(label->pos());
    }
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    // Other buttons give an empty rectangle, which makes checkNeighbours leave them out.
    if (!button || button->text().isEmpty() || !(qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button)))
        return {};
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QStyle::SubElement contents =
        qobject_cast<const QCheckBox *>(button) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents;
    const QRect room = button->style()->subElementRect(contents, &option, button);
    const int width = captionWidth(button, button->text()) + (button->icon().isNull() ? 0 : button->iconSize().width() + 4);
    return QRect(room.left(), (button->height() - lineHeight) / 2, width, lineHeight).translated(button->pos());
}

// A caption must not run into a control beside it (a field, a list, a button).
void checkNeighbours(const QWidget *widget, const QWidget *root, QStringList *cut)
{
    const QRect text = textPlace(widget);
    const QWidget *parent = widget->parentWidget();
    if (text.isEmpty() || !parent)
        return;
    for (const QObject *object : parent->children()) {
        if (object == widget || !object->isWidgetType())
            continue;
        const auto *other = static_cast<const QWidget *>(object);
        // Only siblings of these kinds count, so a caption over another label or a group box is
        // not reported. Text covering 10 to 104 runs into a field that starts at 100, even if the
        // label itself ends at 80.
        const bool control = qobject_cast<const QLineEdit *>(other) || qobject_cast<const QAbstractSpinBox *>(other)
                             || qobject_cast<const QComboBox *>(other) || qobject_cast<const QAbstractButton *>(other)
                             || qobject_cast<const QAbstractSlider *>(other) || qobject_cast<const QAbstractScrollArea *>(other);
        if (control && shown(other, root) && other->geometry().intersects(text)) {
            *cut << QStringLiteral("%1 \"%2\": runs into %3").arg(pathOf(widget, root), widget->property("text").toString(),
                                                               pathOf(other, root));
        }
    }
}

void checkOne(QWidget *widget, const QWidget *root, QStringList *cut)
{
    if (!shown(widget, root))
        return;
    checkNeighbours(widget, root, cut);
    if (auto *label = qobject_cast<QLabel *>(widget))
        checkLabel(label, root, cut);
    else if (auto *check = qobject_cast<QCheckBox *>(widget))
        checkIndicatorButton(check, QStyle::SE_CheckBoxContents, root, cut);
    else if (auto *radio = qobject_cast<QRadioButton *>(widget))
        checkIndicatorButton(radio, QStyle::SE_RadioButtonContents, root, cut);
    else if (auto *push = qobject_cast<QPushButton *>(widget))
        checkPushButton(push, root, cut);
    else if (auto *box = qobject_cast<QGroupBox *>(widget))
        checkGroupBox(box, root, cut);
    else if (auto *tabs = qobject_cast<QTabBar *>(widget))
        checkTabBar(tabs, root, cut);
    else if (auto *menu = qobject_cast<QMenuBar *>(widget))
        checkMenuBar(menu, root, cut);
}

void settle()
{
    // Layouts of pages made current take their geometry from posted layout requests.
    for (int i = 0; i < 3; ++i) {
        // Handling one layout request can resize inner widgets and post further requests, hence
        // several rounds.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Texts outside the tab pages are found again with each page; equal lines are kept once, in the
// order first found.
void addOnce(QStringList *all, const QStringList &lines)
{
    for (const QString &l : lines) {
        if (!all->contains(l))
            *all << l;
    }
}

void walkTabs(QWidget *root, QWidget *scope, QStringList *all)
{
    // The tab widgets of this level only: nested ones are walked on each page of their parent.
    QList<QTabWidget *> direct;
    for (QTabWidget *tabs : scope->findChildren<QTabWidget *>()) {
        // Climbs to the scope or the nearest tab widget, whichever comes first. A nested tab
        // widget meets its outer one before the scope, so it waits for the recursive call that has
        // its page as scope.
        QWidget *up = tabs->parentWidget();
        while (up && up != scope && !qobject_cast<QTabWidget *>(up))
            up = up->parentWidget();
        if (up == scope)
            direct << tabs;
    }
    for (QTabWidget *tabs : direct) {
        const int first = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            // This emits currentChanged, so handlers the form has connected run during the check.
            tabs->setCurrentIndex(i);
            settle();
            // The whole root is checked again, not just the page. The recursion comes after it,
            // while page i is still current, since nested tabs count as shown only then.
            addOnce(all, CutTexts(root));
            walkTabs(root, tabs->widget(i), all);
        }
        // Puts back the page that was current before nested or later tab widgets are walked
        // further up; -1 means there was none.
        tabs->setCurrentIndex(first < 0 ? 0 : first);
        settle();
    }
}

} // namespace

QStringList CutTexts(QWidget *root)
{
    QStringList cut;
    // findChildren leaves out the root itself, so it is checked first.
    checkOne(root, root, &cut);
    for (QWidget *widget : root->findChildren<QWidget *>())
        checkOne(widget, root, &cut);
    return cut;
}

QStringList CutTextsOnEveryTab(QWidget *root)
{
    settle();
    // The state as found is checked first, which also covers a root without tab widgets.
    QStringList all = CutTexts(root);
    walkTabs(root, root, &all);
    return all;
}
