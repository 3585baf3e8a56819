#include "ini/IniLongValue.h"

#include "Cp1251.h"
#include "DelphiFormat.h"

#include <set>

namespace {

// No integer in K__$Count.
constexpr int kNoCount = -65535;

int storedCount(const IniDocument &document, const QString &section, const QString &key)
{
    return StrToIntDef(document.readString(section, IniCountKey(key), QString()), kNoCount);
}

bool needsQuotes(const QString &chunk)
{
    // A blank or control character (the reader trims blanks and tabs) or a quote at either end. The
    // no-break space is none of them: it is kept at the ends of a value as it stands.
    const auto special = [](QChar c) { return c.unicode() <= 32 || c == QLatin1Char('"'); };
    return !chunk.isEmpty() && (special(chunk.front()) || special(chunk.back()));
}

// The chunk numbers i for which a K__$Line<i> key exists in the section, spelled as the writer spells
// them (plain decimal, no sign, no leading zero).
std::set<int> presentLineNumbers(const IniDocument &document, const QString &section, const QString &key)
{
    std::set<int> numbers;
    const QString prefix = key + QStringLiteral("__$Line");
    for (const QString &name : document.keys(section)) {
        if (name.size() <= prefix.size() || !name.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString digits = name.mid(prefix.size());
        if (digits.size() > 10 || digits.front() == QLatin1Char('0'))
            continue;
        bool ok = false;
        const int number = digits.toInt(&ok);
        if (ok && QString::number(number) == digits)
            numbers.insert(number);
    }
    return numbers;
}

QString rawRead(const IniDocument &document, const QString &section, const QString &key, const QString &defaultValue)
{
    return document.readString(section, key, defaultValue);
}

QString withLineBreaks(QString text)
{
    return text.replace(IniLineBreakMarker(), QStringLiteral("\r\n"));
}

} // namespace

QString IniLineBreakMarker()
{
    return QStringLiteral("<@\\n@>");
}

QString IniCountKey(const QString &key)
{
    return key + QStringLiteral("__$Count");
}

QString IniHashKey(const QString &key)
{
    return key + QStringLiteral("__$Hash");
}

QString IniLineKey(const QString &key, int chunkNumber)
{
    return key + QStringLiteral("__$Line") + QString::number(chunkNumber);
}

qint32 IniValueHash(const QString &text)
{
    quint32 h = 0;
    for (const char byte : toCp1251(text)) {
        h += quint8(byte);
        h -= (h << 13) | (h >> 19);
    }
    return qint32(h);
}

IniValueChunks SplitIniValue(const QString &value)
{
    const QString text = fromCp1251(toCp1251(value));
    const QString marker = IniLineBreakMarker();
    IniValueChunks result;
    QString current;
    const auto close = [&] {
        if (result.chunks.isEmpty())
            result.firstChunkHash = IniValueHash(current);
        result.chunks.append(needsQuotes(current) ? QLatin1Char('"') + current + QLatin1Char('"') : current);
        current.clear();
    };
    for (const QChar c : text) {
        if (current.size() == kIniChunkLimit)
            close();
        if (c == QLatin1Char('\n')) {
            // The marker never straddles two chunks, so each chunk reads back on its own.
            if (current.size() + marker.size() > kIniChunkLimit)
                close();
            current += marker;
        } else if (c != QLatin1Char('\r')) {
            current += c;
        }
    }
    if (!current.isEmpty())
        close();
    if (result.chunks.size() < 2)
        result.firstChunkHash = 0;
    return result;
}

QString ReadIniValue(const IniDocument &document, const QString &section, const QString &key,
                     const QString &defaultValue)
{
    const int count = storedCount(document, section, key);
    const QString first = rawRead(document, section, key, defaultValue);
    QString text = withLineBreaks(first);
    if (count <= 1)
        return text;
    int storedHash = 0;
    if (!TryStrToInt(rawRead(document, section, IniHashKey(key), QString()), &storedHash)
        || storedHash != IniValueHash(first))
        return text;
    // A missing chunk reads as empty text and adds nothing, so only the chunks present are visited, in
    // order: a damaged count of two billion costs no more than the keys in the file.
    for (const int number : presentLineNumbers(document, section, key))
        if (number >= 2 && number <= count)
            text += withLineBreaks(rawRead(document, section, IniLineKey(key, number), QString()));
    return text;
}

void StoreIniValue(IniDocument &document, const QString &section, const QString &key, const IniValueChunks &value)
{
    if (value.chunks.isEmpty()) {
        document.writeString(section, key, QString());
        return;
    }
    document.writeString(section, key, value.chunks.front());
    if (value.chunks.size() < 2)
        return;
    document.writeString(section, IniCountKey(key), QString::number(value.chunks.size()));
    document.writeString(section, IniHashKey(key), QString::number(value.firstChunkHash));
    for (qsizetype i = 1; i < value.chunks.size(); ++i)
        document.writeString(section, IniLineKey(key, int(i + 1)), value.chunks.at(i));
}

bool RemoveIniValueCompanions(IniDocument &document, const QString &section, const QString &key,
                              CompanionRemoval removal)
{
    bool removed = false;
    const int count = storedCount(document, section, key);
    if (count != kNoCount) {
        removed |= document.deleteKey(section, IniCountKey(key));
        removed |= document.deleteKey(section, IniHashKey(key));
        for (const int number : presentLineNumbers(document, section, key))
            if (number >= 2 && number <= count)
                removed |= document.deleteKey(section, IniLineKey(key, number));
    }
    if (removal == CompanionRemoval::AlsoKey)
        removed |= document.deleteKey(section, key);
    return removed;
}
