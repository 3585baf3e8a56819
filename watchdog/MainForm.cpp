/*
 * Runs the watchdog behind a small window and a tray icon. The constructor loads the settings into
 * a WatchdogCore and drives it with two timers, one for the checks at the configured interval and
 * one at a fixed period. Closing or minimising only puts the window away, since the checks must go
 * on; Exit stops the core and then calls the quit option. Whether a tray is available decides how
 * the window starts and where it goes when put away.
 */
#include "MainForm.h"

#include "CaptionRoom.h"
#include "ExeDir.h"
#include "ForceForegroundWindow.h"
#include "InstallSettings.h"
#include "MessageBox.h"
#include "Opener.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

namespace {

// Independent of the settings, so PeriodicTick keeps coming even when the checks are switched off.
constexpr int kPeriodicTickMs = 500;

// The program's icon, for the window and the tray: a green disc with a white "W".
QIcon watchdogIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1e, 0x8c, 0x3c));
        // The half-pixel inset keeps the smoothed edge inside the pixmap: at size 16 the disc runs
        // from 0.5 to 15.5.
        painter.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
        QFont font = painter.font();
        font.setBold(true);
        // The letter grows with the disc: 10, 20 and 30 pixels for sizes 16, 32 and 48.
        font.setPixelSize(size * 5 / 8);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("W"));
        // Painting has to be finished before the icon takes its copy of the pixmap.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

// The owner destroys the action. An empty shortcut or hint leaves Qt's defaults in place.
QAction *action(QObject *owner, const char *name, const QString &caption, const QKeySequence &shortcut = {},
                const QString &hint = {})
{
    auto *item = new QAction(caption, owner);
    item->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    if (!hint.isEmpty()) {
        item->setToolTip(hint);
        item->setStatusTip(hint);
    }
    return item;
}

} // namespace

const QString TfrmMain::kApplicationTitle = QStringLiteral("Kestrol Vane Watchdog");

// CustomizeWindowHint turns off the default title bar buttons, so only those listed appear; there
// is no maximise button, in keeping with the fixed size.
TfrmMain::TfrmMain(WatchdogServices services, MainFormOptions options, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                              | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_options(std::move(options))
{
    setObjectName(QStringLiteral("frmMain"));
    CaptionRoom::KeepWhole(this);
    setWindowTitle(QStringLiteral("Watchdog"));
    setWindowIcon(watchdogIcon());

    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(client);
    auto *product = new QLabel(QStringLiteral("Watchdog 3.0"), client);
    product->setObjectName(QStringLiteral("lblProduct"));
    QFont productFont = product->font();
    productFont.setBold(true);
    productFont.setPointSizeF(productFont.pointSizeF() * 1.5);
    product->setFont(productFont);
    product->setAlignment(Qt::AlignCenter);
    auto *bevel = new QFrame(client);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    auto *ok = new QPushButton(QStringLiteral("OK"), client);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setToolTip(QStringLiteral("Свернуть окно программы"));
    layout->addWidget(product);
    layout->addWidget(bevel);
    layout->addWidget(ok, 0, Qt::AlignRight);
    setCentralWidget(client);
    connect(ok, &QPushButton::clicked, this, &TfrmMain::putAway);

    // The core has to exist before the timers below are connected to it.
    m_core = std::make_unique<WatchdogCore>(LoadSettings(m_options.settingsFile), std::move(services));
    connect(m_core.get(), &WatchdogCore::QuitRequested, this, [this] { m_options.quit(); });

    buildMenus();
    // Measured only once the layout and the menu bar are complete, as both count towards the size
    // hint.
    setFixedSize(sizeHint());

    tmrMain = new QTimer(this);
    tmrMain->setObjectName(QStringLiteral("tmrMain"));
    connect(tmrMain, &QTimer::timeout, m_core.get(), &WatchdogCore::CheckTick);
    tmrTime = new QTimer(this);
    tmrTime->setObjectName(QStringLiteral("tmrTime"));
    tmrTime->setInterval(kPeriodicTickMs);
    connect(tmrTime, &QTimer::timeout, m_core.get(), &WatchdogCore::PeriodicTick);

    // The core is started before either timer, so no tick can reach it earlier.
    m_core->Start();
    armCheckTimer();
    tmrTime->start();
}

// m_core is destroyed before the timers, which are child objects deleted later by the base class;
// its destruction also removes their connections, so no tick reaches a dead core.
TfrmMain::~TfrmMain()
{
    if (m_trayIcon)
        m_trayIcon->hide();
}

void TfrmMain::buildMenus()
{
    QMenu *file = menuBar()->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("mnuFile"));
    QAction *viewLogs = action(this, "mniViewLogs", QStringLiteral("Просмотр Log-файлов..."), QKeySequence(Qt::CTRL | Qt::Key_L));
    QAction *exit = action(this, "mniExit", QStringLiteral("Выход"), QKeySequence(Qt::CTRL | Qt::Key_Q));
    file->addAction(viewLogs);
    file->addSeparator();
    file->addAction(exit);
    QAction *settings = action(this, "mniSettings", QStringLiteral("Настройки..."), QKeySequence(Qt::CTRL | Qt::Key_S),
                               QStringLiteral("Настройки программы"));
    menuBar()->addAction(settings);

    // The help menu stands at the right end of the menu bar.
    auto *helpBar = new QMenuBar(menuBar());
    helpBar->setObjectName(QStringLiteral("mnuHelpBar"));
    QMenu *help = helpBar->addMenu(QStringLiteral("Помощь"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    QAction *helpFile = action(this, "mniHelp", QStringLiteral("Справка..."), QKeySequence(Qt::Key_F1));
    QAction *site = action(this, "mniSite", QStringLiteral("Сайт программы..."));
    QAction *about = action(this, "mniAbout", QStringLiteral("О программе..."));
    help->addAction(helpFile);
    help->addAction(site);
    help->addSeparator();
    help->addAction(about);
    menuBar()->setCornerWidget(helpBar, Qt::TopRightCorner);
    // Shortcuts of the corner menu work from the whole window.
    addActions({viewLogs, exit, settings, helpFile});

    // The folder is asked for when the item is chosen, not when the menu is built, so it is the
    // one in use at that moment.
    connect(viewLogs, &QAction::triggered, this,
            [this] { Opener::current().OpenFolder(m_core->Log().Folder()); });
    connect(exit, &QAction::triggered, this, &TfrmMain::Exit);
    connect(settings, &QAction::triggered, this, &TfrmMain::mniSettingsClick);
    connect(helpFile, &QAction::triggered, this,
            [] { Opener::current().OpenDocument(ExePath(QStringLiteral("watchdog.chm"))); });
    connect(site, &QAction::triggered, this,
            [] { Opener::current().OpenAddress(InstallSettings::productSiteAddress()); });
    connect(about, &QAction::triggered, this, [this] { m_options.aboutBox(); });

    // The tray menu has actions of its own, without shortcuts, that lead to the same handlers;
    // repeating the window's key sequences here could make them ambiguous.
    m_trayMenu = new QMenu(this);
    m_trayMenu->setObjectName(QStringLiteral("pmnTray"));
    QAction *restore = action(this, "pmniRestore", QStringLiteral("Развернуть"));
    QAction *traySettings = action(this, "pmniSettings", QStringLiteral("Настройки"));
    QAction *trayExit = action(this, "pmniExit", QStringLiteral("Выход"));
    m_trayMenu->addActions({restore, traySettings, trayExit});
    connect(restore, &QAction::triggered, this, &TfrmMain::ShowAndActivate);
    connect(traySettings, &QAction::triggered, this, &TfrmMain::mniSettingsClick);
    connect(trayExit, &QAction::triggered, this, &TfrmMain::Exit);

    m_trayIcon = new QSystemTrayIcon(windowIcon(), this);
    m_trayIcon->setObjectName(QStringLiteral("trayIcon"));
    m_trayIcon->setToolTip(QStringLiteral("Watchdog"));
    m_trayIcon->setContextMenu(m_trayMenu);
    // Only a double click is handled here; the context menu set above opens without help from this
    // handler.
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick)
            ShowAndActivate();
    });
    // The icon object is created in either case, so the rest of the code can rely on the pointer;
    // only its showing depends on the tray.
    if (m_options.trayAvailable)
        m_trayIcon->show();
}

void TfrmMain::armCheckTimer()
{
    // A timer of interval 0 would fire at every turn of the event loop; here it means no checks.
    const int interval = m_core->CheckIntervalMs();
    // Starting a timer that already runs restarts it with the new interval, so this also serves
    // after a settings change.
    if (interval > 0)
        tmrMain->start(interval);
    else
        tmrMain->stop();
}

void TfrmMain::ShowAtStart()
{
    // With a tray the program starts hidden behind its icon; without one the window is the only
    // way to reach it.
    if (!m_options.trayAvailable)
        show();
}

void TfrmMain::ShowAndActivate()
{
    // show() alone would leave a minimised window minimised. Only that one bit is cleared, so
    // other window states survive.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    // Has to follow show(): before the native window exists, windowHandle() may be null.
    ForceForegroundWindow(windowHandle());
}

// Hiding is right only when the tray icon can bring the window back; otherwise it is minimised so
// that the desktop still offers it.
void TfrmMain::putAway()
{
    if (m_options.trayAvailable)
        hide();
    else
        showMinimized();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // Only "Выход" ends the watchdog.
    event->ignore();
    putAway();
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && m_options.trayAvailable && isMinimized()) {
        // Hidden from a state change of its own, once the change is through.
        QTimer::singleShot(0, this, [this] {
            // Tested again because the window may have been restored before the timer fired.
            if (isMinimized()) {
                // Clearing the bit lets the next show() bring up a normal window. It causes
                // another state change, but the window is no longer minimised by then, so this
                // does not repeat.
                setWindowState(windowState() & ~Qt::WindowMinimized);
                hide();
            }
        });
    }
}

void TfrmMain::mniSettingsClick()
{
    // The window menu and the tray menu both lead here; a request made while the dialog is open is
    // dropped instead of opening a second one.
    if (m_settingsOpen)
        return;
    m_settingsOpen = true;
    // The dialog works on a copy, so cancelling leaves the core's settings as they were.
    WatchdogSettings edited = m_core->Settings();
    const bool accepted = m_options.settingsDialog(edited, this);
    m_settingsOpen = false;
    if (!accepted)
        return;
    QString error;
    if (!SaveSettings(edited, m_options.settingsFile, &error)) {
        // The new settings still take effect in full; running them with the old check timer would not.
        MessageBox::Show(this, error, kApplicationTitle, MessageBox::Icon::Error, MessageBox::Buttons::Ok);
    }
    // The core takes the settings first because armCheckTimer reads the interval back from it; the
    // other way round the timer would keep the old one.
    m_core->ApplySettings(edited);
    armCheckTimer();
}

void TfrmMain::Exit()
{
    // The core is stopped while the event loop and the window still exist. This path does not use
    // close(), which closeEvent would turn into putting the window away.
    m_core->Stop();
    m_options.quit();
}
