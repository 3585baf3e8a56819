// The design-mode rules as tables: sizing zones, snapping, arrow keys and sizing drags.
#include "design/DesignGeometry.h"

#include <gtest/gtest.h>

using DesignGeometry::Zone;

namespace {

// One row of the sizing-zone table. It gives a point in the control's own coordinates, the
// control's alignment and the two flags that must both be true before any zone is reported.
struct HitCase
{
    // Counted from the control's top-left corner, so a 100 x 80 control covers x 0..99 and y
    // 0..79.
    int x, y;
    TAlign align;
    bool design, focused;
    Zone expected;
    const char *what;
};

} // namespace

// The rows pin both ends of the border: on the near side 5 still counts and 6 does not, on the far
// side 95 of 100 counts and 94 does not. A corner needs both coordinates in the border, so (6,5)
// falls back to Top. An aligned control keeps one zone, the edge opposite the side it is aligned
// to, and Client keeps none.
TEST(DesignGeometry, HitTestTable)
{
    // A 100 x 80 control.
    const HitCase cases[] = {
        {50, 40, TAlign::None, true, true, Zone::None, "inside"},
        {95, 75, TAlign::None, true, true, Zone::BottomRight, "bottom-right corner"},
        {5, 5, TAlign::None, true, true, Zone::TopLeft, "top-left corner, 5 is still the border"},
        {6, 5, TAlign::None, true, true, Zone::Top, "6 from the left is no longer the corner"},
        {95, 0, TAlign::None, true, true, Zone::TopRight, "top-right corner"},
        {0, 79, TAlign::None, true, true, Zone::BottomLeft, "bottom-left corner"},
        {99, 40, TAlign::None, true, true, Zone::Right, "right edge"},
        {94, 40, TAlign::None, true, true, Zone::None, "6 from the right"},
        {0, 40, TAlign::None, true, true, Zone::Left, "left edge"},
        {50, 79, TAlign::None, true, true, Zone::Bottom, "bottom edge"},
        {50, 0, TAlign::None, true, true, Zone::Top, "top edge"},
        {95, 75, TAlign::None, false, true, Zone::None, "no zones outside design mode"},
        {95, 75, TAlign::None, true, false, Zone::None, "no zones without focus"},
        {99, 79, TAlign::Client, true, true, Zone::None, "client-aligned: no border"},
        {0, 0, TAlign::Client, true, true, Zone::None, "client-aligned: no corner"},
        {50, 79, TAlign::Top, true, true, Zone::Bottom, "top-aligned: bottom edge"},
        {50, 0, TAlign::Top, true, true, Zone::None, "top-aligned: no top edge"},
        {99, 40, TAlign::Top, true, true, Zone::None, "top-aligned: no right edge"},
        {99, 79, TAlign::Top, true, true, Zone::Bottom, "top-aligned: the corner is only the bottom edge"},
        {99, 40, TAlign::Left, true, true, Zone::Right, "left-aligned: right edge"},
        {0, 40, TAlign::Left, true, true, Zone::None, "left-aligned: no left edge"},
        {50, 79, TAlign::Left, true, true, Zone::None, "left-aligned: no bottom edge"},
        {0, 40, TAlign::Right, true, true, Zone::Left, "right-aligned: left edge"},
        {50, 0, TAlign::Bottom, true, true, Zone::Top, "bottom-aligned: top edge"},
        {50, 79, TAlign::Bottom, true, true, Zone::None, "bottom-aligned: no bottom edge"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, so one run names every wrong row by its
    // text.
    for (const HitCase &c : cases)
        EXPECT_EQ(DesignGeometry::HitTest(c.x, c.y, 100, 80, c.align, c.design, c.focused), c.expected) << c.what;
}

// Controls so small that their borders overlap make several zones fit one point. The result then
// depends on the order of the tests inside HitTest, and reordering them there breaks these lines
// while the table above still passes.
TEST(DesignGeometry, HitTestCornerOrderAndLaterEdges)
{
    // A 10 x 10 control: every point lies within 5 of two opposite sides.
    EXPECT_EQ(DesignGeometry::HitTest(5, 5, 10, 10, TAlign::None, true, true), Zone::BottomRight);
    // x=4 of 8 is near both sides, y=4 of 20 only near the top: top-left and top-right both fit, and
    // top-left is tested first.
    EXPECT_EQ(DesignGeometry::HitTest(4, 4, 8, 20, TAlign::None, true, true), Zone::TopLeft);
    // y=16 of 20 is near the bottom only: bottom-left and bottom-right fit, bottom-right comes first.
    EXPECT_EQ(DesignGeometry::HitTest(4, 16, 8, 20, TAlign::None, true, true), Zone::BottomRight);
    // Aligned controls test the edges only; each later edge replaces an earlier one.
    EXPECT_EQ(DesignGeometry::HitTest(5, 5, 10, 10, TAlign::Top, true, true), Zone::Bottom);
    // The same point lies in all four borders, so the alignment alone decides. A bottom-aligned
    // control answers with its top edge.
    EXPECT_EQ(DesignGeometry::HitTest(5, 5, 10, 10, TAlign::Bottom, true, true), Zone::Top);
    EXPECT_EQ(DesignGeometry::HitTest(5, 5, 10, 10, TAlign::Right, true, true), Zone::Left);
    EXPECT_EQ(DesignGeometry::HitTest(5, 5, 10, 10, TAlign::Left, true, true), Zone::Right);
}

namespace {

// One proposed move and where it must end. Only the position is returned by SnapMove, so the size
// is an input that snapping leaves alone.
struct SnapCase
{
    // The top-left corner in the parent's coordinates. It may be negative, as a control can be
    // dragged partly out of its parent.
    QPoint proposed;
    // The order matters, because each sibling is tested against the position the previous one left
    // behind.
    std::vector<QRect> siblings;
    QPoint expected;
    const char *what;
};

} // namespace

// The parent's edges pull from up to 4 pixels away, a sibling's only from up to 3. When a right or
// bottom edge snaps, the size is subtracted again: 47 + 100 = 147 is 3 short of the sibling's left
// 150, so the left edge becomes 150 - 100 = 50.
TEST(DesignGeometry, SnapTable)
{
    // A 100 x 50 control in a 400 x 300 parent.
    const QSize size(100, 50);
    // With this size the control touches the parent's far edges at x = 300 and y = 250.
    const QSize parent(400, 300);
    // Rows with no siblings isolate the parent's snap. In the sibling rows the two rectangles need
    // not overlap on the other axis: at y = 100 the control lies wholly below a sibling that ends
    // at 80, and still aligns with its left edge.
    const SnapCase cases[] = {
        {{-4, 100}, {}, {0, 100}, "left -4 snaps to 0"},
        {{4, 100}, {}, {0, 100}, "left 4 snaps to 0"},
        {{-5, 100}, {}, {-5, 100}, "left -5 stays"},
        {{5, 100}, {}, {5, 100}, "left 5 stays"},
        {{100, -4}, {}, {100, 0}, "top -4"},
        {{100, 5}, {}, {100, 5}, "top 5"},
        {{296, 100}, {}, {300, 100}, "right edge within 4 of the parent's"},
        {{304, 100}, {}, {300, 100}, "right edge beyond the parent's, within 4"},
        {{305, 100}, {}, {305, 100}, "right edge 5 beyond"},
        {{100, 246}, {}, {100, 250}, "bottom edge"},
        {{100, 255}, {}, {100, 255}, "bottom edge 5 beyond"},
        {{153, 100}, {{150, 20, 60, 60}}, {150, 100}, "left to the sibling's left within 3"},
        {{154, 100}, {{150, 20, 60, 60}}, {154, 100}, "4 from the sibling's left stays"},
        {{208, 120}, {{150, 20, 60, 60}}, {210, 120}, "left to the sibling's right"},
        {{47, 200}, {{150, 20, 60, 60}}, {50, 200}, "right to the sibling's left"},
        {{112, 200}, {{150, 20, 60, 60}}, {110, 200}, "right to the sibling's right"},
        {{20, 22}, {{150, 20, 60, 60}}, {20, 20}, "top to the sibling's top"},
        {{20, 77}, {{150, 20, 60, 60}}, {20, 80}, "top to the sibling's bottom"},
        {{20, 73}, {{150, 120, 60, 60}}, {20, 70}, "bottom to the sibling's top"},
        {{20, 132}, {{150, 120, 60, 60}}, {20, 130}, "bottom to the sibling's bottom"},
        // The parent's snap feeds the sibling tests: 3 snaps to 0, which is within 3 of a sibling at 2.
        {{3, 100}, {{2, 0, 10, 10}}, {2, 100}, "parent snap, then sibling"},
        // Chained within one sibling: a=48 snaps to the sibling's left 50, whose right (150) then
        // lies within 3 of the sibling's right 152.
        {{48, 200}, {{50, 0, 102, 10}}, {52, 200}, "an earlier test moves a into a later one"},
        // Chained over siblings: the first sibling moves a to 60, the second is then within reach.
        {{57, 200}, {{60, 0, 10, 10}, {62, 0, 10, 10}}, {62, 200}, "one sibling's snap feeds the next"},
    };
    for (const SnapCase &c : cases)
        EXPECT_EQ(DesignGeometry::SnapMove(c.proposed.x(), c.proposed.y(), size, parent, c.siblings), c.expected)
            << c.what;
}

// Edges are meant as left + width, here 50 + 80 = 130, not QRect::right(), which would be 129.
// Snapping to 130 puts the moved control on the first column after its sibling, with neither a gap
// nor an overlap.
TEST(DesignGeometry, TwoSiblingsTouchExactly)
{
    // Dragging one control so that its left edge comes within 3 of the other's right edge.
    const QRect other(50, 50, 80, 60);  // right edge at 130
    // The loop covers 3 pixels on either side of 130. The moved control's right edge runs from 217
    // to 223, far from the sibling and the parent, so no other snap can interfere.
    for (int a = 127; a <= 133; ++a)
        EXPECT_EQ(DesignGeometry::SnapMove(a, 200, QSize(90, 40), QSize(600, 400), {other}).x(), 130) << a;
    // One pixel past the reach, the position must come back unchanged.
    EXPECT_EQ(DesignGeometry::SnapMove(134, 200, QSize(90, 40), QSize(600, 400), {other}).x(), 134);
}

namespace {

// One key press on a control. Where expected equals bounds, the press must have no effect.
struct KeyCase
{
    int key;
    Qt::KeyboardModifiers modifiers;
    QRect bounds;
    QRect expected;
    const char *what;
};

} // namespace

// Ctrl moves by one pixel and is held at the parent's edges, Shift sizes by one pixel with the
// top-left corner fixed. Sizing stops at 32 x 24 but has no upper limit. A control already
// outside, at x = -3, is neither moved further nor pulled back.
TEST(DesignGeometry, ArrowKeyTable)
{
    // The limit rows touch this size exactly: 140 + 60 = 200 and 70 + 30 = 100.
    const QSize parent(200, 100);
    // Clear of all four parent edges and above the minimum size, so a one-pixel step in any
    // direction is unhindered.
    const QRect mid(50, 40, 60, 30);
    // The last row adds Alt to this, so modifiers have to be tested as single flags. Comparing the
    // whole set with Ctrl would fail it.
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    // Holding both must cancel the move and the sizing alike, not prefer one of them.
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const KeyCase cases[] = {
        {Qt::Key_Left, ctrl, mid, {49, 40, 60, 30}, "Ctrl+Left"},
        {Qt::Key_Right, ctrl, mid, {51, 40, 60, 30}, "Ctrl+Right"},
        {Qt::Key_Up, ctrl, mid, {50, 39, 60, 30}, "Ctrl+Up"},
        {Qt::Key_Down, ctrl, mid, {50, 41, 60, 30}, "Ctrl+Down"},
        {Qt::Key_Left, ctrl, {0, 40, 60, 30}, {0, 40, 60, 30}, "Ctrl+Left at the parent's left"},
        {Qt::Key_Up, ctrl, {50, 0, 60, 30}, {50, 0, 60, 30}, "Ctrl+Up at the top"},
        {Qt::Key_Right, ctrl, {140, 40, 60, 30}, {140, 40, 60, 30}, "Ctrl+Right touching the right edge"},
        {Qt::Key_Down, ctrl, {50, 70, 60, 30}, {50, 70, 60, 30}, "Ctrl+Down touching the bottom"},
        {Qt::Key_Left, ctrl, {-3, 40, 60, 30}, {-3, 40, 60, 30}, "Ctrl+Left already beyond the left"},
        {Qt::Key_Left, shift, mid, {50, 40, 59, 30}, "Shift+Left narrows"},
        {Qt::Key_Right, shift, mid, {50, 40, 61, 30}, "Shift+Right widens"},
        {Qt::Key_Up, shift, mid, {50, 40, 60, 29}, "Shift+Up lowers"},
        {Qt::Key_Down, shift, mid, {50, 40, 60, 31}, "Shift+Down heightens"},
        {Qt::Key_Left, shift, {50, 40, 32, 30}, {50, 40, 32, 30}, "not narrower than 32"},
        {Qt::Key_Left, shift, {50, 40, 33, 30}, {50, 40, 32, 30}, "33 narrows to 32"},
        {Qt::Key_Up, shift, {50, 40, 60, 24}, {50, 40, 60, 24}, "not lower than 24"},
        {Qt::Key_Right, shift, {150, 40, 50, 30}, {150, 40, 51, 30}, "no upper bound, also past the parent"},
        {Qt::Key_Down, shift, {50, 70, 60, 30}, {50, 70, 60, 31}, "no upper bound downwards"},
        {Qt::Key_Left, both, mid, mid, "Ctrl+Shift+Left does nothing"},
        {Qt::Key_Right, both, mid, mid, "Ctrl+Shift+Right"},
        {Qt::Key_Up, both, mid, mid, "Ctrl+Shift+Up"},
        {Qt::Key_Down, both, mid, mid, "Ctrl+Shift+Down"},
        {Qt::Key_Left, none, mid, mid, "Left alone"},
        {Qt::Key_Right, none, mid, mid, "Right alone"},
        {Qt::Key_Up, none, mid, mid, "Up alone"},
        {Qt::Key_Down, none, mid, mid, "Down alone"},
        {Qt::Key_Right, ctrl | Qt::AltModifier, mid, {51, 40, 60, 30}, "Alt does not matter"},
    };
    for (const KeyCase &c : cases)
        EXPECT_EQ(DesignGeometry::ArrowKey(c.bounds, c.key, c.modifiers, parent), c.expected) << c.what;
}

// A drag moves only the edges its zone names and keeps the opposite ones in place, even when the
// minimum size takes over. Dragging the left edge by 70 would leave a width of 10, so it becomes
// 32 and the left edge stops at 180 - 32 = 148. The top edge likewise stops at 160 - 24 = 136.
TEST(DesignGeometry, SizingDragTable)
{
    // The right edge is at 180 and the bottom at 160, the fixed points for the Left and Top rows.
    const QRect start(100, 100, 80, 60);
    struct Case
    {
        Zone zone;
        // The displacement applied to the start rectangle. A component the zone does not use is
        // ignored, such as the 7 in the first row.
        QPoint delta;
        QRect expected;
    } const cases[] = {
        {Zone::Right, {10, 7}, {100, 100, 90, 60}},
        {Zone::Right, {-70, 0}, {100, 100, 32, 60}},
        {Zone::Left, {10, 0}, {110, 100, 70, 60}},
        {Zone::Left, {70, 0}, {148, 100, 32, 60}},
        {Zone::Left, {-20, 0}, {80, 100, 100, 60}},
        {Zone::Bottom, {0, -50}, {100, 100, 80, 24}},
        {Zone::Top, {0, 50}, {100, 136, 80, 24}},
        {Zone::TopLeft, {-5, -5}, {95, 95, 85, 65}},
        {Zone::TopRight, {5, 100}, {100, 136, 85, 24}},
        {Zone::BottomLeft, {100, 5}, {148, 100, 32, 65}},
        {Zone::BottomRight, {-100, -100}, {100, 100, 32, 24}},
        {Zone::None, {10, 10}, start},
    };
    // These rows carry no text, so the zone's number and the horizontal delta identify a failing
    // one.
    for (const Case &c : cases)
        EXPECT_EQ(DesignGeometry::SizeRect(start, c.zone, c.delta), c.expected) << int(c.zone) << " " << c.delta.x();
}
