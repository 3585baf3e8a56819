/*
 * Finds the user's base-directory folders from the environment and converts between plain texts
 * and the forms a desktop-entry file holds. Writing and reading mirror each other in two layers:
 * the writer quotes an Exec argument first and applies the string escapes last, so the reader
 * undoes the string escapes of the whole value before it splits and unquotes. The parser of whole
 * files returns values still escaped, so an Exec value from it can go straight to the argument
 * reader. Apart from the environment lookups, results depend on the arguments alone, and readers
 * give nothing at the first broken rule instead of a partial result.
 */
#include "DesktopEntry.h"

#include <QDir>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace {

// An unset, empty or relative variable falls through to HOME, which must itself be absolute;
// otherwise the result is empty, so callers have to test for that before appending a file name.
QString userFolder(const char *variable, const QString &underHome)
{
    const QString configured = qEnvironmentVariable(variable);
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    const QString home = qEnvironmentVariable("HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        return {};
    return QDir::cleanPath(home + QLatin1Char('/') + underHome);
}

bool isControl(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7F;
}

// Characters that an Exec argument may hold only inside quotes.
bool isReserved(QChar c)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c) || isControl(c);
}

// The string escapes of a value undone; nothing for an escape the rules do not know.
std::optional<QString> unescapeString(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\')) {
            text += c;
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the value escapes
        // nothing and makes it unreadable.
        if (++i == value.size())
            return std::nullopt;
        switch (value.at(i).unicode()) {
        case 's': text += QLatin1Char(' '); break;
        case 'n': text += QLatin1Char('\n'); break;
        case 't': text += QLatin1Char('\t'); break;
        case 'r': text += QLatin1Char('\r'); break;
        case '\\': text += QLatin1Char('\\'); break;
        default: return std::nullopt;
        }
    }
    return text;
}

bool isKeyName(const QString &key)
{
    // The limit below 0x80 comes first because isLetterOrNumber() also accepts letters and digits
    // of other scripts.
    const auto isNameChar = [](QChar c) {
        return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == QLatin1Char('-');
    };
    qsizetype i = 0;
    while (i < key.size() && isNameChar(key.at(i)))
        ++i;
    if (i == 0)
        return false;
    if (i == key.size())
        return true;
    // A localised key: Name[ru_RU].
    const QStringView locale = QStringView(key).mid(i + 1, key.size() - i - 2);
    return key.at(i) == QLatin1Char('[') && key.endsWith(QLatin1Char(']')) && !locale.isEmpty()
        && !locale.contains(QLatin1Char('[')) && !locale.contains(QLatin1Char(']'));
}

} // namespace

QString XdgConfigHome()
{
    return userFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString XdgDataHome()
{
    return userFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

// Only the first blank needs the escape, since the ones after it no longer lead the value: two
// blanks and "x" become "\s x". DesktopEntryKeys would otherwise strip them on reading.
QString DesktopStringValue(const QString &text)
{
    QString value;
    value.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': value += QStringLiteral("\\\\"); break;
        case '\n': value += QStringLiteral("\\n"); break;
        case '\r': value += QStringLiteral("\\r"); break;
        case '\t': value += QStringLiteral("\\t"); break;
        default: value += c; break;
        }
    }
    // Blanks before a value are not part of it.
    if (value.startsWith(QLatin1Char(' ')))
        value.replace(0, 1, QStringLiteral("\\s"));
    return value;
}

// An empty argument still gives a pair of quotes, so an empty result can only mean refusal.
QString DesktopExecArgument(const QString &argument)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (isControl(c))
            return {};
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    // A field code starts with "%": a literal one is doubled. Then the string escape of the whole
    // value, applied by the reader before the quoting: every backslash doubled again.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Has to follow the quoting loop, as it doubles the backslashes added there too: a single
    // backslash in the argument ends up as four, and "$" as two backslashes and "$".
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return quoted;
}

std::optional<QStringList> DesktopExecArguments(const QString &value)
{
    const std::optional<QString> unescaped = unescapeString(value);
    if (!unescaped)
        return std::nullopt;
    const QString &line = *unescaped;
    const qsizetype n = line.size();
    QStringList arguments;
    qsizetype i = 0;
    while (i < n) {
        if (line.at(i) == QLatin1Char(' ')) {
            ++i;
            continue;
        }
        QString argument;
        if (line.at(i) == QLatin1Char('"')) {
            // Quoted in whole: four characters escaped by a backslash; the closing quote ends the argument.
            for (++i;; ++i) {
                // Running out of text here means that the closing quote never came.
                if (i == n)
                    return std::nullopt;
                const QChar c = line.at(i);
                if (c == QLatin1Char('"'))
                    break;
                if (c == QLatin1Char('\\')) {
                    if (++i == n || !QStringLiteral("\"`$\\").contains(line.at(i)))
                        return std::nullopt;
                    argument += line.at(i);
                } else if (c == QLatin1Char('%')) {
                    // Steps over the second "%" so that the pair adds one; a lone "%" or a field
                    // code such as "%f" ends the reading.
                    if (++i == n || line.at(i) != QLatin1Char('%'))
                        return std::nullopt;
                    argument += c;
                } else {
                    argument += c;
                }
            }
            ++i;
            // An argument ends with its quote, so text joined to it, as in "a"b, is refused rather
            // than merged.
            if (i < n && line.at(i) != QLatin1Char(' '))
                return std::nullopt;
        } else {
            for (; i < n && line.at(i) != QLatin1Char(' '); ++i) {
                const QChar c = line.at(i);
                // The backslash is among the reserved characters, so no escapes exist outside
                // quotes; a quote in the middle of a bare word is refused here as well.
                if (isReserved(c))
                    return std::nullopt;
                if (c == QLatin1Char('%')) {
                    if (++i == n || line.at(i) != QLatin1Char('%'))
                        return std::nullopt;
                }
                argument += c;
            }
        }
        // Reached for a pair of quotes with nothing inside too, which keeps empty arguments in
        // their position.
        arguments.append(argument);
    }
    return arguments;
}

std::optional<QMap<QString, QString>> DesktopEntryKeys(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // decode() does its work only on conversion to QString, so the text must be built before
    // hasError() is asked. The line views below point into this string.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    QMap<QString, QString> entry;
    QSet<QString> groups, keys;
    QString group;
    for (const QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The bracket must be the very last character: a trailing blank or carriage return
            // makes the header, and with it the file, unreadable.
            if (!line.endsWith(QLatin1Char(']')))
                return std::nullopt;
            const QString name = line.mid(1, line.size() - 2).toString();
            if (name.isEmpty() || name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']'))
                || std::any_of(name.begin(), name.end(), isControl) || groups.contains(name))
                return std::nullopt;
            // Must be tested before the name is inserted, while an empty set still marks the first
            // group.
            if (groups.isEmpty() && name != QLatin1String("Desktop Entry"))
                return std::nullopt;
            groups.insert(name);
            group = name;
            // Keys have to be unique within their group only, so the same key may occur again in
            // the next one.
            keys.clear();
            continue;
        }
        // The first equals sign separates, so a value may contain more of them.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (group.isEmpty() || equals < 0)
            return std::nullopt;
        // Blanks around the equals sign are not part of the key or the value.
        QStringView key = line.left(equals);
        while (key.endsWith(QLatin1Char(' ')))
            key.chop(1);
        QStringView value = line.mid(equals + 1);
        while (value.startsWith(QLatin1Char(' ')))
            value = value.mid(1);
        const QString name = key.toString();
        if (!isKeyName(name) || keys.contains(name))
            return std::nullopt;
        keys.insert(name);
        // Keys of other groups are checked like these but not returned.
        if (group == QLatin1String("Desktop Entry"))
            entry.insert(name, value.toString());
    }
    // A file of nothing but comments and blank lines has no group and is refused, unlike an empty
    // "[Desktop Entry]" group, which gives an empty map.
    if (groups.isEmpty())
        return std::nullopt;
    return entry;
}
