/*
 * Reads registry values as text, fetches the registered owner and organisation that way, and
 * formats byte counts with English units. The owner and organisation share one helper that picks
 * the key for the Windows family and turns a read failure into an empty text.
 */
#include "SysInfo.h"

#include "OSInfo.h"
#include "RegistryStore.h"
#include "util/ByteSizeText.h"

namespace {

const QString kNTCurrentVersionKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
const QString k9xCurrentVersionKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion");

QString registrationText(const RegistryStore &store, bool windowsNT, const QString &valueName)
{
    // ReadRegistryText throws for a value that is neither text nor DWORD; here that counts as no
    // registration. Other exceptions pass through.
    try {
        return ReadRegistryText(store, windowsNT ? kNTCurrentVersionKey : k9xCurrentVersionKey, valueName);
    } catch (const ESysInfo &) {
        return {};
    }
}

} // namespace

QString ReadRegistryText(const RegistryStore &store, const QString &keyPath, const QString &valueName)
{
    if (const std::optional<QString> text = store.ReadString(keyPath, valueName))
        return *text;
    if (const std::optional<quint32> number = store.ReadDword(keyPath, valueName))
        return QString::number(*number);
    // Reached only when both reads gave nothing. A value that exists all the same is of another
    // kind, while a missing one falls through to the empty text.
    if (store.ValueExists(keyPath, valueName))
        throw ESysInfo(QStringLiteral("Unsupported registry type"));
    return {};
}

QString TSysInfo::RegisteredOwner(const RegistryStore &store, bool windowsNT)
{
    return registrationText(store, windowsNT, QStringLiteral("RegisteredOwner"));
}

QString TSysInfo::RegisteredOrganization(const RegistryStore &store, bool windowsNT)
{
    return registrationText(store, windowsNT, QStringLiteral("RegisteredOrganization"));
}

QString FormatByteSizeEn(qint64 bytes)
{
    return ByteSizeText(bytes, {" Byte", " KByte", " MByte", " Gbyte", " TByte"});
}

