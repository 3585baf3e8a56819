/*
 * Works out where a press, a drag or an arrow key takes a control, without touching a widget.
 * HitTest names the zone under a press. CursorFor picks the pointer for that zone, and SizeRect
 * turns it into a new rectangle as the pointer moves. SnapMove adjusts a proposed position, and
 * ArrowKey shifts or sizes by a pixel. Nothing is kept between calls, so the caller holds the zone
 * and the starting rectangle for the length of a drag.
 */
#include "design/DesignGeometry.h"

#include <algorithm>
#include <cstdlib>

namespace DesignGeometry {

Zone HitTest(int x, int y, int width, int height, TAlign alignment, bool designMode, bool focused)
{
    if (!designMode || !focused || alignment == TAlign::Client)
        return Zone::None;
    // At width 100 this holds from x = 95 on, while the left test below holds up to x = 5.
    const bool nearRight = width - x <= kBorderPixels;
    const bool nearLeft = x <= kBorderPixels;
    const bool nearBottom = height - y <= kBorderPixels;
    const bool nearTop = y <= kBorderPixels;
    const bool free = alignment == TAlign::None;
    if (free) {
        // Corners come before edges, since a point in a corner is near two edges as well. On a
        // control so small that several corners match, the first test wins, so it can still be
        // enlarged from the bottom right.
        if (nearRight && nearBottom)
            return Zone::BottomRight;
        if (nearLeft && nearTop)
            return Zone::TopLeft;
        if (nearRight && nearTop)
            return Zone::TopRight;
        if (nearLeft && nearBottom)
            return Zone::BottomLeft;
    }
    // Each later edge wins over an earlier one.
    Zone zone = Zone::None;
    // An aligned control is sized only at the edge opposite its alignment: one aligned left offers
    // its right edge.
    if (nearRight && (free || alignment == TAlign::Left))
        zone = Zone::Right;
    if (nearLeft && (free || alignment == TAlign::Right))
        zone = Zone::Left;
    if (nearBottom && (free || alignment == TAlign::Top))
        zone = Zone::Bottom;
    if (nearTop && (free || alignment == TAlign::Bottom))
        zone = Zone::Top;
    return zone;
}

QPoint SnapMove(int a, int b, QSize size, QSize parentSize, const std::vector<QRect> &siblings)
{
    const int w = size.width();
    const int h = size.height();
    const auto nearParent = [](int d) { return -5 < d && d < 5; };
    if (nearParent(b))
        b = 0;
    // This test sees the value the top edge may just have changed, so the bottom edge wins when
    // both are near. With a parent 300 high and a control 50 high, b = 247 misses by 3 and becomes
    // 250.
    if (nearParent(b + h - parentSize.height()))
        b = parentSize.height() - h;
    if (nearParent(a))
        a = 0;
    if (nearParent(a + w - parentSize.width()))
        a = parentSize.width() - w;

    const auto nearSibling = [](int d) { return std::abs(d) <= 3; };
    // Each test uses the position left by the one before, so a later sibling can pull the control
    // off an earlier snap, even off the parent's edge. The axes are independent: a sibling far
    // below still attracts sideways.
    for (const QRect &s : siblings) {
        const int sl = s.x();
        const int st = s.y();
        // QRect::right() would give one pixel less than this sum, and the control would overlap
        // its neighbour by that pixel.
        const int sr = s.x() + s.width();
        const int sb = s.y() + s.height();
        if (nearSibling(a - sl))
            a = sl;
        if (nearSibling(b - st))
            b = st;
        if (nearSibling(a - sr))
            a = sr;
        if (nearSibling(b - sb))
            b = sb;
        if (nearSibling(a + w - sl))
            a = sl - w;
        if (nearSibling(b + h - st))
            b = st - h;
        if (nearSibling(a + w - sr))
            a = sr - w;
        if (nearSibling(b + h - sb))
            b = sb - h;
    }
    return {a, b};
}

QRect SizeRect(const QRect &start, Zone zone, QPoint delta, QSize minSize)
{
    // Works on edges rather than sizes, so that the opposite edge stays fixed. With x = 10, width
    // 50 and minimum 32, dragging the left edge by 30 gives min(40, 28) = 28, and the right edge
    // remains at 60. The delta counts from the press, so start must be the rectangle at the press,
    // not the last one returned.
    int left = start.x();
    int top = start.y();
    int right = start.x() + start.width();
    int bottom = start.y() + start.height();
    const bool movesLeft = zone == Zone::Left || zone == Zone::TopLeft || zone == Zone::BottomLeft;
    const bool movesRight = zone == Zone::Right || zone == Zone::TopRight || zone == Zone::BottomRight;
    const bool movesTop = zone == Zone::Top || zone == Zone::TopLeft || zone == Zone::TopRight;
    const bool movesBottom = zone == Zone::Bottom || zone == Zone::BottomLeft || zone == Zone::BottomRight;
    // The edge that stays put holds the rectangle at its minimum size.
    if (movesLeft)
        left = std::min(left + delta.x(), right - minSize.width());
    if (movesRight)
        right = std::max(right + delta.x(), left + minSize.width());
    if (movesTop)
        top = std::min(top + delta.y(), bottom - minSize.height());
    if (movesBottom)
        bottom = std::max(bottom + delta.y(), top + minSize.height());
    return {left, top, right - left, bottom - top};
}

bool IsArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

QRect ArrowKey(const QRect &bounds, int key, Qt::KeyboardModifiers modifiers, QSize parentSize)
{
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    QRect r = bounds;
    // With both modifiers or neither, the rectangle is returned as it came.
    if (ctrl && !shift) {
        if (key == Qt::Key_Left && r.x() > 0)
            r.moveLeft(r.x() - 1);
        else if (key == Qt::Key_Up && r.y() > 0)
            r.moveTop(r.y() - 1);
        else if (key == Qt::Key_Right && r.x() + r.width() < parentSize.width())
            r.moveLeft(r.x() + 1);
        else if (key == Qt::Key_Down && r.y() + r.height() < parentSize.height())
            r.moveTop(r.y() + 1);
    } else if (shift && !ctrl) {
        // Only shrinking has a limit: growing may carry the control past its parent's edge.
        if (key == Qt::Key_Left && r.width() > kMinKeyWidth)
            r.setWidth(r.width() - 1);
        else if (key == Qt::Key_Up && r.height() > kMinKeyHeight)
            r.setHeight(r.height() - 1);
        else if (key == Qt::Key_Right)
            r.setWidth(r.width() + 1);
        else if (key == Qt::Key_Down)
            r.setHeight(r.height() + 1);
    }
    return r;
}

Qt::CursorShape CursorFor(Zone zone)
{
    // Opposite corners share a diagonal, hence one cursor for both.
    switch (zone) {
    case Zone::Left:
    case Zone::Right:
        return Qt::SizeHorCursor;
    case Zone::Top:
    case Zone::Bottom:
        return Qt::SizeVerCursor;
    case Zone::TopLeft:
    case Zone::BottomRight:
        return Qt::SizeFDiagCursor;
    case Zone::TopRight:
    case Zone::BottomLeft:
        return Qt::SizeBDiagCursor;
    case Zone::None:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace DesignGeometry
