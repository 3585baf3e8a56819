/*
 * Joins a post, a view and one button into a widget. The post's signals update the view, which
 * keeps what is to be drawn, and update() schedules the repaint that paintEvent hands back to the
 * view. A click on the button opens the door and clears the card, ready for the next one.
 */
#include "dorvant/ProtectionPostControl.h"

#include "Clock.h"

#include <QPainter>
#include <QPushButton>

TProtectionPostControl::TProtectionPostControl(QWidget *owner)
    : TProtectionPostControl(owner, Clock::system(), VktpClientTimings{})
{
}

TProtectionPostControl::TProtectionPostControl(QWidget *owner, const Clock &clock,
                                               const VktpClientTimings &timings)
    : QWidget(owner)
    , m_post(std::make_unique<TProtectionPost>(clock, timings))
{
    // Every pixel is painted each time, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A plain widget takes no focus by default, and the focus handlers below would then not run.
    setFocusPolicy(Qt::StrongFocus);

    m_passButton = new QPushButton(QStringLiteral("Пропустить"), this);
    m_passButton->setObjectName(QStringLiteral("PassButton"));
    m_passButton->setGeometry(ProtectionPostView::kButtonLeft, ProtectionPostView::kButtonTop,
                              ProtectionPostView::kButtonWidth, ProtectionPostView::kButtonHeight);
    QFont buttonFont = font();
    buttonFont.setFamily(QStringLiteral("Tahoma"));
    buttonFont.setPointSize(12);
    buttonFont.setBold(true);
    m_passButton->setFont(buttonFont);
    // Hidden until a change of the post's state lets ApplyPostChange decide; a card arriving does
    // not alter its visibility.
    m_passButton->hide();
    connect(m_passButton, &QPushButton::clicked, this, &TProtectionPostControl::PassButtonClick);

    connect(m_post.get(), &TProtectionPost::OnCardInfo, this, &TProtectionPostControl::PostCardInfo);
    connect(m_post.get(), &TProtectionPost::OnChange, this, &TProtectionPostControl::PostChange);
    ClearCard();
}

TProtectionPostControl::~TProtectionPostControl()
{
    // Freeing the post disconnects its client, whose notification must not reach this panel while its
    // members are being destroyed.
    QObject::disconnect(m_post.get(), nullptr, this, nullptr);
    m_post.reset();
}

void TProtectionPostControl::ClearCard()
{
    m_view.ClearCard(*m_post);
    update();
}

void TProtectionPostControl::PostCardInfo(TProtectionPost *, const TCardInfo &card, const TCamImage *photo)
{
    // The picture lives only during this call, so the view must not keep the pointer.
    m_view.TakeCardInfo(card, photo);
    update();
}

void TProtectionPostControl::PostChange(TProtectionPost *)
{
    update();
    m_passButton->setVisible(m_view.ApplyPostChange(*m_post));
}

void TProtectionPostControl::PassButtonClick()
{
    // The door is named by the control point, which clearing the card leaves in place for the next
    // reads.
    m_post->Client().OpenDoor(m_post->ControlPointID(), QString());
    ClearCard();
}

void TProtectionPostControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_view.Paint(painter, size(), *m_post);
}

void TProtectionPostControl::focusInEvent(QFocusEvent *event)
{
    // The view is no widget and cannot ask for the focus itself, so the flag is kept up to date
    // for it here.
    m_view.Focused = true;
    update();
    QWidget::focusInEvent(event);
}

void TProtectionPostControl::focusOutEvent(QFocusEvent *event)
{
    m_view.Focused = false;
    update();
    QWidget::focusOutEvent(event);
}
