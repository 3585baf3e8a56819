#include "design/HintWindow.h"

#include <QFontMetrics>

#include <algorithm>

namespace {
// Room around the text, as the platform's hint window leaves it.
constexpr int kExtraWidth = 6;
constexpr int kExtraHeight = 2;
} // namespace

THintWindow::THintWindow(QWidget *owner)
    // A tool-tip window: never activated, so the control keeps the focus while the hint follows it.
    : QLabel(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("HintWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    setIndent(2);
    setAutoFillBackground(true);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
}

void THintWindow::ShowText(const QString &text, bool sizing, const QPoint &globalCursor)
{
    setText(text);
    const QRect textRect =
        fontMetrics().boundingRect(QRect(0, 0, kMaxWidth - kExtraWidth, 0x7FFF), Qt::TextWordWrap, text);
    const QSize size(std::min(textRect.width() + kExtraWidth, kMaxWidth), textRect.height() + kExtraHeight);
    setGeometry(QRect(globalCursor + QPoint(0, sizing ? kSizingOffset : kMovingOffset), size));
    if (!isVisible())
        show();
    raise();
}

void THintWindow::HideText()
{
    hide();
}
