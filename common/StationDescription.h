#pragma once

#include "Autostart.h"

#include <QString>

// How the other programs know the monitoring station: the configurator writes these values into the
// watchdog's settings, and the watchdog finds, ends and starts the station by them.

// "KestrolVane Orbisentry": the station's application title and the exact title of its hidden main
// window, by which the watchdog finds it.
QString StationTitle();
// The station's process name, "orbsen": the file name of its executable.
QString StationProcessName();
// The station's executable, <exe dir>/orbsen.
QString StationPath();
// The station's autostart entry: "orbsen.desktop" in the user's autostart folder, named by the station's
// title, starting StationPath().
AutostartEntry StationAutostart();
