#pragma once

#include <QString>

// A dotted IPv4 address: four numbers up to 255 (leading zeros allowed) with blanks allowed around it.
bool IsValidIPv4(const QString &text);
