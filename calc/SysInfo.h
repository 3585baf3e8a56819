#pragma once

#include <QString>

class RegistryStore;

// A registry value as text: a string as it is, a DWORD in decimal; empty when the key or the value is
// missing. A value of another kind raises ESysInfo. The key path includes its root
// ("HKEY_LOCAL_MACHINE\SOFTWARE\...").
QString ReadRegistryText(const RegistryStore &store, const QString &keyPath, const QString &valueName);

// The registered owner and organisation of the system, under the NT key on NT and the 9x key elsewhere
// (Linux included); empty on any failure.
class TSysInfo
{
public:
    static QString RegisteredOwner(const RegistryStore &store, bool windowsNT);
    static QString RegisteredOrganization(const RegistryStore &store, bool windowsNT);
};

// A byte count with English unit words: "Byte", "KByte", "MByte", "Gbyte", "TByte".
QString FormatByteSizeEn(qint64 bytes);

