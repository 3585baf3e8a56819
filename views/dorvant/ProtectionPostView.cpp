/*
 * Draws a guard-post panel and keeps the card it shows. Paint picks one of three pictures from the
 * post's connection and login flags, and only the card layout uses the stored card and photo.
 * TakeCardInfo fills that state, ClearCard empties it, and ApplyPostChange empties it when the
 * post is not both connected and logged in. The card's texts come from this view, but the verdict
 * that colours some of them is read from the post at paint time, so the two have to be cleared
 * together.
 */
#include "dorvant/ProtectionPostView.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QSize>

namespace {

const QColor kLime(0x00, 0xFF, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kAqua(0x00, 0xFF, 0xFF);
const QColor kGrey(0x80, 0x80, 0x80);

QFont tahoma(int points)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(points);
    font.setBold(true);
    return font;
}

// A rectangle as the panel's drawing has always given it: the outline in the pen on the edge pixels
// left..right-1 and top..bottom-1, the inside in the brush.
void rectangle(QPainter &painter, int left, int top, int right, int bottom, const QColor &pen, const QColor &brush)
{
    painter.fillRect(QRect(left, top, right - left, bottom - top), brush);
    painter.setPen(QPen(pen, 0));
    painter.setBrush(Qt::NoBrush);
    // With a one-pixel pen drawRect covers one pixel more than the width and height it is given,
    // hence the -1. For 20..280 by 20..360 it gets 259 by 339, and the outline lands on columns 20
    // and 279 and rows 20 and 359, within the filled area.
    painter.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

// A line from one point up to, not including, the end point.
void line(QPainter &painter, int x1, int x2, int y, const QColor &color)
{
    painter.setPen(QPen(color, 0));
    // QPainter draws both end points, so the end is pulled back by one: 300 to 600 covers columns
    // 300 to 599.
    painter.drawLine(QPoint(x1, y), QPoint(x2 - 1, y));
}

// Text with its top-left corner at (x, y).
void textOut(QPainter &painter, int x, int y, const QString &text, const QColor &color)
{
    painter.setPen(color);
    // drawText takes the baseline, so the ascent of the current font is added to the top. The font
    // must be set before this is called.
    painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

} // namespace

PostPicture PostPictureFor(bool connected, bool loggedIn)
{
    // Without a connection the login flag is ignored, whatever it holds.
    if (!connected)
        return PostPicture::NoConnection;
    return loggedIn ? PostPicture::CardLayout : PostPicture::LoginFailed;
}

PostStatus PostStatusFor(const QString &access)
{
    if (access == u"Allowed")
        return {kLime, QStringLiteral("Доступ разрешен")};
    if (access == u"Denied")
        return {kRed, QStringLiteral("Доступ запрещен")};
    if (access == u"Confirm")
        return {kYellow, QStringLiteral("Требуется подтверждение")};
    // An empty access value ends here too: paintCard then draws the card number, status and pass
    // date lines in red, with nothing after the status label.
    return {kRed, QString()};
}

ProtectionPostView::ProtectionPostView()
{
    m_photo.SetSize(kPhotoWidth, kPhotoHeight);
}

void ProtectionPostView::ClearCard(TProtectionPost &post)
{
    m_card = TCardInfo();
    m_photo.SetSize(0, 0);
    post.ClearCard();
}

void ProtectionPostView::TakeCardInfo(const TCardInfo &card, const TCamImage *photo)
{
    m_card = card;
    // Without a new photo the old one must go, or the previous holder's picture would stay beside
    // the new card's texts.
    if (photo)
        m_photo.Assign(*photo);
    else
        m_photo.SetSize(0, 0);
}

bool ProtectionPostView::ApplyPostChange(TProtectionPost &post)
{
    const bool live = post.Connected() && post.LoggedIn();
    if (!live)
        ClearCard(post);
    return live;
}

void ProtectionPostView::Paint(QPainter &painter, const QSize &client, const TProtectionPost &post) const
{
    // The helpers change pen, brush and font. The restore at the end gives the caller its painter
    // back, so no case may return early.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (Focused)
        rectangle(painter, 0, 0, client.width(), client.height(), kRed, Qt::black);
    else
        painter.fillRect(QRect(QPoint(0, 0), client), Qt::black);

    switch (PostPictureFor(post.Connected(), post.LoggedIn())) {
    case PostPicture::NoConnection:
        paintCentred(painter, client,
                     QStringLiteral("Нет связи с %1:%2").arg(post.ServerHost()).arg(post.ServerPort()), kRed);
        break;
    case PostPicture::LoginFailed:
        paintCentred(painter, client, QStringLiteral("Неправильное имя пользователя или пароль"), kYellow);
        break;
    case PostPicture::CardLayout:
        paintCard(painter, post);
        break;
    }
    painter.restore();
}

void ProtectionPostView::paintCentred(QPainter &painter, const QSize &client, const QString &text,
                                      const QColor &color) const
{
    painter.fillRect(QRect(QPoint(0, 0), client), Qt::black);
    // The font has to be in place before the metrics are taken, as they measure the text for
    // centring. In a client 600 wide, a text 200 wide starts at 300 - 100 = 200; one wider than
    // the client gets a negative start and is cut at both sides.
    painter.setFont(tahoma(12));
    const QFontMetrics metrics = painter.fontMetrics();
    const int left = client.width() / 2 - metrics.horizontalAdvance(text) / 2;
    const int top = client.height() / 2 - metrics.height() / 2;
    textOut(painter, left, top, text, color);
}

void ProtectionPostView::paintCard(QPainter &painter, const TProtectionPost &post) const
{
    rectangle(painter, 20, 20, 280, 360, Qt::white, Qt::black);
    // The grey box has the photo's exact bounds and is drawn first, so a photo drawn over it
    // covers its white outline as well.
    rectangle(painter, kPhotoLeft, kPhotoTop, kPhotoLeft + kPhotoWidth, kPhotoTop + kPhotoHeight, Qt::white,
              kGrey);
    m_photo.Draw(painter, kPhotoLeft, kPhotoTop, kPhotoWidth, kPhotoHeight);

    painter.setFont(tahoma(10));
    const PostStatus status = PostStatusFor(post.Access());
    // Rows in a block are 30 pixels apart; a separator lies 40 below the last row and 20 above the
    // next. The positions are fixed and do not follow the client size.
    textOut(painter, 300, 20, QStringLiteral("Карта №: ") + m_card.CardNumber, status.color);
    textOut(painter, 300, 50, QStringLiteral("Статус: ") + status.text, status.color);
    textOut(painter, 300, 80, QStringLiteral("Пропуск до: ") + m_card.ThePassTo, status.color);
    line(painter, 300, 600, 120, Qt::white);
    textOut(painter, 300, 140, QStringLiteral("Фамилия: ") + m_card.Name1, kYellow);
    textOut(painter, 300, 170, QStringLiteral("Имя: ") + m_card.Name2, kYellow);
    textOut(painter, 300, 200, QStringLiteral("Отчество: ") + m_card.Name3, kYellow);
    line(painter, 300, 600, 240, Qt::white);
    textOut(painter, 300, 260, QStringLiteral("Фирма: ") + m_card.Firm, kLime);
    textOut(painter, 300, 290, QStringLiteral("Департамент: ") + m_card.Department, kLime);
    textOut(painter, 300, 320, QStringLiteral("Должность: ") + m_card.Post, kLime);
    line(painter, 300, 600, 360, Qt::white);
    textOut(painter, 300, 380, QStringLiteral("Документ: ") + m_card.Document, kAqua);
    textOut(painter, 300, 410, QStringLiteral("Номер документа: ") + m_card.DocumentNumber, kAqua);
}
