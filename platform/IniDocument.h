#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The text of one INI file in memory, read and written by the rules of the platform's private-profile
// functions: section and key names compared without regard to case, the first match wins, blanks and
// tabs around names and values trimmed (no other character: a value may end in a no-break space), a
// new key appended at the end of its section, a new section at the end of the file, and every other
// line (comments, text before the first section, a section's header line) kept as it stands.
class IniDocument
{
public:
    // The longest value a read returns, in characters.
    static constexpr qsizetype kMaxValueLength = 65534;

    // File text in Windows-1251 with CR LF or LF line ends.
    static IniDocument fromBytes(const QByteArray &cp1251);
    QByteArray toBytes() const;

    // The stored value, trimmed, or nothing when the key is missing.
    std::optional<QString> value(const QString &section, const QString &key) const;

    // The value as a raw read returns it: trimmed, one pair of enclosing double quotes removed, at most
    // kMaxValueLength characters; the default when the key is missing.
    QString readString(const QString &section, const QString &key, const QString &defaultValue) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    bool deleteKey(const QString &section, const QString &key);
    bool eraseSection(const QString &section);

    bool hasSection(const QString &section) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;
    // "key=value" for every key of the section, values as stored.
    QStringList sectionValues(const QString &section) const;

    bool isEmpty() const { return m_sections.empty() && m_preamble.isEmpty(); }

private:
    struct Line
    {
        QString text;      // the line as it stands in the file
        QString key;       // trimmed key name; empty for comments and lines without "="
        QString value;     // trimmed value
    };
    struct Section
    {
        QString name;
        QString header;    // the header line as it stands in the file
        std::vector<Line> lines;
    };

    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    static Line parseLine(const QString &text);
    static Section newSection(const QString &name);

    QStringList m_preamble;
    std::vector<Section> m_sections;
};

// The most an INI-form configuration file may hold. The suite's own files are a few kilobytes; a bigger
// file would only cost seconds and memory at every read, so it reads as a file that cannot be read.
inline constexpr qint64 kMaxIniFileBytes = 1024 * 1024;

// The content of an INI-form file, read and parsed once: nothing when the path names no regular file
// (a symbolic link counts as what it points to) of at most kMaxIniFileBytes, or it cannot be read.
// Never blocks on a FIFO or reads from a device.
std::optional<IniDocument> ReadIniDocument(const QString &fileName);
