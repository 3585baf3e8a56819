/*
 * Builds the parts the configurator's dialogs share: the header band, the window frame and the
 * bottom row. Everything is placed by fixed pixel coordinates, without layouts. SetUpDialogFrame
 * has to come before AddDialogButtons, which reads the dialog's width.
 */
#include "dialogs/DialogHeader.h"

#include "CaptionRoom.h"
#include "services/ConfigIcons.h"

#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QScreen>

TDialogHeader::TDialogHeader(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent)
    , m_title(new QLabel(title, this))
    , m_subtitle(new QLabel(subtitle, this))
    , m_icon(new QLabel(this))
    , m_line(new QFrame(this))
{
    setObjectName(QStringLiteral("pnlHeader"));
    // The band keeps its own white whatever the dialog's colours.
    QPalette white = palette();
    // The child labels inherit this palette, so black text is set along with white; a dark theme
    // would otherwise put light text on the band.
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setObjectName(QStringLiteral("lblTitle"));
    m_subtitle->setObjectName(QStringLiteral("lblSubtitle"));
    m_icon->setPixmap(ConfigIcons::NewFile().pixmap(32, 32));

    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Sunken);
    setFixedHeight(kHeight);
}

// Places the children for the current width. At 492 the text width is 432, so title and subtitle
// both end at 444 and the icon starts at 450, 19 pixels down.
void TDialogHeader::resizeEvent(QResizeEvent *)
{
    constexpr int kIcon = 32;
    const int textWidth = width() - kIcon - 28;
    m_title->setGeometry(12, 14, textWidth, 18);
    m_subtitle->setGeometry(24, 36, textWidth - 12, 18);
    m_icon->setGeometry(width() - kIcon - 10, (kHeight - kIcon) / 2, kIcon, kIcon);
    m_line->setGeometry(0, kHeight - 2, width(), 2);
}

void SetUpDialogFrame(QWidget *dialog, const QString &caption, int width, int height)
{
    dialog->setWindowTitle(caption);
    dialog->setFixedSize(width, height);
    // Changing the flags of a visible window hides it, so call this before the dialog is shown.
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    CaptionRoom::KeepWhole(dialog);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        dialog->move(area.center() - QPoint(width / 2, height / 2));
    }
}

// Only Cancel is connected here; the caller connects OK, since its checks differ per dialog. For a
// dialog 492 wide the line is 476 long.
DialogButtons AddDialogButtons(QDialog *dialog, const QString &okName, const QString &cancelName, int lineY,
                               const QPoint &okAt, const QPoint &cancelAt)
{
    auto *bevel = new QFrame(dialog);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(8, lineY, dialog->width() - 16, 2);

    DialogButtons buttons{new QPushButton(QStringLiteral("OK"), dialog), new QPushButton(QStringLiteral("Отмена"), dialog)};
    buttons.ok->setObjectName(okName);
    buttons.ok->setGeometry(QRect(okAt, QSize(75, 25)));
    buttons.ok->setToolTip(QStringLiteral("Сохранить изменения"));
    buttons.ok->setDefault(true);
    buttons.cancel->setObjectName(cancelName);
    buttons.cancel->setGeometry(QRect(cancelAt, QSize(75, 25)));
    buttons.cancel->setToolTip(QStringLiteral("Не сохранять изменений"));
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}
