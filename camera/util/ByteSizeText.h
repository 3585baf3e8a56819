#pragma once

#include <QString>

// Unit words of a byte size text, each with what stands between number and word; tera may be null for
// texts that stop at gigabytes.
struct ByteUnits
{
    const char *bytes, *kilo, *mega, *giga, *tera;
};

// The size in the largest unit it exceeds half of (strictly greater than 512 bytes, 512 KiB, 512 MiB,
// 512 GiB), rounded to two decimals and written with the locale's decimal separator.
QString ByteSizeText(qint64 bytes, const ByteUnits &units);
