#pragma once

#include "WatchdogSettings.h"

// The watchdog's checks and restarts as their controls hold them, the same in the watchdog's settings
// dialog and on the configurator's station settings page: check boxes, the two "Программу"/"Компьютер"
// lists, the periodic radio buttons and the number fields in their units and ranges.
struct WatchdogFormValues
{
    bool log = true;
    int intervalSeconds = 10;
    bool restartProgram = false;
    int programCount = 20;
    bool restartComp = false;
    int compCount = 20;
    bool cpuRule = false;           // "Перезапускать" at high processor load
    bool cpuRestartsProgram = false; // its list on "Программу" (else "Компьютер")
    int maxCpuUsage = 98;
    int maxCpuUsageCount = 20;
    bool periodical = false;        // "Перезапускать периодически:"
    bool periodicalRestartsProgram = false;
    int periodicalType = 1;         // the radio button 1 to 4 (hours, days, weekday, day of the month); 0 none
    int everyHour = 24;
    int everyDay = 1;
    int everyDayOfWeek = 1;         // the weekday list's entry, 0 = Monday
    int everyDayOfMonth = 1;

    bool operator==(const WatchdogFormValues &) const = default;
};

// What the controls show for the settings: a rule's box ticked when either of its switches is on, its
// list on "Программу" when the program's switch is, else "Компьютер"; the interval in whole seconds;
// every number at the nearest bound of its field's range (the weekday too, so that a stored day outside
// the week shows and is stored as Monday or Sunday); no radio button for a type outside 1 to 4.
WatchdogFormValues FormValues(const WatchdogSettings &settings);

// The settings with the controls' values stored, texts left as they are: the interval in milliseconds;
// a ticked rule switches on the side its list names and the other off, a cleared one switches both off
// (the load rule then keeps the threshold and count it had); the periodic type unchanged when no radio
// button is selected.
WatchdogSettings StoreFormValues(const WatchdogSettings &settings, const WatchdogFormValues &values);
