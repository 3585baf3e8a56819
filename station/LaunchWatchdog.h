#pragma once

#include <QString>

class Launcher;
class ProcessTable;

// <exe dir>/watchdog: the watchdog that the station starts.
QString WatchdogPath();

// Starts the watchdog when orbsen.ini's StartWatchdog is on and no process of this user runs that very
// file. The path is compared without regard to case, as the station always compared; a program of the
// same name elsewhere (Debian's own watchdog daemon, /usr/sbin/watchdog) is another program. The start
// goes without a shell; a start that fails is not reported.
void LaunchWatchdog(ProcessTable &table, Launcher &launcher);
// Over the machine's own process table and launcher.
void LaunchWatchdog();
