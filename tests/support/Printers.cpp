/*
 * Writes Qt values as short readable text to the stream GoogleTest hands over.
 */
#include "Printers.h"

void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}

// Gives the full size but at most the first 200 bytes; a byte that is neither unreserved in URLs
// nor in the list is written as %XX, so a line feed shows as %0A.
void PrintTo(const QByteArray &value, std::ostream *os)
{
    *os << "QByteArray(" << value.size() << ") \"" << value.left(200).toPercentEncoding(" =:;,.-_/[]()<>").toStdString() << '"';
}

// The time zone is not printed, so values differing only in it look alike.
void PrintTo(const QDateTime &value, std::ostream *os)
{
    *os << value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
}

void PrintTo(const QDate &value, std::ostream *os)
{
    *os << value.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
}

void PrintTo(const QTime &value, std::ostream *os)
{
    *os << value.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString();
}

void PrintTo(const QRect &value, std::ostream *os)
{
    *os << "QRect(" << value.x() << ", " << value.y() << ", " << value.width() << " x " << value.height() << ")";
}

void PrintTo(const QSize &value, std::ostream *os)
{
    *os << "QSize(" << value.width() << " x " << value.height() << ")";
}

void PrintTo(const QPoint &value, std::ostream *os)
{
    *os << "QPoint(" << value.x() << ", " << value.y() << ")";
}
