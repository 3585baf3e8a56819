#include "ini/IniTestValues.h"

#include <QRegularExpression>

QString WriterValue(int writer, int round)
{
    QString text = QStringLiteral("writer=%1 round=%2\r\n").arg(writer).arg(round);
    const int bodyLength = 66000 + (writer * 7919 + round * 104729) % 70000;
    text.reserve(text.size() + bodyLength + bodyLength / 48);
    for (int i = 0; i < bodyLength; ++i) {
        if (i % 97 == 96)
            text += QStringLiteral("\r\n");
        else if (i % 31 == 30)
            text += QChar(0x0416); // a Cyrillic letter, stored as one Windows-1251 byte
        else
            text += QChar('a' + (i * (writer + 3) + round) % 26);
    }
    return text;
}

bool IsWholeWriterValue(const QString &text, int *writer, int *round)
{
    static const QRegularExpression header(QStringLiteral("^writer=(\\d+) round=(\\d+)\r\n"));
    const QRegularExpressionMatch match = header.match(text);
    if (!match.hasMatch())
        return false;
    const int w = match.captured(1).toInt();
    const int r = match.captured(2).toInt();
    if (text != WriterValue(w, r))
        return false;
    if (writer)
        *writer = w;
    if (round)
        *round = r;
    return true;
}
