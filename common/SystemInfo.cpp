/*
 * Turns the program's version, the machine's memory and the registered user into display texts.
 * The memory functions come in layers: the overload without arguments supplies the meminfo path,
 * the next one FormatByteSize, and the last one reads and formats. No figure is kept between
 * calls, so total and free memory come from separate reads. The registry getters meet in
 * registeredValue, which picks the key.
 */
#include "SystemInfo.h"

#include "RegistryStore.h"
#include "SystemFacts.h"
#include "WinVersion.h"
#include "util/FilesUtils.h"

QString GetModuleName()
{
    return RunningProgramPath();
}

std::unique_ptr<TVersionInfo> CreateAppVersionInfo()
{
    return std::make_unique<TVersionInfo>(GetModuleName());
}

QString VersionToText(const TVersionNumber &version)
{
    QString text = QStringLiteral("%1.%2.%3.%4").arg(version.Major).arg(version.Minor).arg(version.Release).arg(version.Build);
    if (version.Flags & VS_FF_DEBUG)
        text += QStringLiteral(" Debug Build");
    if (version.Flags & VS_FF_PRERELEASE)
        text += QStringLiteral(" Prerelease Build");
    if (version.Flags & VS_FF_PRIVATEBUILD)
        text += QStringLiteral(" Private Build");
    if (version.Flags & VS_FF_SPECIALBUILD)
        text += QStringLiteral(" Special Build");
    return text;
}

QString GetTotalMemoryText(const QString &meminfoPath, ByteSizeFormatter format)
{
    const std::optional<PhysicalMemory> memory = ReadPhysicalMemory(meminfoPath);
    return format(memory ? memory->totalBytes : 0);
}

QString GetFreeMemoryText(const QString &meminfoPath, ByteSizeFormatter format)
{
    const std::optional<PhysicalMemory> memory = ReadPhysicalMemory(meminfoPath);
    return format(memory ? memory->availableBytes : 0);
}

QString GetTotalMemoryText(const QString &meminfoPath)
{
    return GetTotalMemoryText(meminfoPath, FormatByteSize);
}

QString GetFreeMemoryText(const QString &meminfoPath)
{
    return GetFreeMemoryText(meminfoPath, FormatByteSize);
}

QString GetTotalMemoryText()
{
    return GetTotalMemoryText(kProcMeminfoPath);
}

QString GetFreeMemoryText()
{
    return GetFreeMemoryText(kProcMeminfoPath);
}

namespace {

QString registeredValue(const RegistryStore &store, const QString &name)
{
    // The system family is asked on each call and just one key is tried, so a value under the
    // other key is not found.
    const QString key = IsWindowsNT() ? QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion")
                                      : QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    return store.ReadString(key, name).value_or(QString());
}

} // namespace

QString GetRegisteredOwner(const RegistryStore &store)
{
    return registeredValue(store, QStringLiteral("RegisteredOwner"));
}

QString GetRegisteredOrganization(const RegistryStore &store)
{
    return registeredValue(store, QStringLiteral("RegisteredOrganization"));
}

QString GetRegisteredOwner()
{
    // The temporary store lives until the call has returned, so it can be passed by reference.
    return GetRegisteredOwner(RegistryStore());
}

QString GetRegisteredOrganization()
{
    return GetRegisteredOrganization(RegistryStore());
}
