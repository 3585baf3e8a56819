/*
 * Starts the companion program only if the setting allows it and the process table lacks it; the
 * setting comes first, so a disabled start never searches the table, and search and start use the
 * same absolute path.
 */
#include "LaunchWatchdog.h"

#include "ExeDir.h"
#include "Launcher.h"
#include "ProcessTable.h"
#include "StationSettings.h"

#include <QFileInfo>

QString WatchdogPath()
{
    return QFileInfo(ExePath(QStringLiteral("watchdog"))).absoluteFilePath();
}

void LaunchWatchdog(ProcessTable &table, Launcher &launcher)
{
    if (!StationSettings::ReadStartWatchdog())
        return;
    ProcessQuery query;
    query.fullPath = WatchdogPath();
    query.pathCase = Qt::CaseInsensitive;
    if (!FindProcesses(query, table).isEmpty())
        return;
    launcher.Start(WatchdogPath());
}

void LaunchWatchdog()
{
    LaunchWatchdog(ProcessTable::system(), Launcher::system());
}
