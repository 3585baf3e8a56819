// Fuzz target for the values of a camera file. The first byte chooses what the rest is: a font text, a
// rectangle text, a colour text, a number text, or a whole camera file read into a camera's settings.
// A value read from any text must write a text that reads back as the same value; the whole file must
// read without any failure but the one its reader documents (a 64-bit number that is no number).
#include "control/CamFile.h"
#include "control/SettingsProbe.h"
#include "DelphiFormat.h"
#include "Exceptions.h"
#include "ini/ColorText.h"
#include "ini/EdgeRect.h"
#include "ini/IniFileEx.h"
#include "ini/TextFont.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

void font(const QString &text)
{
    TextFont read;
    ApplyFontText(text, &read);
    if (read.size < 1 || read.size > kMaxFontSize)
        __builtin_trap();
    TextFont again;
    again.name = QStringLiteral("other");
    again.size = 99;
    if (!ApplyFontText(FontToText(read), &again) || !(again == read))
        __builtin_trap();
}

void rect(const QString &text)
{
    const EdgeRect read = TextToRect(text, EdgeRect{1, 2, 3, 4});
    if (TextToRect(RectToText(read), EdgeRect{9, 9, 9, 9}) != read)
        __builtin_trap();
}

void colour(const QString &text)
{
    QColor read;
    if (!StringToColor(text, &read))
        return;
    QColor again;
    if (!StringToColor(ColorToString(read), &again) || again != read)
        __builtin_trap();
}

void number(const QString &text)
{
    int value = 0;
    if (TryStrToInt(text, &value) && (!TryStrToInt(QString::number(value), &value) || StrToIntDef(text, 7) != value))
        __builtin_trap();
    qint64 wide = 0;
    qint64 again = 0;
    if (TryStrToInt64(text, &wide) && (!TryStrToInt64(QString::number(wide), &again) || again != wide))
        __builtin_trap();
    double real = 0;
    if (TryStrToFloat(text, &real) && std::isfinite(real)) {
        double back = 0;
        if (!TryStrToFloat(FloatToStrGeneral(real, QLatin1Char(',')), &back)
            || std::abs(back - real) > std::max(std::abs(real) * 1e-13, 1e-300))
            __builtin_trap();
    }
}

void cameraFile(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("camera.cam"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    TIniFileEx ini(path);
    SettingsProbe settings;
    try {
        CamFile::ReadSettings(ini, settings);
    } catch (const EConvertError &) {
        // A 64-bit key that is no number: documented, the keys before it stay applied.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 5) {
    case 0: font(text); break;
    case 1: rect(text); break;
    case 2: colour(text); break;
    case 3: number(text); break;
    default: cameraFile(data + 1, size - 1); break;
    }
    return 0;
}
