#pragma once

#include <QString>

// The station's own settings file, <exe dir>/orbsen.ini. The station reads it when it starts; the
// configurator's settings page reads and writes it.
namespace StationSettings {

// <exe dir>/orbsen.ini.
QString FileName();

// [General] StartWatchdog by the INI class's own Boolean rule: any number other than 0 is on; a missing
// file or key, or a value that is no number, is off.
bool ReadStartWatchdog();
// Writes [General] StartWatchdog as 1 or 0, keeping the rest of the file; false when the file cannot be
// written (it is then left as it was).
bool WriteStartWatchdog(bool on);

} // namespace StationSettings
