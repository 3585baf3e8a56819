/*
 * Path and autostart file name are both built from StationProcessName, so a change there moves
 * them together.
 */
#include "StationDescription.h"

#include "ExeDir.h"

QString StationTitle()
{
    return QStringLiteral("KestrolVane Orbisentry");
}

QString StationProcessName()
{
    return QStringLiteral("orbsen");
}

QString StationPath()
{
    return ExePath(StationProcessName());
}

AutostartEntry StationAutostart()
{
    return {StationProcessName() + QStringLiteral(".desktop"), StationTitle(), StationPath()};
}
