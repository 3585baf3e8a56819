/*
 * Checks how the processor table is read and what the calculator makes of it. LoadCpuTable takes a
 * file name and ParseCpuTable the bytes; both return a CpuTableLoad with the good rows, sorted by
 * score, and at most one error text. A bad line costs only that line, while an unreadable file
 * leaves no rows. Tests that use files set up a TempExeDir first, since CpuTableFileName looks in
 * the directory it stands for.
 */
#include "CpuTable.h"

#include "Calculator.h"

#include "Printers.h"
#include "TempExeDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QStringList namesOf(const QVector<TCpuEntry> &rows)
{
    QStringList names;
    for (const TCpuEntry &row : rows)
        names << row.Name;
    return names;
}

// Builds the whole expected message, so a test also fails when the right reason comes with the
// wrong line. Lines count from 1, comments and blank lines included.
QString badLine(int line, const char *why)
{
    return QStringLiteral("Ошибка в таблице процессоров, строка %1: ").arg(line) + QString::fromUtf8(why);
}

} // namespace

// The shipped file and the rows in the code must stay the same list: a change to one alone fails
// here.
TEST(CpuTable, ShippedFileHoldsTheBuiltInRows)
{
    QFile file(QStringLiteral(SHIPPED_CPU_TABLE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const CpuTableLoad load = ParseCpuTable(file.readAll());
    EXPECT_EQ(load.error, QString());
    EXPECT_EQ(load.rows, BuiltInCpuTable());

    const QVector<TCpuEntry> builtIn = BuiltInCpuTable();
    ASSERT_EQ(builtIn.size(), 8);
    EXPECT_EQ(builtIn.first().Score, 108);
    EXPECT_EQ(builtIn.last().Score, 22745);
    // The rows must already be ascending, because the processor list is filled in table order.
    EXPECT_TRUE(std::is_sorted(builtIn.begin(), builtIn.end(),
                               [](const TCpuEntry &a, const TCpuEntry &b) { return a.Score < b.Score; }));
}

TEST(CpuTable, FileBesideTheProgram)
{
    TempExeDir exeDir;
    EXPECT_EQ(CpuTableFileName(), exeDir.filePath(QStringLiteral("cpu-table.txt")));

    // Missing: the built-in rows, nothing to report.
    CpuTableLoad load = LoadCpuTable(CpuTableFileName());
    EXPECT_EQ(load.rows, BuiltInCpuTable());
    EXPECT_EQ(load.error, QString());

    // The file replaces the built-in rows instead of adding to them.
    exeDir.write(QStringLiteral("cpu-table.txt"), "# mine\n500\tMy CPU\n");
    load = LoadCpuTable(CpuTableFileName());
    EXPECT_EQ(load.rows, (QVector<TCpuEntry>{{QStringLiteral("My CPU"), 500}}));
    EXPECT_EQ(load.error, QString());
}

TEST(CpuTable, RowsSortedByScoreKeepingFileOrderOfEqualScores)
{
    // The first line starts with a byte order mark, which must be dropped before the # is looked
    // for. Lines may end in CR LF or LF, lines of spaces count as blank, and the last row needs no
    // line end. Both A rows score 100, and "A second" stays ahead because it was written first.
    const CpuTableLoad load = ParseCpuTable("\xEF\xBB\xBF# comment\r\n"
                                            "300\tC\r\n"
                                            "\r\n"
                                            "   \n"
                                            "100\tA second\n"
                                            "100\tA first\n"
                                            "200\tB\n"
                                            "2147483647\tStrongest\n"
                                            "1\tWeakest");
    EXPECT_EQ(load.error, QString());
    EXPECT_EQ(namesOf(load.rows), (QStringList{QStringLiteral("Weakest"), QStringLiteral("A second"),
                                               QStringLiteral("A first"), QStringLiteral("B"), QStringLiteral("C"),
                                               QStringLiteral("Strongest")}));
    EXPECT_EQ(load.rows.last().Score, 2147483647);
}

TEST(CpuTable, BadLinesAreLeftOutAndTheFirstIsReported)
{
    // This is 201 bytes but 200 characters, so it passes only if the length is counted in
    // characters; a y appended makes it too long.
    const QByteArray name200 = QByteArray(199, 'x') + "\xD0\xAF"; // 200 characters, one of them Cyrillic
    // The score must be plain digits: a sign or space in front is refused even where the number
    // would fit. The first tab ends the score, so a second one belongs to the name and counts as a
    // control character. A repeated name is refused even with another score, and the message
    // points to the line that had it first. The last entry ends in the middle of a two-byte
    // character.
    const struct { QByteArray line; const char *why; } cases[] = {
        {"100 Intel", "нет табуляции между индексом производительности и названием"},
        {"abc\tIntel", "индекс производительности должен быть целым числом от 1 до 2147483647"},
        {"0\tIntel", "индекс производительности должен быть целым числом от 1 до 2147483647"},
        {"-5\tIntel", "индекс производительности должен быть целым числом от 1 до 2147483647"},
        {"+5\tIntel", "индекс производительности должен быть целым числом от 1 до 2147483647"},
        {" 5\tIntel", "индекс производительности должен быть целым числом от 1 до 2147483647"},
        {"2147483648\tIntel", "индекс производительности должен быть целым числом от 1 до 2147483647"},
        {"99999999999999999999\tIntel", "индекс производительности должен быть целым числом от 1 до 2147483647"},
        {"5\t", "пустое название"},
        {"5\t" + name200 + "y", "название длиннее 200 символов"},
        {"5\tIntel\x01", "название содержит управляющие символы"},
        {"5\tIntel\tDual", "название содержит управляющие символы"},
        {"5\tIntel\xE2\x80\xA8", "название содержит управляющие символы"},
        {"5\tGood CPU", "название уже есть в строке 2"},
        {"5\tIntel \xFF\xFE", "текст не в кодировке UTF-8"},
        {"5\t\xD0", "текст не в кодировке UTF-8"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // Line 2 is good, line 3 bad, line 5 bad too: the good rows stay, the first bad line is named.
        const CpuTableLoad load =
            ParseCpuTable("# table\n7\tGood CPU\n" + c.line + "\n\n1\n9\t" + name200 + "\n");
        EXPECT_EQ(load.error, badLine(3, c.why));
        EXPECT_EQ(namesOf(load.rows), (QStringList{QStringLiteral("Good CPU"), QString::fromUtf8(name200)}));
    }
}

TEST(CpuTable, SizeAndRowLimits)
{
    // Rows up to 1 MiB are read; the line that crosses it is reported and reading stops there.
    QByteArray big = "10\tFirst\n";
    // Filler lines are 101 bytes each, so after the 9-byte first row the loop ends at 1048490, 86
    // bytes short of 1 MiB. The second row takes 10 of them, and the 200 # characters cross the
    // limit.
    while (big.size() < kMaxCpuTableFileBytes - 100)
        big += "# " + QByteArray(98, '-') + '\n';
    const int crossing = int(big.count('\n')) + 2;
    big += "20\tSecond\n" + QByteArray(200, '#') + "\n30\tAfter\n";
    CpuTableLoad load = ParseCpuTable(big);
    EXPECT_EQ(namesOf(load.rows), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    EXPECT_EQ(load.error, badLine(crossing, "файл больше 1 МБайт"));

    // Short rows, so that the row limit comes before the size limit.
    QByteArray many;
    // Base 36 keeps the names short yet distinct, as a repeated name would be refused: 100001 rows
    // of at most 7 bytes stay under 1 MiB. Equal scores keep file order, so last() is the last row
    // taken.
    for (int i = 1; i <= kMaxCpuTableRows + 1; ++i)
        many += "1\t" + QByteArray::number(i, 36) + '\n';
    ASSERT_LT(many.size(), kMaxCpuTableFileBytes);
    load = ParseCpuTable(many);
    EXPECT_EQ(load.rows.size(), kMaxCpuTableRows);
    EXPECT_EQ(load.rows.last().Name, QString::number(kMaxCpuTableRows, 36));
    EXPECT_EQ(load.error, badLine(kMaxCpuTableRows + 1, "в таблице больше 100000 строк"));
}

TEST(CpuTable, UnreadableFileGivesNoRowsAndAMessage)
{
    TempExeDir exeDir;
    const QString fileName = exeDir.filePath(QStringLiteral("cpu-table.txt"));
    const QString message = QStringLiteral("Ошибка в таблице процессоров: не удалось прочитать файл ") + fileName;

    // A directory under that name exists but cannot be read, unlike a missing file, which brings
    // the built-in rows.
    ASSERT_TRUE(QDir(exeDir.path()).mkdir(QStringLiteral("cpu-table.txt")));
    CpuTableLoad load = LoadCpuTable(fileName);
    EXPECT_TRUE(load.rows.isEmpty());
    EXPECT_EQ(load.error, message);
    // The name must be free again, since mkfifo fails on an existing path.
    ASSERT_TRUE(QDir(exeDir.path()).rmdir(QStringLiteral("cpu-table.txt")));

    // A pipe in its place must not make the program wait for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fileName).constData(), 0600), 0);
    load = LoadCpuTable(fileName);
    EXPECT_TRUE(load.rows.isEmpty());
    EXPECT_EQ(load.error, message);

    // A file larger than the limit is read only up to it.
    ASSERT_TRUE(QFile::remove(fileName));
    exeDir.write(QStringLiteral("cpu-table.txt"), "5\tSmall\n" + QByteArray(kMaxCpuTableFileBytes * 3, '#'));
    load = LoadCpuTable(fileName);
    EXPECT_EQ(namesOf(load.rows), QStringList{QStringLiteral("Small")});
    EXPECT_EQ(load.error, badLine(2, "файл больше 1 МБайт"));
}

TEST(CpuTable, ProcessorWalkOverTableFiles)
{
    TempExeDir exeDir;
    // 30 rows strong enough for 20 VGA frames, written strongest first, and rows too weak for them:
    // Round(105 / 5.25) = 20.
    QByteArray content = "# test table\n";
    // Scores run from 229 down to 200. Sorting turns them round, so the walk starts at Strong 0
    // and its limit of 20 ends it at Strong 19.
    for (int i = 29; i >= 0; --i)
        content += QByteArray::number(200 + i) + "\tStrong " + QByteArray::number(i) + '\n';
    content += "105\tWeak A\n100\tWeak B\n";
    exeDir.write(QStringLiteral("cpu-table.txt"), content);
    const CpuTableLoad load = LoadCpuTable(CpuTableFileName());
    ASSERT_EQ(load.error, QString());

    // One VGA camera at 20 fps: 20 VGA frames per second.
    const CalcResults r = CalculateRequirements({1, 2, 20, 1, 2}, load.rows);
    QStringList expected;
    for (int i = 0; i < 20; ++i)
        expected << QStringLiteral("Strong %1").arg(i);
    EXPECT_EQ(namesOf(r.processors), expected);
    EXPECT_EQ(r.processors.first().Score, 200);

    // The shipped table: 20 VGA frames take its weakest row, 21 do not; 4332 take none.
    QFile shipped(QStringLiteral(SHIPPED_CPU_TABLE));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    const QVector<TCpuEntry> rows = ParseCpuTable(shipped.readAll()).rows;
    EXPECT_EQ(CalculateRequirements({1, 2, 20, 1, 2}, rows).processors.first().Name,
              QStringLiteral("Intel Pentium M 1.00GHz"));
    EXPECT_EQ(CalculateRequirements({1, 2, 21, 1, 2}, rows).processors.first().Name,
              QStringLiteral("Intel Pentium 4 Mobile 1.40GHz"));
    EXPECT_EQ(CalculateRequirements({61, 2, 71, 1, 2}, rows).processors.size(), 1);
    EXPECT_TRUE(CalculateRequirements({12, 2, 361, 1, 2}, rows).processors.isEmpty());
}
