#pragma once

#include "VersionInfo.h"

#include <QString>

#include <memory>

class RegistryStore;

// The running program's file, whole, from /proc/self/exe.
QString GetModuleName();
// The version block of the running program.
std::unique_ptr<TVersionInfo> CreateAppVersionInfo();

// "Major.Minor.Release.Build", then " Debug Build", " Prerelease Build", " Private Build" and
// " Special Build" for the flags 1, 2, 8 and $20, in that order.
QString VersionToText(const TVersionNumber &version);

// Total and available physical memory as byte-size texts (FormatByteSize unless another is given, as the
// calculator's English units); "0 Байт" (or the other's 0) when the meminfo file cannot be read.
using ByteSizeFormatter = QString (*)(qint64 bytes);
QString GetTotalMemoryText(const QString &meminfoPath, ByteSizeFormatter format);
QString GetFreeMemoryText(const QString &meminfoPath, ByteSizeFormatter format);
QString GetTotalMemoryText(const QString &meminfoPath);
QString GetFreeMemoryText(const QString &meminfoPath);
QString GetTotalMemoryText();
QString GetFreeMemoryText();

// The registered owner and organisation under the NT key when IsWindowsNT, else under the 9x key;
// empty when absent.
QString GetRegisteredOwner(const RegistryStore &store);
QString GetRegisteredOrganization(const RegistryStore &store);
QString GetRegisteredOwner();
QString GetRegisteredOrganization();
