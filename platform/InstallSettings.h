#pragma once

#include <QString>

// Installation-wide values shared by every program of one installation, kept in
// `<exe dir>/installation.ini` so that no key or password is built into the programs. A missing file or
// key gives the default that the suite has always used.
namespace InstallSettings {

QString filePath();

QString value(const QString &section, const QString &key, const QString &defaultValue);

// The key that camera and proxy passwords in camera files are protected with.
QString cameraPasswordKey();

// The user name and password a VKTP client (titles server, access-control server) logs in with until its
// owner sets its own.
QString vktpUserName();
QString vktpPassword();

// The passwords a new command button starts with, for the device and for its proxy.
QString commandButtonPassword();
QString commandButtonProxyPassword();

// The web addresses the about boxes link to: the product's page and the maker's home page.
QString productSiteAddress();
QString companySiteAddress();

// The system information tool the about boxes start; empty (the default) starts nothing.
QString systemInformationTool();

} // namespace InstallSettings
