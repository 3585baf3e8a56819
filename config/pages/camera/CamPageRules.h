#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the camera editor page shows and refuses, without a widget: the value labels of its sliders, the
// conversions between sliders and settings, the lists and their items, and the checks of "Применить".
namespace CamPageRules {

inline constexpr qint64 kMegabyte = 1048576;

// "150 мсек (< 6,67 fps)": the pause, then the frame rate it allows rounded to two decimals, in the
// shortest form with the locale's decimal separator.
QString FramePauseText(int pauseMs);
// The byte size of n megabytes ("650 МБайт").
QString MegabytesText(int megabytes);
// n tenths of a percent rounded to two decimals: "0,5%".
QString PercentText(int tenths);
// "10% (10 сегментов)": the percent and how many of the X by Y grid cells it is.
QString SegmentsText(int tenths, int columns, int rows);

// A slider position from a setting and back. Bytes are counted in whole megabytes, in 64 bits; percents
// in tenths.
qint64 MegabytesPosition(qint64 bytes);
qint64 MegabytesBytes(int megabytes);
int TenthsPosition(double percent);
double TenthsPercent(int tenths);

// The date-time formats offered for the caption, and the item that shows a format: the one of the same
// text, the first when none is.
QStringList DateTimeFormats();
int DateTimeFormatIndex(const QString &format);
// The rotations offered, and the item of an angle (the first for any other).
QStringList RotateAngles();
int RotateAngleIndex(int angle);

// A trimmed text that holds a signed 32-bit decimal integer ("0080" is 80; a blank inside is none).
std::optional<int> DecimalInteger(const QString &text);
// The message when the conversion of a field fails.
QString NotAnIntegerText(const QString &text);

// The fields "Применить" checks, as typed.
struct ApplyFields
{
    QString name;
    QString host;
    QString port;
    QString uri;
    QString timeOut;
    bool useProxy = false;
    QString proxyHost;
    QString proxyPort;
    bool titles = false;  // "Отображать титры" or "Записывать титры"
    QString titlesServer;
};

// The field a refusal sends the focus to.
enum class Field { None, Name, Host, Port, Uri, TimeOut, ProxyHost, ProxyPort, TitlesServer };

struct Refusal
{
    QString text;
    Field focus = Field::None;
};

// The camera file a name gives in the folder: the camera's own name (CamRules::CamName) + ".cam".
QString CamFilePath(const QString &folder, const QString &name);

// The checks of "Применить" in their order; the first that fails. `currentFile` is the page's file;
// `nameTaken` says whether the folder holds a file of that name, letter case ignored.
std::optional<Refusal> CheckApply(const ApplyFields &fields, const QString &currentFile,
                                  const std::function<bool(const QString &folder, const QString &fileName)> &nameTaken);

} // namespace CamPageRules
