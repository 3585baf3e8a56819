#pragma once

#include "CpuTable.h"

#include <QString>
#include <QVector>

#include <array>
#include <limits>

// The sizing figures of a planned installation: bandwidth, network load, effective frame rate, archive
// size per period for typical scenes, memory and the weakest processors that still cope.
//
// The figures have always been worked out in the x87's 80-bit extended format and stored to double only
// where a result or a table constant is a double. Cells near a rounding tie depend on this, so the
// arithmetic is done in long double, which is that same format on x86 Linux. Elsewhere long double may be
// another format, and cells near a tie may then differ.
#if defined(__x86_64__) || defined(__i386__)
static_assert(std::numeric_limits<long double>::digits == 64,
              "the calculator's figures need long double in the 80-bit extended format");
#endif

inline constexpr int kResolutionCount = 10;
inline constexpr int kQualityCount = 3;
inline constexpr int kNetworkCount = 15;
inline constexpr int kSceneCount = 7;
inline constexpr int kPeriodCount = 4;
inline constexpr int kMaxProcessors = 20;

// Default items of the three choices: VGA, medium quality, Fast Ethernet.
inline constexpr int kDefaultResolution = 2;
inline constexpr int kDefaultQuality = 1;
inline constexpr int kDefaultNetwork = 2;

// Pixels per picture by resolution index.
extern const std::array<qint32, kResolutionCount> ResolutionPixels;
// Frame size in KB by quality and resolution index.
extern const std::array<std::array<qint32, kResolutionCount>, kQualityCount> FrameSizeTable;
// Network capacity in kbit/s (1 Mbit = 1024 kbit) by network index.
extern const std::array<quint32, kNetworkCount> NetworkCapacity;
// Share of the time with motion, one per scene row.
extern const std::array<double, kSceneCount> SceneMotionShare;
// Seconds of an hour, a day, a week and 28 days divided by one million: KB per second into GB.
extern const std::array<double, kPeriodCount> PeriodFactor;

// The choices' texts, in item order.
QStringList ResolutionLabels();
QStringList QualityLabels();
QStringList NetworkLabels();
QStringList SceneLabels();

struct CalcInputs
{
    qint32 cameras = 1;
    int resolution = kDefaultResolution;
    qint32 fps = 5;
    int quality = kDefaultQuality;
    int network = kDefaultNetwork;
};

struct CalcResults
{
    // GB by scene row and period column.
    std::array<std::array<double, kPeriodCount>, kSceneCount> archive{};
    QVector<TCpuEntry> processors;
    qint64 bandwidth = 0;     // kbit/s
    double networkLoad = 0;   // percent, at most 100
    double effectiveFps = 0;  // frames per second and camera
    double warningFps = 0;    // 0: no warning
    qint32 memory = 0;        // MB
    qint32 frameSize = 0;     // KB
    qint32 vgaRate = 0;       // frames per second as VGA pictures, all cameras together
};

// Indices outside the tables are clamped into them; cameras and fps are taken as they are (the window
// gives at most 9999 and 999).
CalcResults CalculateRequirements(const CalcInputs &inputs, const QVector<TCpuEntry> &cpuTable);

// Display texts: a value rounded to two decimals as Round(value / 0.01) x 0.01 in extended precision,
// written in the general format with the locale's decimal separator.
QString Rounded2Text(double value);
// An archive cell: "< 0.01" when it rounds to 0, else Rounded2Text.
QString ArchiveCellText(double value);
