#pragma once

#include "design/Alignment.h"
#include "design/DesignGeometry.h"

#include <QRect>
#include <QWidget>

class THintWindow;

// The base of a view and of its item containers: a custom-drawn child control that, in design mode,
// the operator moves with the mouse (snapping to the parent's and the siblings' edges), sizes by its
// borders and corners, and nudges or sizes with the arrow keys, reading the position or size in a hint
// beside the cursor. Every change of position or size is reported through OnChanged.
class TBaseControl : public QWidget
{
    Q_OBJECT

public:
    // The owner becomes the parent (no owner: no parent).
    explicit TBaseControl(QWidget *owner = nullptr);
    ~TBaseControl() override;

    bool DesignMode() const { return m_designMode; }
    void SetDesignMode(bool value) { m_designMode = value; }

    TAlign Align() const { return AlignOf(this); }
    void SetAlign(TAlign align) { ::SetAlign(this, align); }

    // A tab stop takes the focus by the Tab key; any control may still be focused by code.
    bool TabStop() const { return focusPolicy() != Qt::NoFocus; }
    void SetTabStop(bool value) { setFocusPolicy(value ? Qt::TabFocus : Qt::NoFocus); }

    // Position and size. Unlike QWidget::setGeometry these report the change at once also while the
    // control is hidden (Qt would hold the move and resize events back until it is shown).
    void SetBounds(const QRect &bounds);
    void SetLeft(int left) { SetBounds(QRect(left, y(), width(), height())); }
    void SetTop(int top) { SetBounds(QRect(x(), top, width(), height())); }
    void SetWidth(int width) { SetBounds(QRect(x(), y(), width, height())); }
    void SetHeight(int height) { SetBounds(QRect(x(), y(), width(), height)); }

    // Shows the text ("<a>x<b>") in the hint window below the cursor.
    void ShowHintText(const QString &text, bool sizing, const QPoint &globalCursor);
    void HideHintText();
    THintWindow *HintWindow() const { return m_hint; }

    bool Dragging() const { return m_dragging; }
    bool Sizing() const { return m_sizing != DesignGeometry::Zone::None; }

    // Fires OnChanged; descendants call it after every change of their own properties.
    virtual void DoChanged();

    // A key pressed on the control: the arrow keys move and size it; any other key goes to a
    // TBaseControl parent first (so the Del key on a container reaches its view).
    virtual void KeyDown(int key, Qt::KeyboardModifiers modifiers);

signals:
    void OnChanged(TBaseControl *sender);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    DesignGeometry::Zone ZoneAt(const QPoint &at) const;
    static QString PairText(int a, int b);

private:
    // Reports a change of position or size against the last rectangle reported, so that Qt's deferred
    // events of a hidden control, delivered when it is first shown, report nothing twice.
    void noteGeometry();
    std::vector<QRect> siblingRects() const;

    THintWindow *m_hint = nullptr;
    bool m_designMode = false;
    bool m_dragging = false;
    QPoint m_grabPoint;
    DesignGeometry::Zone m_sizing = DesignGeometry::Zone::None;
    QPoint m_sizeStartCursor;
    QRect m_sizeStartBounds;
    QRect m_reported;
};
