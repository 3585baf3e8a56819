#pragma once

#include <QWidget>

class QDialog;
class QFrame;
class QLabel;
class QPushButton;

// The white band across the top of the configurator's dialogs: a bold title, a line under it and an icon
// at the right, 70 pixels high.
class TDialogHeader final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 70;

    TDialogHeader(const QString &title, const QString &subtitle, QWidget *parent);

    QLabel *Title() const { return m_title; }
    QLabel *Subtitle() const { return m_subtitle; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_icon;
    QFrame *m_line;
};

// The dialogs' frame: a fixed client size, centred on the screen, with the dialog's own caption.
void SetUpDialogFrame(QWidget *dialog, const QString &caption, int width, int height);

// The dialogs' bottom row: a sunken line across the dialog at lineY, then "OK" (the default button, hint
// "Сохранить изменения") and "Отмена" (hint "Не сохранять изменений", rejects the dialog) of 75 x 25 at
// the given corners.
struct DialogButtons
{
    QPushButton *ok;
    QPushButton *cancel;
};
DialogButtons AddDialogButtons(QDialog *dialog, const QString &okName, const QString &cancelName, int lineY,
                               const QPoint &okAt, const QPoint &cancelAt);
