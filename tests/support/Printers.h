#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <ostream>

// GoogleTest prints Qt values readably in failure messages.
void PrintTo(const QString &value, std::ostream *os);
void PrintTo(const QByteArray &value, std::ostream *os);
void PrintTo(const QDateTime &value, std::ostream *os);
void PrintTo(const QDate &value, std::ostream *os);
void PrintTo(const QTime &value, std::ostream *os);
