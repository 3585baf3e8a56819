/*
 * Looks up named settings in one INI file that sits beside the executable. Each getter hands a
 * fixed section, key and built-in default to value(), which does the reading, so a new setting
 * needs only another such getter. Nothing is kept between calls.
 */
#include "InstallSettings.h"

#include "ExeDir.h"
#include "IniFiles.h"

namespace InstallSettings {

QString filePath()
{
    return ExePath(QStringLiteral("installation.ini"));
}

QString value(const QString &section, const QString &key, const QString &defaultValue)
{
    // The object lives for this one lookup, and ReadString reads the file anew. An edited file
    // therefore takes effect at the next call without a restart, but a caller in a loop pays for a
    // file read each time.
    IniFile file(filePath());
    return file.ReadString(section, key, defaultValue);
}

QString cameraPasswordKey()
{
    return value(QStringLiteral("Security"), QStringLiteral("CameraPasswordKey"),
                 QStringLiteral("5A1C9E07B3D2486F0E9C7A15D3B8264E"));
}

QString vktpUserName()
{
    return value(QStringLiteral("VKTP"), QStringLiteral("UserName"), QStringLiteral("root"));
}

QString vktpPassword()
{
    return value(QStringLiteral("VKTP"), QStringLiteral("Password"), QStringLiteral("mulo"));
}

QString commandButtonPassword()
{
    return value(QStringLiteral("CommandButton"), QStringLiteral("Password"), QStringLiteral("kelvomat"));
}

QString commandButtonProxyPassword()
{
    return value(QStringLiteral("CommandButton"), QStringLiteral("ProxyPassword"), QStringLiteral("trindelux"));
}

QString productSiteAddress()
{
    return value(QStringLiteral("Links"), QStringLiteral("Site"), QStringLiteral("https://www.kestrolvane.example/orbisentry/"));
}

QString companySiteAddress()
{
    return value(QStringLiteral("Links"), QStringLiteral("CompanySite"), QStringLiteral("https://www.kestrolvane.example/"));
}

QString systemInformationTool()
{
    return value(QStringLiteral("Tools"), QStringLiteral("SystemInformation"), QString());
}

} // namespace InstallSettings
