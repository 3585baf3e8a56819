#include "MainForm.h"

#include "AboutBox.h"
#include "ExeDir.h"
#include "FolderListing.h"
#include "MonitorList.h"
#include "screen/VideoScreen.h"
#include "SingleRun.h"
#include "StationDescription.h"
#include "VistaFuncs.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>

namespace {

constexpr QSize kClientSize(249, 72);

template <typename T>
T *named(T *object, const char *name)
{
    object->setObjectName(QLatin1String(name));
    return object;
}

} // namespace

TfrmMain::TfrmMain(std::unique_ptr<TSingleRun> singleRun, const MainFormServices &services)
    : QWidget(nullptr, Qt::Window),
      m_singleRun(std::move(singleRun)),
      m_monitors(services.monitors ? services.monitors : &MonitorList::System()),
      m_hotKeys(services.hotKeys),
      m_showAbout(services.showAbout ? services.showAbout : std::function<void()>(ShowAboutBox))
{
    setObjectName(QStringLiteral("frmMain"));
    // The native window comes first, titled, though the form is never shown: the watchdog looks for a
    // top-level window with the station's title, from the station's first moments on. The style, the
    // icon and the menus, which take a while to make, come after it.
    setWindowTitle(StationTitle());
    winId();

    m_ownTray = services.tray ? nullptr : TrayIcon::CreateSystem();
    m_tray = services.tray ? services.tray : m_ownTray.get();
    m_pmnMain = named(new QMenu(this), "pmnMain");
    m_pmniAbout = named(new QAction(QStringLiteral("О программе ..."), this), "pmniAbout");
    m_pmniExit = named(new QAction(this), "pmniExit");
    m_AAbout = named(new QAction(QStringLiteral("О программе ..."), this), "AAbout");
    m_AExit = named(new QAction(QStringLiteral("Выход из программы"), this), "AExit");
    setWindowIcon(QApplication::style()->standardIcon(QStyle::SP_DesktopIcon));
    resize(kClientSize);
    const QRect primary = m_monitors->Monitors().value(0);
    if (primary.isValid())
        move(primary.topLeft() + QPoint((primary.width() - kClientSize.width()) / 2, (primary.height() - kClientSize.height()) / 2));

    // The menu items carry the actions' work; the exit item also their caption.
    m_pmniExit->setText(m_AExit->text());
    connect(m_AAbout, &QAction::triggered, this, &TfrmMain::AAboutExecute);
    connect(m_AExit, &QAction::triggered, this, &TfrmMain::ExitRequested);
    connect(m_pmniAbout, &QAction::triggered, m_AAbout, &QAction::trigger);
    connect(m_pmniExit, &QAction::triggered, m_AExit, &QAction::trigger);
    m_pmnMain->addAction(m_pmniAbout);
    m_pmnMain->addAction(m_pmniExit);

    connect(m_tray, &TrayIcon::Released, this, &TfrmMain::WMTrayIcon);
}

TfrmMain::~TfrmMain()
{
    m_screens.clear();
    RemoveTrayIcon();
    if (m_singleRun)
        m_singleRun->Unregister();
    m_singleRun.reset();
}

void TfrmMain::FormCreate()
{
    SetIconTitleFont(this);
    if (m_singleRun)
        m_singleRun->Register(this);
    AddTrayIcon();
    LoadScreens(ScreensFolder());
}

QString TfrmMain::TrayTip()
{
    return QStringLiteral("KestrolVane® Orbisentry");
}

QString TfrmMain::ScreensFolder()
{
    return FolderListing::FindPathNoCase(ExeDir(), QStringLiteral("cfg/Screens"));
}

void TfrmMain::LoadScreens(const QString &folder)
{
    if (folder.isEmpty())
        return;
    std::vector<FolderListing::Entry> entries;
    if (!FolderListing::List(folder, &entries))
        return;
    for (const FolderListing::Entry &entry : entries) {
        QCoreApplication::processEvents();
        if (entry.isFolder || entry.hidden || !entry.name.endsWith(QStringLiteral(".sc"), Qt::CaseInsensitive))
            continue;
        auto screen = std::make_unique<TVideoScreen>(m_monitors, m_hotKeys);
        screen->SetPopupMenu(m_pmnMain);
        // A file gone since the listing, or no longer a regular file, makes no screen.
        if (!screen->LoadFromFile(folder + QLatin1Char('/') + entry.name) || !screen->ShowOnStartUp())
            continue;
        screen->SetActive(true);
        screen->ShowScreen();
        screen->repaint();
        m_screens.push_back(std::move(screen));
    }
}

std::vector<TVideoScreen *> TfrmMain::Screens() const
{
    std::vector<TVideoScreen *> screens;
    for (const auto &screen : m_screens)
        screens.push_back(screen.get());
    return screens;
}

void TfrmMain::AddTrayIcon()
{
    // Without a notification area (a bare X server, some desktops) the station runs on without its
    // icon; the screens' context menu and the termination signals still end it.
    m_tray->Add(windowIcon(), TrayTip());
}

void TfrmMain::RemoveTrayIcon()
{
    m_tray->Remove();
}

void TfrmMain::WMTrayIcon(TrayIcon::Button)
{
    // Either button's release opens the menu at the cursor. The menu closes itself when the operator
    // clicks elsewhere, so the hidden form need not be brought to the front for it.
    m_pmnMain->popup(QCursor::pos());
}

void TfrmMain::AAboutExecute()
{
    m_showAbout();
}

void TfrmMain::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        m_AExit->trigger();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TfrmMain::contextMenuEvent(QContextMenuEvent *event)
{
    m_pmnMain->popup(event->globalPos());
    event->accept();
}
