#pragma once

#include "design/Alignment.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <Qt>

#include <vector>

// The geometry rules of design mode as pure functions, so that they are tested on tables without
// windows. Positions are the control's left and top in its parent; sizes in pixels.
namespace DesignGeometry {

// Where a press starts a sizing drag.
enum class Zone { None, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// How close to a border a press must be to size the control.
constexpr int kBorderPixels = 5;
// A sizing drag never makes the control smaller than this.
constexpr QSize kMinTrackSize{32, 24};
// The arrow keys never make the control smaller than this.
constexpr int kMinKeyWidth = 32;
constexpr int kMinKeyHeight = 24;

// The sizing zone under the client point (x, y) of a W x H control. Only a focused control in design
// mode has zones, and a client-aligned one none; corners only when the control is not aligned, and an
// aligned one only on the edge its parent leaves free.
Zone HitTest(int x, int y, int width, int height, TAlign alignment, bool designMode, bool focused);

// The proposed position (a, b) of a dragged control of the given size snapped to its parent's edges
// (within 4 pixels) and then to each sibling's edges in turn (within 3 pixels).
QPoint SnapMove(int a, int b, QSize size, QSize parentSize, const std::vector<QRect> &siblings);

// The rectangle a sizing drag from the zone gives when the pointer has moved by delta since the press.
QRect SizeRect(const QRect &start, Zone zone, QPoint delta, QSize minSize = kMinTrackSize);

// The control's rectangle after an arrow key: Ctrl alone moves by a pixel within the parent, Shift
// alone sizes by a pixel (not below 32 x 24 when narrowing or lowering); anything else changes nothing.
QRect ArrowKey(const QRect &bounds, int key, Qt::KeyboardModifiers modifiers, QSize parentSize);

bool IsArrowKey(int key);

Qt::CursorShape CursorFor(Zone zone);

} // namespace DesignGeometry
