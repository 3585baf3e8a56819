/*
 * Turns slider positions into label text, converts settings to positions and back, picks list
 * items and judges the typed fields of the camera page. The functions keep no state between calls,
 * so the page can call the conversions in any order. CheckApply is the gate before saving: it runs
 * its tests in a fixed order, asks the nameTaken callback about the target file, and returns the
 * first refusal or nullopt when no test fails.
 */
#include "pages/camera/CamPageRules.h"

#include "control/CamSettings.h"
#include "DelphiFormat.h"
#include "util/utils.h"

#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace CamPageRules {

namespace {

// Rounded to two decimals, in the shortest form.
QString twoDecimals(double value)
{
    // Scaling by 100 before rounding keeps two decimals: 6.6667 becomes 666.67, then 667, then
    // 6.67.
    return FloatToStrGeneral(double(RoundHalfEven(value * 100.0)) / 100.0);
}

} // namespace

QString FramePauseText(int pauseMs)
{
    // A pause of zero or less shows 0 fps, which avoids the division by zero.
    const QString fps = pauseMs > 0 ? twoDecimals(1000.0 / pauseMs) : QStringLiteral("0");
    return QString::number(pauseMs) + QStringLiteral(" мсек (< ") + fps + QStringLiteral(" fps)");
}

QString MegabytesText(int megabytes)
{
    return BytesToText(MegabytesBytes(megabytes));
}

QString PercentText(int tenths)
{
    return twoDecimals(tenths / 10.0) + QLatin1Char('%');
}

QString SegmentsText(int tenths, int columns, int rows)
{
    // With 100 tenths on a 10 by 10 grid this is 100 / 100 * 100 / 10 = 10 cells. Casting columns
    // first keeps the product out of int arithmetic, where it could overflow.
    const qint64 cells = RoundHalfEven(double(columns) * rows / 100.0 * tenths / 10.0);
    return twoDecimals(tenths / 10.0) + QStringLiteral("% (") + QString::number(cells) + QStringLiteral(" сегментов)");
}

qint64 MegabytesPosition(qint64 bytes)
{
    // The remainder is dropped: 1572864 bytes give position 1, which converts back to 1048576.
    return bytes / kMegabyte;
}

qint64 MegabytesBytes(int megabytes)
{
    // Widened before multiplying, because 2048 megabytes already exceed a 32-bit int.
    return qint64(megabytes) * kMegabyte;
}

int TenthsPosition(double percent)
{
    // NaN and the infinities have no position and would make the integer conversion meaningless.
    if (!std::isfinite(percent))
        return 0;
    // Clamped while still 64 bits wide, so the narrowing to int cannot wrap; 12.34 percent gives
    // 123.
    return int(std::clamp<qint64>(RoundHalfEven(percent * 10.0), -1000000, 1000000));
}

double TenthsPercent(int tenths)
{
    return tenths / 10.0;
}

QStringList DateTimeFormats()
{
    return {QStringLiteral("dd/mm/yyyy hh:nn:ss"), QStringLiteral("mm/dd/yyyy hh:nn:ss"), QStringLiteral("dd/mm hh:nn:ss"),
            QStringLiteral("hh:nn:ss"), QStringLiteral("hh:nn")};
}

int DateTimeFormatIndex(const QString &format)
{
    // indexOf returns -1 for an unknown format, and max turns that into item 0.
    return std::max(0, int(DateTimeFormats().indexOf(format)));
}

QStringList RotateAngles()
{
    return {QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")};
}

int RotateAngleIndex(int angle)
{
    // Matched as text: 90 gives item 1, while 45 or -90 gives item 0.
    return std::max(0, int(RotateAngles().indexOf(QString::number(angle))));
}

std::optional<int> DecimalInteger(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')))
        ++i;
    // Nothing is left after the optional sign, so an empty text or a lone "-" is no number.
    if (i == t.size())
        return std::nullopt;
    // Only ASCII digits pass, which leaves toInt nothing but overflow to reject: 2147483647 is
    // accepted, 2147483648 is not.
    for (qsizetype j = i; j < t.size(); ++j) {
        if (t.at(j) < QLatin1Char('0') || t.at(j) > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const int value = t.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString NotAnIntegerText(const QString &text)
{
    return QStringLiteral("\"%1\" не является целым числом").arg(text);
}

QString CamFilePath(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + CamRules::CamName(name) + QStringLiteral(".cam");
}

std::optional<Refusal> CheckApply(const ApplyFields &f, const QString &currentFile,
                                  const std::function<bool(const QString &, const QString &)> &nameTaken)
{
    // A number field: empty, no integer, out of range, each with its own message.
    const auto number = [](const QString &text, int low, int high, const char *empty, const char *notInteger,
                           const char *outOfRange, Field focus) -> std::optional<Refusal> {
        // Tested before the conversion, since DecimalInteger answers nullopt for an empty text too
        // and the two messages would merge.
        if (text.trimmed().isEmpty())
            return Refusal{QString::fromUtf8(empty), focus};
        const std::optional<int> value = DecimalInteger(text);
        if (!value)
            return Refusal{QString::fromUtf8(notInteger), focus};
        if (*value < low || *value > high)
            return Refusal{QString::fromUtf8(outOfRange), focus};
        return std::nullopt;
    };

    const QString name = f.name.trimmed();
    if (name.isEmpty())
        return Refusal{QStringLiteral("Необходимо указать имя камеры!"), Field::Name};
    if (f.host.trimmed().isEmpty())
        return Refusal{QStringLiteral("Необходимо указать IP-адрес или имя хоста!"), Field::Host};
    if (auto r = number(f.port, 1, 65535, "Не указан порт!", "Порт должен быть целым числом!",
                        "Порт должен быть целым числом от 1 до 65535!", Field::Port))
        return r;
    if (f.uri.trimmed().isEmpty())
        return Refusal{QStringLiteral("Не указан URI!"), Field::Uri};
    const QString folder = QFileInfo(currentFile).path();
    const QString target = CamFilePath(folder, name);
    // An unchanged path skips nameTaken, which would otherwise find the camera's own file and
    // refuse it.
    if (target != currentFile && nameTaken(folder, QFileInfo(target).fileName()))
        return Refusal{QStringLiteral("Камера с именем \"%1\" уже существует! Задайте другое имя.").arg(name), Field::None};
    if (auto r = number(f.timeOut, 1000, 120000, "Не указан таймаут!", "Таймаут должен быть целым числом!",
                        "Таймаут должен быть целым числом от 1000 до 120000!", Field::TimeOut))
        return r;
    // Proxy fields count only while the proxy is in use, so leftovers in them do not block Apply.
    if (f.useProxy) {
        if (f.proxyHost.trimmed().isEmpty())
            return Refusal{QStringLiteral("Необходимо указать IP-адрес или имя хоста Proxy!"), Field::ProxyHost};
        if (auto r = number(f.proxyPort, 1, 65535, "Не указан порт Proxy!", "Порт Proxy должен быть целым числом!",
                            "Порт Proxy должен быть целым числом от 1 до 65535!", Field::ProxyPort))
            return r;
    }
    if (f.titles && f.titlesServer.trimmed().isEmpty())
        return Refusal{QStringLiteral("Не указан IP адрес сервера титрования!"), Field::TitlesServer};
    return std::nullopt;
}

} // namespace CamPageRules
