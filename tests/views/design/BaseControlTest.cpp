// The design-mode control base driven as the operator drives it: mouse drags and sizing, arrow keys,
// focus, alignment and change notifications.
#include "design/BaseControl.h"

#include "CaptionRoom.h"
#include "design/HintWindow.h"
#include "view/ViewTestSupport.h"

#include <QPushButton>
#include <QSignalSpy>

using DesignGeometry::Zone;

namespace {

// Gives each test a 400 by 300 parent in a host window. The host owns the parent and the parent
// owns the controls, so a test deletes a control only to be rid of it early.
class BaseControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The focus checks need an active window, since Qt reports no focus in any other.
        host = MakeActiveHost();
        parent = new QWidget(host.get());
        parent->setGeometry(0, 0, 400, 300);
        parent->show();
    }

    // The control is placed and given its mode before it is shown. It becomes the parent's newest
    // child and so starts on top of its siblings.
    TBaseControl *makeControl(const QRect &bounds, bool designMode = true)
    {
        auto *control = new TBaseControl(parent);
        control->SetBounds(bounds);
        control->SetDesignMode(designMode);
        control->show();
        return control;
    }

    std::unique_ptr<QWidget> host;
    QWidget *parent = nullptr;
};

// Records the keys a parent control receives.
class KeyRecorder : public TBaseControl
{
public:
    using TBaseControl::TBaseControl;
    QList<int> keys;
    void KeyDown(int key, Qt::KeyboardModifiers modifiers) override
    {
        keys.append(key);
        // Passing the key on keeps the normal behaviour, so recording does not change what is
        // being tested.
        TBaseControl::KeyDown(key, modifiers);
    }
};

} // namespace

TEST_F(BaseControlTest, DragsOnlyWithTheLeftButtonInDesignModeWhenNotAligned)
{
    struct Case
    {
        Qt::MouseButton button;
        bool designMode;
        TAlign align;
        bool drags;
        const char *what;
    } const cases[] = {
        {Qt::LeftButton, true, TAlign::None, true, "left button, design mode, not aligned"},
        {Qt::RightButton, true, TAlign::None, false, "right button"},
        {Qt::MiddleButton, true, TAlign::None, false, "middle button"},
        {Qt::LeftButton, false, TAlign::None, false, "design mode off"},
        {Qt::LeftButton, true, TAlign::Top, false, "top-aligned"},
    };
    for (const Case &c : cases) {
        TBaseControl *control = makeControl(QRect(100, 100, 80, 60), c.designMode);
        control->SetAlign(c.align);
        // Read after SetAlign, because aligning to the top already moves and stretches the
        // control.
        const QRect before = control->geometry();
        QTest::mousePress(control, c.button, Qt::NoModifier, QPoint(40, 30));
        EXPECT_EQ(control->Dragging(), c.drags) << c.what;
        // The pointer goes from (40, 30) to (90, 50), a step of (50, 20), which takes the control
        // from (100, 100) to (150, 120).
        DragTo(control, QPoint(90, 50), c.button);
        QTest::mouseRelease(control, c.button, Qt::NoModifier, QPoint(90, 50));
        if (c.drags)
            EXPECT_EQ(control->geometry(), QRect(150, 120, 80, 60)) << c.what;
        else
            EXPECT_EQ(control->geometry(), before) << c.what;
        EXPECT_FALSE(control->Dragging()) << c.what;
        // The hint window is asked for in the cases without a drag too, so the control must return
        // one even then.
        EXPECT_FALSE(control->HintWindow()->isVisible()) << c.what;
        // A control left behind would be a sibling that the next pass could snap to.
        delete control;
    }
}

TEST_F(BaseControlTest, ADragFocusesRaisesSnapsAndShowsThePositionBelowTheCursor)
{
    TBaseControl *sibling = makeControl(QRect(200, 50, 60, 40));
    TBaseControl *control = makeControl(QRect(20, 120, 80, 60));
    // The dragged control was created last and would be in front anyway; raising the sibling first
    // makes the check below mean something.
    sibling->raise();
    QSignalSpy changed(control, &TBaseControl::OnChanged);

    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(control->hasFocus());
    // Qt keeps children in stacking order with the topmost last, and raise() moves a widget to the
    // end of that list.
    EXPECT_EQ(parent->children().last(), control) << "a drag brings the control to the front";
    EXPECT_EQ(control->cursor().shape(), Qt::SizeAllCursor);
    THintWindow *hint = control->HintWindow();
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("20x120"));
    EXPECT_EQ(hint->pos(), control->mapToGlobal(QPoint(10, 10)) + QPoint(0, THintWindow::kMovingOffset));
    EXPECT_LE(hint->width(), THintWindow::kMaxWidth);

    // Left edge 2 pixels right of the sibling's right edge (260): snaps to touch it.
    DragTo(control, QPoint(10 + 242, 10 - 60));
    // The step of (242, -60) would put the control at (262, 60). Its left edge is then 2 pixels
    // from the sibling's right edge, so x becomes 260 while y stays.
    EXPECT_EQ(control->geometry(), QRect(260, 60, 80, 60));
    EXPECT_EQ(hint->text(), QStringLiteral("20x120")) << "the hint shows the position before the step";
    EXPECT_GE(changed.count(), 1);

    // Near the parent's top-left corner.
    const QPoint grab(10, 10);
    // The offset counts from the snapped position (260, 60), not from where the pointer alone
    // would have put the control. It aims at (3, 3), close enough to snap to (0, 0).
    DragTo(control, grab + QPoint(3 - 260, -57));
    EXPECT_EQ(control->pos(), QPoint(0, 0));
    EXPECT_EQ(hint->text(), QStringLiteral("260x60"));

    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, grab);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_FALSE(control->Dragging());
    EXPECT_EQ(control->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(BaseControlTest, SizingByEachZoneDownToTheMinimum)
{
    struct Case
    {
        QPoint press;  // in the 100 x 80 control
        // Far more than the control's size, so the minimum of 32 by 24 has to stop it.
        QPoint pull;   // far inwards
        Zone zone;
        // The edge opposite the pulled one stays put: a pull on the left ends at x = 168, since
        // 168 + 32 is still 200, and one on the top at y = 156, since 156 + 24 is still 180.
        QRect expected;
    } const cases[] = {
        {{99, 40}, {-300, 0}, Zone::Right, {100, 100, 32, 80}},
        {{0, 40}, {300, 0}, Zone::Left, {168, 100, 32, 80}},
        {{50, 79}, {0, -300}, Zone::Bottom, {100, 100, 100, 24}},
        {{50, 0}, {0, 300}, Zone::Top, {100, 156, 100, 24}},
        {{99, 79}, {-300, -300}, Zone::BottomRight, {100, 100, 32, 24}},
        {{1, 1}, {300, 300}, Zone::TopLeft, {168, 156, 32, 24}},  // QTest reads (0, 0) as "the middle"
        {{99, 0}, {-300, 300}, Zone::TopRight, {100, 156, 32, 24}},
        {{0, 79}, {300, -300}, Zone::BottomLeft, {168, 100, 32, 24}},
    };
    for (const Case &c : cases) {
        TBaseControl *control = makeControl(QRect(100, 100, 100, 80));
        // The sizing zones respond only with the focus; without it the press below would start a
        // drag.
        control->setFocus();
        ASSERT_TRUE(control->hasFocus());
        // Hovering shows the zone's cursor.
        QTest::mouseMove(control, c.press);
        EXPECT_EQ(control->cursor().shape(), DesignGeometry::CursorFor(c.zone)) << int(c.zone);

        QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, c.press);
        ASSERT_TRUE(control->Sizing()) << int(c.zone);
        EXPECT_FALSE(control->Dragging());
        THintWindow *hint = control->HintWindow();
        EXPECT_EQ(hint->text(), QStringLiteral("100x80"));
        EXPECT_EQ(hint->pos(), control->mapToGlobal(c.press) + QPoint(0, THintWindow::kSizingOffset));

        // A small step first, then far beyond the minimum. The pointer is given in the control's
        // coordinates at the time of the event, as the window system gives it.
        const QPoint start = control->mapToGlobal(c.press);
        const auto pullTo = [&](const QPoint &delta) { DragTo(control, control->mapFromGlobal(start + delta)); };
        // Reduces the pull to its signs, so (-300, 300) becomes a first step of (-1, 1).
        pullTo(QPoint(c.pull.x() > 0 ? 1 : (c.pull.x() < 0 ? -1 : 0), c.pull.y() > 0 ? 1 : (c.pull.y() < 0 ? -1 : 0)));
        pullTo(c.pull);
        EXPECT_EQ(control->geometry(), c.expected) << int(c.zone);
        // Here the hint shows the size after the step, whereas during a drag it shows the position
        // before it.
        EXPECT_EQ(hint->text(), QStringLiteral("%1x%2").arg(c.expected.width()).arg(c.expected.height()));
        QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, control->mapFromGlobal(start + c.pull));
        EXPECT_FALSE(control->Sizing());
        EXPECT_FALSE(hint->isVisible());
        delete control;
    }
}

TEST_F(BaseControlTest, NoSizingWithoutFocusOrWhenClientAligned)
{
    TBaseControl *control = makeControl(QRect(100, 100, 100, 80));
    // The point is on the right edge, where a focused control would start sizing.
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, QPoint(99, 40));
    EXPECT_FALSE(control->Sizing()) << "the zones need the focus; the press drags instead";
    EXPECT_TRUE(control->Dragging());
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, QPoint(99, 40));

    // The press above gave the control the focus, so what prevents sizing from here on is the
    // alignment alone.
    ASSERT_TRUE(control->hasFocus());
    control->SetAlign(TAlign::Client);
    EXPECT_EQ(control->geometry(), parent->rect());
    // The right edge has moved to x = 399, as the control now fills the parent.
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, QPoint(399, 100));
    EXPECT_FALSE(control->Sizing());
    EXPECT_FALSE(control->Dragging());
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, QPoint(399, 100));
}

TEST_F(BaseControlTest, ArrowKeysMoveAndSizeAndReportEveryKey)
{
    // Ctrl moves and Shift sizes by one pixel; both together, or neither, do nothing, and the
    // keypad flag is ignored. Moves stop at the parent's edges, as at 340 + 60 = 400, and sizes at
    // 32 by 24. Growing is not held by the parent: 50 wide at x = 350 becomes 51.
    struct Case
    {
        QRect start;
        int key;
        Qt::KeyboardModifiers modifiers;
        QRect expected;
    } const cases[] = {
        {{50, 50, 60, 40}, Qt::Key_Right, Qt::ControlModifier, {51, 50, 60, 40}},
        {{50, 50, 60, 40}, Qt::Key_Left, Qt::ControlModifier, {49, 50, 60, 40}},
        {{50, 50, 60, 40}, Qt::Key_Up, Qt::ControlModifier, {50, 49, 60, 40}},
        {{50, 50, 60, 40}, Qt::Key_Down, Qt::ControlModifier, {50, 51, 60, 40}},
        {{340, 50, 60, 40}, Qt::Key_Right, Qt::ControlModifier, {340, 50, 60, 40}},
        {{50, 260, 60, 40}, Qt::Key_Down, Qt::ControlModifier, {50, 260, 60, 40}},
        {{0, 50, 60, 40}, Qt::Key_Left, Qt::ControlModifier, {0, 50, 60, 40}},
        {{50, 0, 60, 40}, Qt::Key_Up, Qt::ControlModifier, {50, 0, 60, 40}},
        {{50, 50, 60, 40}, Qt::Key_Right, Qt::ShiftModifier, {50, 50, 61, 40}},
        {{50, 50, 60, 40}, Qt::Key_Down, Qt::ShiftModifier, {50, 50, 60, 41}},
        {{50, 50, 60, 40}, Qt::Key_Left, Qt::ShiftModifier, {50, 50, 59, 40}},
        {{50, 50, 60, 40}, Qt::Key_Up, Qt::ShiftModifier, {50, 50, 60, 39}},
        {{50, 50, 32, 40}, Qt::Key_Left, Qt::ShiftModifier, {50, 50, 32, 40}},
        {{50, 50, 60, 24}, Qt::Key_Up, Qt::ShiftModifier, {50, 50, 60, 24}},
        {{350, 50, 50, 40}, Qt::Key_Right, Qt::ShiftModifier, {350, 50, 51, 40}},
        {{50, 50, 60, 40}, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, {50, 50, 60, 40}},
        {{50, 50, 60, 40}, Qt::Key_Down, Qt::NoModifier, {50, 50, 60, 40}},
        {{50, 50, 60, 40}, Qt::Key_Left, Qt::KeypadModifier | Qt::ControlModifier, {49, 50, 60, 40}},
    };
    for (const Case &c : cases) {
        TBaseControl *control = makeControl(c.start);
        control->setFocus();
        // Attached after the bounds are set, so the setup is not counted. An arrow that changes
        // nothing then gives one report, and one that moves or sizes gives two.
        QSignalSpy changed(control, &TBaseControl::OnChanged);
        QTest::keyClick(control, Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(control->geometry(), c.expected) << c.key << " " << int(c.modifiers);
        // Every arrow reports, also when nothing changed; a real change may report it once more.
        EXPECT_EQ(changed.count(), c.expected == c.start ? 1 : 2) << c.key << " " << int(c.modifiers);
        EXPECT_TRUE(control->hasFocus()) << "arrows do not move the focus";
        delete control;
    }
}

TEST_F(BaseControlTest, OtherKeysReachAControlParentFirst)
{
    auto *outer = new KeyRecorder(parent);
    outer->SetBounds(QRect(0, 0, 300, 200));
    outer->show();
    auto *inner = new TBaseControl(outer);
    inner->SetBounds(QRect(10, 10, 100, 80));
    inner->show();
    inner->setFocus();
    QTest::keyClick(inner, Qt::Key_Delete);
    QTest::keyClick(inner, Qt::Key_A);
    // keyClick with a modifier also sends the modifier's own key press, which is why Key_Control
    // appears in the list.
    QTest::keyClick(inner, Qt::Key_Right, Qt::ControlModifier);
    // The Ctrl key itself is a key like any other; the arrow stays with the control.
    EXPECT_EQ(outer->keys, (QList<int>{Qt::Key_Delete, Qt::Key_A, Qt::Key_Control}));
    EXPECT_EQ(inner->pos(), QPoint(11, 10));
}

TEST_F(BaseControlTest, FocusBringsToTheFrontAndRepaints)
{
    TBaseControl *first = makeControl(QRect(0, 0, 50, 50));
    TBaseControl *second = makeControl(QRect(10, 10, 50, 50));
    // Confirms that the newest control starts in front, so that the focus change below has
    // something to reverse.
    ASSERT_EQ(parent->children().last(), second);
    first->setFocus();
    EXPECT_EQ(parent->children().last(), first);
    second->setFocus();
    EXPECT_EQ(parent->children().last(), second);
}

TEST_F(BaseControlTest, ReportsRealGeometryChangesOnlyAlsoWhileHidden)
{
    // Built by hand because makeControl would show it, and the first half of this test needs it
    // hidden.
    auto *control = new TBaseControl(parent);
    control->hide();
    QSignalSpy changed(control, &TBaseControl::OnChanged);
    // Position and size both change here, yet the call makes a single report.
    control->SetBounds(QRect(5, 6, 70, 80));
    EXPECT_EQ(changed.count(), 1) << "reported at once, although Qt holds the events back";
    control->SetBounds(QRect(5, 6, 70, 80));
    EXPECT_EQ(changed.count(), 1) << "no change, no report";
    control->show();
    // Qt delivers the move and resize events held back for a hidden widget around its first show;
    // running the loop makes sure that any still queued arrive before the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1) << "the held-back events of the first show report nothing";
    control->setGeometry(7, 6, 70, 80);
    EXPECT_EQ(changed.count(), 2) << "a plain Qt move of a shown control reports too";
    control->resize(71, 80);
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(BaseControlTest, TheParentAppliesAlignmentOnResize)
{
    // An aligned control keeps only its thickness: the top one keeps its height of 30, and its
    // width of 10 gives way to the parent's 400.
    TBaseControl *top = makeControl(QRect(0, 0, 10, 30));
    TBaseControl *left = makeControl(QRect(0, 0, 40, 10));
    TBaseControl *client = makeControl(QRect(0, 0, 10, 10));
    TBaseControl *right = makeControl(QRect(0, 0, 50, 10));
    TBaseControl *bottom = makeControl(QRect(0, 0, 10, 20));
    top->SetAlign(TAlign::Top);
    left->SetAlign(TAlign::Left);
    // Aligned before the right and bottom controls, yet it ends with what all four leave: 400 - 40
    // - 50 = 310 by 300 - 30 - 20 = 250. The order of the calls does not matter here.
    client->SetAlign(TAlign::Client);
    right->SetAlign(TAlign::Right);
    bottom->SetAlign(TAlign::Bottom);
    EXPECT_EQ(top->geometry(), QRect(0, 0, 400, 30));
    EXPECT_EQ(bottom->geometry(), QRect(0, 280, 400, 20));
    EXPECT_EQ(left->geometry(), QRect(0, 30, 40, 250));
    EXPECT_EQ(right->geometry(), QRect(350, 30, 50, 250));
    EXPECT_EQ(client->geometry(), QRect(40, 30, 310, 250));

    parent->resize(500, 400);
    EXPECT_EQ(top->geometry(), QRect(0, 0, 500, 30));
    EXPECT_EQ(bottom->geometry(), QRect(0, 380, 500, 20));
    EXPECT_EQ(client->geometry(), QRect(40, 30, 410, 350));

    // A hidden control takes no room.
    top->hide();
    // The 30 rows of the hidden top control go to the client at once, without a resize of the
    // parent: 400 - 20 = 380.
    EXPECT_EQ(client->geometry(), QRect(40, 0, 410, 380));
    client->SetAlign(TAlign::None);
    parent->resize(600, 400);
    EXPECT_EQ(client->geometry(), QRect(40, 0, 410, 380)) << "no longer aligned: stays";
}

// A form that keeps its captions whole (the configurator's window around a view page) leaves a view's
// items as the operator sized them: a command button keeps its size whatever its caption needs.
TEST_F(BaseControlTest, ItemsKeepTheirSizesInAFormThatKeepsCaptionsWhole)
{
    // Set on the host before the item exists, so the item and its button are added to a form that
    // already follows this rule.
    CaptionRoom::KeepWhole(host.get());
    TBaseControl *item = makeControl(QRect(10, 10, 60, 30), false);
    auto *button = new QPushButton(QStringLiteral("Открыть ворота на въезде"), item);
    button->setGeometry(0, 0, 60, 30);
    button->show();
    // Gives any postponed layout work the chance to run, so a late change of size would be seen by
    // the checks below.
    QCoreApplication::processEvents();
    EXPECT_EQ(button->geometry(), QRect(0, 0, 60, 30));
    EXPECT_EQ(item->geometry(), QRect(10, 10, 60, 30));
}
