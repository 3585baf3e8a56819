/*
 * Lets the operator move and size a widget with the mouse or the arrow keys, and reports changes
 * of its rectangle. A left press starts either sizing, when it hits a border zone, or dragging;
 * mouse moves turn the pointer's position into a new rectangle with DesignGeometry's help, and the
 * release ends the mode. New rectangles go through SetBounds, and both it and Qt's move and resize
 * events end in noteGeometry, which signals only what differs from the last rectangle reported.
 */
#include "design/BaseControl.h"

#include "CaptionRoom.h"
#include "design/HintWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>

using DesignGeometry::Zone;

TBaseControl::TBaseControl(QWidget *owner) : QWidget(owner)
{
    // A view shows its items at the places and sizes the operator gave them, in the configurator as in the
    // station, whatever their captions need.
    CaptionRoom::LeaveAlone(this);
    m_hint = new THintWindow(this);
    SetTabStop(true);
    // The sizing cursors follow the pointer without a button pressed.
    setMouseTracking(true);
    // The starting rectangle counts as reported, so that only departures from it are signalled.
    m_reported = geometry();
}

TBaseControl::~TBaseControl() = default;

void TBaseControl::SetBounds(const QRect &bounds)
{
    setGeometry(bounds);
    // On a visible control the move and resize events have already reported the change, and this
    // call finds nothing new.
    noteGeometry();
}

void TBaseControl::ShowHintText(const QString &text, bool sizing, const QPoint &globalCursor)
{
    m_hint->ShowText(text, sizing, globalCursor);
}

void TBaseControl::HideHintText()
{
    m_hint->HideText();
}

void TBaseControl::DoChanged()
{
    emit OnChanged(this);
}

QString TBaseControl::PairText(int a, int b)
{
    return QStringLiteral("%1x%2").arg(a).arg(b);
}

Zone TBaseControl::ZoneAt(const QPoint &at) const
{
    return DesignGeometry::HitTest(at.x(), at.y(), width(), height(), Align(), m_designMode, hasFocus());
}

std::vector<QRect> TBaseControl::siblingRects() const
{
    std::vector<QRect> rects;
    // Needs a parent; the drag code asks only when there is one. Hidden siblings are included.
    for (QObject *object : parentWidget()->children()) {
        auto *sibling = qobject_cast<QWidget *>(object);
        if (sibling && sibling != this && !sibling->isWindow())
            rects.push_back(sibling->geometry());
    }
    return rects;
}

void TBaseControl::mousePressEvent(QMouseEvent *event)
{
    // Accepted for the other buttons too, so that their presses do not go on to the parent.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const QPoint cursor = event->globalPosition().toPoint();
    const Zone zone = ZoneAt(at);
    if (zone != Zone::None) {
        m_sizing = zone;
        // Sizing is reckoned from the press, not from the previous step: a pointer pressed at 200
        // and seen at 210, then 205, gives offsets of 10 and 5. Global positions are used because
        // the control's own origin shifts when its left or top border moves.
        m_sizeStartCursor = cursor;
        m_sizeStartBounds = geometry();
        setCursor(DesignGeometry::CursorFor(zone));
        ShowHintText(PairText(width(), height()), true, cursor);
        return;
    }
    // An aligned control is not dragged, since the next AlignChildren would put it back.
    if (Align() == TAlign::None && m_designMode) {
        m_dragging = true;
        ShowHintText(PairText(x(), y()), false, cursor);
        setCursor(Qt::SizeAllCursor);
        m_grabPoint = at;
        // The policy set by SetTabStop does not include focus by click, so the press has to ask
        // for it.
        setFocus(Qt::MouseFocusReason);
        update();
        raise();
    }
}

void TBaseControl::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    const QPoint at = event->position().toPoint();
    const QPoint cursor = event->globalPosition().toPoint();
    if (m_sizing != Zone::None) {
        const QRect bounds = DesignGeometry::SizeRect(m_sizeStartBounds, m_sizing, cursor - m_sizeStartCursor);
        SetBounds(bounds);
        ShowHintText(PairText(bounds.width(), bounds.height()), true, cursor);
        return;
    }
    if (m_dragging) {
        // The pointer is measured from the control's current place: at x 50, grabbed at 10 and now
        // at 17, it gives 57. If snapping then puts the control at 60, the same pointer reads 7
        // and still gives 57, so snapping does not add up.
        QPoint proposed(x() + at.x() - m_grabPoint.x(), y() + at.y() - m_grabPoint.y());
        if (parentWidget()) {
            ShowHintText(PairText(x(), y()), false, cursor);
            proposed = DesignGeometry::SnapMove(proposed.x(), proposed.y(), size(), parentWidget()->size(),
                                                siblingRects());
        }
        SetBounds(QRect(proposed, size()));
        repaint();
        return;
    }
    // While a button is held the cursor stays as it is.
    if (!event->buttons()) {
        const Zone zone = ZoneAt(at);
        if (zone == Zone::None)
            unsetCursor();
        else
            setCursor(DesignGeometry::CursorFor(zone));
    }
}

void TBaseControl::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Letting go of another button does not end a drag or a sizing.
    if (event->button() != Qt::LeftButton)
        return;
    if (m_sizing != Zone::None) {
        m_sizing = Zone::None;
        HideHintText();
        unsetCursor();
        return;
    }
    if (m_dragging) {
        HideHintText();
        m_dragging = false;
        unsetCursor();
        update();
    }
}

void TBaseControl::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (DesignGeometry::IsArrowKey(key)) {
        // Without a parent, Qt's largest widget size serves as the limit.
        const QSize parentSize = parentWidget() ? parentWidget()->size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        const QRect bounds = DesignGeometry::ArrowKey(geometry(), key, modifiers, parentSize);
        // SetBounds reports a real move itself, so together with the call below such a key signals
        // twice.
        if (bounds != geometry())
            SetBounds(bounds);
        update();
        // Also when nothing moved: the editor counts the key as an edit.
        DoChanged();
        return;
    }
    // Goes up parent by parent and ends at the first one that is not a TBaseControl.
    if (auto *parent = qobject_cast<TBaseControl *>(parentWidget()))
        parent->KeyDown(key, modifiers);
}

void TBaseControl::keyPressEvent(QKeyEvent *event)
{
    // Accepted, so that Qt does not pass the key on to the parent a second time.
    event->accept();
    // Arrow keys can carry the keypad flag, which must not count as a modifier.
    KeyDown(event->key(), event->modifiers() & ~Qt::KeypadModifier);
}

void TBaseControl::focusInEvent(QFocusEvent *event)
{
    // Qt puts a raised child last in its parent's child list, so this also changes the order in
    // which AlignChildren meets children of equal alignment.
    raise();
    update();
    QWidget::focusInEvent(event);
}

void TBaseControl::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void TBaseControl::moveEvent(QMoveEvent *event)
{
    // Catches moves that bypass SetBounds, such as a plain setGeometry.
    noteGeometry();
    QWidget::moveEvent(event);
}

void TBaseControl::resizeEvent(QResizeEvent *event)
{
    noteGeometry();
    QWidget::resizeEvent(event);
}

void TBaseControl::noteGeometry()
{
    if (geometry() == m_reported)
        return;
    // Stored before the signal, so that a handler that changes the bounds again is compared with
    // the new rectangle.
    m_reported = geometry();
    DoChanged();
}
