#pragma once

#include "AboutBox.h"
#include "SettingsForm.h"
#include "WatchdogCore.h"
#include "WatchdogSettings.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QSystemTrayIcon;

// What the main form leaves to its program: whether the desktop has a system tray, the settings file,
// the dialogs and the end of the program. Tests put their own in place.
struct MainFormOptions
{
    bool trayAvailable = false;
    QString settingsFile = WatchdogSettingsFile();
    std::function<bool(WatchdogSettings &settings, QWidget *owner)> settingsDialog = ShowSettingsDialog;
    std::function<void()> aboutBox = ShowAboutBox;
    // exit, not quit: a quit first asks the windows to close, and the main form refuses that.
    std::function<void()> quit = [] { QCoreApplication::exit(0); };
};

// The watchdog's main form "Watchdog": hidden while the program runs in the tray, with the menus, the
// tray icon and the two timers that drive the supervision (the check and the 500 ms periodic restart).
class TfrmMain : public QMainWindow
{
    Q_OBJECT
public:
    // The program's title, also the title of its error boxes.
    static const QString kApplicationTitle;

    // FormCreate: reads the settings file, logs the start and arms the check timer.
    TfrmMain(WatchdogServices services, MainFormOptions options, QWidget *parent = nullptr);
    ~TfrmMain() override;

    // Without a system tray the window is all the user has: it is shown at the start.
    void ShowAtStart();
    // Shows the window and brings it to the front (tray double click, "Развернуть").
    void ShowAndActivate();
    // "Настройки...": the dialog; after OK the settings are saved and take effect at once.
    void mniSettingsClick();
    // "Выход" and the system's request to end: "Watchdog stopped", then the program ends.
    void Exit();

    WatchdogCore &Core() { return *m_core; }
    QSystemTrayIcon *TrayIcon() const { return m_trayIcon; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenus();
    void armCheckTimer();
    // Hides the window when the tray icon can bring it back; otherwise only iconifies it.
    void putAway();

    MainFormOptions m_options;
    std::unique_ptr<WatchdogCore> m_core;
    QTimer *tmrMain;
    QTimer *tmrTime;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QMenu *m_trayMenu = nullptr;
    bool m_settingsOpen = false;
};
