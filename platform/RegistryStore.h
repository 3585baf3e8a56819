#pragma once

#include <QString>

#include <optional>

// The few registry values the suite reads and writes, kept in a small INI file of our own
// (`<exe dir>/registry.ini` by default). A key is named by its full path, root included, for example
// "HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Product"; names of keys and values are compared without regard to
// case, as the registry does. Values are stored as a .reg file shows them: a DWORD as dword:0000002a,
// a string in double quotes, so a value of the wrong kind reads as missing.
class RegistryStore
{
public:
    // The store beside the running program.
    RegistryStore();
    explicit RegistryStore(QString fileName);

    static QString DefaultFileName();
    const QString &FileName() const { return m_fileName; }

    // False when the store cannot be written (for example a read-only folder) or when a name or text
    // cannot be kept in one line of the file.
    bool WriteDword(const QString &keyPath, const QString &valueName, quint32 value);
    bool WriteString(const QString &keyPath, const QString &valueName, const QString &value);

    std::optional<quint32> ReadDword(const QString &keyPath, const QString &valueName) const;
    std::optional<QString> ReadString(const QString &keyPath, const QString &valueName) const;

    // Whether the key is there (with or without values), and whether a value of any kind is.
    bool KeyExists(const QString &keyPath) const;
    bool ValueExists(const QString &keyPath, const QString &valueName) const;

private:
    bool writeRaw(const QString &keyPath, const QString &valueName, const QString &stored);
    std::optional<QString> readRaw(const QString &keyPath, const QString &valueName) const;

    QString m_fileName;
};
