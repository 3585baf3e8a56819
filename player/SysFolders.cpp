/*
 * Completes the settings folder's path with one separator, leaving an empty path empty.
 */
#include "SysFolders.h"

#include "DesktopEntry.h"

QString TSpecialFolder::AppData()
{
    QString folder = XdgConfigHome();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
