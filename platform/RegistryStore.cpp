/*
 * Keeps typed values in an INI file: the key path is the section, the value name is the key, and
 * the stored text itself marks the type. The write methods encode a value and pass it to writeRaw;
 * the read methods decode what readRaw returns and give nothing when the mark is that of another
 * type. Names go through the same check on both ways, so a name that cannot be written is not
 * looked up either.
 */
#include "RegistryStore.h"

#include "ExeDir.h"
#include "IniFiles.h"

namespace {

const QString kDwordPrefix = QStringLiteral("dword:");

// A name must stay one INI key and a key path one section header; "=" would split the key from its value.
bool isStorableName(const QString &name)
{
    // The last test refuses blanks at either end. Backslashes pass, so a path with several levels
    // remains one section name.
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('=')) && !name.contains(QLatin1Char('\n'))
        && !name.contains(QLatin1Char('\r')) && !name.contains(QLatin1Char(']'))
        && name.trimmed() == name;
}

bool isStorableText(const QString &text)
{
    // A line break would spread the value over two lines of the file. Double quotes inside are
    // allowed, since reading takes off only the outermost pair.
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

}  // namespace

RegistryStore::RegistryStore() : m_fileName(DefaultFileName()) {}

RegistryStore::RegistryStore(QString fileName) : m_fileName(std::move(fileName)) {}

QString RegistryStore::DefaultFileName()
{
    return ExePath(QStringLiteral("registry.ini"));
}

bool RegistryStore::WriteDword(const QString &keyPath, const QString &valueName, quint32 value)
{
    // Padded to eight hexadecimal digits: 255 is stored as dword:000000ff.
    return writeRaw(keyPath, valueName, kDwordPrefix + QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0')));
}

bool RegistryStore::WriteString(const QString &keyPath, const QString &valueName, const QString &value)
{
    if (!isStorableText(value))
        return false;
    // An empty value is stored as two quotes, so it reads back as an empty string and not as a
    // missing value.
    return writeRaw(keyPath, valueName, QLatin1Char('"') + value + QLatin1Char('"'));
}

std::optional<quint32> RegistryStore::ReadDword(const QString &keyPath, const QString &valueName) const
{
    const std::optional<QString> stored = readRaw(keyPath, valueName);
    if (!stored || !stored->startsWith(kDwordPrefix, Qt::CaseInsensitive))
        return std::nullopt;
    const QString digits = stored->mid(kDwordPrefix.size());
    // Shorter numbers are accepted, so dword:ff reads as 255.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}

std::optional<QString> RegistryStore::ReadString(const QString &keyPath, const QString &valueName) const
{
    const std::optional<QString> stored = readRaw(keyPath, valueName);
    // A lone double quote both starts and ends with the mark; the size test keeps it from passing
    // as an empty string.
    if (!stored || stored->size() < 2 || !stored->startsWith(QLatin1Char('"')) || !stored->endsWith(QLatin1Char('"')))
        return std::nullopt;
    return stored->mid(1, stored->size() - 2);
}

bool RegistryStore::writeRaw(const QString &keyPath, const QString &valueName, const QString &stored)
{
    // Checked before the file is opened, so a refused name leaves it untouched.
    if (!isStorableName(keyPath) || !isStorableName(valueName))
        return false;
    try {
        IniFile file(m_fileName);
        file.WriteString(keyPath, valueName, stored);
        return true;
    } catch (const EIniFileException &) {
        return false;
    }
}

bool RegistryStore::KeyExists(const QString &keyPath) const
{
    if (!isStorableName(keyPath))
        return false;
    const std::optional<IniDocument> document = ReadIniDocument(m_fileName);
    return document && document->hasSection(keyPath);
}

bool RegistryStore::ValueExists(const QString &keyPath, const QString &valueName) const
{
    // The type mark is not looked at, so this can be true for a value that neither ReadDword nor
    // ReadString can decode.
    return readRaw(keyPath, valueName).has_value();
}

std::optional<QString> RegistryStore::readRaw(const QString &keyPath, const QString &valueName) const
{
    if (!isStorableName(keyPath) || !isStorableName(valueName))
        return std::nullopt;
    // The values as they stand in the file: the INI class's reads would drop the quotes that mark a string.
    const std::optional<IniDocument> document = ReadIniDocument(m_fileName);
    return document ? document->value(keyPath, valueName) : std::nullopt;
}
