#pragma once

#include "TrayIcon.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class GlobalHotKeys;
class MonitorList;
class QAction;
class QMenu;
class TSingleRun;
class TVideoScreen;

// What the main form reaches outside itself. Empty members take the real ones; tests give fakes.
struct MainFormServices
{
    MonitorList *monitors = nullptr;  // the window system's monitors
    GlobalHotKeys *hotKeys = nullptr;  // the window system's hot keys
    TrayIcon *tray = nullptr;          // the desktop's notification area (not owned)
    std::function<void()> showAbout;   // ShowAboutBox
};

// The station's main form. It is never shown: the station's user interface is its tray icon, the menu
// that the icon and every screen share, and the screens. Its native window exists all the same, titled
// StationTitle from the form's construction on (before the splash), so that the watchdog finds the
// station by that title and gets its answer also while the station starts.
class TfrmMain : public QWidget
{
    Q_OBJECT

public:
    // Owns the single-instance guard from now on (unregistered when the form goes).
    explicit TfrmMain(std::unique_ptr<TSingleRun> singleRun, const MainFormServices &services = {});
    // The screens go first (their views close their cameras' scenes and join their threads), then the
    // tray icon and the single-instance guard.
    ~TfrmMain() override;

    // What the form does once made: the icon-title font, the single-instance registration, the tray icon
    // and the screens of <exe dir>/cfg/Screens. Separate from the constructor so that the program can
    // listen to ExitRequested first: loading lets pending events through.
    void FormCreate();

    QMenu *pmnMain() const { return m_pmnMain; }
    QAction *pmniAbout() const { return m_pmniAbout; }
    QAction *pmniExit() const { return m_pmniExit; }
    QAction *AAbout() const { return m_AAbout; }
    QAction *AExit() const { return m_AExit; }

    // The tray's tip: "KestrolVane® Orbisentry".
    static QString TrayTip();
    TrayIcon *Tray() const { return m_tray; }
    TSingleRun *SingleRun() const { return m_singleRun.get(); }

    // <exe dir>/cfg/Screens, each part found without regard to case; empty when there is none.
    static QString ScreensFolder();
    // Makes a screen of every "*.sc" file of the folder (letter case aside) in NTFS order, hidden entries
    // and folders left out, letting pending events through before each. A screen marked ShowOnStartUp is
    // made live and shown with the form's menu as its context menu; any other is freed again, so it
    // holds no hot key. Nothing happens for an empty name or a folder that is not there.
    void LoadScreens(const QString &folder);
    // The live screens, in the order they were loaded.
    std::vector<TVideoScreen *> Screens() const;

    void AddTrayIcon();
    void RemoveTrayIcon();

signals:
    // AExit ran: the station is to end.
    void ExitRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void WMTrayIcon(TrayIcon::Button button);
    void AAboutExecute();

    std::unique_ptr<TSingleRun> m_singleRun;
    MonitorList *m_monitors;
    GlobalHotKeys *m_hotKeys;
    std::function<void()> m_showAbout;
    std::unique_ptr<TrayIcon> m_ownTray;
    TrayIcon *m_tray = nullptr;
    QMenu *m_pmnMain = nullptr;
    QAction *m_pmniAbout = nullptr;
    QAction *m_pmniExit = nullptr;
    QAction *m_AAbout = nullptr;
    QAction *m_AExit = nullptr;
    std::vector<std::unique_ptr<TVideoScreen>> m_screens;
};
