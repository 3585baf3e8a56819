/*
 * Supplies the processor rows that the calculator searches, from a text file or from a built-in
 * list. LoadCpuTable decides between the two and guards the file access, then hands the bytes to
 * ParseCpuTable, which checks them line by line. A bad line is skipped and does not end the
 * reading, so good rows and an error text can come back together; only the size and row limits
 * stop the loop early. The rows are sorted at the end, after the checks that need the file's line
 * numbers.
 */
#include "CpuTable.h"

#include "ExeDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>

// These rows do not pass through ParseCpuTable, so nothing sorts or checks them: keep them in
// ascending score order with distinct names.
QVector<TCpuEntry> BuiltInCpuTable()
{
    return {
        {QStringLiteral("Intel Pentium M 1.00GHz"), 108},
        {QStringLiteral("Intel Pentium 4 Mobile 1.40GHz"), 130},
        {QStringLiteral("AMD Athlon XP2000+"), 288},
        {QStringLiteral("(Dual CPU) AMD Opteron 244"), 787},
        {QStringLiteral("Intel Core2 E7600 @ 3.06GHz"), 1955},
        {QStringLiteral("(Dual CPU) Intel Xeon E5345 @ 2.33GHz"), 5827},
        {QStringLiteral("(Quad CPU) Intel Xeon X7460 @ 2.66GHz"), 18304},
        {QStringLiteral("(8-Way) Six-Core AMD Opteron 8435"), 22745},
    };
}

QString CpuTableFileName()
{
    return ExePath(QStringLiteral("cpu-table.txt"));
}

namespace {

// A score as the file writes it: decimal digits only, 1 to 2147483647.
bool parseScore(QStringView text, qint32 *score)
{
    // Ten digits reach at most 9999999999, which a qint64 holds, so the value cannot overflow
    // before the range check. Leading zeros count towards the ten.
    if (text.isEmpty() || text.size() > 10)
        return false;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value < 1 || value > std::numeric_limits<qint32>::max())
        return false;
    *score = qint32(value);
    return true;
}

bool hasControlCharacter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line
            || category == QChar::Separator_Paragraph;
    });
}

QString lineError(qsizetype lineNumber, const QString &why)
{
    // The reason is put in last, so a percent sign in it is not taken for a place marker.
    return QStringLiteral("Ошибка в таблице процессоров, строка %1: %2").arg(lineNumber).arg(why);
}

} // namespace

CpuTableLoad ParseCpuTable(const QByteArray &content)
{
    CpuTableLoad result;
    QHash<QString, qsizetype> lineOfName;
    const auto fail = [&result](qsizetype lineNumber, const QString &why) {
        if (result.error.isEmpty())
            result.error = lineError(lineNumber, why);
    };

    qsizetype start = content.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype lineNumber = 0;
    int dataRows = 0;
    while (start < content.size()) {
        ++lineNumber;
        qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            end = content.size();
        // LoadCpuTable reads one byte past the limit, so a line that ends beyond it may have been
        // cut short and is dropped whole.
        if (end > kMaxCpuTableFileBytes) {
            fail(lineNumber, QStringLiteral("файл больше 1 МБайт"));
            break;
        }
        QByteArray bytes = content.mid(start, end - start);
        start = end + 1;
        if (bytes.endsWith('\r'))
            bytes.chop(1);

        // Stateless makes a byte sequence that is cut off at the end of the line an error at once,
        // instead of leaving it waiting for more input.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        // The decoding runs when the result is converted to QString, so hasError can be asked only
        // after this line; with auto it would be asked too early.
        const QString line = decoder(bytes);
        if (decoder.hasError()) {
            fail(lineNumber, QStringLiteral("текст не в кодировке UTF-8"));
            continue;
        }
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Rows that fail a check further down count too; blank lines and comments do not.
        if (++dataRows > kMaxCpuTableRows) {
            fail(lineNumber, QStringLiteral("в таблице больше %1 строк").arg(kMaxCpuTableRows));
            break;
        }

        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0) {
            fail(lineNumber, QStringLiteral("нет табуляции между индексом производительности и названием"));
            continue;
        }
        TCpuEntry entry;
        if (!parseScore(QStringView(line).left(tab), &entry.Score)) {
            fail(lineNumber, QStringLiteral("индекс производительности должен быть целым числом от 1 до 2147483647"));
            continue;
        }
        entry.Name = line.mid(tab + 1);
        if (entry.Name.isEmpty()) {
            fail(lineNumber, QStringLiteral("пустое название"));
            continue;
        }
        // Measured in code points, so a character that takes two UTF-16 units counts once.
        if (entry.Name.toUcs4().size() > kMaxCpuNameLength) {
            fail(lineNumber, QStringLiteral("название длиннее %1 символов").arg(kMaxCpuNameLength));
            continue;
        }
        // This also turns away a second tab, since only the first one splits the line.
        if (hasControlCharacter(entry.Name)) {
            fail(lineNumber, QStringLiteral("название содержит управляющие символы"));
            continue;
        }
        if (const auto seen = lineOfName.constFind(entry.Name); seen != lineOfName.cend()) {
            fail(lineNumber, QStringLiteral("название уже есть в строке %1").arg(*seen));
            continue;
        }
        // Noted only after all checks, so a rejected row does not reserve its name for later
        // lines. It has to come before the move below, which takes the name out of the entry.
        lineOfName.insert(entry.Name, lineNumber);
        result.rows.append(std::move(entry));
    }

    // The walk takes the first rows that suffice, which are the weakest only in ascending order.
    std::stable_sort(result.rows.begin(), result.rows.end(),
                     [](const TCpuEntry &a, const TCpuEntry &b) { return a.Score < b.Score; });
    return result;
}

CpuTableLoad LoadCpuTable(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.exists())
        return {BuiltInCpuTable(), QString()};
    const CpuTableLoad unreadable{{}, QStringLiteral("Ошибка в таблице процессоров: не удалось прочитать файл %1")
                                          .arg(QDir::toNativeSeparators(fileName))};
    // Only a plain file: opening a pipe or a device could wait for ever.
    if (!info.isFile())
        return unreadable;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return unreadable;
    // One byte past the limit is enough to tell that the file is too long.
    const QByteArray content = file.read(kMaxCpuTableFileBytes + 1);
    // A read that fails part way can still return bytes, so the error state is asked before they
    // are parsed as a whole table.
    if (file.error() != QFileDevice::NoError)
        return unreadable;
    return ParseCpuTable(content);
}
