/*
 * Opens the station's INI file anew for each read or write of one switch, holding no copy in
 * between.
 */
#include "StationSettings.h"

#include "ExeDir.h"
#include "IniFiles.h"

namespace {

const QString kSection = QStringLiteral("General");
const QString kStartWatchdog = QStringLiteral("StartWatchdog");

} // namespace

namespace StationSettings {

QString FileName()
{
    return ExePath(QStringLiteral("orbsen.ini"));
}

bool ReadStartWatchdog()
{
    IniFile ini(FileName());
    return ini.ReadBool(kSection, kStartWatchdog, false);
}

bool WriteStartWatchdog(bool on)
{
    IniFile ini(FileName());
    try {
        ini.WriteBool(kSection, kStartWatchdog, on);
    } catch (const EIniFileException &) {
        // Other exception types are not caught here and pass to the caller.
        return false;
    }
    return true;
}

} // namespace StationSettings
