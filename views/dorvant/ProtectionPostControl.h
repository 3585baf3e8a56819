#pragma once

#include "dorvant/ProtectionPostView.h"

#include <QWidget>

#include <memory>

class QPushButton;

// The guard-post panel: shows the state of its own post's connection, the card read last at its control
// point with the holder's details, photo and verdict, and the let-through button "Пропустить" that opens
// the point's door. It owns its post; the logic and the pictures live in TProtectionPost and
// ProtectionPostView.
class TProtectionPostControl : public QWidget
{
    Q_OBJECT

public:
    explicit TProtectionPostControl(QWidget *owner = nullptr);
    TProtectionPostControl(QWidget *owner, const Clock &clock, const VktpClientTimings &timings);
    ~TProtectionPostControl() override;

    bool Focused() const { return m_view.Focused; }
    QPushButton *PassButton() const { return m_passButton; }
    TProtectionPost &Post() { return *m_post; }
    const TCardInfo &Card() const { return m_view.Card(); }
    const TCamImage &Photo() const { return m_view.Photo(); }

    void ClearCard();
    void PostCardInfo(TProtectionPost *sender, const TCardInfo &card, const TCamImage *photo);
    void PostChange(TProtectionPost *sender);
    void PassButtonClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    ProtectionPostView m_view;
    QPushButton *m_passButton = nullptr;
    std::unique_ptr<TProtectionPost> m_post;
};
