#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QAbstractButton;

// The PTZ button bar of a camera control: 15 buttons along the control's bottom edge, each giving its
// command code (zoom, moves, outputs, the first four presets) to OnCommand. The control shows the bar
// while the mouse is over its bottom strip and hides it otherwise.
class TCamControlPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 24;
    static constexpr int kButtonSize = 21;
    static constexpr int kButtonCount = 15;

    // Becomes a child of the owner, laid along its bottom edge over its whole width.
    explicit TCamControlPanel(QWidget *owner);
    ~TCamControlPanel() override;

    QAbstractButton *Button(int index) const;

    // The 16 x 16 picture of a button by its glyph name (ZOOMINBTN, MOVELEFTBTN, PRESET1BTN...); an
    // empty picture for an unknown name.
    static QPixmap Glyph(const QString &name);

signals:
    void OnCommand(TCamControlPanel *sender, int code);

protected:
    virtual void DoCommand(int code);
    void ButtonClick(QAbstractButton *sender);

    void leaveEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void alignToOwner();
};
