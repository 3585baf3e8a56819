#pragma once

#include "Clock.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CustomIniFile;
class TCamImage;

// Decides frame by frame whether a camera picture shows motion. The picture is cut into a grid of cells
// (laid out from its bottom-left corner, numbered row by row upward), each cell reduced to its mean
// colour, and a cell whose luminance moved by at least the sensitivity threshold since the reference
// frame counts as changed. The share of changed cells (intensity, percent) and the picture's mean
// brightness (percent) decide between motion and no motion. Changed cells can be outlined in red and
// the grid marked in white, straight into the analysed picture. One thread uses a detector.
class TMotionDetector
{
public:
    using TMotionEvent = std::function<void(TMotionDetector *sender, double intensity)>;

    static constexpr int kMaxCells = 65536;
    static inline const QString kSection = QStringLiteral("MotionDetector");

    explicit TMotionDetector(const Clock &clock = Clock::system());
    virtual ~TMotionDetector();
    TMotionDetector(const TMotionDetector &) = delete;
    TMotionDetector &operator=(const TMotionDetector &) = delete;

    // Settings. A setter takes a value only when it differs from the current one and lies in range
    // (given beside each); otherwise the old value stays. Changing Columns, Rows or GlobalSensitivity
    // resets the detector; Columns and Rows also load the mask again.
    int Columns() const { return m_columns; }              // 2 .. 255
    int Rows() const { return m_rows; }                    // 2 .. 255
    double GlobalSensitivity() const { return m_globalSensitivity; }  // 0 .. 100, percent of 256
    double Threshold() const { return m_threshold; }       // 0.1 .. 100, minimum intensity
    double MaxIntensity() const { return m_maxIntensity; } // 0 .. 100
    double MinBrightness() const { return m_minBrightness; }  // 0 .. 100
    double MaxBrightness() const { return m_maxBrightness; }  // 0 .. 100
    int AfterMotionInterval() const { return m_afterMotionInterval; }  // 0 .. 600000 ms of hold-off
    const QString &Mask() const { return m_mask; }         // an existing mask bitmap file

    void SetColumns(int value);
    void SetRows(int value);
    void SetGlobalSensitivity(double value);
    void SetThreshold(double value);
    void SetMaxIntensity(double value);
    void SetMinBrightness(double value);
    void SetMaxBrightness(double value);
    void SetAfterMotionInterval(int value);
    void SetMask(const QString &fileName);

    // Plain settings. Every AnalyzeEveryFrame-th frame is compared with the reference bank; 0 or below
    // counts as 1.
    int AnalyzeEveryFrame = 1;
    bool ShowMotionInfo = true;  // outline changed cells in red
    bool ShowGrid = false;       // mark every cell's corner pixel white
    bool ShowMask = false;       // only carried from the camera file to the camera file

    // The next analysed frame only fills a bank and never gives motion.
    void Reset();
    // Analyses one frame, draws into it when asked, fires OnMotion or OnNoMotion; true when motion was
    // decided. Within the hold-off after a motion decision no callback fires and the result is false.
    bool Detect(TCamImage *picture);

    // A cell is masked when its corner pixel in the mask bitmap is pure black. False (flags unchanged)
    // when the file is missing or cannot be read.
    bool LoadMask(const QString &fileName);
    void ClearMask();
    bool IsCellMasked(int cell) const;

    // The [MotionDetector] keys of a camera file. LoadFromFile is false only for a missing file; a value
    // that does not convert ends the loading there. SaveToFile is false only when the folder cannot be
    // created.
    bool LoadFromFile(const QString &fileName);
    bool SaveToFile(const QString &fileName);
    // The keys alone, from an INI object the caller has opened (a camera file read once for all its
    // readers); a value that does not convert ends the loading there.
    void ReadFrom(CustomIniFile &ini);
    // The keys alone, into an INI object that the caller saves; write errors are not reported.
    void WriteTo(CustomIniFile &ini) const;

    // Results of the last analysis.
    double LastIntensity() const { return m_lastIntensity; }
    int MeanLuminance() const { return m_meanLuminance; }
    qint32 AnalysisTime() const { return m_analysisTimeUs; }  // microseconds
    // Day 0 (1899-12-30) until the first motion decision.
    const QDateTime &LastMotionTime() const { return m_lastMotionTime; }

    TMotionEvent OnMotion;
    TMotionEvent OnNoMotion;

protected:
    virtual void DoMotion(double intensity);
    virtual void DoNoMotion(double intensity);

private:
    struct Cell
    {
        uchar blue = 0, green = 0, red = 0;
        bool masked = false;
    };

    static int luminance(const Cell &cell) { return (77 * cell.red + 150 * cell.green + 29 * cell.blue) >> 8; }

    const Clock *m_clock;

    int m_columns = 64;
    int m_rows = 48;
    double m_globalSensitivity = 5;
    double m_threshold = 1.5;
    double m_maxIntensity = 90;
    double m_minBrightness = 10;
    double m_maxBrightness = 80;
    int m_afterMotionInterval = 0;
    QString m_mask;

    std::unique_ptr<Cell[]> m_banks[2];
    bool m_toggle = false;
    qint64 m_frameCounter = 0;
    bool m_firstFrame = true;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    // Per byte of a row, summed over the pixel rows of one cell row: 16 bits while cells are at most
    // 257 rows high (257 x 255 fits), else 32 bits.
    std::vector<quint16> m_narrowSums;
    std::vector<quint32> m_wideSums;
    // Blue, green and red totals per cell of the current cell row.
    std::vector<quint32> m_narrowTotals;
    std::vector<quint64> m_wideTotals;

    int m_meanLuminance = 0;
    double m_lastIntensity = 0;
    qint32 m_analysisTimeUs = 0;
    QDateTime m_lastMotionTime;
};
