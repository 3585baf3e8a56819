#pragma once

#include <QByteArray>
#include <QString>

// Windows-1251 is the code page of every file, wire text and JPEG comment the suite exchanges.
// Text in memory is QString; conversion happens at the boundary only.
QString fromCp1251(const QByteArray &bytes);
QString fromCp1251(const char *data, qsizetype size);

// Characters without a Windows-1251 code become '?', as the ANSI conversion of the platform does.
QByteArray toCp1251(const QString &text);
