/*
 * Feeds synthetic grey, gradient and noise pictures to TMotionDetector and TMotionCells and checks
 * the decisions, intensities, painted marks, mask cells and settings files that come back. Most
 * picture tests go through one fixture: detect() paints a frame and hands it to Detect, the two
 * callbacks append to a shared decision list, and the tests read that list together with
 * LastIntensity. The detector compares a frame with the cells of the one before, so a test needs a
 * first frame to fill the bank before a second one can show motion. Detect also paints outlines
 * and grid marks into the picture it is given, so pictures are refilled or copied before they are
 * used again. Time comes from a fake clock, which lets the hold-off be tested to the millisecond.
 */
#include "DelphiFormat.h"
#include "FakeClock.h"
#include "image/CamImage.h"
#include "image/MotionDetector.h"
#include "image/PictureTestSupport.h"
#include "IniFiles.h"
#include "Printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// Bgr lists blue first, so the 255 in the last place is red.
const Bgr kRed{0, 0, 255};

// A grey picture: for grey, the luminance equals the grey level.
void FillGrey(TCamImage &image, int level)
{
    // Equal channels keep the numbers in the tests readable: a level of 60 is also a cell mean of
    // 60 and a mean luminance of 60.
    Fill(image, {level, level, level});
}

// Paints one grid cell (c, r) of a 10 x 10 pixel grid, counted from the bottom-left.
void PaintCell(TCamImage &image, int c, int r, Bgr value, int cellSize = 10)
{
    // Row m is a memory row, counted from the bottom; in a picture of height h it is picture row h
    // - 1 - m. The two std::min calls clip the last column and the top row, which may be narrower
    // than a full cell.
    for (int m = r * cellSize; m < std::min(image.Height(), (r + 1) * cellSize); ++m)
        for (int x = c * cellSize; x < std::min(image.Width(), (c + 1) * cellSize); ++x)
            SetMemoryPixel(image, x, m, value);
}

// One callback as it was received. Both callbacks append to the same list, so the index in the
// list is the number of the reported frame, counted from the last clear().
struct Decision
{
    bool motion;
    double intensity;
};

// Fixture with a 32 x 24 grid, which gives 768 cells; one changed cell is therefore 100 / 768 =
// 0.1302 percent of intensity. The detector's own default grid is 64 x 48, so tests of the
// defaults make a fresh detector.
class MotionDetectorTest : public ::testing::Test
{
protected:
    MotionDetectorTest() : detector(clock)
    {
        detector.SetColumns(32);
        detector.SetRows(24);
        // The two callbacks differ just in the flag they store. Checking the sender proves that
        // the detector passes itself, which matters to a handler that serves several detectors.
        detector.OnMotion = [this](TMotionDetector *sender, double intensity) {
            EXPECT_EQ(sender, &detector);
            decisions.push_back({true, intensity});
        };
        detector.OnNoMotion = [this](TMotionDetector *sender, double intensity) {
            EXPECT_EQ(sender, &detector);
            decisions.push_back({false, intensity});
        };
    }

    // A 320 x 240 grey frame (10 x 10 cells with the 32 x 24 grid) with `changed` cells brightened by `delta`.
    bool detect(int grey, int changedCells = 0, int delta = 60)
    {
        // The size is set on each call because some tests leave the frame at another size, and a
        // new size would make the detector start again.
        frame.SetSize(320, 240);
        // The whole frame is refilled because the previous Detect may have painted red outlines or
        // white marks into it, and these would otherwise count in the new cell means.
        FillGrey(frame, grey);
        // Cells are filled from the bottom-left along the rows: with 32 columns, i = 33 becomes
        // column 1 of row 1. grey + delta has to stay within 0..255; a negative delta darkens.
        for (int i = 0; i < changedCells; ++i)
            PaintCell(frame, i % 32, i / 32, {grey + delta, grey + delta, grey + delta});
        return detector.Detect(&frame);
    }

    // The clock stands before the detector because members are built in declaration order and the
    // detector's constructor takes the clock.
    FakeClock clock;
    TMotionDetector detector;
    TCamImage frame;
    std::vector<Decision> decisions;
};

}  // namespace

TEST_F(MotionDetectorTest, ConstructorAndFileDefaults)
{
    // Built without a clock and without the fixture's settings, so the values seen here are those
    // of the constructor. They differ from what a file with missing keys gives: 64 x 48 and
    // sensitivity 5 here, 32 x 24 and 4 there.
    TMotionDetector fresh;
    EXPECT_EQ(fresh.Columns(), 64);
    EXPECT_EQ(fresh.Rows(), 48);
    EXPECT_EQ(fresh.GlobalSensitivity(), 5);
    EXPECT_EQ(fresh.AnalyzeEveryFrame, 1);
    EXPECT_TRUE(fresh.ShowMotionInfo);
    EXPECT_FALSE(fresh.ShowGrid);
    EXPECT_FALSE(fresh.ShowMask);
    EXPECT_EQ(fresh.Threshold(), 1.5);
    EXPECT_EQ(fresh.MaxIntensity(), 90);
    EXPECT_EQ(fresh.MinBrightness(), 10);
    EXPECT_EQ(fresh.MaxBrightness(), 80);
    EXPECT_EQ(fresh.AfterMotionInterval(), 0);
    EXPECT_TRUE(fresh.Mask().isEmpty());
    // Before any motion was found the last motion time is day number 0.
    EXPECT_EQ(fresh.LastMotionTime(), DayNumberToDateTime(0));
}

TEST_F(MotionDetectorTest, SensitivityGivesTheLuminanceThreshold)
{
    // One cell moved by exactly the threshold counts; one step less does not.
    const struct { double sensitivity; int threshold; } cases[] = {{4, 10}, {5, 13}, {1, 3}, {50, 128}, {70, 179}};
    // The threshold is the sensitivity times 2.56, rounded to the nearest whole level: 4 gives
    // 10.24 and so 10, 5 gives 12.8 and so 13, 70 gives 179.2 and so 179. The brightest cell used
    // is 60 + 179 = 239, still within a byte.
    for (const auto &c : cases) {
        detector.SetGlobalSensitivity(c.sensitivity);
        detector.Reset();
        detect(60);
        detect(60, 1, c.threshold);
        // LastIntensity is read in place of the decision, because one cell of 768 is far below the
        // 1.5 percent needed for motion and both halves of the test would decide the same.
        EXPECT_NEAR(detector.LastIntensity(), 100.0 / 768, 1e-9) << c.sensitivity << " at " << c.threshold;
        detector.Reset();
        detect(60);
        detect(60, 1, c.threshold - 1);
        EXPECT_EQ(detector.LastIntensity(), 0) << c.sensitivity << " below " << c.threshold;
    }
}

TEST_F(MotionDetectorTest, SensitivityZeroCountsEveryCompareCell)
{
    // Sensitivity 0 makes the luminance threshold 0, and a difference of 0 already reaches it. Two
    // identical frames therefore count as changed in 768 of 768 cells.
    detector.SetGlobalSensitivity(0);
    detect(60);
    detect(60);
    EXPECT_EQ(detector.LastIntensity(), 100);
}

TEST_F(MotionDetectorTest, FirstFrameOnlyFillsTheBank)
{
    // The 100 brightened cells have nothing to be compared with yet. The frame is still reported,
    // as no motion with intensity 0, so the callback count stays equal to the frame count.
    EXPECT_FALSE(detect(60, 100));
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_FALSE(decisions[0].motion);
    EXPECT_EQ(decisions[0].intensity, 0);
}

TEST_F(MotionDetectorTest, OneChangedCellOf768IsBelowTheThreshold)
{
    detector.SetGlobalSensitivity(4);
    detect(60);
    EXPECT_FALSE(detect(60, 1));
    ASSERT_EQ(decisions.size(), 2u);
    EXPECT_FALSE(decisions[1].motion);
    EXPECT_NEAR(decisions[1].intensity, 0.1302, 1e-4);
}

TEST_F(MotionDetectorTest, IntensityAndBrightnessBounds)
{
    // 12 changed cells of 768 = 1.5625 percent. Brightness = mean luminance / 256 x 100.
    const struct { int grey; int changedCells; int delta; bool motion; const char *why; } cases[] = {
        {60, 12, 40, true, "inside every bound"},
        {60, 11, 40, false, "1.43 percent is below 1.5"},
        {20, 12, 40, false, "luminance 20 is 7.8 percent, below 10"},
        {230, 12, -40, false, "luminance 230 is 89.8 percent, above 80"},
        {60, 700, 40, false, "91 percent of the cells is above 90"},
        {60, 691, 40, true, "89.97 percent"},
    };
    for (const auto &c : cases) {
        // Reset empties the bank, so the first frame of a case is not compared with the last frame
        // of the case before, and the second frame is always decision 1.
        detector.Reset();
        decisions.clear();
        detect(c.grey, c.changedCells, c.delta);  // the changed cells first, so the grey frame is compared to it
        // The brightness judged is that of this second, plain frame, so it follows from the grey
        // column alone: 60 / 256 is 23.4 percent, inside 10 to 80. The delta of 40 is well above
        // the threshold of 13 at sensitivity 5, so the painted cells count as changed.
        EXPECT_EQ(detect(c.grey), c.motion) << c.why;
        ASSERT_EQ(decisions.size(), 2u);
        EXPECT_EQ(decisions[1].motion, c.motion) << c.why;
    }
}

TEST_F(MotionDetectorTest, DarkPictureNeverGivesMotion)
{
    detector.SetGlobalSensitivity(0);
    detect(20);
    // Two bounds refuse this frame at once: the intensity of 100 is above the maximum of 90, and
    // 20 / 256 = 7.8 percent is below the minimum brightness of 10. The next steps lift them one
    // after the other.
    EXPECT_FALSE(detect(20));
    EXPECT_EQ(detector.MeanLuminance(), 20);
    EXPECT_EQ(detector.LastIntensity(), 100);
    detector.SetMaxIntensity(100);
    EXPECT_FALSE(detect(20)) << "7.8 percent brightness stays below the minimum of 10";
    // Changing a bound must not empty the bank: after a reset the next frame would have intensity
    // 0 and could not be motion.
    detector.SetMinBrightness(7);
    EXPECT_TRUE(detect(20));
}

TEST_F(MotionDetectorTest, AnalyzeEveryOtherFrame)
{
    detector.AnalyzeEveryFrame = 2;
    // Even frames have 20 bright cells and odd frames none, so each frame differs from the one
    // before it, by 20 / 768 = 2.6 percent.
    for (int i = 0; i < 7; ++i)
        detect(60, i % 2 ? 0 : 20);
    ASSERT_EQ(decisions.size(), 7u);
    // Frames 1, 3 and 5 are passed over, but they still cause a callback, with no motion and
    // intensity 0.
    for (size_t i = 1; i < decisions.size(); i += 2) {
        EXPECT_FALSE(decisions[i].motion) << "frame " << i;
        EXPECT_EQ(decisions[i].intensity, 0) << "frame " << i;
    }
    // Frames 0 and 2 are identical, so motion here can come only from a comparison with frame 1. A
    // frame that is passed over must therefore still put its cells into the bank.
    EXPECT_TRUE(decisions[2].motion);
}

TEST_F(MotionDetectorTest, AnalyzeEveryFrameBelowOneActsAsOne)
{
    for (int period : {1, 0, -3}) {
        detector.AnalyzeEveryFrame = period;
        detector.Reset();
        decisions.clear();
        // With a period of 1 the frames alternate as in the test above, but now each one after the
        // first has to be motion. A period of 0 or below must neither divide by zero nor stop the
        // analysis.
        for (int i = 0; i < 5; ++i)
            detect(60, i % 2 ? 0 : 20);
        ASSERT_EQ(decisions.size(), 5u);
        for (size_t i = 1; i < decisions.size(); ++i)
            EXPECT_TRUE(decisions[i].motion) << "period " << period << " frame " << i;
    }
}

TEST_F(MotionDetectorTest, SizeChangeStartsAgain)
{
    detect(60);
    EXPECT_TRUE(detect(60, 20));
    // Half the size keeps 32 x 24 cells, now of 5 x 5 pixels, so the number of cells does not
    // reveal the change. Grey 120 differs from the old 60 in every cell; the intensity of 0
    // checked below shows that no comparison was made.
    frame.SetSize(160, 120);
    FillGrey(frame, 120);
    EXPECT_FALSE(detector.Detect(&frame)) << "the first frame of a new size only fills the bank";
    EXPECT_EQ(detector.LastIntensity(), 0);
    for (int c = 0; c < 20; ++c)
        PaintCell(frame, c, 0, {200, 200, 200}, 5);
    EXPECT_TRUE(detector.Detect(&frame));
}

TEST_F(MotionDetectorTest, NoPictureOrNoCells)
{
    // A null picture and one without a size return false before any callback, so they do not count
    // as frames.
    EXPECT_FALSE(detector.Detect(nullptr));
    TCamImage empty;
    EXPECT_FALSE(detector.Detect(&empty));
    EXPECT_TRUE(decisions.empty());
}

TEST_F(MotionDetectorTest, NarrowLastCellsAndCellCount)
{
    // 100 x 30 with 32 x 24: cells of 4 x 2 pixels, 25 x 15 = 375 of them; the last column is 4 wide
    // (100 = 25 x 4) and the picture has no partial row.
    detector.SetGlobalSensitivity(0);
    // The cell size is the picture size divided by the grid size, rounded up: 100 / 32 = 3.125
    // gives 4 and 30 / 24 = 1.25 gives 2. The real grid can thus have fewer cells than the 32 x 24
    // asked for, and the intensity is a share of the real number.
    TCamImage picture;
    picture.SetSize(100, 30);
    FillGrey(picture, 60);
    detector.Detect(&picture);
    detector.Detect(&picture);
    EXPECT_EQ(detector.LastIntensity(), 100);

    // 101 x 31: cells 4 x 2, 26 x 16 = 416 of them; the last column is 1 pixel wide, the top row 1 pixel high.
    detector.SetGlobalSensitivity(5);
    // The new size starts the bank again, so the first Detect after it fills the bank and the
    // second one compares.
    picture.SetSize(101, 31);
    FillGrey(picture, 60);
    detector.Detect(&picture);
    // One pixel is enough to change this cell because its mean is divided by its own single pixel.
    // Divided by the 8 pixels of a full cell, the change would be much smaller.
    SetMemoryPixel(picture, 100, 30, {200, 200, 200});  // the whole top-right cell
    detector.Detect(&picture);
    EXPECT_NEAR(detector.LastIntensity(), 100.0 / 416, 1e-9);
}

TEST_F(MotionDetectorTest, CellMeansTruncate)
{
    // A cell whose mean is 59.9 counts as 59; with threshold 1 (sensitivity 0.4 x 2.56 rounds to 1) that
    // differs from 60.
    detector.SetGlobalSensitivity(0.4);
    // Fills the bank with cells of exactly 60. In the next frame one dark pixel lowers a mean by
    // 0.1; rounding to nearest would give 60 again and no change.
    detect(60);
    frame.SetSize(320, 240);
    FillGrey(frame, 60);
    SetMemoryPixel(frame, 0, 0, {50, 50, 50});  // 99 x 60 + 50 = 5990 over 100 pixels
    detector.Detect(&frame);
    EXPECT_NEAR(detector.LastIntensity(), 100.0 / 768, 1e-9);
}

TEST_F(MotionDetectorTest, OutlinesChangedCellsInRed)
{
    detector.SetGlobalSensitivity(4);
    detect(60);
    frame.SetSize(320, 240);
    FillGrey(frame, 60);
    PaintCell(frame, 3, 2, {120, 120, 120});  // columns 30..39, memory rows 20..29 = picture rows 210..219
    // The cell rises from 60 to 120, above the threshold of 10 that sensitivity 4 gives.
    detector.Detect(&frame);

    std::set<std::pair<int, int>> red;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            if (PicturePixel(frame, x, y) == kRed)
                red.insert({x, y});
    // Rectangle (30, 210, 39, 219): the cell without its last column and its bottom row.
    std::set<std::pair<int, int>> expected;
    // The right and bottom edges of the rectangle are exclusive, so the outline runs over columns
    // 30..38 and picture rows 210..218. The set drops the corners that are inserted twice.
    for (int i = 0; i <= 8; ++i) {
        expected.insert({30 + i, 210});
        expected.insert({30 + i, 218});
        expected.insert({30, 210 + i});
        expected.insert({38, 210 + i});
    }
    EXPECT_EQ(red, expected);
    EXPECT_EQ(PicturePixel(frame, 39, 215), (Bgr{120, 120, 120}));
    EXPECT_EQ(PicturePixel(frame, 34, 219), (Bgr{120, 120, 120}));

    // With the outlines off, five cells change again, but no red may appear anywhere.
    detector.ShowMotionInfo = false;
    detect(60);
    detect(60, 5);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_FALSE(PicturePixel(frame, x, y) == kRed);
}

TEST_F(MotionDetectorTest, WindowFormGivesTheSameDecisionsOutlinesAndMarks)
{
    // Frames with a block moving over a gradient, analysed once in the plain form and once in the
    // window's form by a second detector with the same settings.
    TMotionDetector windowDetector(clock);
    windowDetector.SetColumns(32);
    windowDetector.SetRows(24);
    std::vector<Decision> windowDecisions;
    windowDetector.OnMotion = [&](TMotionDetector *, double intensity) { windowDecisions.push_back({true, intensity}); };
    windowDetector.OnNoMotion = [&](TMotionDetector *, double intensity) { windowDecisions.push_back({false, intensity}); };
    // Both detectors need equal settings before the first frame, as a change of the sensitivity
    // empties the bank.
    for (TMotionDetector *d : {&detector, &windowDetector}) {
        d->SetGlobalSensitivity(4);
        d->ShowGrid = true;
    }
    TCamImage window;
    for (int f = 0; f < 6; ++f) {
        // 317 x 239 gives cells of 10 x 10 with a last column 7 pixels wide and a top row 9 pixels
        // high, so the narrow cells are compared in both forms too.
        frame.SetSize(317, 239);
        for (int m = 0; m < frame.Height(); ++m)
            for (int x = 0; x < frame.Width(); ++x)
                SetMemoryPixel(frame, x, m, {x * 255 / 317, m, (x + m) & 0xFF});
        // The block moves 30 pixels, three cells, per frame: it uncovers the gradient behind it
        // and covers new cells in front, so both edges change.
        for (int m = 40; m < 100; ++m)
            for (int x = 20 + 30 * f; x < 70 + 30 * f; ++x)
                SetMemoryPixel(frame, x, m, {250, 250, 250});
        // The copy has to be taken before Detect, which paints into the frame. The window then
        // holds the same colours with 32 bits per pixel.
        window.Assign(frame);
        window.SetFormat(TCamImage::PixelFormat::Rgb32);
        detector.Detect(&frame);
        windowDetector.Detect(&window);
        EXPECT_EQ(windowDetector.MeanLuminance(), detector.MeanLuminance()) << "frame " << f;
        // Compared after both calls, so red outlines and white grid marks must lie on the same
        // pixels as well.
        for (int y = 0; y < frame.Height(); ++y)
            for (int x = 0; x < frame.Width(); ++x)
                ASSERT_EQ(PicturePixel(window, x, y), PicturePixel(frame, x, y)) << "frame " << f << " at " << x << "," << y;
    }
    ASSERT_EQ(windowDecisions.size(), decisions.size());
    int motion = 0;
    for (size_t i = 0; i < decisions.size(); ++i) {
        EXPECT_EQ(windowDecisions[i].motion, decisions[i].motion) << i;
        EXPECT_EQ(windowDecisions[i].intensity, decisions[i].intensity) << i;
        motion += decisions[i].motion ? 1 : 0;
    }
    EXPECT_GT(motion, 0) << "the block's moves are motion";
}

TEST_F(MotionDetectorTest, GridMarksCornerPixelsAfterSumming)
{
    detector.ShowGrid = true;
    detect(0);
    // The frame is black, so a single white mark included in the sums would show that the order
    // was wrong.
    EXPECT_EQ(detector.MeanLuminance(), 0) << "marks are painted after the cell was summed";
    int white = 0;
    for (int m = 0; m < 240; ++m)
        for (int x = 0; x < 320; ++x) {
            // The marked corner is the bottom-left pixel of a cell, as m counts from the bottom.
            // With 10 x 10 cells there are 32 x 24 = 768 of them.
            const bool corner = m % 10 == 0 && x % 10 == 0;
            const Bgr pixel = MemoryPixel(frame, x, m);
            if (pixel == Bgr{255, 255, 255})
                ++white;
            ASSERT_EQ(pixel, corner ? Bgr(255, 255, 255) : Bgr(0, 0, 0)) << x << "," << m;
        }
    EXPECT_EQ(white, 768);
}

TEST_F(MotionDetectorTest, HoldOffAfterMotion)
{
    detector.SetAfterMotionInterval(5000);
    detect(60);
    const QDateTime start = clock.now();
    // This motion starts the hold-off at the fake clock's present time; the 20 cells are 2.6
    // percent, above the 1.5 needed.
    EXPECT_TRUE(detect(60, 20));
    EXPECT_EQ(detector.LastMotionTime(), start);
    decisions.clear();

    clock.advanceMs(1000);
    // The 20 cells change back to grey, which would be motion, but 1000 of the 5000 ms have
    // passed. The frame after it comes at 4999 ms, the last millisecond inside the hold-off.
    EXPECT_FALSE(detect(60));
    clock.advanceMs(3999);
    EXPECT_FALSE(detect(60, 20));
    EXPECT_TRUE(decisions.empty()) << "inside the hold-off no callback at all";
    EXPECT_GT(detector.LastIntensity(), 0) << "analysis goes on";

    clock.advanceMs(1);
    // At exactly 5000 ms the hold-off is over, so the limit itself no longer blocks. The frame is
    // compared with the one seen during the hold-off, which had 20 bright cells: the bank was kept
    // up to date meanwhile.
    EXPECT_TRUE(detect(60)) << "after 5000 ms";
    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_EQ(detector.LastMotionTime(), start.addMSecs(5000));

    // The motion just reported began a second hold-off. Without this step the next frame would
    // cause no callback, and the report of no motion could not be seen.
    clock.advanceMs(5000);
    EXPECT_FALSE(detect(60));
    ASSERT_EQ(decisions.size(), 2u);
    EXPECT_FALSE(decisions[1].motion);
    EXPECT_EQ(detector.LastMotionTime(), start.addMSecs(5000)) << "no motion keeps the last motion time";
}

TEST_F(MotionDetectorTest, SettersTakeOnlyNewValuesInRange)
{
    // Refused values come first and must leave the old value, whatever it was, because the setters
    // do not clamp. The accepted ones are the ends of the range and must read back exactly.
    const auto check = [](const char *name, auto set, auto get, std::vector<double> refused,
                          std::vector<double> accepted) {
        for (double v : refused) {
            const double before = get();
            set(v);
            EXPECT_EQ(get(), before) << name << " refuses " << v;
        }
        for (double v : accepted) {
            set(v);
            EXPECT_EQ(get(), v) << name << " accepts " << v;
        }
    };
    TMotionDetector &d = detector;
    // The integer setters are wrapped to take and return double so that one check serves all of
    // them; whole numbers of this size pass through double without loss.
    check("Columns", [&](double v) { d.SetColumns(int(v)); }, [&] { return double(d.Columns()); },
          {1, 256, -5}, {2, 255});
    check("Rows", [&](double v) { d.SetRows(int(v)); }, [&] { return double(d.Rows()); }, {1, 256}, {2, 255});
    check("GlobalSensitivity", [&](double v) { d.SetGlobalSensitivity(v); }, [&] { return d.GlobalSensitivity(); },
          {-0.1, 100.5}, {0, 100});
    // 0.1 has no exact binary form, so the lower limit must be compared in a way that accepts 0.1
    // itself, also when it comes from a division, and still refuses 0.0999999.
    check("Threshold", [&](double v) { d.SetThreshold(v); }, [&] { return d.Threshold(); },
          {0.05, 0.0999999, 0, 100.01}, {1.0 / 10, 100, 0.1});
    check("MaxIntensity", [&](double v) { d.SetMaxIntensity(v); }, [&] { return d.MaxIntensity(); },
          {-1, 101}, {0, 100});
    check("MinBrightness", [&](double v) { d.SetMinBrightness(v); }, [&] { return d.MinBrightness(); },
          {-1, 101}, {0, 100});
    check("MaxBrightness", [&](double v) { d.SetMaxBrightness(v); }, [&] { return d.MaxBrightness(); },
          {-1, 101}, {0, 100});
    check("AfterMotionInterval", [&](double v) { d.SetAfterMotionInterval(int(v)); },
          [&] { return double(d.AfterMotionInterval()); }, {-1, 600001}, {0, 600000});
}

TEST_F(MotionDetectorTest, GridAndSensitivityChangesReset)
{
    // Tells whether a change empties the bank. The 20 bright cells give an intensity above 0 if
    // the plain frame before is still known, and exactly 0 if this frame is the first one again.
    const auto changeResets = [&](auto change) {
        detector.Reset();
        detect(60);
        change();
        decisions.clear();
        detect(60, 20);
        return decisions.size() == 1 && decisions[0].intensity == 0;
    };
    EXPECT_TRUE(changeResets([&] { detector.SetGlobalSensitivity(6); }));
    EXPECT_TRUE(changeResets([&] { detector.SetColumns(16); }));
    EXPECT_TRUE(changeResets([&] { detector.SetRows(12); }));
    // The earlier lines left a grid of 16 x 12, so cells are 20 x 20 pixels. The painted strip is
    // 10 pixels high and covers half of ten cells, raising their means by 30; at sensitivity 6 the
    // threshold is 15, so the change shows if the bank was kept.
    EXPECT_FALSE(changeResets([&] { detector.SetThreshold(2); }));
    // Depends on the earlier line that set 16 columns: the same value given again must keep the
    // bank.
    EXPECT_FALSE(changeResets([&] { detector.SetColumns(16); })) << "an unchanged value does not reset";
}

// ---------------------------------------------------------------------------------------------------

class MotionMask : public MotionDetectorTest
{
protected:
    // A 320 x 240 white mask whose cells' corner pixels take the given colours.
    QString writeMask(const std::vector<std::pair<int, Bgr>> &corners)
    {
        // A plain 24-bit bitmap. A row takes 320 x 3 = 960 bytes, already a multiple of four, so
        // it needs no padding.
        BmpSpec spec{320, 240, 24, 0, {}, {}, {}};
        for (int m = 0; m < 240; ++m) {
            QByteArray row(960, char(255));
            for (const auto &[cell, colour] : corners) {
                // Cell numbers run along the rows from the bottom-left of the 32-column grid, so
                // cell 40 is column 8 of row 1. Its corner is pixel 80 of row 10, at byte 8 x 30 =
                // 240.
                const int c = cell % 32, r = cell / 32;
                if (m == r * 10) {
                    row[c * 30] = char(colour.b);
                    row[c * 30 + 1] = char(colour.g);
                    row[c * 30 + 2] = char(colour.r);
                }
            }
            spec.rows.push_back(row);
        }
        return WriteFile(dir.filePath(QStringLiteral("mask.bmp")), MakeBmp(spec));
    }
    // The folder must live as long as the detector is used: a grid change reads the mask file
    // again from its path. A second writeMask in one test replaces the first file.
    QTemporaryDir dir;
};

TEST_F(MotionMask, OnlyPureBlackCornersMask)
{
    const QString mask = writeMask({{0, {0, 0, 0}}, {1, {0, 0, 1}}, {40, {0, 0, 0}}});
    detector.SetMask(mask);
    EXPECT_EQ(detector.Mask(), mask);
    EXPECT_TRUE(detector.IsCellMasked(0));
    EXPECT_FALSE(detector.IsCellMasked(1)) << "(0, 0, 1) is not black";
    EXPECT_TRUE(detector.IsCellMasked(40));
    EXPECT_FALSE(detector.IsCellMasked(2));

    detector.SetGlobalSensitivity(4);
    detect(60);
    frame.SetSize(320, 240);
    FillGrey(frame, 60);
    // The same change is painted into a masked cell, an unmasked one and a second masked one. Had
    // the mask been ignored, the intensity would be 3 / 768 instead of 1 / 768.
    PaintCell(frame, 0, 0, {120, 120, 120});
    PaintCell(frame, 1, 0, {120, 120, 120});
    PaintCell(frame, 8, 1, {120, 120, 120});  // cell 40
    detector.Detect(&frame);
    EXPECT_NEAR(detector.LastIntensity(), 100.0 / 768, 1e-9) << "only cell 1 counts";
    // Cell 1 covers columns 10..19 and picture rows 230..239, so (10, 231) lies on the left side
    // of its outline. The matching pixel of cell 0 keeps its painted grey.
    EXPECT_EQ(PicturePixel(frame, 10, 231), kRed) << "cell 1 is outlined";
    EXPECT_EQ(PicturePixel(frame, 0, 231), (Bgr{120, 120, 120})) << "cell 0 is not";

    // ClearMask drops the cell flags but keeps the path, so a later change of the grid can bring
    // the mask back.
    detector.ClearMask();
    EXPECT_FALSE(detector.IsCellMasked(0));
    EXPECT_FALSE(detector.IsCellMasked(40));
    EXPECT_EQ(detector.Mask(), mask);
}

TEST_F(MotionMask, MissingOrUnreadableMaskChangesNothing)
{
    const QString mask = writeMask({{5, {0, 0, 0}}});
    detector.SetMask(mask);
    ASSERT_TRUE(detector.IsCellMasked(5));

    // A missing file and an empty name are both ignored: the path and the flags of the mask loaded
    // before stay as they are.
    detector.SetMask(dir.filePath(QStringLiteral("none.bmp")));
    detector.SetMask(QString());
    EXPECT_EQ(detector.Mask(), mask);
    EXPECT_TRUE(detector.IsCellMasked(5));

    // The file begins with the BM signature of a bitmap but has no usable header. LoadMask must
    // find that out before it touches the flags already loaded.
    const QString broken = WriteFile(dir.filePath(QStringLiteral("broken.bmp")), QByteArray("BMnot really"));
    EXPECT_FALSE(detector.LoadMask(broken));
    EXPECT_TRUE(detector.IsCellMasked(5));
}

TEST_F(MotionMask, RunLengthCodedMasksMaskTheSameCells)
{
    // A mask as a paint program saves it: a 16-colour palette, black where no motion counts (a band at
    // the bottom and a block in the middle), white and a grey elsewhere.
    IndexRows rows(240, std::vector<int>(320, 1));
    for (int m = 0; m < 240; ++m) {
        for (int x = 0; x < 320; ++x) {
            // Index 0 is black. The grey pixels of index 2 break up the white runs so that the
            // coded rows are not trivially uniform, and where one falls on a cell corner it must
            // not mask, since it is not pure black.
            if (m < 30 || (m >= 100 && m < 150 && x >= 120 && x < 200))
                rows[size_t(m)][size_t(x)] = 0;
            else if ((x / 3 + m) % 7 == 0)
                rows[size_t(m)][size_t(x)] = 2;
        }
    }
    const std::vector<quint32> palette{0x000000, 0xFFFFFF, 0x404040};
    const auto maskedCells = [&](const QString &name, const BmpSpec &spec) {
        // A new detector per file keeps flags of one format from hiding a failure in the next. It
        // keeps the default grid of 64 x 48, hence the 3072 cells asked below.
        TMotionDetector maskReader(clock);
        maskReader.SetMask(WriteFile(dir.filePath(name), MakeBmp(spec)));
        std::vector<int> masked;
        for (int cell = 0; cell < 64 * 48; ++cell) {
            if (maskReader.IsCellMasked(cell))
                masked.push_back(cell);
        }
        return masked;
    };
    const std::vector<int> uncoded = maskedCells("plain.bmp", {320, 240, 8, 0, palette, {}, PackedRows(rows, 8)});
    // Cells of 5 x 5 pixels: six full rows of cells, and the block's 16 x 10 cells.
    ASSERT_EQ(uncoded.size(), size_t(6 * 64 + 16 * 10));
    // The fourth number is the bitmap's compression: 0 for none, 1 for 8-bit and 2 for 4-bit run
    // lengths. A coded picture is a single stream, so it is passed as one entry in place of 240
    // rows.
    EXPECT_EQ(maskedCells("rle8.bmp", {320, 240, 8, 1, palette, {}, {RunLengthCoded(rows, 8)}}), uncoded);
    EXPECT_EQ(maskedCells("rle4.bmp", {320, 240, 4, 2, palette, {}, {RunLengthCoded(rows, 4)}}), uncoded);
    EXPECT_EQ(maskedCells("plain4.bmp", {320, 240, 4, 0, palette, {}, PackedRows(rows, 4)}), uncoded);
}

TEST_F(MotionMask, GridChangeLoadsTheMaskAgain)
{
    const QString mask = writeMask({{0, {0, 0, 0}}});
    detector.SetMask(mask);
    // With the flags cleared first, a masked cell after the grid change can come only from reading
    // the file again.
    detector.ClearMask();
    detector.SetColumns(16);  // 20-pixel columns: the mask's pixel (0, 0) is still cell 0's corner
    EXPECT_TRUE(detector.IsCellMasked(0));
}

// ---------------------------------------------------------------------------------------------------

class MotionSettingsFile : public ::testing::Test
{
protected:
    // The file name is fixed, so a second call in one test replaces the first text.
    QString write(const QByteArray &text)
    {
        return WriteFile(dir.filePath(QStringLiteral("cam.cam")), text);
    }
    QTemporaryDir dir;
};

TEST_F(MotionSettingsFile, SaveWritesThirteenKeysInOrder)
{
    TMotionDetector detector;
    detector.SetGlobalSensitivity(4.5);
    detector.SetThreshold(0.1);
    detector.AnalyzeEveryFrame = 3;
    detector.ShowGrid = true;
    detector.SetAfterMotionInterval(5000);
    // The folders a and b do not exist yet; saving has to create them.
    const QString path = dir.filePath(QStringLiteral("a/b/cam.cam"));
    ASSERT_TRUE(detector.SaveToFile(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The text is compared byte for byte, so the order of the keys, the CRLF line ends, the
    // decimal comma, 0 and 1 for switches and the empty Mask key are all part of the format.
    EXPECT_EQ(f.readAll(), QByteArray("[MotionDetector]\r\nColumns=64\r\nRows=48\r\nGlobalSensitivity=4,5\r\n"
                                      "AnalyzeEveryFrame=3\r\nShowMotionInfo=1\r\nShowGrid=1\r\nShowMask=0\r\n"
                                      "Threshold=0,1\r\nMinBrightness=10\r\nMaxBrightness=80\r\nMaxIntensity=90\r\n"
                                      "AfterMotionInterval=5000\r\nMask=\r\n"));
}

TEST_F(MotionSettingsFile, RoundTrip)
{
    // A 2 x 2 black bitmap. A row has 6 bytes of pixels and is padded to 8, because bitmap rows
    // end on a multiple of four bytes.
    const QString maskPath = WriteFile(dir.filePath(QStringLiteral("mask.bmp")),
                                       MakeBmp({2, 2, 24, 0, {}, {}, {QByteArray(8, 0), QByteArray(8, 0)}}));
    TMotionDetector saved;
    // The values differ from the constructor's and from those used for missing keys, so a key lost
    // in saving or loading shows. The fractions, such as 7.25 and 75.125, are exact in binary and
    // can be compared with EXPECT_EQ.
    saved.SetColumns(40);
    saved.SetRows(30);
    saved.SetGlobalSensitivity(7.25);
    saved.AnalyzeEveryFrame = 2;
    saved.ShowMotionInfo = false;
    saved.ShowGrid = true;
    saved.ShowMask = true;
    saved.SetThreshold(2.5);
    saved.SetMinBrightness(5.5);
    saved.SetMaxBrightness(95);
    saved.SetMaxIntensity(75.125);
    saved.SetAfterMotionInterval(12345);
    saved.SetMask(maskPath);
    const QString path = dir.filePath(QStringLiteral("cam.cam"));
    ASSERT_TRUE(saved.SaveToFile(path));

    TMotionDetector loaded;
    ASSERT_TRUE(loaded.LoadFromFile(path));
    EXPECT_EQ(loaded.Columns(), 40);
    EXPECT_EQ(loaded.Rows(), 30);
    EXPECT_EQ(loaded.GlobalSensitivity(), 7.25);
    EXPECT_EQ(loaded.AnalyzeEveryFrame, 2);
    EXPECT_FALSE(loaded.ShowMotionInfo);
    EXPECT_TRUE(loaded.ShowGrid);
    EXPECT_TRUE(loaded.ShowMask);
    EXPECT_EQ(loaded.Threshold(), 2.5);
    EXPECT_EQ(loaded.MinBrightness(), 5.5);
    EXPECT_EQ(loaded.MaxBrightness(), 95);
    EXPECT_EQ(loaded.MaxIntensity(), 75.125);
    EXPECT_EQ(loaded.AfterMotionInterval(), 12345);
    EXPECT_EQ(loaded.Mask(), maskPath);
}

TEST_F(MotionSettingsFile, MissingKeysTakeTheFileDefaults)
{
    TMotionDetector detector;
    // A file without the [MotionDetector] section still loads. Columns, Rows and GlobalSensitivity
    // move away from the constructor's 64, 48 and 5, so a missing key is set to a default and not
    // left alone.
    ASSERT_TRUE(detector.LoadFromFile(write("[General]\r\nCamName=x\r\n")));
    EXPECT_EQ(detector.Columns(), 32);
    EXPECT_EQ(detector.Rows(), 24);
    EXPECT_EQ(detector.GlobalSensitivity(), 4);
    EXPECT_EQ(detector.Threshold(), 1.5);
    EXPECT_EQ(detector.MinBrightness(), 10);
    EXPECT_EQ(detector.MaxBrightness(), 80);
    EXPECT_EQ(detector.MaxIntensity(), 90);
    EXPECT_TRUE(detector.ShowMotionInfo);
}

TEST_F(MotionSettingsFile, FloatsReadWithCommaOrPoint)
{
    TMotionDetector detector;
    ASSERT_TRUE(detector.LoadFromFile(
        write("[MotionDetector]\r\nGlobalSensitivity=6.5\r\nThreshold=2,25\r\nMinBrightness= 12.5 \r\n")));
    EXPECT_EQ(detector.GlobalSensitivity(), 6.5);
    EXPECT_EQ(detector.Threshold(), 2.25);
    EXPECT_EQ(detector.MinBrightness(), 12.5);
}

TEST_F(MotionSettingsFile, BadValuesAndBooleans)
{
    TMotionDetector detector;
    // 70 is neither the default of 80 nor the 60 in the file, so the check below can tell an
    // untouched value from a default and from one that was read.
    detector.SetMaxBrightness(70);
    // Loading still returns true, although it ends early. Keys are applied in the order in which
    // they are saved, so MinBrightness=ten cuts off MaxBrightness and AfterMotionInterval, while
    // Threshold is already in place.
    ASSERT_TRUE(detector.LoadFromFile(write("[MotionDetector]\r\nColumns=abc\r\nRows=300\r\nShowMotionInfo=0\r\n"
                                            "ShowGrid=-2\r\nThreshold=3\r\nMinBrightness=ten\r\n"
                                            "MaxBrightness=60\r\nAfterMotionInterval=100\r\n")));
    EXPECT_EQ(detector.Columns(), 32) << "a bad integer reads as the default";
    EXPECT_EQ(detector.Rows(), 48) << "out of range: the setter keeps the old value";
    EXPECT_FALSE(detector.ShowMotionInfo);
    EXPECT_TRUE(detector.ShowGrid) << "any non-zero integer is on";
    EXPECT_EQ(detector.Threshold(), 3) << "applied before the bad value";
    EXPECT_EQ(detector.MinBrightness(), 10) << "the bad value";
    EXPECT_EQ(detector.MaxBrightness(), 70) << "after the bad value: loading stopped";
    EXPECT_EQ(detector.AfterMotionInterval(), 0);
}

TEST_F(MotionSettingsFile, MissingFileAndUncreatableFolder)
{
    TMotionDetector detector;
    EXPECT_FALSE(detector.LoadFromFile(dir.filePath(QStringLiteral("none.cam"))));
    const QString plainFile = write("x");
    // A regular file stands where the path needs a folder, so the folder cannot be made and saving
    // reports failure.
    EXPECT_FALSE(detector.SaveToFile(plainFile + QStringLiteral("/sub/cam.cam")));
}

// ---- Cells measured elsewhere, and pictures the decoder scaled for the analysis ----

namespace {

// A picture of noise whose pattern depends on the seed.
void FillNoise(TCamImage &image, int width, int height, quint32 seed)
{
    // A linear congruential generator on unsigned 32-bit numbers, which wrap without harm. The
    // same seed and size give the same picture, so a failure can be repeated.
    image.SetSize(width, height);
    for (int m = 0; m < height; ++m)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            SetMemoryPixel(image, x, m, {int(seed >> 24), int((seed >> 16) & 0xFF), int((seed >> 8) & 0xFF)});
        }
}

}  // namespace

TEST_F(MotionDetectorTest, CellsMeasuredElsewhereDecideAndDrawAsTheDetectorsOwn)
{
    // Two detectors on the same frames: one measures the pictures itself, the other gets cells measured
    // beforehand (as the stream thread measures them); every decision, intensity and drawn pixel agrees.
    TMotionDetector own(clock);
    own.SetColumns(32);
    own.SetRows(24);
    own.SetGlobalSensitivity(2);
    // Sensitivity 2 gives a threshold of 5 (5.12 rounded), low enough for the means of small noise
    // cells to differ from frame to frame. Both detectors need the same value for equal results.
    detector.SetGlobalSensitivity(2);
    std::vector<Decision> ownDecisions;
    own.OnMotion = [&](TMotionDetector *, double intensity) { ownDecisions.push_back({true, intensity}); };
    own.OnNoMotion = [&](TMotionDetector *, double intensity) { ownDecisions.push_back({false, intensity}); };
    for (int i = 0; i < 6; ++i) {
        TCamImage a, b;
        // Frames 0 to 2 use seed 7, frames 3 to 5 the seeds 10 to 12. The cells are 4 x 4 pixels,
        // and 101 x 77 leaves a last column 1 pixel wide and a top row 1 pixel high.
        FillNoise(a, 101, 77, quint32(i < 3 ? 7 : 7 + i));  // still, then changing, with narrow last cells
        b.Assign(a);
        TMotionCells cells;
        // Measured before either Detect, on unmarked pixels, and for the same 32 x 24 grid as the
        // detector, since other cells would be refused.
        ASSERT_TRUE(cells.Measure(b, QSize(), 32, 24));
        own.Detect(&a);
        detector.Detect(&b, &cells);
        // Compared after both calls, so the outlines drawn from the supplied cells are included.
        EXPECT_EQ(ToQImage(a), ToQImage(b)) << "frame " << i;
    }
    ASSERT_EQ(decisions.size(), ownDecisions.size());
    for (size_t i = 0; i < decisions.size(); ++i) {
        EXPECT_EQ(decisions[i].motion, ownDecisions[i].motion) << "frame " << i;
        EXPECT_EQ(decisions[i].intensity, ownDecisions[i].intensity) << "frame " << i;
    }
    // Without this check the test would also pass if neither detector ever found motion.
    EXPECT_TRUE(std::any_of(decisions.begin(), decisions.end(), [](const Decision &d) { return d.motion; }));
}

TEST_F(MotionDetectorTest, CellsOfAnotherGridOrPictureAreMeasuredAgain)
{
    // Cells measured for 16 x 12 cells, or for another picture size, do not fit the detector's 32 x 24:
    // the detector measures the picture itself, so its changed cells are still found.
    detect(100);
    frame.SetSize(320, 240);
    FillGrey(frame, 100);
    TMotionCells stale;
    // Measured while the frame is still plain grey. If the detector used these cells, it would
    // miss the 40 painted afterwards and report no change.
    ASSERT_TRUE(stale.Measure(frame, QSize(), 16, 12));
    for (int i = 0; i < 40; ++i)
        PaintCell(frame, i % 32, i / 32, {200, 200, 200});
    EXPECT_FALSE(stale.Fits(QSize(320, 240), QSize(), 32, 24));
    EXPECT_TRUE(detector.Detect(&frame, &stale));
    EXPECT_NEAR(decisions.back().intensity, 40.0 / 768 * 100, 1e-9);

    // Back to plain grey, with cells of a smaller picture that is plain grey too: measured again, the 40
    // cells are found to have changed back.
    TCamImage smaller;
    // 160 x 120 under 32 x 24 gives cells of 5 x 5 pixels and again 768 of them, so the number of
    // cells alone cannot tell that they belong to another picture.
    smaller.SetSize(160, 120);
    Fill(smaller, {100, 100, 100});
    TMotionCells otherPicture;
    ASSERT_TRUE(otherPicture.Measure(smaller, QSize(), 32, 24));
    // The refill also removes the red outlines that the previous Detect painted into the frame.
    FillGrey(frame, 100);
    EXPECT_TRUE(detector.Detect(&frame, &otherPicture));
    EXPECT_NEAR(decisions.back().intensity, 40.0 / 768 * 100, 1e-9);
}

TEST(MotionCells, AScaledPictureIsMeasuredUnderTheWholePicturesGrid)
{
    // 1920 x 1080 under 32 x 24 has cells of 60 x 45; decoded at a quarter (480 x 270), the grid's edges
    // fall on 15 x 11.25 pixels, rounded: rows of 11 and 12 pixels, 32 x 24 cells as on the whole picture.
    TCamImage quarter;
    quarter.SetSize(480, 270);
    Fill(quarter, {10, 20, 30});
    TMotionCells cells;
    // The second argument is the size of the whole picture, from which the grid is laid out before
    // its edges are scaled down. An empty QSize means that the picture is its own whole.
    ASSERT_TRUE(cells.Measure(quarter, QSize(1920, 1080), 32, 24));
    EXPECT_EQ(cells.GridColumns(), 32);
    EXPECT_EQ(cells.GridRows(), 24);
    for (int c = 0; c <= 32; ++c)
        EXPECT_EQ(cells.ColumnEdge(c), 15 * c);
    // Edge r is r x 11.25 with halves rounded up: 22.5 becomes 23 and 67.5 becomes 68. Rounding
    // each edge from the exact product keeps errors from adding up, so edge 24 lands on 270.
    const int rowEdges[] = {0, 11, 23, 34, 45, 56, 68, 79, 90, 101, 113, 124, 135};
    for (int r = 0; r < 13; ++r)
        EXPECT_EQ(cells.RowEdge(r), rowEdges[r]) << "edge " << r;
    EXPECT_EQ(cells.RowEdge(24), 270);
    EXPECT_EQ(cells.At(0).red, 30);
    EXPECT_TRUE(cells.Fits(QSize(480, 270), QSize(1920, 1080), 32, 24));
    EXPECT_FALSE(cells.Fits(QSize(480, 270), QSize(), 32, 24)) << "the picture's own grid is another";

    // Measured on its own, the same picture would have cells of 15 x 12 and only 23 rows of them.
    TMotionCells own;
    ASSERT_TRUE(own.Measure(quarter, QSize(), 32, 24));
    // Here the cell height is rounded up first, 270 / 24 = 11.25 to 12, and 270 / 12 = 22.5 makes
    // 23 rows with a lower one at the top.
    EXPECT_EQ(own.GridRows(), 23);

    // A whole size whose cells would not all keep a pixel of this picture: nothing is measured.
    TCamImage tiny;
    tiny.SetSize(20, 10);
    Fill(tiny, {1, 2, 3});
    // 20 pixels cannot be shared among 32 columns without leaving some empty, and an empty cell
    // has no mean. The failure also drops the cells measured before, so old values cannot be taken
    // for this picture's.
    EXPECT_FALSE(cells.Measure(tiny, QSize(1920, 1080), 32, 24));
    EXPECT_EQ(cells.CellCount(), 0);
}

TEST_F(MotionDetectorTest, AScaledPictureDecidesLikeTheWholeOneAndAnUnfitGridFallsBackToItsOwn)
{
    // A whole picture of 2 x 2 blocks of one colour, and its half made of one pixel per block: every cell
    // of the whole picture's grid has the same mean on both, so both decide alike.
    const auto pictures = [](quint32 seed, TCamImage &whole, TCamImage &half) {
        whole.SetSize(200, 150);
        half.SetSize(100, 75);
        for (int m = 0; m < 75; ++m)
            for (int x = 0; x < 100; ++x) {
                // The seed is taken by value, so a call with the same number starts the sequence
                // afresh and gives the same two pictures.
                seed = seed * 1664525u + 1013904223u;
                const Bgr value{int(seed >> 24), int((seed >> 16) & 0xFF), int((seed >> 8) & 0xFF)};
                SetMemoryPixel(half, x, m, value);
                for (int dm = 0; dm < 2; ++dm)
                    for (int dx = 0; dx < 2; ++dx)
                        SetMemoryPixel(whole, 2 * x + dx, 2 * m + dm, value);
            }
    };
    TMotionDetector wholeDetector(clock);
    wholeDetector.SetColumns(20);
    wholeDetector.SetRows(15);
    detector.SetColumns(20);
    detector.SetRows(15);
    std::vector<double> wholeIntensities;
    wholeDetector.OnMotion = [&](TMotionDetector *, double intensity) { wholeIntensities.push_back(intensity); };
    wholeDetector.OnNoMotion = [&](TMotionDetector *, double intensity) { wholeIntensities.push_back(intensity); };
    // The first frame fills the bank, the second repeats it and must give 0, the third differs.
    // Cells are 10 x 10 pixels on the whole picture and 5 x 5 on the half, so no edge cuts through
    // a block.
    for (quint32 seed : {1u, 1u, 2u}) {
        TCamImage whole, half;
        pictures(seed, whole, half);
        wholeDetector.Detect(&whole);
        // Null cells make the detector measure the half itself, but under the grid of the 200 x
        // 150 picture given as the whole size.
        detector.Detect(&half, nullptr, QSize(200, 150));
    }
    ASSERT_EQ(decisions.size(), 3u);
    ASSERT_EQ(wholeIntensities.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(decisions[i].intensity, wholeIntensities[i]) << "frame " << i;
    EXPECT_GT(decisions[2].intensity, 0);

    // A whole size no grid of this picture can follow: the picture's own grid is used.
    TCamImage tiny;
    tiny.SetSize(30, 20);
    Fill(tiny, {90, 90, 90});
    decisions.clear();
    detector.Detect(&tiny, nullptr, QSize(4000, 3000));
    detector.Detect(&tiny, nullptr, QSize(4000, 3000));
    EXPECT_EQ(decisions.size(), 2u) << "both frames are analysed";
}
