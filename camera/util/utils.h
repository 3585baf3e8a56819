#pragma once

#include <QString>
#include <QtGlobal>

// Small conversions shared by the suite's INI readers and writers and its status texts.

// Waits the given time on the calling thread; nothing happens for 0 or less.
void WaitMilliseconds(int milliseconds);

// The configurator's byte size text: "1,5 МБайт", "0,5 КБайт", "512 Байт".
QString BytesToText(qint64 bytes);

// Switches are stored as 1/0 and read as on only for exactly 1, so 2 or -1 read as off.
inline int BoolToInt(bool value) { return value ? 1 : 0; }
inline bool IntToBool(int value) { return value == 1; }
