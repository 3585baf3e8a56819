/*
 * Stores typed values as text on top of string reads and writes that the two file classes supply.
 * IniFile works straight on the file: a read loads it again and a change writes it out whole,
 * unless a held document stands in for the file. MemIniFile loads once, edits in memory and
 * reaches the disk only through UpdateFile. Both leave parsing and editing to IniDocument and
 * report a failed write with EIniFileException.
 */
#include "IniFiles.h"

#include "AtomicFile.h"
#include "Cp1251.h"


CustomIniFile::CustomIniFile(QString fileName) : m_fileName(std::move(fileName)) {}

CustomIniFile::~CustomIniFile() = default;

// The date and time methods, reading and writing alike, take their formats from here, so an
// override changes both directions together.
FormatSettings CustomIniFile::formatSettings() const
{
    return FormatSettings::fromLocale();
}

// A missing key reaches the conversion as empty text, so the default is applied in one place.
int CustomIniFile::ReadInteger(const QString &section, const QString &key, int defaultValue)
{
    return StrToIntDef(ReadString(section, key, QString()), defaultValue);
}

void CustomIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

// Any number but 0 counts as true, so a stored 2 or -1 does too. The default travels through the
// integer read as 1 or 0.
bool CustomIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue)
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void CustomIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// The default is returned whenever the conversion refuses the text; the dates and times below
// follow the same pattern.
double CustomIniFile::ReadFloat(const QString &section, const QString &key, double defaultValue)
{
    double value = 0;
    return TryStrToFloat(ReadString(section, key, QString()), &value) ? value : defaultValue;
}

void CustomIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    WriteString(section, key, FloatToStrGeneral(value, formatSettings().decimalSeparator));
}

QDate CustomIniFile::ReadDate(const QString &section, const QString &key, const QDate &defaultValue)
{
    QDate value;
    return TryStrToDate(ReadString(section, key, QString()), formatSettings(), &value) ? value : defaultValue;
}

void CustomIniFile::WriteDate(const QString &section, const QString &key, const QDate &value)
{
    WriteString(section, key, DateToStr(value, formatSettings()));
}

QDateTime CustomIniFile::ReadDateTime(const QString &section, const QString &key, const QDateTime &defaultValue)
{
    QDateTime value;
    return TryStrToDateTime(ReadString(section, key, QString()), formatSettings(), &value) ? value : defaultValue;
}

void CustomIniFile::WriteDateTime(const QString &section, const QString &key, const QDateTime &value)
{
    WriteString(section, key, DateTimeToStr(value, formatSettings()));
}

QTime CustomIniFile::ReadTime(const QString &section, const QString &key, const QTime &defaultValue)
{
    QTime value;
    return TryStrToTime(ReadString(section, key, QString()), formatSettings(), &value) ? value : defaultValue;
}

void CustomIniFile::WriteTime(const QString &section, const QString &key, const QTime &value)
{
    WriteString(section, key, TimeToStr(value, formatSettings()));
}

// Works from the list of names, so a derived class gets it from ReadSections alone.
bool CustomIniFile::SectionExists(const QString &section)
{
    return ReadSections().contains(section, Qt::CaseInsensitive);
}

bool CustomIniFile::ValueExists(const QString &section, const QString &key)
{
    return ReadSection(section).contains(key, Qt::CaseInsensitive);
}

// ---------------------------------------------------------------------------------------------------

IniFile::IniFile(QString fileName) : CustomIniFile(std::move(fileName)) {}

// From here on reads and writes use the given document and leave the file alone; a null pointer
// returns to the file. Ownership is shared, so other holders of the pointer see every change made
// here.
void IniFile::HoldIn(std::shared_ptr<IniDocument> content)
{
    m_held = std::move(content);
}

// Without a held document each call reads the file again and so sees what others have written. A
// file that cannot be read counts as empty. The reference is to a member that the next call
// overwrites, so callers use it at once or copy it.
const IniDocument &IniFile::document()
{
    if (m_held)
        return *m_held;
    m_document = ReadIniDocument(FileName()).value_or(IniDocument());
    return m_document;
}

void IniFile::save(const IniDocument &changed)
{
    // Assigns to the shared object instead of replacing the pointer, which keeps the other holders
    // on the same content.
    if (m_held) {
        *m_held = changed;
        m_lastError = 0;
        return;
    }
    // Writing comes first: if it throws, m_document keeps its earlier content.
    writeFile(changed);
    m_document = changed;
}

void IniFile::writeFile(const IniDocument &content)
{
    int error = 0;
    if (!WriteFileAtomically(FileName(), content.toBytes(), &error)) {
        // Stored before the throw, because the exception carries only the message and not the
        // error code.
        m_lastError = error;
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(FileName()));
    }
    m_lastError = 0;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue)
{
    return document().readString(section, key, defaultValue);
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // The edit is made on a copy, so a failed save leaves neither the held document nor m_document
    // half changed.
    IniDocument changed = document();
    changed.writeString(section, key, value);
    save(changed);
}

QStringList IniFile::ReadSection(const QString &section)
{
    return document().keys(section);
}

QStringList IniFile::ReadSections()
{
    return document().sections();
}

QStringList IniFile::ReadSectionValues(const QString &section)
{
    return document().sectionValues(section);
}

void IniFile::EraseSection(const QString &section)
{
    IniDocument changed = document();
    // Nothing is written when the section was not there, so such a call cannot fail on a read-only
    // file.
    if (changed.eraseSection(section))
        save(changed);
}

void IniFile::DeleteKey(const QString &section, const QString &key)
{
    IniDocument changed = document();
    if (changed.deleteKey(section, key))
        save(changed);
}

// Asks the document for the key directly, without building the list of keys the base version
// searches.
bool IniFile::ValueExists(const QString &section, const QString &key)
{
    return document().value(section, key).has_value();
}

// ---------------------------------------------------------------------------------------------------

MemIniFile::MemIniFile(QString fileName) : CustomIniFile(std::move(fileName))
{
    // An object without a file name starts empty and can be filled through SetStrings.
    if (!FileName().isEmpty())
        m_document = ReadIniDocument(FileName()).value_or(IniDocument());
}

// Replaces the whole content, unsaved edits included. Going through the bytes of a file gives the
// lines the same parsing and the same character set as a loaded file.
void MemIniFile::SetStrings(const QStringList &lines)
{
    m_document = IniDocument::fromBytes(toCp1251(lines.join(QLatin1String("\r\n"))));
}

QStringList MemIniFile::GetStrings() const
{
    QString text = fromCp1251(m_document.toBytes());
    // The last line also ends in CR LF; left in place it would add an empty string to the list.
    // "[A]", "x=1" comes back as exactly two lines.
    if (text.endsWith(QLatin1String("\r\n")))
        text.chop(2);
    // Splitting an empty text would give a list with one empty string, not an empty list.
    return text.isEmpty() ? QStringList() : text.split(QLatin1String("\r\n"));
}

QString MemIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue)
{
    return m_document.readString(section, key, defaultValue);
}

void MemIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    m_document.writeString(section, key, value);
}

QStringList MemIniFile::ReadSection(const QString &section)
{
    return m_document.keys(section);
}

QStringList MemIniFile::ReadSections()
{
    return m_document.sections();
}

QStringList MemIniFile::ReadSectionValues(const QString &section)
{
    return m_document.sectionValues(section);
}

void MemIniFile::EraseSection(const QString &section)
{
    m_document.eraseSection(section);
}

void MemIniFile::DeleteKey(const QString &section, const QString &key)
{
    m_document.deleteKey(section, key);
}

// The edits stay in memory when the write fails, so the call can be repeated.
void MemIniFile::UpdateFile()
{
    if (!WriteFileAtomically(FileName(), m_document.toBytes()))
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(FileName()));
}

bool MemIniFile::ValueExists(const QString &section, const QString &key)
{
    return m_document.value(section, key).has_value();
}
