/*
 * Reduces each picture to cell means, compares them with the means of an earlier frame and turns
 * the share of changed cells into a motion or no-motion decision. Detect drives this: it chooses
 * two banks, lets cellRowMeans fill one while the other serves as reference, draws the marks, then
 * applies the hold-off and the limits before calling DoMotion or DoNoMotion. Both banks also carry
 * the mask flags beside the colours. A new grid, sensitivity or picture size goes through Reset,
 * so no comparison crosses the change. ReadFrom passes the ranged settings through the setters,
 * the grid before the mask.
 */
#include "image/MotionDetector.h"

#include "DelphiFormat.h"
#include "image/CamImage.h"
#include "image/RowSums.h"
#include "IniFiles.h"
#include "util/FilesUtils.h"
#include "util/PerfTimer.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// Cell size for a picture side: the side divided by the cell count, rounded up.
int cellSide(int pictureSide, int cells)
{
    // Rounding up keeps the number of cells at or below the number asked for: 1000 pixels in 64
    // columns give 15.6, so cells are 16 wide.
    return int(std::ceil(double(pictureSide) / cells));
}

// Cells actually laid on a side, the last one perhaps narrower. It can be fewer than the setting:
// 1000 pixels at 16 a cell make 63 cells, not 64, the last one 8 pixels wide. Loops and cell
// indexes must therefore use this count.
int cellCount(int pictureSide, int side)
{
    return (pictureSide + side - 1) / side;
}

// The horizontal layout, the same for each cell row of a frame. Only the last column can be
// narrower than cw.
struct CellGeometry
{
    int width = 0;    // picture width in pixels
    int cw = 0;       // cell width
    int columns = 0;  // cells in a row
};

// Gives each cell of the cell row made of pixel rows [firstRow, endRow) its mean blue, green and red,
// truncated. The pixels are read once, in memory order.
template <typename Sum, typename Total, typename Cell>
void cellRowMeans(const TCamImage &picture, int firstRow, int endRow, const CellGeometry &grid, Sum *sums,
                  Total *totals, Cell *cells)
{
    // Two steps: first the pixel rows are added up per byte of a row, then those sums are gathered
    // into three totals per cell.
    ColumnSums(picture.RowTable() + firstRow, endRow - firstRow, sums, grid.width * picture.PixelBytes());
    SumCellColumns(sums, grid.width, grid.cw, totals, picture.PixelBytes());

    const int rows = endRow - firstRow;
    // Truncating division by the pixel count through its reciprocal: adding a half keeps the product
    // strictly inside (q, q + 1) for every sum these pictures can give, so the cast yields q exactly.
    const double fullReciprocal = 1.0 / (double(grid.cw) * rows);
    for (int c = 0; c < grid.columns; ++c) {
        const int cellWidth = std::min(grid.width - c * grid.cw, grid.cw);
        // Only a narrower last column needs a division of its own; full cells share one
        // reciprocal.
        const double reciprocal = cellWidth == grid.cw ? fullReciprocal : 1.0 / (double(cellWidth) * rows);
        const Total *total = totals + 3 * c;
        // For a cell of 100 pixels, a total of 700 gives 7.005 and 799 gives 7.995, both cast to
        // 7. Only the colours are written, so the cell's masked flag survives from frame to frame.
        cells[c].blue = uchar((double(total[0]) + 0.5) * reciprocal);
        cells[c].green = uchar((double(total[1]) + 0.5) * reciprocal);
        cells[c].red = uchar((double(total[2]) + 0.5) * reciprocal);
    }
}

}  // namespace

// Keeps a pointer to the clock, which must outlive the detector.
TMotionDetector::TMotionDetector(const Clock &clock)
    : m_clock(&clock), m_lastMotionTime(DayNumberToDateTime(0))
{
    // Both banks have their full size from the start, so a change of grid needs no new memory. The
    // largest grid, 255 x 255 = 65025 cells, fits in kMaxCells.
    m_banks[0] = std::make_unique<Cell[]>(kMaxCells);
    m_banks[1] = std::make_unique<Cell[]>(kMaxCells);
}

TMotionDetector::~TMotionDetector() = default;

void TMotionDetector::SetColumns(int value)
{
    if (value == m_columns || value < 2 || value > 255)
        return;
    m_columns = value;
    Reset();
    // The mask bitmap is sampled once per cell, so a new grid needs its flags read again.
    LoadMask(m_mask);
}

void TMotionDetector::SetRows(int value)
{
    if (value == m_rows || value < 2 || value > 255)
        return;
    m_rows = value;
    Reset();
    LoadMask(m_mask);
}

void TMotionDetector::SetGlobalSensitivity(double value)
{
    // The negated range test also turns away NaN, for which each comparison is false.
    if (value == m_globalSensitivity || !(value >= 0 && value <= 100))
        return;
    m_globalSensitivity = value;
    Reset();
}

void TMotionDetector::SetThreshold(double value)
{
    // Above one tenth: the double nearest to 0.1 lies just above it, so the editor's minimum is taken.
    if (value == m_threshold || !(value >= 0.1 && value <= 100))
        return;
    // No Reset here: the threshold is applied only to the finished intensity and does not affect
    // what the banks hold.
    m_threshold = value;
}

void TMotionDetector::SetMaxIntensity(double value)
{
    if (value != m_maxIntensity && value >= 0 && value <= 100)
        m_maxIntensity = value;
}

void TMotionDetector::SetMinBrightness(double value)
{
    if (value != m_minBrightness && value >= 0 && value <= 100)
        m_minBrightness = value;
}

void TMotionDetector::SetMaxBrightness(double value)
{
    if (value != m_maxBrightness && value >= 0 && value <= 100)
        m_maxBrightness = value;
}

void TMotionDetector::SetAfterMotionInterval(int value)
{
    if (value != m_afterMotionInterval && value >= 0 && value <= 600000)
        m_afterMotionInterval = value;
}

void TMotionDetector::SetMask(const QString &fileName)
{
    if (fileName.isEmpty() || fileName == m_mask || !QFileInfo::exists(fileName))
        return;
    // The name is kept even if the bitmap then fails to load; SetColumns and SetRows will try it
    // again.
    m_mask = fileName;
    LoadMask(m_mask);
}

void TMotionDetector::Reset()
{
    // Counter zero makes the next frame one on which the banks swap, and m_firstFrame keeps it
    // from being compared. The cells, their mask flags and m_toggle stay as they are.
    m_frameCounter = 0;
    m_firstFrame = true;
}

bool TMotionDetector::LoadMask(const QString &fileName)
{
    if (fileName.isEmpty() || !QFileInfo::exists(fileName) || m_columns < 2 || m_rows < 2)
        return false;
    TCamImage mask;
    if (!mask.LoadFromBmpFile(fileName))
        return false;
    // The grid is laid on the mask's own size, so the bitmap need not have the picture's
    // dimensions.
    const int cw = cellSide(mask.Width(), m_columns);
    const int ch = cellSide(mask.Height(), m_rows);
    if (cw <= 0 || ch <= 0)
        return false;
    const int columns = cellCount(mask.Width(), cw);
    const int rows = cellCount(mask.Height(), ch);
    for (int r = 0; r < rows; ++r) {
        const uchar *row = mask.RowTable()[r * ch];
        for (int c = 0; c < columns; ++c) {
            const uchar *corner = row + c * cw * mask.PixelBytes();
            const bool masked = corner[0] + corner[1] + corner[2] == 0;
            const int cell = r * columns + c;
            // The flag goes into both banks because Detect reads it from whichever bank is
            // current.
            m_banks[0][cell].masked = masked;
            m_banks[1][cell].masked = masked;
        }
    }
    return true;
}

void TMotionDetector::ClearMask()
{
    // The configured grid is at least as large as the one laid on a picture, so this covers its
    // cells. The file name in m_mask stays, and a later change of the grid loads the mask again.
    const int cells = std::min(m_columns * m_rows, kMaxCells);
    for (int i = 0; i < cells; ++i) {
        m_banks[0][i].masked = false;
        m_banks[1][i].masked = false;
    }
}

bool TMotionDetector::IsCellMasked(int cell) const
{
    // Either bank would do, since both are always given the same flags.
    return cell >= 0 && cell < kMaxCells && m_banks[0][cell].masked;
}

bool TMotionDetector::Detect(TCamImage *picture)
{
    PerfTimerStart();
    if (!picture)
        return false;
    const int width = picture->Width();
    const int height = picture->Height();
    // Means taken at another picture size belong to other cells, so the comparison starts afresh.
    // The stored size begins at 0 x 0, so the first real picture comes through here too.
    if (width != m_lastWidth || height != m_lastHeight) {
        Reset();
        m_lastWidth = width;
        m_lastHeight = height;
    }
    if (m_columns < 2 || m_rows < 2)
        return false;
    const int cw = cellSide(width, m_columns);
    const int ch = cellSide(height, m_rows);
    // An empty picture ends here, with the results of the last analysis left in place.
    if (cw <= 0 || ch <= 0)
        return false;

    picture->SetPen(Qt::SolidLine, 1, QColor(255, 0, 0));
    picture->SetBrush(Qt::NoBrush, QColor(255, 255, 255));
    // The least luminance step that counts as a change: 5 gives 12.8, so 13, and 4 gives 10.24, so
    // 10. At 100 it is 256, which no difference of two values up to 255 reaches.
    const int threshold = int(RoundHalfEven(m_globalSensitivity * 2.56));

    // Bank rule: on every AnalyzeEveryFrame-th frame the banks swap roles; in between both are bank A,
    // so nothing can change on those frames.
    const int period = std::max(AnalyzeEveryFrame, 1);
    Cell *current = m_banks[0].get();
    const Cell *reference = m_banks[0].get();
    if (m_frameCounter % period == 0) {
        // With a period of 1 the banks alternate, so the reference is the previous frame. Either
        // bank may take the first frame after a Reset, as nothing is compared until later.
        if (m_toggle) {
            current = m_banks[1].get();
            reference = m_banks[0].get();
        } else {
            current = m_banks[0].get();
            reference = m_banks[1].get();
        }
        m_toggle = !m_toggle;
    }

    const CellGeometry grid{width, cw, cellCount(width, cw)};
    const int rows = cellCount(height, ch);
    const int cells = grid.columns * rows;
    // Decided once by the full cell height; the last cell row can only be lower, so its sums fit
    // as well.
    const bool narrowSums = ch <= 257;
    if (narrowSums) {
        m_narrowSums.resize(size_t(width) * size_t(picture->PixelBytes()));
        m_narrowTotals.resize(size_t(grid.columns) * 3);
    } else {
        m_wideSums.resize(size_t(width) * size_t(picture->PixelBytes()));
        m_wideTotals.resize(size_t(grid.columns) * 3);
    }
    quint64 luminanceTotal = 0;
    int changed = 0;

    for (int r = 0; r < rows; ++r) {
        const int firstRow = r * ch;
        const int endRow = std::min(height, firstRow + ch);
        Cell *rowCells = current + r * grid.columns;
        // The whole cell row is measured before anything is drawn into it, so this frame's marks
        // do not enter its own means.
        if (narrowSums)
            cellRowMeans(*picture, firstRow, endRow, grid, m_narrowSums.data(), m_narrowTotals.data(), rowCells);
        else
            cellRowMeans(*picture, firstRow, endRow, grid, m_wideSums.data(), m_wideTotals.data(), rowCells);

        for (int c = 0; c < grid.columns; ++c) {
            const int firstColumn = c * cw;
            const int endColumn = std::min(width, firstColumn + cw);
            const int index = r * grid.columns + c;
            const Cell &cell = current[index];

            if (ShowGrid) {
                uchar *corner = picture->RowTable()[firstRow] + firstColumn * picture->PixelBytes();
                corner[0] = corner[1] = corner[2] = 255;
            }

            const int y = luminance(cell);
            luminanceTotal += quint64(y);
            // The first frame counts towards the brightness, but the reference bank holds nothing
            // comparable yet.
            if (m_firstFrame)
                continue;
            if (std::abs(y - luminance(reference[index])) >= threshold && !cell.masked) {
                ++changed;
                if (ShowMotionInfo) {
                    const int left = firstColumn;
                    // Table rows count from the bottom and drawing rows from the top. In a picture
                    // 480 high, table rows 0 to 9 become drawing rows 470 to 479. The outline
                    // stays inside its own cell, so cell rows still to be measured are untouched.
                    const int top = height - endRow;           // the cell's top picture row
                    const int bottom = height - 1 - firstRow;  // the cell's bottom picture row
                    picture->Rectangle(left, top, left + (endColumn - firstColumn) - 1, bottom);
                }
            }
        }
    }

    ++m_frameCounter;
    m_firstFrame = false;

    m_meanLuminance = cells > 0 ? int(luminanceTotal / quint64(cells)) : 0;
    // Masked cells never count as changed but stay in the divisor, and in the mean luminance too.
    // On 64 x 48 = 3072 cells, 46 changed give 1.497 percent and 47 give 1.53, so a threshold of
    // 1.5 needs 47.
    const double intensity = cells > 0 ? double(changed) / cells * 100 : 0;
    const double brightness = double(m_meanLuminance) / 256 * 100;
    m_lastIntensity = intensity;
    m_analysisTimeUs = PerfTimerElapsedUs();

    // Tested only after the analysis, so the banks and the results keep following the picture
    // during the hold-off. With an interval of 1000, 999 ms still holds off and 1000 ms does not.
    if (m_afterMotionInterval > MillisecondsBetween(m_lastMotionTime, m_clock->now()))
        return false;
    if (m_threshold <= intensity && intensity <= m_maxIntensity && m_minBrightness <= brightness
        && brightness <= m_maxBrightness) {
        DoMotion(intensity);
        return true;
    }
    DoNoMotion(intensity);
    return false;
}

void TMotionDetector::DoMotion(double intensity)
{
    // The time is set before the callback, which can thus read it from LastMotionTime. It also
    // starts the hold-off, so an override has to call this method to keep that working.
    m_lastMotionTime = m_clock->now();
    if (OnMotion)
        OnMotion(this, intensity);
}

void TMotionDetector::DoNoMotion(double intensity)
{
    if (OnNoMotion)
        OnNoMotion(this, intensity);
}

bool TMotionDetector::LoadFromFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return false;
    // One read of the file for all the keys.
    MemIniFile ini(fileName);
    ReadFrom(ini);
    return true;
}

void TMotionDetector::ReadFrom(CustomIniFile &ini)
{
    try {
        // A float that does not convert ends the loading: what came before it stays applied.
        const auto readFloat = [&](const QString &key, const QString &defaultText, double *value) {
            // The default is text as well, so it takes the same conversion as a stored value.
            return TryStrToFloat(ini.ReadString(kSection, key, defaultText), value);
        };
        double value = 0;
        // These defaults apply to missing keys and differ from a new detector's 64 x 48. A value
        // outside a setter's range leaves the current one in place.
        SetColumns(ini.ReadInteger(kSection, QStringLiteral("Columns"), 32));
        SetRows(ini.ReadInteger(kSection, QStringLiteral("Rows"), 24));
        if (!readFloat(QStringLiteral("GlobalSensitivity"), QStringLiteral("4"), &value))
            return;
        SetGlobalSensitivity(value);
        AnalyzeEveryFrame = ini.ReadInteger(kSection, QStringLiteral("AnalyzeEveryFrame"), 1);
        ShowMotionInfo = ini.ReadBool(kSection, QStringLiteral("ShowMotionInfo"), true);
        ShowGrid = ini.ReadBool(kSection, QStringLiteral("ShowGrid"), false);
        ShowMask = ini.ReadBool(kSection, QStringLiteral("ShowMask"), false);
        if (!readFloat(QStringLiteral("Threshold"), QStringLiteral("1,5"), &value))
            return;
        SetThreshold(value);
        if (!readFloat(QStringLiteral("MinBrightness"), QStringLiteral("10"), &value))
            return;
        SetMinBrightness(value);
        if (!readFloat(QStringLiteral("MaxBrightness"), QStringLiteral("80"), &value))
            return;
        SetMaxBrightness(value);
        if (!readFloat(QStringLiteral("MaxIntensity"), QStringLiteral("90"), &value))
            return;
        SetMaxIntensity(value);
        SetAfterMotionInterval(ini.ReadInteger(kSection, QStringLiteral("AfterMotionInterval"), 0));
        // Comes last so that the mask is sampled under the grid just loaded. An empty or missing
        // name leaves the present mask alone.
        SetMask(ini.ReadString(kSection, QStringLiteral("Mask"), QString()));
    } catch (const Exception &) {
    }
}

bool TMotionDetector::SaveToFile(const QString &fileName)
{
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir(folder).exists() && !CreateDirectoryTree(folder))
        return false;
    IniFile ini(fileName);
    WriteTo(ini);
    return true;
}

void TMotionDetector::WriteTo(CustomIniFile &ini) const
{
    try {
        // An exception ends the writing at that key, and the keys after it are not written.
        ini.WriteInteger(kSection, QStringLiteral("Columns"), m_columns);
        ini.WriteInteger(kSection, QStringLiteral("Rows"), m_rows);
        ini.WriteFloat(kSection, QStringLiteral("GlobalSensitivity"), m_globalSensitivity);
        ini.WriteInteger(kSection, QStringLiteral("AnalyzeEveryFrame"), AnalyzeEveryFrame);
        ini.WriteBool(kSection, QStringLiteral("ShowMotionInfo"), ShowMotionInfo);
        ini.WriteBool(kSection, QStringLiteral("ShowGrid"), ShowGrid);
        ini.WriteBool(kSection, QStringLiteral("ShowMask"), ShowMask);
        ini.WriteFloat(kSection, QStringLiteral("Threshold"), m_threshold);
        ini.WriteFloat(kSection, QStringLiteral("MinBrightness"), m_minBrightness);
        ini.WriteFloat(kSection, QStringLiteral("MaxBrightness"), m_maxBrightness);
        ini.WriteFloat(kSection, QStringLiteral("MaxIntensity"), m_maxIntensity);
        ini.WriteInteger(kSection, QStringLiteral("AfterMotionInterval"), m_afterMotionInterval);
        ini.WriteString(kSection, QStringLiteral("Mask"), m_mask);
    } catch (const Exception &) {
        // Write errors are not reported; the configurator saves the rest of the camera file regardless.
    }
}
