#pragma once

#include "WatchdogFormValues.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QSpinBox;

// The controls of the watchdog's checks and restarts on a form (the watchdog's settings dialog, the
// configurator's station settings page): each form makes and lays out its own widgets and names them
// here, so that both show and take the values alike.
struct WatchdogControls
{
    QCheckBox *log = nullptr;
    QSpinBox *interval = nullptr;
    QCheckBox *restartProgram = nullptr;
    QSpinBox *programCount = nullptr;
    QCheckBox *restartComp = nullptr;
    QSpinBox *compCount = nullptr;
    QCheckBox *cpuRule = nullptr;
    QComboBox *cpuTarget = nullptr;
    QSpinBox *maxCpuUsage = nullptr;
    QSpinBox *maxCpuUsageCount = nullptr;
    QCheckBox *periodical = nullptr;
    QComboBox *periodicalTarget = nullptr;
    QButtonGroup *periodicalType = nullptr;  // the four radio buttons, ids 1 to 4
    QSpinBox *everyHour = nullptr;
    QSpinBox *everyDay = nullptr;
    QComboBox *everyDayOfWeek = nullptr;
    QSpinBox *everyDayOfMonth = nullptr;

    // The number fields get their ranges, the lists their entries ("Программу", "Компьютер"; the
    // weekdays from "Понедельник").
    void Prepare() const;

    // What a form does with a type outside 1 to 4: select no radio button, or leave the selection.
    enum class OtherType { NoButton, KeepButton };
    // The controls take the values, one after the other in the order the forms list them (so that a
    // form whose rules follow each change sees them in that order).
    void Show(const WatchdogFormValues &values, OtherType otherType) const;
    WatchdogFormValues Values() const;
};
