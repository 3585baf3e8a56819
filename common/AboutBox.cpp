/*
 * Builds a fixed-size About dialog and reacts to clicks on its links and buttons. The version
 * data, system facts and optional picture are handed to the constructor, while site addresses and
 * the system tool come from InstallSettings. Labels are laid out at fixed positions, some with
 * placeholder texts that valid version data replaces afterwards. A label that acts as a link
 * carries a number in a dynamic property; the constructor finds such labels by it and installs the
 * event filter, which reads the number to decide what to open. ShowAboutBox gathers the current
 * facts and runs the dialog modally.
 */
#include "AboutBox.h"

#include "CaptionRoom.h"
#include "ExeDir.h"
#include "InstallSettings.h"
#include "Opener.h"
#include "SystemInfo.h"
#include "WinVersion.h"

#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

namespace {

// Name of the dynamic property that holds a Link value. Having it at all is what marks a label as
// a link.
const char kLinkProperty[] = "aboutLink";
// Starts at 1 because toInt() on an absent property gives 0, which must not match a real link.
enum Link { ProductSite = 1, CompanySite, License };

// The parent owns the label. No layout manages it, so its size is measured here once; code that
// changes the text or font later has to size it again.
QLabel *label(QWidget *parent, const char *name, int left, int top, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->move(left, top);
    l->adjustSize();
    return l;
}

// Sets only the look and the number. Clicks work once the constructor has installed the event
// filter, so links have to be made before that loop runs.
void makeLink(QLabel *l, Link link, bool underlined)
{
    l->setCursor(Qt::PointingHandCursor);
    l->setProperty(kLinkProperty, int(link));
    if (underlined) {
        QFont font = l->font();
        font.setUnderline(true);
        l->setFont(font);
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        l->setPalette(palette);
    }
    l->adjustSize();
}

// Four short lines that fit the label's width in the fonts a desktop substitutes for the dialog font,
// so no line wraps again inside itself.
const QString kWarning = QStringLiteral(
    "Внимание! Программа защищена законом об авторском\n"
    "праве и международными соглашениями. Незаконное\n"
    "копирование или распространение программы или её\n"
    "частей влечёт гражданскую и уголовную ответственность.");

} // namespace

AboutSystemFacts AboutSystemFacts::current()
{
    // Filled by position, so the order here has to follow the order of the struct's fields.
    return {WindowsVersionName(), GetTotalMemoryText(), GetFreeMemoryText(), GetRegisteredOwner(),
            GetRegisteredOrganization()};
}

TfrmAboutBox::TfrmAboutBox(const TVersionInfo &version, const AboutSystemFacts &system, QWidget *parent,
                           const QPixmap &picture)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint
                          | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAboutBox"));
    CaptionRoom::KeepWhole(this);
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(492, 366);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    // Set before any child exists: the labels inherit this font and measure their text with it as
    // they are created.
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    auto *imgLeft = new QLabel(this);
    imgLeft->setObjectName(QStringLiteral("imgLeft"));
    imgLeft->setGeometry(8, 8, 75, 270);
    // A null picture selects the one in the program's resources. Neither is scaled to the 75 by
    // 270 area.
    imgLeft->setPixmap(picture.isNull() ? QPixmap(QStringLiteral(":/shell/about.png")) : picture);

    QLabel *productName = label(this, "lblProductName", 95, 16, QStringLiteral("ProductName"));
    QFont bold = productName->font();
    bold.setBold(true);
    productName->setFont(bold);
    QLabel *productVersion = label(this, "lblProductVersion", 95, 34, QStringLiteral("Версия:"));
    QLabel *copy = label(this, "lblCopy", 95, 52, QStringLiteral("LegalCopyright"));

    makeLink(label(this, "lblCompanySite", 95, 102, QStringLiteral("Сайт компании:")), ProductSite, false);
    makeLink(label(this, "lblCompanySiteURL", 202, 103, InstallSettings::companySiteAddress()), CompanySite, true);
    // The first letter is a Latin C, as the label has always been written.
    makeLink(label(this, "lblProductSite", 95, 120, QStringLiteral("C") + QStringLiteral("айт продукта:")),
             ProductSite, false);
    makeLink(label(this, "lblProductSiteURL", 202, 121, InstallSettings::productSiteAddress()), ProductSite, true);

    label(this, "lblOsVersion", 95, 148, QStringLiteral("Система: ") + system.osName);
    label(this, "lblMem", 95, 166,
          QStringLiteral("Память всего: ") + system.totalMemory + QStringLiteral(", свободно: ") + system.freeMemory);

    auto *registration = new QGroupBox(QStringLiteral("Продукт зарегистрирован на: "), this);
    registration->setObjectName(QStringLiteral("grpbxProductRegistrationInfo"));
    registration->setGeometry(96, 192, 385, 65);
    // Coordinates inside the group box count from its own corner: 25, 21 here is 121, 213 in the
    // dialog.
    label(registration, "lblUser", 25, 21, system.owner);
    label(registration, "lblOrg", 25, 39, system.organisation);

    makeLink(label(this, "lblReadLicense", 96, 264, QStringLiteral("Прочесть лицензионное соглашение")), License,
             true);

    auto *bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setGeometry(10, 288, 471, 2);

    QLabel *warning = label(this, "lblWarning", 8, 296, kWarning);
    warning->setWordWrap(true);
    warning->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Replaces the size measured by label(). The text area ends at 8 + 369 = 377, just short of
    // the buttons that start at 383.
    warning->setGeometry(8, 296, 369, 65);

    auto *aboutSystem = new QPushButton(QStringLiteral("О системе..."), this);
    aboutSystem->setObjectName(QStringLiteral("btnAboutSystem"));
    aboutSystem->setGeometry(384, 297, 97, 25);
    // Buttons in a dialog are auto-default, so with the focus this one would take Enter over.
    // Switched off, Enter stays with the close button.
    aboutSystem->setAutoDefault(false);
    connect(aboutSystem, &QPushButton::clicked, this, &TfrmAboutBox::runSystemInformation);

    auto *close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("btbtnClose"));
    close->setGeometry(383, 329, 100, 25);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // Without valid version data the window keeps the title "About" and the placeholder texts.
    if (version.Valid()) {
        const QString name = version.GetProductName();
        setWindowTitle(QStringLiteral("О программе ") + name);
        productName->setText(name);
        productVersion->setText(QStringLiteral("Версия: ") + VersionToText(version.GetProductVersion()));
        copy->setText(version.GetLegalCopyright());
        // The sizes so far were measured for the placeholders, and for the product name before it
        // became bold.
        for (QLabel *l : {productName, productVersion, copy})
            l->adjustSize();
    }

    // Searches nested children too, but sees only those that exist by now; a link created later
    // would need the filter installed separately.
    for (QLabel *link : findChildren<QLabel *>()) {
        if (link->property(kLinkProperty).isValid())
            link->installEventFilter(this);
    }

    // Centred on the whole primary screen, not over the parent. On a 1920 by 1080 screen at 0, 0
    // the corner lands at 960 - 246 = 714 and 540 - 183 = 357. Without a screen the position is
    // left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
    }
}

bool TfrmAboutBox::eventFilter(QObject *watched, QEvent *event)
{
    auto *link = qobject_cast<QLabel *>(watched);
    if (link && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Qt sends the release to the widget that was pressed even when the pointer has left it,
        // so the test of the rectangle lets the user cancel by dragging off the link.
        if (mouse->button() == Qt::LeftButton && link->rect().contains(mouse->position().toPoint())) {
            switch (link->property(kLinkProperty).toInt()) {
            case ProductSite: {
                // Read again at the click, so a changed setting takes effect even though the label
                // still shows the old text. An empty address opens nothing.
                const QString address = InstallSettings::productSiteAddress();
                if (!address.isEmpty())
                    Opener::current().OpenAddress(address);
                break;
            }
            case CompanySite: {
                const QString address = InstallSettings::companySiteAddress();
                if (!address.isEmpty())
                    Opener::current().OpenAddress(address);
                break;
            }
            case License:
                Opener::current().OpenDocument(ExePath(QStringLiteral("license.rtf")));
                break;
            default:
                break;
            }
            // The release counts as handled even when nothing was opened. Other buttons, releases
            // outside the label and other events go on to QDialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmAboutBox::runSystemInformation()
{
    // An empty setting means there is no tool to start, and the button then does nothing.
    const QString tool = InstallSettings::systemInformationTool();
    if (!tool.isEmpty())
        Opener::current().StartProgram(tool);
}

void ShowAboutBox()
{
    const std::unique_ptr<TVersionInfo> version = CreateAppVersionInfo();
    TfrmAboutBox box(*version, AboutSystemFacts::current());
    // Blocks until the dialog is closed, so the box and the version data can live in this
    // function's scope.
    box.exec();
}
