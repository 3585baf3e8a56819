#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// A processor model or multi-processor configuration with its benchmark score.
struct TCpuEntry
{
    QString Name;
    qint32 Score = 0;

    friend bool operator==(const TCpuEntry &, const TCpuEntry &) = default;
};

// The processor table that the calculator walks: rows by ascending score.
//
// It lives in `cpu-table.txt` beside the program, so that rows can be added on the same score scale:
// UTF-8 text; blank lines and lines starting with "#" are ignored; every other line is a decimal score
// (1 to 2147483647), one tab and the name (1 to 200 characters, no control characters); names are
// distinct. Rows are ordered by ascending score, equal scores keeping the file's order.

inline constexpr qint64 kMaxCpuTableFileBytes = 1024 * 1024;
inline constexpr int kMaxCpuTableRows = 100000;
inline constexpr int kMaxCpuNameLength = 200;

// The rows the program carries itself, used when the file is missing.
QVector<TCpuEntry> BuiltInCpuTable();

struct CpuTableLoad
{
    QVector<TCpuEntry> rows;
    // Empty, or a text for people naming the first bad line of the file and why.
    QString error;
};

// Reads the table from the file's bytes: every good row is kept, reading stops at the size or row limit.
CpuTableLoad ParseCpuTable(const QByteArray &content);

// Reads the table file; a missing file gives the built-in rows, an unreadable one no rows and an error.
// Nothing is ever written to the file.
CpuTableLoad LoadCpuTable(const QString &fileName);

// `<exe dir>/cpu-table.txt`.
QString CpuTableFileName();
