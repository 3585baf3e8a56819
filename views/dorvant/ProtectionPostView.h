#pragma once

#include "dorvant/ProtectionPost.h"
#include "image/CamImage.h"

#include <QColor>
#include <QString>

class QPainter;
class QSize;

// Which of its three pictures a guard-post panel shows, by its post's connection and login.
enum class PostPicture
{
    NoConnection, // red: "Нет связи с <host>:<port>"
    LoginFailed,  // yellow: connected, the login not (yet) accepted
    CardLayout,   // logged in: the card on show, or an empty layout
};
PostPicture PostPictureFor(bool connected, bool loggedIn);

// The verdict line of a card: its colour and text from the card read's "Access" value, compared
// exactly ("Allowed", "Denied", "Confirm"); anything else is red and empty.
struct PostStatus
{
    QColor color;
    QString text;
};
PostStatus PostStatusFor(const QString &access);

// What a guard-post panel holds and shows, apart from the widget: the card on show with its photo, the
// focus flag and the three pictures. The post it reads from is the panel's own.
class ProtectionPostView
{
public:
    // The let-through button's place on the panel.
    static constexpr int kButtonLeft = 20;
    static constexpr int kButtonTop = 380;
    static constexpr int kButtonWidth = 260;
    static constexpr int kButtonHeight = 50;
    // Where the photo is drawn, stretched: (30, 30) to (270, 350).
    static constexpr int kPhotoLeft = 30;
    static constexpr int kPhotoTop = 30;
    static constexpr int kPhotoWidth = 240;
    static constexpr int kPhotoHeight = 320;

    ProtectionPostView();

    const TCardInfo &Card() const { return m_card; }
    const TCamImage &Photo() const { return m_photo; }
    bool Focused = false;

    // Empties the card and its photo and makes the post forget the card's verdict.
    void ClearCard(TProtectionPost &post);
    // Keeps the texts and a copy of the photo (none: an empty photo).
    void TakeCardInfo(const TCardInfo &card, const TCamImage *photo);
    // The post's state changed: true when the let-through button is to show (connected and logged in);
    // otherwise the card is cleared.
    bool ApplyPostChange(TProtectionPost &post);

    // The whole panel of the given size.
    void Paint(QPainter &painter, const QSize &client, const TProtectionPost &post) const;

private:
    void paintCentred(QPainter &painter, const QSize &client, const QString &text, const QColor &color) const;
    void paintCard(QPainter &painter, const TProtectionPost &post) const;

    TCardInfo m_card;
    TCamImage m_photo;
};
