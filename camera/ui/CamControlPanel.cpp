/*
 * Builds a row of tool buttons with painted icons and turns a click into a command code. A
 * button's place in the table is its index, its tag and its code at once: ButtonClick reads the
 * tag and DoCommand emits it. An event filter on the owner keeps the bar at the bottom edge when
 * the owner is resized, and the bar hides itself when the cursor leaves it.
 */
#include "ui/CamControlPanel.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

struct ButtonSpec
{
    const char *glyph;
    const char *hint;
};

// The order is the protocol: entry i becomes the button with tag i, and that number is the code
// emitted. Moving or inserting an entry changes what the later buttons command.
const ButtonSpec kButtons[TCamControlPanel::kButtonCount] = {
    {"ZOOMINBTN", "Увеличить (Ctrl +)"},
    {"ZOOMOUTBTN", "Уменьшить (Ctrl -)"},
    {"MOVELEFTBTN", "Поворот влево (Ctrl Стрелка влево)"},
    {"MOVEUPBTN", "Поворот вверх (Ctrl Стрелка вверх)"},
    {"MOVECENTERBTN", "Центр"},
    {"MOVEDOWNBTN", "Поворот вниз (Ctrl Стрелка вниз)"},
    {"MOVERIGHTBTN", "Поворот вправо (Ctrl Стрелка вправо)"},
    {"ENABLEOUTBTN", "Включить выход 1"},
    {"ENABLEOUTBTN", "Включить выход 2"},
    {"DISABLEOUTBTN", "Выключить выход 1"},
    {"DISABLEOUTBTN", "Выключить выход 2"},
    {"PRESET1BTN", "Команда 1"},
    {"PRESET2BTN", "Команда 2"},
    {"PRESET3BTN", "Команда 3"},
    {"PRESET4BTN", "Команда 4"},
};

const char *const kTagProperty = "tag";

// A triangle pointing away from the middle of the glyph: 0 left, 1 up, 2 right, 3 down.
void arrow(QPainter &p, int direction)
{
    static const QPointF left[] = {{3, 8}, {11, 3}, {11, 13}};
    QTransform turn;
    // The last call is applied to a point first: move the centre to the origin, turn, move back.
    // The tip (3, 8) of the left arrow becomes (-5, 0), after 90 degrees (0, -5), and ends at (8,
    // 3), which points up.
    turn.translate(8, 8).rotate(90.0 * direction).translate(-8, -8);
    QPolygonF shape;
    for (const QPointF &point : left)
        shape << turn.map(point);
    p.drawPolygon(shape);
}

void magnifier(QPainter &p, bool plus)
{
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
    if (plus)
        p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
    p.setPen(QPen(Qt::black, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 10), QPointF(14, 14));
}

} // namespace

QPixmap TCamControlPanel::Glyph(const QString &name)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0, 0, 128));
    if (name == QLatin1String("ZOOMINBTN"))
        magnifier(p, true);
    else if (name == QLatin1String("ZOOMOUTBTN"))
        magnifier(p, false);
    else if (name == QLatin1String("MOVELEFTBTN"))
        arrow(p, 0);
    else if (name == QLatin1String("MOVEUPBTN"))
        arrow(p, 1);
    else if (name == QLatin1String("MOVERIGHTBTN"))
        arrow(p, 2);
    else if (name == QLatin1String("MOVEDOWNBTN"))
        arrow(p, 3);
    else if (name == QLatin1String("MOVECENTERBTN")) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
        p.setBrush(QColor(0, 0, 128));
        p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    } else if (name == QLatin1String("ENABLEOUTBTN")) {
        p.setBrush(QColor(0, 200, 0));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    } else if (name == QLatin1String("DISABLEOUTBTN")) {
        p.setBrush(QColor(200, 0, 0));
        p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    } else if (name.startsWith(QLatin1String("PRESET")) && name.endsWith(QLatin1String("BTN")) && name.size() == 10) {
        // The length test leaves room for exactly one character between "PRESET" and "BTN"; it
        // stands at position 6 and is drawn as the label, so "PRESET3BTN" shows "3".
        QFont font = p.font();
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(0.5, 0.5, 15, 15));
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, name.mid(6, 1));
    } else {
        p.end();
        return {};
    }
    return pixmap;
}

TCamControlPanel::TCamControlPanel(QWidget *owner)
    : QWidget(owner)
{
    setObjectName(QStringLiteral("TCamControlPanel"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    for (int i = 0; i < kButtonCount; ++i) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("PtzButton%1").arg(i));
        // Fifteen buttons of 21 pixels take 315 pixels; in a narrower owner the last ones are cut
        // off at the right.
        button->setGeometry(kButtonSize * i, 0, kButtonSize, kButtonSize);
        button->setProperty(kTagProperty, i);
        button->setToolTip(QString::fromUtf8(kButtons[i].hint));
        button->setIcon(Glyph(QString::fromLatin1(kButtons[i].glyph)));
        button->setIconSize(QSize(16, 16));
        // Without focus of their own, the buttons leave the keyboard with whatever widget had it
        // before the click.
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QToolButton::clicked, this, [this, button] { ButtonClick(button); });
    }
    if (owner)
        owner->installEventFilter(this);
    alignToOwner();
}

TCamControlPanel::~TCamControlPanel()
{
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
}

// Finds a button by the object name set in the constructor; an index outside 0 to 14 gives null.
QAbstractButton *TCamControlPanel::Button(int index) const
{
    return findChild<QAbstractButton *>(QStringLiteral("PtzButton%1").arg(index), Qt::FindDirectChildrenOnly);
}

void TCamControlPanel::DoCommand(int code)
{
    emit OnCommand(this, code);
}

// A sender without the tag property would read as 0, which is the code of the first button.
void TCamControlPanel::ButtonClick(QAbstractButton *sender)
{
    DoCommand(sender->property(kTagProperty).toInt());
}

void TCamControlPanel::leaveEvent(QEvent *event)
{
    // Entering one of the buttons is no leaving; only a cursor outside the bar hides it.
    if (!rect().contains(mapFromGlobal(QCursor::pos())))
        hide();
    // The owner paints its picture higher or lower depending on whether the bar is visible, so it
    // has to repaint after the bar has gone.
    if (parentWidget())
        parentWidget()->update();
    QWidget::leaveEvent(event);
}

bool TCamControlPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        alignToOwner();
    // The event is only observed: the base filter lets it pass, so the owner still handles its own
    // resize.
    return QWidget::eventFilter(watched, event);
}

// An owner of 320 x 240 puts the bar at y = 240 - 24 = 216, 320 wide. Without an owner just the
// height is fixed.
void TCamControlPanel::alignToOwner()
{
    if (QWidget *owner = parentWidget())
        setGeometry(0, owner->height() - kHeight, owner->width(), kHeight);
    else
        resize(width(), kHeight);
}
