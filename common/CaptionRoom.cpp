/*
 * Measures the width a widget needs for its caption under the current style and font, and enlarges
 * widgets that are too narrow for it. KeepWhole hangs a Keeper on the form; as an event filter it
 * hears of showing, font, style, size and layout changes and passes the form to fitWindow and the
 * widgets below it to fit. For most widgets fit asks NeededWidth for the width and Widened for the
 * new place. Sizes only grow here, which ends the chain of resize events that each change sets
 * off. LeaveAlone leaves a mark that fit looks for on the widget and its ancestors.
 */
#include "CaptionRoom.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QStyleOptionMenuItem>
#include <QTabBar>
#include <QTabWidget>

namespace CaptionRoom {

namespace {

int textWidth(const QWidget *widget, const QString &text)
{
    // "&" marks a shortcut and takes no room.
    return widget->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

int iconRoom(const QAbstractButton *button)
{
    // Four pixels are added to the icon's own width, so a 16-pixel icon takes 20.
    return button->icon().isNull() ? 0 : button->iconSize().width() + 4;
}

int labelWidth(const QLabel *label)
{
    // Returning the present width tells the caller that nothing has to change. Wrapped labels are
    // handled by height in fit.
    if (label->text().isEmpty() || !label->pixmap().isNull() || label->wordWrap())
        return label->width();
    return label->sizeHint().width();
}

// A check box or radio button draws its text from the left of its contents, after the indicator.
int indicatorButtonWidth(const QAbstractButton *button, QStyle::SubElement contents)
{
    if (button->text().isEmpty())
        return button->width();
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The style places the contents after the indicator, so their left edge is the room the
    // indicator takes. With contents starting at 20, no icon and a 70-pixel text, the button needs
    // 90.
    const QRect room = button->style()->subElementRect(contents, &option, button);
    return room.left() + iconRoom(button) + textWidth(button, button->text());
}

// A push button centres its icon and text inside its bevel.
int pushButtonWidth(const QPushButton *button)
{
    if (button->text().isEmpty())
        return button->width();
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = button->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    option.text = button->text();
    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // Only the shortage is added to the present width, so the bevel keeps its size. A button 75
    // wide with 65 inside and a need of 80 becomes 90; one with room to spare keeps its width.
    int needs = iconRoom(button) + textWidth(button, button->text());
    if (button->menu())
        needs += button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
    return button->width() + qMax(0, needs - room.width());
}

// A group box's title stands in its top frame line, as far from the right edge as from the left.
int groupBoxWidth(const QGroupBox *box)
{
    if (box->title().isEmpty())
        return box->width();
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.textAlignment = box->alignment();
    option.lineWidth = 1;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    // QRect::right() is the last pixel inside, hence the 1. A title 100 wide starting at 8 ends at
    // 107, and with the same 8 on the right the box needs 116.
    return label.right() + 1 + qMax(0, label.left());
}

// Tabs that the bar cannot hold would hide behind its scroll buttons.
int tabWidgetWidth(const QTabWidget *tabs)
{
    int needs = tabs->tabBar()->sizeHint().width();
    for (const Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner}) {
        // isVisibleTo asks whether the corner widget would show together with the tabs, so it is
        // counted even before the form is on screen.
        if (const QWidget *widget = tabs->cornerWidget(corner); widget && widget->isVisibleTo(tabs))
            needs += widget->sizeHint().width();
    }
    return needs;
}

// Only labels give an alignment here; every other widget keeps its left edge and grows to the
// right.
Qt::Alignment alignmentOf(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->alignment();
    return Qt::AlignLeft;
}

// The dynamic property that LeaveAlone sets and leftAlone reads.
const char kLeftAlone[] = "captionRoomLeftAlone";

bool leftAlone(const QWidget *widget)
{
    // The walk stops at the window, so a mark on a widget does not reach into a dialog that has
    // this widget as its parent.
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        if (w->property(kLeftAlone).toBool())
            return true;
    }
    return false;
}

// A parent with a layout is enough; whether the layout really holds this widget is not looked at.
// A size set here would be undone by the layout's next pass.
bool placedByLayout(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return parent && parent->layout();
}

} // namespace

int MenuBarWidth(const QMenuBar *bar)
{
    // The bar's own size hint counts only the items that fit the width it has: the items are measured as
    // the bar lays them out.
    const QStyle *style = bar->style();
    const int frame = style->pixelMetric(QStyle::PM_MenuBarPanelWidth, nullptr, bar);
    const int margin = style->pixelMetric(QStyle::PM_MenuBarHMargin, nullptr, bar);
    const int spacing = style->pixelMetric(QStyle::PM_MenuBarItemSpacing, nullptr, bar);
    // Frame and margin count on both sides, and one spacing stands before the first item. With
    // frame 1, margin 2 and spacing 4 the start is 10; items 40 and 50 wide add 44 and 54, giving
    // 108.
    int width = 2 * (frame + margin) + spacing;
    for (const QAction *action : bar->actions()) {
        if (!action->isVisible() || action->isSeparator())
            continue;
        QStyleOptionMenuItem option;
        option.initFrom(bar);
        option.menuItemType = QStyleOptionMenuItem::Normal;
        option.text = action->text();
        option.icon = action->icon();
        const int iconSize = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, bar);
        // An item with an icon is measured by the icon alone, its text left out.
        const QSize contents = action->icon().isNull() ? bar->fontMetrics().size(Qt::TextShowMnemonic, action->text())
                                                       : QSize(iconSize, iconSize);
        width += style->sizeFromContents(QStyle::CT_MenuBarItem, &option, contents, bar).width() + spacing;
    }
    for (const Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner}) {
        // isHidden is false for a corner widget whose window is merely not shown yet, so the
        // result also holds before the first show.
        if (const QWidget *widget = bar->cornerWidget(corner); widget && !widget->isHidden())
            width += widget->sizeHint().width() + margin;
    }
    return width;
}

namespace {

// Widens a main window to its menu bar's need; a window without a menu bar is left as it is. The
// resize comes back here through the Keeper and stops at the width test.
void fitWindow(QWidget *window)
{
    auto *main = qobject_cast<QMainWindow *>(window);
    auto *bar = main ? qobject_cast<QMenuBar *>(main->menuWidget()) : nullptr;
    if (!bar)
        return;
    const int needs = MenuBarWidth(bar);
    if (needs <= window->width())
        return;
    // Equal limits mean a fixed width, which a plain resize could not exceed, so both limits are
    // moved instead.
    if (window->minimumWidth() == window->maximumWidth())
        window->setFixedWidth(needs);
    else
        window->resize(needs, window->height());
    // The bar takes the new width now rather than at the next turn of the event loop.
    window->layout()->invalidate();
    window->layout()->activate();
}

void fit(QWidget *widget)
{
    if (widget->isWindow() || placedByLayout(widget) || leftAlone(widget))
        return;
    // A wrapped label keeps its width and takes the height its text needs at that width: 100 by 20
    // with a need of 45 becomes 100 by 45. The width rules below are not applied to it.
    if (const auto *label = qobject_cast<const QLabel *>(widget); label && label->wordWrap() && !label->text().isEmpty()) {
        const int needs = label->heightForWidth(label->width());
        if (needs > label->height())
            widget->resize(label->width(), needs);
        return;
    }
    const int needs = NeededWidth(widget);
    if (needs > widget->width())
        widget->setGeometry(Widened(widget->geometry(), needs, alignmentOf(widget)));
}

// Watches the form and every widget that comes below it.
class Keeper final : public QObject
{
public:
    // The form is the Keeper's parent and deletes it, so the filter lives as long as the form
    // does.
    explicit Keeper(QWidget *form) : QObject(form), m_form(form) { watch(form); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        switch (event->type()) {
        case QEvent::ChildAdded:
            // The child may still be under construction at this point, so it is only watched. Its
            // class and caption are read at a later event, such as its polish or show.
            if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
                watch(static_cast<QWidget *>(child));
            break;
        case QEvent::Polish:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange:
        // Code that later sets a narrower size is answered too: the widget is widened again.
        case QEvent::Resize:
            apply(widget);
            break;
        case QEvent::LayoutRequest:
            // Posted to the parent when a child's text, and with it its size hint, changed.
            apply(widget);
            // The request does not say which child changed, so all direct children are measured.
            for (QObject *child : widget->children()) {
                if (child->isWidgetType())
                    apply(static_cast<QWidget *>(child));
            }
            break;
        default:
            break;
        }
        // The event is only observed; false lets the widget handle it as usual.
        return false;
    }

private:
    // Takes in the whole subtree, because a panel may be filled before it is put on the form. Qt
    // does not install the same filter twice on one object, so watching a widget again does no
    // harm.
    void watch(QWidget *widget)
    {
        widget->installEventFilter(this);
        for (QWidget *child : widget->findChildren<QWidget *>())
            child->installEventFilter(this);
    }

    void apply(QWidget *widget)
    {
        if (widget == m_form)
            fitWindow(widget);
        else
            fit(widget);
    }

    QWidget *m_form;
};

} // namespace

QRect Widened(const QRect &at, int width, Qt::Alignment alignment)
{
    if (width <= at.width())
        return at;
    const int extra = width - at.width();
    // For a place at 100 that grows from 50 to 80, the left edge stays at 100 when left-aligned,
    // goes to 85 when centred and to 70 when right-aligned. Where that would pass 0, the left edge
    // stops at 0 and the rest of the growth goes to the right.
    QRect widened(at.topLeft(), QSize(width, at.height()));
    if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
        widened.moveLeft(at.left() - extra);
    else if (alignment & Qt::AlignHCenter)
        widened.moveLeft(at.left() - extra / 2);
    // Not past the parent's left edge, where it would be cut again.
    if (widened.left() < 0 && at.left() >= 0)
        widened.moveLeft(0);
    return widened;
}

int NeededWidth(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return labelWidth(label);
    if (const auto *check = qobject_cast<const QCheckBox *>(widget))
        return indicatorButtonWidth(check, QStyle::SE_CheckBoxContents);
    if (const auto *radio = qobject_cast<const QRadioButton *>(widget))
        return indicatorButtonWidth(radio, QStyle::SE_RadioButtonContents);
    if (const auto *push = qobject_cast<const QPushButton *>(widget))
        return pushButtonWidth(push);
    if (const auto *box = qobject_cast<const QGroupBox *>(widget))
        return groupBoxWidth(box);
    if (const auto *tabs = qobject_cast<const QTabWidget *>(widget))
        return tabWidgetWidth(tabs);
    // For other classes the present width is the answer, so fit does not touch them.
    return widget->width();
}

void LeaveAlone(QWidget *widget)
{
    // The mark does not take back a widening that has already happened, so it has to be set before
    // the form is first polished or shown.
    widget->setProperty(kLeftAlone, true);
}

void KeepWhole(QWidget *form)
{
    // Nothing is measured yet; the first fitting comes with the next event the Keeper handles.
    if (form)
        new Keeper(form);
}

} // namespace CaptionRoom
