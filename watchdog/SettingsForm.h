#pragma once

#include "WatchdogControls.h"
#include "WatchdogSettings.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// The watchdog's settings dialog, "Настройки Watchdog". It works on the settings it is given: they take
// the dialog's values only when it ends with OK, after the checks of the three texts.
class TfrmSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSettings(WatchdogSettings &settings, QWidget *parent = nullptr);

    // The controls take the settings; a number outside its field's range shows as the nearest bound.
    void FormShow();
    // The checks, then the settings take the values and the dialog closes with OK.
    void btnOkClick();
    void btbtnBrowseClick();
    void btnHelpClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void updateEnabled();
    bool refuse(const QString &text, QWidget *field);

    WatchdogSettings &m_settings;
    WatchdogControls m_controls;

    QCheckBox *chkLog;
    QSpinBox *seInterval;
    QLineEdit *edtPath;
    QPushButton *btbtnBrowse;
    QLineEdit *edtWindowName;
    QLineEdit *edtProcName;
    QCheckBox *chkRestartProgram;
    QSpinBox *seProgramCount;
    QCheckBox *chkRestartComp;
    QSpinBox *seCompCount;
    QCheckBox *chkMaxCpu;
    QComboBox *cmbMaxCpuTarget;
    QSpinBox *seMaxCpuUsage;
    QSpinBox *seMaxCpuCount;
    QCheckBox *chkPeriodical;
    QComboBox *cmbPeriodicalTarget;
    QButtonGroup *grpPeriodicalType;
    QRadioButton *rbEveryHour;
    QSpinBox *seEveryHour;
    QRadioButton *rbEveryDay;
    QSpinBox *seEveryDay;
    QRadioButton *rbEveryDayOfWeek;
    QComboBox *cmbEveryDayOfWeek;
    QRadioButton *rbEveryDayOfMonth;
    QSpinBox *seEveryDayOfMonth;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *btnHelp;
};

// Shows the dialog modally over the parent; true when it ended with OK (the settings then hold its values).
bool ShowSettingsDialog(WatchdogSettings &settings, QWidget *parent = nullptr);
