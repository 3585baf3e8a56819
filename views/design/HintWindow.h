#pragma once

#include <QLabel>

// The small window beside the cursor that shows a control's position or size while it is moved or
// sized: frameless, on top, never active, never in the way of the mouse.
class THintWindow : public QLabel
{
    Q_OBJECT

public:
    static constexpr int kMaxWidth = 255;
    // Below the cursor: less while sizing, where the cursor sits on the border.
    static constexpr int kSizingOffset = 8;
    static constexpr int kMovingOffset = 18;

    explicit THintWindow(QWidget *owner);

    // Sizes the window for the text (at most kMaxWidth wide) and shows it below the cursor.
    void ShowText(const QString &text, bool sizing, const QPoint &globalCursor);
    void HideText();
};
