#pragma once

#include "pages/ConfigPage.h"
#include "WatchdogControls.h"
#include "WatchdogSettings.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;

// The station settings page of the tree's "Настройки" node: whether the desktop starts the station at
// log-on (the autostart entry), whether the station starts the watchdog (orbsen.ini), and the watchdog's
// checks and restarts (watchdog.ini, with the fixed description of the station it supervises). Every
// showing reads the three stores again; only "Сохранить" writes them.
class TfrmSettings final : public TConfigPage
{
    Q_OBJECT

public:
    explicit TfrmSettings(QWidget *parent = nullptr);
    ~TfrmSettings() override;

    // Reads watchdog.ini, then the autostart entry and orbsen.ini, and sets the controls one after the
    // other; a check box or radio button that this changes runs its enabling rule as a click would.
    void FormShow();
    // "Сохранить": the controls into the settings, then watchdog.ini, then the autostart entry and
    // orbsen.ini. Each store that cannot be written is reported; true when all three were.
    bool btbtnSaveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadSettingsWatchDog();
    void LoadSettings();
    bool SaveSettingsWatchDog();
    bool SaveSettings();
    void showSaveFailure();

    // The enabling rules of the rule boxes and of the periodic radio buttons.
    void restartProgramClick(bool checked);
    void restartCompClick(bool checked);
    void maxCpuUsageClick(bool checked);
    void periodicalRestartClick(bool checked);
    void periodicalTypeClick(int type);

    // The values shown and written: watchdog.ini's keys as last read or saved, and the two start flags.
    WatchdogSettings m_watchdog;
    bool m_autostart = false;
    bool m_startWatchdog = false;

    QPushButton *m_btbtnSave;
    QTabWidget *m_pgctrlSettings;
    QCheckBox *m_chkbxAutostart;
    QCheckBox *m_chkbxStartWatchdog;
    WatchdogControls m_controls;
    QRadioButton *m_rdbtnEveryHour;
    QRadioButton *m_rdbtnEveryDay;
    QRadioButton *m_rdbtnEveryDayOfWeek;
    QRadioButton *m_rdbtnEveryDayOfMonth;
    QLabel *m_lblProgramRequests;
    QLabel *m_lblCompRequests;
    QLabel *m_lblCpuUsage;
    QLabel *m_lblPercentFor;
    QLabel *m_lblCpuRequests;
    QLabel *m_lblHours;
    QLabel *m_lblDays;
    QLabel *m_lblDayOfMonth;
};
