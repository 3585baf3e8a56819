/*
 * Docks child widgets to the sides of their parent. The alignment is kept as a dynamic property on
 * the child, and AlignChildren works out the places afresh from the parent's rectangle and the
 * children's current sizes. SetAlign arranges once and has a keeper object, one per parent, watch
 * the child; the keeper then calls AlignChildren on later resizes, shows and hides.
 */
#include "design/Alignment.h"

#include "design/BaseControl.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace {

constexpr char kAlignProperty[] = "suiteAlign";
constexpr char kKeeperName[] = "suiteAlignKeeper";

// Lives as a child of the parent and realigns it when the parent or one of its aligned children changes.
class AlignKeeper : public QObject
{
public:
    explicit AlignKeeper(QWidget *parent) : QObject(parent), m_parent(parent)
    {
        setObjectName(QLatin1String(kKeeperName));
        parent->installEventFilter(this);
    }

    // Installing a filter that is already there does not make it run twice, so SetAlign may be
    // called repeatedly.
    void watch(QWidget *child) { child->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The ToParent events follow the child's own hidden state, the one AlignChildren tests,
        // not the parent's being shown. A child set back to None is still watched, hence the look
        // at its alignment.
        const QEvent::Type type = event->type();
        if (watched == m_parent && type == QEvent::Resize)
            AlignChildren(m_parent);
        else if (watched != m_parent && (type == QEvent::ShowToParent || type == QEvent::HideToParent)
                 && m_parent && AlignOf(static_cast<QWidget *>(watched)) != TAlign::None)
            AlignChildren(m_parent);
        return false;
    }

private:
    QPointer<QWidget> m_parent;
};

AlignKeeper *keeperOf(QWidget *parent)
{
    // The keeper class has no meta-object of its own, so the name is what finds it.
    if (auto *keeper = parent->findChild<AlignKeeper *>(QLatin1String(kKeeperName), Qt::FindDirectChildrenOnly))
        return keeper;
    return new AlignKeeper(parent);
}

void place(QWidget *child, const QRect &rect)
{
    // SetBounds reports the change even while the parent is hidden and Qt holds its events back.
    if (auto *control = qobject_cast<TBaseControl *>(child))
        control->SetBounds(rect);
    else
        child->setGeometry(rect);
}

} // namespace

TAlign AlignOf(const QWidget *control)
{
    const QVariant value = control->property(kAlignProperty);
    return value.isValid() ? TAlign(value.toInt()) : TAlign::None;
}

void SetAlign(QWidget *control, TAlign align)
{
    control->setProperty(kAlignProperty, int(align));
    QWidget *parent = control->parentWidget();
    if (!parent || control->isWindow())
        return;
    if (align != TAlign::None)
        keeperOf(parent)->watch(control);
    // Also for None, so that the others take over the room it had.
    AlignChildren(parent);
}

void AlignChildren(QWidget *parent)
{
    // In a 100 by 80 parent, a top child 20 high takes rows 0 to 19, a left child 30 wide then
    // gets 30 by 60 below it, and a client child the remaining 70 by 60.
    QRect room = parent->rect();
    for (TAlign kind : {TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right, TAlign::Client}) {
        for (QObject *object : parent->children()) {
            auto *child = qobject_cast<QWidget *>(object);
            if (!child || child->isWindow() || child->isHidden() || AlignOf(child) != kind)
                continue;
            QRect rect = room;
            switch (kind) {
            case TAlign::Top:
                // Cut to the room left, so that the room can shrink to nothing but not below.
                rect.setHeight(std::min(child->height(), room.height()));
                room.setTop(rect.bottom() + 1);
                break;
            case TAlign::Bottom:
                // QRect's bottom is the last row inside: with bottom 79 and height 20 the child
                // starts at 60, and the room then ends at 59.
                rect.setTop(room.bottom() + 1 - std::min(child->height(), room.height()));
                room.setBottom(rect.top() - 1);
                break;
            case TAlign::Left:
                rect.setWidth(std::min(child->width(), room.width()));
                room.setLeft(rect.right() + 1);
                break;
            case TAlign::Right:
                rect.setLeft(room.right() + 1 - std::min(child->width(), room.width()));
                room.setRight(rect.left() - 1);
                break;
            // The room is not reduced, so several client children get the same rectangle and
            // overlap.
            case TAlign::Client:
            case TAlign::None:
                break;
            }
            place(child, rect);
        }
    }
}
