/*
 * Works out the sizing figures from the window's choices and the processor table. The choices are
 * indices into constant tables, and the label lists follow the same order, so a table and its
 * labels have to change together. CalculateRequirements turns frame size, cameras and frame rate
 * into a data rate, which gives bandwidth, network load and archive sizes. Separately it turns the
 * picture size into a rate of VGA pictures, which decides the processors, the memory and the
 * warning. Rounding to two decimals happens only in the text functions.
 */
#include "Calculator.h"

#include "DelphiFormat.h"

#include <QLocale>

#include <algorithm>

const std::array<qint32, kResolutionCount> ResolutionPixels = {
    76800, 101376, 307200, 337920, 401280, 1228800, 1310720, 1920000, 3145728, 5038848,
};

const std::array<std::array<qint32, kResolutionCount>, kQualityCount> FrameSizeTable = {{
    {5, 7, 20, 22, 26, 80, 85, 125, 205, 330},
    {10, 13, 40, 44, 52, 160, 170, 250, 410, 655},
    {20, 26, 80, 88, 105, 320, 340, 500, 820, 1310},
}};

const std::array<quint32, kNetworkCount> NetworkCapacity = {
    10485760, 1048576, 102400, 10240, 24576, 12288, 8192, 4096, 2048, 1024, 512, 256, 128, 115, 56,
};

const std::array<double, kSceneCount> SceneMotionShare = {0.01, 0.02, 0.05, 0.1, 0.3, 0.6, 1.0};

const std::array<double, kPeriodCount> PeriodFactor = {0.0036, 0.0864, 0.6048, 2.4192};

QStringList ResolutionLabels()
{
    return {
        QStringLiteral("320x240 px [SIF]"),       QStringLiteral("352x288 px [CIF]"),
        QStringLiteral("640x480 px [VGA]"),       QStringLiteral("704x480 px [NTSC]"),
        QStringLiteral("704x570 px [PAL]"),       QStringLiteral("1280x960 px [1.2 Mpix]"),
        QStringLiteral("1280x1024 px [1.3 Mpix]"), QStringLiteral("1600x1200 px [1.9 Mpix]"),
        QStringLiteral("2048x1536 px [3.1 Mpix]"), QStringLiteral("2592x1944 px [5.0 Mpix]"),
    };
}

QStringList QualityLabels()
{
    return {QStringLiteral("Низкое"), QStringLiteral("Среднее"), QStringLiteral("Высокое")};
}

QStringList NetworkLabels()
{
    return {
        QStringLiteral("10 Гбит/с (10 Gigabit Ethernet)"),
        QStringLiteral("1 Гбит/с (Gigabit Ethernet)"),
        QStringLiteral("100 Мбит/с (Fast Ethernet)"),
        QStringLiteral("10 Мбит/с (Ethernet)"),
        QStringLiteral("24 Мбит/с (ADSL2+)"),
        QStringLiteral("12 Мбит/с (ADSL2)"),
        QStringLiteral("8 Мбит/с (ADSL)"),
        QStringLiteral("4 Мбит/с (ADSL)"),
        QStringLiteral("2 Мбит/с (ADSL)"),
        QStringLiteral("1024 Кбит/с (ADSL)"),
        QStringLiteral("512 Кбит/с (ADSL)"),
        QStringLiteral("256 Кбит/с (ADSL)"),
        QStringLiteral("128 Кбит/с (ADSL)"),
        QStringLiteral("115 Кбит/с (макс для GPRS)"),
        QStringLiteral("56 Кбит/с (56 k modem)"),
    };
}

QStringList SceneLabels()
{
    return {
        QStringLiteral("Серверная комната (1%)"), QStringLiteral("Подъезд дома (2%)"),
        QStringLiteral("Склад (5%)"),             QStringLiteral("Парковка (10%)"),
        QStringLiteral("Магазин (30%)"),          QStringLiteral("Автозаправка (60%)"),
        QStringLiteral("Постоянная запись (100%)"),
    };
}

namespace {

using Ext = long double;

// The display's step, a double constant widened for the division and the product.
constexpr double kCent = 0.01;

// The divisor that turns a processor's score into the VGA frames per second it can take.
constexpr Ext kScorePerVgaFrame = 5.25L;

// Round(value / 0.01) x 0.01, left in extended precision for the comparison and the text.
Ext roundTo2(double value)
{
    // For example, 1.5625 is 156.25 steps, which round to 156 and give 1.56.
    return Ext(RoundHalfEven(Ext(value) / Ext(kCent))) * Ext(kCent);
}

} // namespace

CalcResults CalculateRequirements(const CalcInputs &in, const QVector<TCpuEntry> &cpuTable)
{
    const int resolution = std::clamp(in.resolution, 0, kResolutionCount - 1);
    const int quality = std::clamp(in.quality, 0, kQualityCount - 1);
    const int network = std::clamp(in.network, 0, kNetworkCount - 1);
    // The tables hold 32-bit numbers, but 1310 KB x 9999 cameras x 999 frames is about 13 billion,
    // so the products need 64 bits.
    const qint64 q = FrameSizeTable[size_t(quality)][size_t(resolution)];
    const qint64 cap = NetworkCapacity[size_t(network)];
    const qint64 pixels = ResolutionPixels[size_t(resolution)];
    const qint64 cameras = in.cameras;
    const qint64 fps = in.fps;

    CalcResults r;
    r.frameSize = qint32(q);

    const qint64 kbPerSecond = q * cameras * fps;
    r.bandwidth = kbPerSecond * 8;

    // 20 medium VGA cameras at 25 frames need 40 x 20 x 25 x 8 = 160000 kbit/s. Against 102400
    // that is 156.25 percent, cut to 100 below, and the effective rate becomes 102400 / (40 x 8 x
    // 20) = 16 frames.
    r.networkLoad = double(Ext(r.bandwidth) * 100 / Ext(cap));
    if (r.networkLoad > 100)
        r.networkLoad = 100;

    // With no camera or no frame nothing is sent, so the frame rate is never held back by the network.
    if (cap >= r.bandwidth)
        r.effectiveFps = double(fps);
    else
        r.effectiveFps = double(Ext(cap) / Ext(q * 8 * cameras));

    for (size_t i = 0; i < kSceneCount; ++i) {
        for (size_t j = 0; j < kPeriodCount; ++j)
            r.archive[i][j] = double(Ext(double(kbPerSecond)) * Ext(PeriodFactor[j]) * Ext(SceneMotionShare[i]));
    }

    // The picture's size in VGA pictures of 640 x 480 = 307200 pixels. It is stored to double
    // before further use, which can decide a value near a tie.
    const double ratio = double(Ext(pixels) / Ext(307200));
    r.vgaRate = qint32(RoundHalfEven(Ext(fps) * Ext(ratio) * Ext(cameras)));
    // Only more than 500 VGA frames per second earns a warning, and those need at least one camera.
    if (r.vgaRate > 500)
        r.warningFps = double(Ext(1) / Ext(ratio) * Ext(500) / Ext(cameras));

    for (const TCpuEntry &cpu : cpuTable) {
        if (r.processors.size() >= kMaxProcessors)
            break;
        // The capacity must be strictly greater: a score of 108 gives 20.57, rounded to 21, so
        // that row is taken for a rate of 20 but not for 21.
        if (qint64(r.vgaRate) < RoundHalfEven(Ext(cpu.Score) / kScorePerVgaFrame))
            r.processors.append(cpu);
    }

    // A percentage of 4096 MB: 12.5 as the base, 0.25 per camera and 0.0025 per VGA frame per
    // second. Without cameras that is 512 MB; one camera at 5 VGA frames gives 12.7625 percent, so
    // 523 MB.
    r.memory = qint32(RoundHalfEven((Ext(cameras) * 0.25L + 12.5L + Ext(r.vgaRate) * 0.0025L) / 100 * 4096));
    return r;
}

QString Rounded2Text(double value)
{
    return FloatToStrGeneral(roundTo2(value), QLocale().decimalPoint().at(0));
}

QString ArchiveCellText(double value)
{
    // The test is on the rounded value: 0.0072 becomes one step and is written as a number, while
    // 0.004 becomes 0 and gets the "less than" text.
    const Ext rounded = roundTo2(value);
    if (rounded < Ext(kCent))
        return QStringLiteral("< 0.01");
    return FloatToStrGeneral(rounded, QLocale().decimalPoint().at(0));
}
