#pragma once

#include "MainForm.h"

#include <QString>

#include <functional>

// What the station's start-up reaches outside itself. Empty members take the real ones; tests put fakes
// in to see the order of the steps and where the start-up ends.
struct StationStartup
{
    // Starts the watchdog when orbsen.ini says so and none runs (LaunchWatchdog).
    std::function<void()> launchWatchdog;
    // The Windows version code the version gate judges (DetectWindowsVersion: 0 on Linux).
    std::function<quint8()> windowsVersion;
    // The splash window, shown until its time is up (ShowSplash).
    std::function<void()> showSplash;
    MainFormServices formServices;
    // Runs the event loop until the station is told to end (QApplication::exec).
    std::function<int()> runLoop;
    // Told of the main form once its screens are loaded, before the loop runs.
    std::function<void(TfrmMain &)> started;
};

// The single-instance object's name.
QString StationMappingName();
// The version gate's message and its title.
QString OldWindowsText();
QString OldWindowsTitle();
// The version gate: Windows 2000 and later (codes above 20) and a version the detection does not know
// (0, as on Linux) start; codes 1 to 20 do not.
bool WindowsVersionStarts(quint8 code);

// Before the application object: the JPEG codec, the system's regional settings, the Windows version.
void InitStationUnits();

// The station from its single-instance check on, in a running application: a second instance ends at
// once; then the watchdog check, the version gate, the hidden main form (its window titled for the
// watchdog from here on), the application title, the splash, and the main form's tray icon and screens;
// then the loop, until AExit, SIGTERM or SIGINT. The screens and the main form are gone when it
// returns. The program's exit code.
int StationMain(const StationStartup &startup = {});
