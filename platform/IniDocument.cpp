/*
 * Parses INI text into a preamble and a list of sections, each a list of lines, and joins them
 * again for writing. Every line keeps its original text beside the parsed key and value: lookups
 * use the parsed parts, while output uses the text, so an edit changes only the lines it touches.
 * Lookups take the first match in file order, and all of them go through the same case-blind name
 * comparison.
 */
#include "IniDocument.h"

#include "Cp1251.h"
#include "RegularFile.h"

namespace {

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The profile functions trim blanks and tabs, nothing else.
QString trimBlanks(QStringView text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin).toString();
}

} // namespace

// " Port = 80 " keeps its text and gets key "Port" and value "80". The first "=" divides the line,
// so "a=b=c" has value "b=c". Comments and lines without "=" keep an empty key, which the searches
// skip.
IniDocument::Line IniDocument::parseLine(const QString &text)
{
    Line line{text, {}, {}};
    if (trimBlanks(text).startsWith(QLatin1Char(';')))
        return line;
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    if (eq < 0)
        return line;
    line.key = trimBlanks(QStringView(text).left(eq));
    line.value = trimBlanks(QStringView(text).mid(eq + 1));
    return line;
}

// Builds the header from the trimmed name, so " Main " is written as "[Main]".
IniDocument::Section IniDocument::newSection(const QString &name)
{
    const QString trimmed = trimBlanks(name);
    return Section{trimmed, QLatin1Char('[') + trimmed + QLatin1Char(']'), {}};
}

IniDocument IniDocument::fromBytes(const QByteArray &cp1251)
{
    IniDocument doc;
    const QString text = fromCp1251(cp1251);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Points into m_sections, where push_back may move the elements; it is therefore set anew
    // after every insertion.
    Section *current = nullptr;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // The split leaves one empty piece after the final line end.
        if (i == lines.size() - 1 && line.isEmpty())
            break;
        const QString trimmed = trimBlanks(line);
        if (trimmed.startsWith(QLatin1Char('['))) {
            // The name ends at the first "]" and the rest stays in the header only: "[Main] ; x"
            // is section "Main". Without a "]" the line is treated as ordinary text.
            const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
            if (close > 0) {
                doc.m_sections.push_back(Section{trimBlanks(QStringView(trimmed).mid(1, close - 1)), line, {}});
                current = &doc.m_sections.back();
                continue;
            }
        }
        if (current)
            current->lines.push_back(parseLine(line));
        else
            doc.m_preamble.append(line);
    }
    return doc;
}

// Every line gets CR LF, so LF files change their line ends and a last line without one gains it.
QByteArray IniDocument::toBytes() const
{
    QString text;
    for (const QString &line : m_preamble)
        text += line + QLatin1String("\r\n");
    for (const Section &section : m_sections) {
        text += section.header + QLatin1String("\r\n");
        for (const Line &line : section.lines)
            text += line.text + QLatin1String("\r\n");
    }
    return toCp1251(text);
}

IniDocument::Section *IniDocument::findSection(const QString &name)
{
    for (Section &s : m_sections)
        if (sameName(s.name, name))
            return &s;
    return nullptr;
}

// The shared search modifies nothing, so the const form can borrow it.
const IniDocument::Section *IniDocument::findSection(const QString &name) const
{
    return const_cast<IniDocument *>(this)->findSection(name);
}

// Only the first section of that name is searched; a key present just in a later section of the
// same name is not found.
std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return std::nullopt;
    for (const Line &line : s->lines)
        if (!line.key.isEmpty() && sameName(line.key, key))
            return line.value;
    return std::nullopt;
}

QString IniDocument::readString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const std::optional<QString> stored = value(section, key);
    if (!stored)
        return defaultValue;
    QString v = *stored;
    // The length check keeps a lone quote from counting as both ends. Only one pair goes: ""a""
    // becomes "a" with its inner quotes.
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    // Cut after the quotes are gone, so they do not count towards the limit.
    if (v.size() > kMaxValueLength)
        v.truncate(kMaxValueLength);
    return v;
}

void IniDocument::writeString(const QString &section, const QString &key, const QString &value)
{
    // A value cannot span lines in the file; line breaks are the caller's to encode.
    QString clean = value;
    // Each character becomes its own blank, so a CR LF pair leaves two.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString text = trimBlanks(key) + QLatin1Char('=') + clean;

    Section *s = findSection(section);
    if (!s) {
        m_sections.push_back(newSection(section));
        // Taken after the insertion, which may have moved all sections and made earlier pointers
        // invalid.
        s = &m_sections.back();
    }
    for (Line &line : s->lines) {
        if (!line.key.isEmpty() && sameName(line.key, key)) {
            // The whole line is replaced, so the key takes the caller's spelling. Parsing the new
            // text keeps the stored value trimmed, the same as it would be after a reload.
            line = parseLine(text);
            return;
        }
    }
    // After the last non-blank line, so blank lines that separate sections stay at the end.
    auto insertAt = s->lines.end();
    // With lines "a=1", "", "" the position moves from 3 back to 1 and the new key follows "a=1".
    // In a section of blank lines only it goes right below the header.
    while (insertAt != s->lines.begin() && trimBlanks((insertAt - 1)->text).isEmpty())
        --insertAt;
    s->lines.insert(insertAt, parseLine(text));
}

// Removes the first match only; a duplicate further down then becomes the value that is read. The
// result tells the caller whether anything changed.
bool IniDocument::deleteKey(const QString &section, const QString &key)
{
    Section *s = findSection(section);
    if (!s)
        return false;
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (!it->key.isEmpty() && sameName(it->key, key)) {
            s->lines.erase(it);
            return true;
        }
    }
    return false;
}

// The section's comments and blank lines go with it. The return directly after erase matters, as
// the iterator is no longer valid.
bool IniDocument::eraseSection(const QString &section)
{
    for (auto it = m_sections.begin(); it != m_sections.end(); ++it) {
        if (sameName(it->name, section)) {
            m_sections.erase(it);
            return true;
        }
    }
    return false;
}

bool IniDocument::hasSection(const QString &section) const
{
    return findSection(section) != nullptr;
}

QStringList IniDocument::sections() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names.append(s.name);
    return names;
}

// In file order and with the file's spelling; duplicate keys are listed as often as they occur.
QStringList IniDocument::keys(const QString &section) const
{
    QStringList names;
    if (const Section *s = findSection(section))
        for (const Line &line : s->lines)
            if (!line.key.isEmpty())
                names.append(line.key);
    return names;
}

QStringList IniDocument::sectionValues(const QString &section) const
{
    QStringList pairs;
    if (const Section *s = findSection(section))
        for (const Line &line : s->lines)
            if (!line.key.isEmpty())
                pairs.append(line.key + QLatin1Char('=') + line.value);
    return pairs;
}

// An existing empty file gives an empty document, which differs from the nothing returned for a
// file that cannot be read.
std::optional<IniDocument> ReadIniDocument(const QString &fileName)
{
    QByteArray bytes;
    if (!ReadRegularFile(fileName, kMaxIniFileBytes, &bytes))
        return std::nullopt;
    return IniDocument::fromBytes(bytes);
}
