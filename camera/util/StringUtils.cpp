/*
 * Text helpers for replacing substrings, reading hexadecimal digits and converting text to and
 * from a XORed hexadecimal form. Encoder and decoder both work on Windows-1251 bytes and need the
 * same key.
 */
#include "util/StringUtils.h"

#include "Cp1251.h"

QString ReplaceAll(const QString &text, const QString &from, const QString &to)
{
    // An empty pattern matches without advancing pos, so the loop below would not end.
    if (from.isEmpty())
        return text;
    QString result;
    qsizetype pos = 0;
    for (;;) {
        const qsizetype hit = text.indexOf(from, pos, Qt::CaseSensitive);
        if (hit < 0)
            break;
        result += QStringView(text).mid(pos, hit - pos);
        result += to;
        pos = hit + from.size();
    }
    result += QStringView(text).mid(pos);
    return result;
}

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

QString HexXorEncode(const QString &key, const QString &text)
{
    const QByteArray k = toCp1251(key);
    const QByteArray t = toCp1251(text);
    QByteArray out;
    out.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        char b = t.at(i);
        // The key repeats along the text, and an empty key leaves the bytes unchanged. Text byte
        // 0x41 with key byte 0x4B gives 0x0A, written "0a".
        if (!k.isEmpty())
            b = char(b ^ k.at(i % k.size()));
        out.append(b);
    }
    return QString::fromLatin1(out.toHex());
}

QString HexXorDecode(const QString &key, const QString &hexText)
{
    const QByteArray k = toCp1251(key);
    QByteArray out;
    for (qsizetype i = 0; i + 1 < hexText.size(); i += 2) {
        bool ok = false;
        const QString pair = hexText.mid(i, 2);
        int v = pair.toInt(&ok, 16);
        // toInt accepts a sign or a blank; a stored pair is two hexadecimal digits or nothing.
        if (!ok || !pair.at(0).isLetterOrNumber() || !pair.at(1).isLetterOrNumber())
            v = 32;
        if (!k.isEmpty())
            v = (v ^ static_cast<unsigned char>(k.at((i / 2) % k.size()))) % 256;
        out.append(char(v));
    }
    return fromCp1251(out);
}
