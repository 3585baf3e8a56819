/*
 * Walks a table of units from largest to smallest and formats the size in the first one whose
 * threshold it passes, or in plain bytes.
 */
#include "util/ByteSizeText.h"

#include "DelphiFormat.h"

#include <QLocale>

QString ByteSizeText(qint64 bytes, const ByteUnits &units)
{
    struct Step { qint64 above; double divisor; const char *unit; };
    const Step steps[] = {
        {549755813888LL, 1099511627776.0, units.tera},
        {536870912LL, 1073741824.0, units.giga},
        {524288LL, 1048576.0, units.mega},
        {512LL, 1024.0, units.kilo},
    };
    const QChar separator = QLocale().decimalPoint().at(0);
    for (const Step &s : steps) {
        // A null unit is passed over, so the size falls through to the next smaller one.
        if (s.unit && bytes > s.above) {
            // 1536 bytes pass 512: 1.5 * 100 rounds to 150, which gives 1.5.
            const double rounded = double(RoundHalfEven(double(bytes) / s.divisor * 100.0)) / 100.0;
            return FloatToStrGeneral(rounded, separator) + QString::fromUtf8(s.unit);
        }
    }
    return QString::number(bytes) + QString::fromUtf8(units.bytes);
}
