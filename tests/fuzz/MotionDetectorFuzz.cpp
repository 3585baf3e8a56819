// Fuzz target for the motion detector's part of a camera file and its mask. The input is the file's
// text, optionally followed by a line "--mask--" and the bytes of a mask bitmap. The file is read as
// the detector reads it (its Mask key renamed, so the file names no other file), the mask is loaded,
// and frames of a size taken from the input are analysed. Every setting stays within its range and the
// analysis runs on any grid and mask.
#include "image/CamImage.h"
#include "image/MotionDetector.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

QString writeFile(const QString &name, const QByteArray &bytes)
{
    static QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    file.write(bytes);
    return path;
}

bool within(double value, double low, double high)
{
    return value >= low && value <= high;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf("\n--mask--\n");
    QByteArray section = split < 0 ? input : input.left(split);
    const QByteArray mask = split < 0 ? QByteArray() : input.mid(split + 10);
    // Every spelling of the key: the detector would otherwise open whatever file the text names.
    const QByteArray lower = section.toLower();
    for (qsizetype at = 0; (at = lower.indexOf("mask", at)) >= 0; at += 4)
        section[at] = 'X';

    TMotionDetector detector;
    detector.LoadFromFile(writeFile(QStringLiteral("camera.cam"), section));
    if (split >= 0) {
        const QString maskPath = writeFile(QStringLiteral("mask.bmp"), mask);
        detector.SetMask(maskPath);
        detector.LoadMask(maskPath);
    }
    if (!within(detector.Columns(), 2, 255) || !within(detector.Rows(), 2, 255)
        || !within(detector.GlobalSensitivity(), 0, 100) || !within(detector.Threshold(), 0.1, 100)
        || !within(detector.MaxIntensity(), 0, 100) || !within(detector.MinBrightness(), 0, 100)
        || !within(detector.MaxBrightness(), 0, 100) || !within(detector.AfterMotionInterval(), 0, 600000))
        __builtin_trap();

    // Frame sizes from the input's last bytes, from a single pixel up to 96 x 72.
    const int width = 1 + (size > 0 ? data[size - 1] % 96 : 0);
    const int height = 1 + (size > 1 ? data[size - 2] % 72 : 0);
    TCamImage frame;
    frame.SetSize(width, height);
    for (int shade : {40, 200, 40}) {
        std::memset(frame.Bits(), shade, size_t(frame.ImageSize()));
        detector.Detect(&frame);
    }
    return 0;
}
