#include "SysFolders.h"

#include <QDir>

QString TSpecialFolder::AppData()
{
    // The base-directory rules ignore a relative setting.
    QString folder = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (folder.isEmpty() || QDir::isRelativePath(folder)) {
        const QString home = qEnvironmentVariable("HOME");
        folder = home.isEmpty() || QDir::isRelativePath(home) ? QString() : home + QStringLiteral("/.config");
    }
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}
