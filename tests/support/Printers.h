/*
 * Declares the overloads that GoogleTest finds by argument-dependent lookup; they stand in the
 * global namespace like the Qt types, and a test source includes them before it compares such
 * values.
 */
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <ostream>

// GoogleTest prints Qt values readably in failure messages.
void PrintTo(const QString &value, std::ostream *os);
void PrintTo(const QByteArray &value, std::ostream *os);
void PrintTo(const QDateTime &value, std::ostream *os);
void PrintTo(const QDate &value, std::ostream *os);
void PrintTo(const QTime &value, std::ostream *os);
void PrintTo(const QRect &value, std::ostream *os);
void PrintTo(const QSize &value, std::ostream *os);
void PrintTo(const QPoint &value, std::ostream *os);
