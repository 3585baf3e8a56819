/*
 * Checks TCamImage from sizing and row layout through flips, turns, stretching, BMP loading,
 * drawing and text to the release of its memory. A typical test sizes a picture, fills it with one
 * colour or with pixels that spell out their own coordinates, runs one operation and compares
 * every pixel that matters. Rows are counted in two ways: memory row 0 is the bottom of the
 * picture and picture row 0 its top, so memory row m is picture row height - 1 - m. The BMP tests
 * pass made-up files through a temporary directory, while the drawing tests share a fixture that
 * hands each of them a sized black picture.
 */
#include "image/CamImage.h"
#include "image/PictureTestSupport.h"
#include "Printers.h"
#include "ProcessUsage.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

// Every pixel tells where it came from: blue = x mod 256, green = x div 256, red = memory row.
Bgr coordinatePixel(int x, int m)
{
    // For example x = 300, m = 5 gives blue 44, green 1, red 5. The row is kept modulo 256, so in
    // taller pictures rows 256 apart look alike.
    return {x & 0xFF, x >> 8, m & 0xFF};
}

// Rows are memory rows here, so after a flip or a turn the expected value is coordinatePixel of
// the source column and source memory row, with no conversion to picture rows.
void FillWithCoordinates(TCamImage &image)
{
    for (int m = 0; m < image.Height(); ++m)
        for (int x = 0; x < image.Width(); ++x)
            SetMemoryPixel(image, x, m, coordinatePixel(x, m));
}

// Picture positions (x, picture row y) whose pixel differs from `background`.
std::set<std::pair<int, int>> changedPixels(const TCamImage &image, Bgr background)
{
    // The result is a set of positions, so a test can compare it with an expected shape and catch
    // both missing and stray pixels in one check. An empty picture gives an empty set.
    std::set<std::pair<int, int>> changed;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (!(PicturePixel(image, x, y) == background))
                changed.insert({x, y});
    return changed;
}

// All four corners are inclusive, unlike the arguments of Rectangle, whose right and bottom lie
// one past the last pixel drawn. Rectangle(2, 1, 6, 4) therefore matches outline(2, 1, 5, 3).
std::set<std::pair<int, int>> outline(int left, int top, int right, int bottom)
{
    // Corner pixels are inserted by both loops; the set keeps them once.
    std::set<std::pair<int, int>> pixels;
    for (int x = left; x <= right; ++x) {
        pixels.insert({x, top});
        pixels.insert({x, bottom});
    }
    for (int y = top; y <= bottom; ++y) {
        pixels.insert({left, y});
        pixels.insert({right, y});
    }
    return pixels;
}

QByteArray row(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    // BMP rows are padded to a multiple of four bytes. Three 24-bit pixels are 9 bytes and become
    // 12; the two bytes of a 4-bit row of three pixels become 4.
    while (b.size() % 4)
        b.append(char(0));
    return b;
}

// Bgr lists blue first, so red is the last number, the reverse of the order QColor takes.
const Bgr kBlack{0, 0, 0};
const Bgr kWhite{255, 255, 255};
const Bgr kRed{0, 0, 255};

}  // namespace

TEST(TCamImage, StrideAndPaddingTable)
{
    // The stride is three bytes a pixel rounded up to a multiple of four: width 5 needs 15 bytes,
    // so the stride is 16 with 1 byte of padding, and width 322 needs 966, so 968 with 2. Widths
    // that are multiples of four have no padding.
    const struct { int width, stride, pad; } cases[] = {
        {0, 0, 0}, {1, 4, 1}, {2, 8, 2}, {3, 12, 3}, {4, 12, 0}, {5, 16, 1},
        {17, 52, 1}, {33, 100, 1}, {320, 960, 0}, {321, 964, 1}, {322, 968, 2}, {323, 972, 3},
    };
    for (const auto &c : cases) {
        TCamImage image;
        ASSERT_TRUE(image.SetSize(c.width, 3));
        EXPECT_EQ(image.Stride(), c.stride) << c.width;
        EXPECT_EQ(image.PadBytes(), c.pad) << c.width;
        EXPECT_EQ(image.ImageSize(), c.stride * 3) << c.width;
        // The static function must agree with the stride of a sized picture, as callers can use it
        // before they have one.
        EXPECT_EQ(TCamImage::StrideFor(c.width), c.stride);
    }
}

TEST(TCamImage, NewImageIsEmptyThenBlackRowsInMemoryOrder)
{
    TCamImage image;
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.ImageSize(), 0);

    ASSERT_TRUE(image.SetSize(5, 4));
    // ImageSize covers the padding too: width 5 has a stride of 16, so all 64 bytes of the four
    // rows are checked, not only the 60 that hold pixels.
    for (int i = 0; i < image.ImageSize(); ++i)
        ASSERT_EQ(image.Bits()[i], 0) << "byte " << i;
    // Entry m of the row table points at memory row m, in ascending addresses, so entry 0 is the
    // bottom row of the picture.
    for (int m = 0; m < 4; ++m)
        EXPECT_EQ(image.RowTable()[m], image.Bits() + m * image.Stride());
}

TEST(TCamImage, SetSizeKeepsPixelsOnlyForTheSameSize)
{
    TCamImage image;
    image.SetSize(6, 4);
    Fill(image, {10, 20, 30});
    // Kept only to be compared after the call with the same size; once the size really changes it
    // must not be read through.
    const uchar *bits = image.Bits();
    ASSERT_TRUE(image.SetSize(6, 4));
    EXPECT_EQ(image.Bits(), bits);
    EXPECT_EQ(MemoryPixel(image, 5, 3), (Bgr{10, 20, 30}));

    // 4 x 6 has as many pixels as 6 x 4, so a check on the pixel count alone would wrongly keep
    // the old contents.
    ASSERT_TRUE(image.SetSize(4, 6));
    EXPECT_EQ(changedPixels(image, kBlack).size(), 0u) << "a new size is black";
}

TEST(TCamImage, SetSizeRefusesImpossibleSizes)
{
    TCamImage image;
    image.SetSize(3, 2);
    Fill(image, {1, 1, 1});
    // Either side may fail on its own, as 16385 does, or both may pass and the product be too
    // large, as with 10000 x 10000. The first element names std::pair so that the plain braces
    // after it take the same type.
    for (auto [w, h] : {std::pair{-1, 2}, {2, -1}, {16385, 1}, {1, 16385}, {10000, 10000}}) {
        EXPECT_FALSE(image.SetSize(w, h)) << w << " x " << h;
        // A refused call must leave size and pixels as they were, so the same filled picture
        // serves for every pair.
        EXPECT_EQ(image.Width(), 3);
        EXPECT_EQ(MemoryPixel(image, 2, 1), (Bgr{1, 1, 1}));
    }
    // Zero by zero is a valid size, not a refusal: it empties the picture.
    EXPECT_TRUE(image.SetSize(0, 0));
    EXPECT_EQ(image.ImageSize(), 0);
}

TEST(TCamImage, AssignCopiesSizeAndPixels)
{
    TCamImage source;
    source.SetSize(7, 3);
    FillWithCoordinates(source);
    TCamImage copy;
    // The target starts with another size, so Assign has to take over the size as well as the
    // pixels.
    copy.SetSize(2, 2);
    copy.Assign(source);
    ASSERT_EQ(copy.Width(), 7);
    ASSERT_EQ(copy.Height(), 3);
    // Compares whole rows with their padding: 7 pixels are 21 bytes in a stride of 24, so 72 bytes
    // for three rows.
    EXPECT_EQ(std::memcmp(copy.Bits(), source.Bits(), size_t(source.ImageSize())), 0);
    // The copy owns its own memory; sharing it would let a change to one picture show in the
    // other.
    EXPECT_NE(copy.Bits(), source.Bits());
}

TEST(TCamImage, DarkenRectTitlesBackground)
{
    TCamImage image;
    image.SetSize(320, 240);
    Fill(image, {100, 40, 255});
    // Every channel drops by 50 and stops at 0, so {100, 40, 255} becomes {50, 0, 205}. The
    // rectangle reaches past the picture and is clipped there, while column 0 stays bright because
    // the left edge itself is left out.
    image.DarkenRect(0, 0, 400, 300);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(PicturePixel(image, x, y), (x == 0 ? Bgr{100, 40, 255} : Bgr{50, 0, 205})) << x << "," << y;
}

TEST(TCamImage, DarkenRectEdges)
{
    TCamImage image;
    image.SetSize(8, 6);
    Fill(image, {60, 60, 60});
    image.DarkenRect(2, 1, 5, 4);
    // Columns 3 and 4 (both edges left out), picture rows 1 and 2 (top in, stops two above the bottom).
    std::set<std::pair<int, int>> expected{{3, 1}, {4, 1}, {3, 2}, {4, 2}};
    EXPECT_EQ(changedPixels(image, {60, 60, 60}), expected);
    // 60 - 50 = 10 in each channel.
    EXPECT_EQ(PicturePixel(image, 3, 1), (Bgr{10, 10, 10}));

    image.DarkenRect(-10, -10, 0, 100);  // nothing lies strictly between -10 and 0 inside the picture
    // Corners are not swapped for this call, unlike for Rectangle: a rectangle whose right is left
    // of its left darkens nothing.
    image.DarkenRect(5, 3, 2, 0);        // inverted
    EXPECT_EQ(changedPixels(image, {60, 60, 60}), expected);
}

TEST(TCamImage, EmptyPicturesAreLeftAlone)
{
    // One zero side is enough to leave no pixels, yet the other side is still remembered, which
    // the checks on the copy at the end rely on.
    for (auto [w, h] : {std::pair{0, 0}, {0, 5}, {5, 0}}) {
        TCamImage image;
        ASSERT_TRUE(image.SetSize(w, h));
        EXPECT_EQ(image.ImageSize(), 0);
        image.FlipHorizontal();
        image.FlipVertical();
        image.Rotate(0, 0, 90);
        image.DarkenRect(0, 0, 10, 10);
        image.Rectangle(0, 0, 10, 10);
        // No font, pen or brush has been chosen at this point, so these calls must also cope with
        // the initial drawing state.
        image.TextOut(0, 0, QStringLiteral("x"));
        TCamImage copy;
        copy.Assign(image);
        EXPECT_EQ(copy.Width(), w);
        EXPECT_EQ(copy.Height(), h);
    }
}

TEST(TCamImage, Flips)
{
    // Odd and even sides, a single pixel and a single row: with an odd side the middle column or
    // row has to stay in place, and widths 5, 1 and 6 leave padding that must not be mixed into
    // the pixels.
    for (auto [w, h] : {std::pair{5, 3}, {4, 4}, {1, 1}, {6, 1}}) {
        TCamImage image;
        image.SetSize(w, h);
        FillWithCoordinates(image);
        image.FlipHorizontal();
        for (int m = 0; m < h; ++m)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(MemoryPixel(image, x, m), coordinatePixel(w - 1 - x, m)) << w << "x" << h;
        // Refilled because the horizontal flip has already moved the columns.
        FillWithCoordinates(image);
        image.FlipVertical();
        for (int m = 0; m < h; ++m)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(MemoryPixel(image, x, m), coordinatePixel(x, h - 1 - m)) << w << "x" << h;
    }
}

TEST(TCamImage, RotateAboutTheCentre)
{
    // For a 320 x 240 picture turned about (160, 120): where each memory pixel (x, m) of the result
    // comes from, or nothing (black).
    using Source = std::function<std::optional<std::pair<int, int>>(int x, int m)>;
    // A source position off the picture means black. For 180 degrees, x = 0 asks for column 320,
    // which does not exist, so column 0 of the result is black, while x = 1 takes column 319.
    const auto inside = [](int sx, int sy) -> std::optional<std::pair<int, int>> {
        if (sx < 0 || sx >= 320 || sy < 0 || sy >= 240)
            return std::nullopt;
        return std::pair{sx, sy};
    };
    // At 90 degrees x = 41 takes source row 239 and x = 280 takes row 0, so the picture fills
    // columns 41 to 280; x = 40 would need row 240 and stays black. 270 and -90 are the same turn
    // and share one formula.
    const struct { double angle; Source source; } cases[] = {
        {0, [&](int x, int m) { return inside(x, m); }},
        // Counter-clockwise: the right part of the picture comes up to the top, strips left and right stay black.
        {90, [&](int x, int m) { return inside(40 + m, 280 - x); }},
        {180, [&](int x, int m) { return inside(320 - x, 240 - m); }},
        {270, [&](int x, int m) { return inside(280 - m, x - 40); }},
        {-90, [&](int x, int m) { return inside(280 - m, x - 40); }},
    };
    for (const auto &c : cases) {
        TCamImage image;
        image.SetSize(320, 240);
        FillWithCoordinates(image);
        image.Rotate(160, 120, c.angle);
        ASSERT_EQ(image.Width(), 320);
        ASSERT_EQ(image.Height(), 240);
        // Both loops stop after five wrong pixels, as a wrong formula would otherwise report up to
        // 76800 of them for each angle.
        int mismatches = 0;
        for (int m = 0; m < 240 && mismatches < 5; ++m)
            for (int x = 0; x < 320 && mismatches < 5; ++x) {
                const auto from = c.source(x, m);
                const Bgr expected = from ? coordinatePixel(from->first, from->second) : kBlack;
                if (!(MemoryPixel(image, x, m) == expected)) {
                    ++mismatches;
                    ADD_FAILURE() << "angle " << c.angle << " at x " << x << " m " << m;
                }
            }
    }
}

TEST(TCamImage, Rotate90BlackStripsLeftAndRight)
{
    // Run for three and for four bytes a pixel, since the strips are cleared in both forms and
    // black is not the same bytes in each.
    for (const auto form : {TCamImage::PixelFormat::Bgr24, TCamImage::PixelFormat::Rgb32}) {
        TCamImage image;
        image.SetSize(320, 240, form);
        // Frame after frame, as a control turns every picture: the strips are black each time, whatever
        // the memory held before.
        for (int frame = 0; frame < 3; ++frame) {
            // White is put back before every turn, so a strip left over from the frame before, or
            // never cleared, shows up as white.
            Fill(image, kWhite);
            image.Rotate(160, 120, 90);
            // The turned picture is 240 wide in the middle; 40 columns on each side are black.
            for (int y = 0; y < 240; ++y) {
                EXPECT_EQ(PicturePixel(image, 40, y), kBlack) << frame;
                EXPECT_EQ(PicturePixel(image, 41, y), kWhite) << frame;
                EXPECT_EQ(PicturePixel(image, 280, y), kWhite) << frame;
                EXPECT_EQ(PicturePixel(image, 281, y), kBlack) << frame;
            }
            if (form == TCamImage::PixelFormat::Rgb32) {
                // Index 307199 is the last byte of column 319 in the last memory row, which lies
                // in the black strip. Clearing the strip with zero bytes alone would leave 0 here.
                EXPECT_EQ(image.Bits()[4 * 320 * 240 - 1], 0xFF) << "the fourth byte of a black pixel";
            }
        }
    }
}

TEST(TCamImage, StretchToPicksNearestSourcePixels)
{
    // Each target pixel takes the source pixel under its centre: index i maps to (2i + 1) * source
    // / (2 * target), rounded down. For 7 columns onto 3 that is 7/6, 21/6 and 35/6, so 1, 3 and
    // 5; for 10 onto 4 it is 1, 3, 6 and 8.
    const struct { int sw, sh, tw, th; std::vector<int> columns, rows; } cases[] = {
        {4, 2, 8, 4, {0, 0, 1, 1, 2, 2, 3, 3}, {0, 0, 1, 1}},
        {7, 5, 3, 2, {1, 3, 5}, {1, 3}},
        {3, 3, 3, 3, {0, 1, 2}, {0, 1, 2}},
        {10, 1, 4, 3, {1, 3, 6, 8}, {0, 0, 0}},
        {640, 480, 5, 2, {64, 192, 320, 448, 576}, {120, 360}},
    };
    for (const auto &c : cases) {
        TCamImage source, target;
        source.SetSize(c.sw, c.sh);
        FillWithCoordinates(source);
        // The target's size decides the scale, so it has to be set before StretchTo is called.
        target.SetSize(c.tw, c.th);
        source.StretchTo(target);
        ASSERT_EQ(target.Width(), c.tw);
        for (int r = 0; r < c.th; ++r) {
            for (int col = 0; col < c.tw; ++col)
                EXPECT_EQ(MemoryPixel(target, col, r), coordinatePixel(c.columns[size_t(col)], c.rows[size_t(r)]))
                    << c.sw << "x" << c.sh << " -> " << c.tw << "x" << c.th << " at " << col << "," << r;
            // SetSize left the padding at 0, so any other value means that pixel data ran past the
            // end of the row. Targets 3 and 5 pixels wide have 3 and 1 such bytes.
            for (int pad = 0; pad < target.PadBytes(); ++pad)
                EXPECT_EQ(target.RowTable()[r][3 * c.tw + pad], 0) << "padding is skipped";
        }
    }
}

TEST(TCamImage, StretchToNeedsTwoSizedPictures)
{
    TCamImage empty, target;
    target.SetSize(2, 2);
    Fill(target, {7, 7, 7});
    // With no source pixels the target keeps what it held instead of turning black.
    empty.StretchTo(target);
    EXPECT_EQ(MemoryPixel(target, 1, 1), (Bgr{7, 7, 7}));
    TCamImage unsized;
    // StretchTo does not size its target; an unsized one stays empty.
    target.StretchTo(unsized);
    EXPECT_EQ(unsized.Width(), 0);
}

// ---------------------------------------------------------------------------------------------------

class BmpLoading : public ::testing::Test
{
protected:
    // The fixture is built anew for each test, and the directory is removed with its files when
    // the fixture goes.
    QTemporaryDir dir;
    // Every call uses the one path p.bmp, so a picture is loaded in the same expression that
    // writes its file.
    QString file(const QByteArray &bytes) { return WriteFile(dir.filePath(QStringLiteral("p.bmp")), bytes); }
};

TEST_F(BmpLoading, DepthsAreConvertedTo24Bits)
{
    // Each file is 3 x 2; its bottom row (first in the file) is red, green, blue and its top row
    // white, black, grey (128).
    const std::vector<Bgr> bottom{{0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
    const std::vector<Bgr> top{{255, 255, 255}, {0, 0, 0}, {128, 128, 128}};
    // Palette entries are 0xRRGGBB, the reverse of the order in Bgr. Indices 0 to 2 give the
    // bottom row and 3 to 5 the top row.
    const std::vector<quint32> palette{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080};
    // The fourth byte of plain 32-bit pixels (9 in the bottom row) is ignored. Short channels are
    // widened by repeating their high bits: the grey 0x4210 has 16 in each five-bit channel, and
    // 16 * 8 + 16 / 4 = 132. In 5-6-5 the grey 0x8410 has 32 in its six-bit green, and 32 * 4 + 32
    // / 16 = 130, so green differs from red and blue. Index 200 lies past the six palette entries
    // and reads as black.
    const struct { const char *name; BmpSpec spec; std::vector<Bgr> bottom, top; } cases[] = {
        {"24 bits", {3, 2, 24, 0, {}, {}, {row({0, 0, 255, 0, 255, 0, 255, 0, 0}),
                                          row({255, 255, 255, 0, 0, 0, 128, 128, 128})}}, bottom, top},
        {"32 bits", {3, 2, 32, 0, {}, {}, {row({0, 0, 255, 9, 0, 255, 0, 9, 255, 0, 0, 9}),
                                          row({255, 255, 255, 0, 0, 0, 0, 0, 128, 128, 128, 0})}}, bottom, top},
        {"32 bits with fields", {3, 2, 32, 3, {}, {0xFF000000, 0x00FF0000, 0x0000FF00},
                                 {row({0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0}),
                                  row({0, 255, 255, 255, 0, 0, 0, 0, 0, 128, 128, 128})}}, bottom, top},
        {"16 bits 5-5-5", {3, 2, 16, 0, {}, {}, {row({0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00}),
                                                row({0xFF, 0x7F, 0x00, 0x00, 0x10, 0x42})}},
         bottom, {{255, 255, 255}, {0, 0, 0}, {132, 132, 132}}},
        {"16 bits 5-6-5 fields", {3, 2, 16, 3, {}, {0xF800, 0x07E0, 0x001F},
                                  {row({0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}), row({0xFF, 0xFF, 0x00, 0x00, 0x10, 0x84})}},
         bottom, {{255, 255, 255}, {0, 0, 0}, {132, 130, 132}}},
        {"8 bits", {3, 2, 8, 0, palette, {}, {row({0, 1, 2}), row({3, 4, 5})}}, bottom, top},
        {"4 bits", {3, 2, 4, 0, palette, {}, {row({0x01, 0x20}), row({0x34, 0x50})}}, bottom, top},
        {"8 bits, index past the palette is black", {3, 2, 8, 0, palette, {}, {row({0, 1, 2}), row({3, 4, 200})}},
         bottom, {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const auto &c : cases) {
        TCamImage image;
        ASSERT_TRUE(image.LoadFromBmpFile(file(MakeBmp(c.spec)))) << c.name;
        ASSERT_EQ(image.Width(), 3) << c.name;
        ASSERT_EQ(image.Height(), 2) << c.name;
        for (int x = 0; x < 3; ++x) {
            // The first row in the file lands in memory row 0, so the rows are not turned round on
            // loading.
            EXPECT_EQ(MemoryPixel(image, x, 0), c.bottom[size_t(x)]) << c.name << " bottom " << x;
            EXPECT_EQ(MemoryPixel(image, x, 1), c.top[size_t(x)]) << c.name << " top " << x;
        }
    }
}

TEST_F(BmpLoading, OneBitRowsOfOddWidth)
{
    // 10 pixels: 1011001110 in the bottom row, the top row all set.
    BmpSpec spec{10, 2, 1, 0, {0x000000, 0xFFFFFF}, {}, {row({0xB3, 0x80}), row({0xFF, 0xC0})}};
    TCamImage image;
    ASSERT_TRUE(image.LoadFromBmpFile(file(MakeBmp(spec))));
    // The highest bit of a byte is the leftmost pixel: 0xB3 is 10110011, and the top two bits of
    // 0x80 add the 1 and 0 of pixels 8 and 9. The other six bits must not become pixels.
    const char *bits = "1011001110";
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(MemoryPixel(image, x, 0), bits[x] == '1' ? kWhite : kBlack) << x;
        EXPECT_EQ(MemoryPixel(image, x, 1), kWhite) << x;
    }
}

TEST_F(BmpLoading, RefusalsLeaveTheImageUnchanged)
{
    const BmpSpec good{2, 2, 24, 0, {}, {}, {row({1, 2, 3, 4, 5, 6}), row({7, 8, 9, 10, 11, 12})}};
    // Copies the good picture, lets the caller spoil it and builds the file, so every refusal can
    // be put down to the change made and not to the rest of the file.
    const auto variant = [&](auto change) {
        BmpSpec spec = good;
        change(spec);
        return MakeBmp(spec);
    };
    // These are all refused before the picture is touched. The oversized entries still carry only
    // two short rows of data, so it is the size in the header that has to be judged. A cut to 30
    // bytes ends within the 54 bytes that a BMP's two headers take.
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"top-down", variant([](BmpSpec &s) { s.height = -2; })},
        {"zero width", variant([](BmpSpec &s) { s.width = 0; })},
        {"zero height", variant([](BmpSpec &s) { s.height = 0; })},
        {"2 bits a pixel", variant([](BmpSpec &s) { s.bitCount = 2; })},
        {"8-bit run lengths on 4 bits", variant([](BmpSpec &s) { s.bitCount = 4; s.compression = 1; })},
        {"4-bit run lengths on 8 bits", variant([](BmpSpec &s) { s.bitCount = 8; s.compression = 2; })},
        {"run lengths on 24 bits", variant([](BmpSpec &s) { s.compression = 1; })},
        {"fields on 24 bits", variant([](BmpSpec &s) { s.compression = 3; })},
        {"wider than the bounds", variant([](BmpSpec &s) { s.width = 20000; })},
        {"too many pixels", variant([](BmpSpec &s) { s.width = 10000; s.height = 10000; })},
        {"not a BMP", variant([](BmpSpec &s) { s.signature = "PN"; })},
        {"short header", MakeBmp(good).left(30)},
        {"empty file", QByteArray()},
    };
    for (const auto &c : cases) {
        TCamImage image;
        // The old size differs from every size in the files, so even a resize without any pixels
        // loaded would be noticed.
        image.SetSize(4, 1);
        Fill(image, {3, 3, 3});
        EXPECT_FALSE(image.LoadFromBmpFile(file(c.bytes))) << c.name;
        EXPECT_EQ(image.Width(), 4) << c.name;
        EXPECT_EQ(MemoryPixel(image, 3, 0), (Bgr{3, 3, 3})) << c.name;
    }
    TCamImage image;
    EXPECT_FALSE(image.LoadFromBmpFile(dir.filePath(QStringLiteral("missing.bmp"))));
}

TEST_F(BmpLoading, RunLengthCodedPicturesLoadPixelExactAsTheirUncodedForm)
{
    // 300 x 24: runs longer than 255, stretches of differing pixels of every length, single pixels.
    IndexRows rows(24, std::vector<int>(300));
    // Row y starts with 20 + 5y zeros, from 20 in row 0 to 135 in row 23. After that every (y +
    // 2)th pixel varies, over a constant 5 or over stretches of 40 equal pixels. All indices stay
    // below 16, so the same rows can be packed with 8 and with 4 bits.
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 300; ++x)
            rows[size_t(y)][size_t(x)] = x < 20 + y * 5 ? 0 : x % (y + 2) == 0 ? (x * 7 + y) % 16 : (y % 3 == 0 ? 5 : x / 40 % 16);
    }
    std::vector<quint32> palette;
    // The largest channel value is 15 * 15 = 225, so no channel carries into the next and each
    // index has a colour of its own.
    for (quint32 i = 0; i < 16; ++i)
        palette.push_back(i * 0x0F0D0B);
    for (const int bits : {8, 4}) {
        TCamImage uncoded;
        ASSERT_TRUE(uncoded.LoadFromBmpFile(file(MakeBmp({300, 24, bits, 0, palette, {}, PackedRows(rows, bits)}))));
        TCamImage coded;
        // Same size as the file, so SetSize alone would keep these pixels; any that the decoder
        // skips would stay at 3 and differ from the uncoded picture.
        coded.SetSize(300, 24);
        Fill(coded, {3, 3, 3});
        const QByteArray data = RunLengthCoded(rows, bits);
        // Compression 1 goes with 8 bits and 2 with 4 bits; the other pairings are refused.
        ASSERT_TRUE(coded.LoadFromBmpFile(file(MakeBmp({300, 24, bits, bits == 8 ? 1u : 2u, palette, {}, {data}}))))
            << bits;
        ASSERT_EQ(coded.Width(), 300);
        ASSERT_EQ(coded.Height(), 24);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(coded.Bits()), coded.ImageSize()),
                  QByteArray(reinterpret_cast<const char *>(uncoded.Bits()), uncoded.ImageSize()))
            << bits << " bits";
        // An absolute check besides the comparison: at x = 299 in row 23 the index is 299 / 40 =
        // 7, so each channel is seven times its step in the palette.
        EXPECT_EQ(MemoryPixel(coded, 299, 23), (Bgr{0x0B * 7, 0x0D * 7, 0x0F * 7}));
    }
}

TEST_F(BmpLoading, RunLengthCodingDetails)
{
    const std::vector<quint32> palette{0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x808080};
    // Named after palette indices 0 to 5 as black, blue, green, red, white and grey, so code bytes
    // and expected rows can be read side by side.
    const Bgr k = kBlack, b{255, 0, 0}, g{0, 255, 0}, r{0, 0, 255}, w = kWhite, grey{128, 128, 128};
    // Unlike row() this adds no padding, as the exact end of the data is what several cases are
    // about.
    const auto bytes = [](std::initializer_list<int> values) {
        QByteArray data;
        for (int v : values)
            data.append(char(v));
        return data;
    };
    // A pair (n, v) with n > 0 is a run. After a 0 comes 0 for row end, 1 for picture end, 2 for a
    // move by the next two bytes, or a count of 3 or more of literal pixels padded to an even
    // number of bytes. In the second case one green pixel leaves x at 1, the move adds 2 across
    // and 1 up, and the red pixel lands at x = 3 in memory row 1.
    const struct {
        const char *name;
        int width, height, bitCount;
        QByteArray data;
        // Data that runs out before it may is a failure and leaves the whole picture black: in
        // "data ends before the picture end" the two red pixels already decoded must not remain. A
        // missing picture end is accepted once the last row has been ended, and so is a move past
        // the top row.
        bool loads;
        std::vector<std::vector<Bgr>> memoryRows;  // bottom row first
    } cases[] = {
        {"run, row end, literal padded to even", 4, 2, 8,
         bytes({0x03, 0x01, 0x00, 0x00, 0x00, 0x03, 0x02, 0x03, 0x04, 0x00, 0x00, 0x00, 0x00, 0x01}), true,
         {{b, b, b, k}, {g, r, w, k}}},
        {"a move skips pixels, which stay black", 4, 3, 8,
         bytes({0x01, 0x02, 0x00, 0x02, 0x02, 0x01, 0x01, 0x03, 0x00, 0x01}), true,
         {{g, k, k, k}, {k, k, k, r}, {k, k, k, k}}},
        {"a 4-bit run alternates its two halves", 5, 1, 4, bytes({0x05, 0x12, 0x00, 0x01}), true,
         {{b, g, b, g, b}}},
        {"a 4-bit literal of odd length", 5, 1, 4, bytes({0x00, 0x05, 0x12, 0x34, 0x50, 0x00, 0x00, 0x01}), true,
         {{b, g, r, w, grey}}},
        {"a run past the right edge is cut off", 3, 2, 8,
         bytes({0x05, 0x01, 0x00, 0x00, 0x02, 0x02, 0x00, 0x01}), true, {{b, b, b}, {g, g, k}}},
        {"the last row end without the picture end", 2, 1, 8, bytes({0x02, 0x03, 0x00, 0x00}), true, {{r, r}}},
        {"a move past the top row", 2, 2, 8, bytes({0x02, 0x04, 0x00, 0x02, 0x00, 0x09}), true,
         {{w, w}, {k, k}}},
        {"data ends before the picture end", 2, 1, 8, bytes({0x02, 0x03}), false, {{k, k}}},
        {"a literal cut short", 4, 1, 8, bytes({0x00, 0x04, 0x01, 0x02}), false, {{k, k, k, k}}},
        {"a move cut short", 4, 1, 8, bytes({0x00, 0x02, 0x01}), false, {{k, k, k, k}}},
        {"no data at all", 4, 1, 4, QByteArray(), false, {{k, k, k, k}}},
    };
    for (const auto &c : cases) {
        TCamImage image;
        image.SetSize(c.width, c.height);
        // Grey from before the load must vanish even where the data sets no pixel and where
        // loading fails.
        Fill(image, {3, 3, 3});
        const BmpSpec spec{c.width, c.height, c.bitCount, c.bitCount == 8 ? 1u : 2u, palette, {}, {c.data}};
        EXPECT_EQ(image.LoadFromBmpFile(file(MakeBmp(spec))), c.loads) << c.name;
        ASSERT_EQ(image.Width(), c.width) << c.name;
        for (int m = 0; m < c.height; ++m) {
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(MemoryPixel(image, x, m), c.memoryRows[size_t(m)][size_t(x)]) << c.name << " " << x << "," << m;
        }
    }
}

TEST_F(BmpLoading, ShortPixelDataLeavesTheNewSizeBlack)
{
    // The header promises three rows and only two follow. Unlike a refused header, this failure is
    // found after the size is accepted, so the old pixels are lost and the rows that are present
    // do not show either.
    BmpSpec spec{2, 3, 24, 0, {}, {}, {row({1, 2, 3, 4, 5, 6}), row({7, 8, 9, 10, 11, 12})}};
    TCamImage image;
    image.SetSize(2, 3);
    Fill(image, {3, 3, 3});
    EXPECT_FALSE(image.LoadFromBmpFile(file(MakeBmp(spec))));
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.Height(), 3);
    EXPECT_EQ(changedPixels(image, kBlack).size(), 0u);
}

// ---------------------------------------------------------------------------------------------------

class Drawing : public ::testing::Test
{
protected:
    // Runs before each test on a new fixture, so a pen or brush chosen in one test never reaches
    // another. Black is the background that changedPixels is given in most of these tests.
    void SetUp() override
    {
        image.SetSize(12, 9);
        Fill(image, kBlack);
    }
    TCamImage image;
};

TEST_F(Drawing, RectangleLeavesOutRightAndBottomEdge)
{
    image.SetPen(Qt::SolidLine, 1, QColor(255, 0, 0));
    // The colour has no effect without a pattern; the comparison with outline shows that the
    // inside stays untouched.
    image.SetBrush(Qt::NoBrush, Qt::white);
    image.Rectangle(2, 1, 6, 4);
    EXPECT_EQ(changedPixels(image, kBlack), outline(2, 1, 5, 3));
    EXPECT_EQ(PicturePixel(image, 2, 1), kRed);
    EXPECT_EQ(MemoryPixel(image, 5, 9 - 1 - 3), kRed) << "picture row 3 is memory row 5";
}

TEST_F(Drawing, RectangleFillsWithTheBrush)
{
    image.SetPen(Qt::SolidLine, 1, QColor(255, 0, 0));
    // QColor takes red first, so this blue is {255, 0, 0} as Bgr in the check below.
    image.SetBrush(Qt::SolidPattern, QColor(0, 0, 255));
    image.Rectangle(0, 0, 12, 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool edge = x == 0 || x == 11 || y == 0 || y == 8;
            ASSERT_EQ(PicturePixel(image, x, y), edge ? kRed : (Bgr{255, 0, 0})) << x << "," << y;
        }
}

TEST_F(Drawing, RectangleWithoutPenFillsOneSmaller)
{
    image.SetPen(Qt::NoPen, 1, Qt::red);
    image.SetBrush(Qt::SolidPattern, Qt::white);
    image.Rectangle(1, 1, 5, 4);
    // With an outline this rectangle would reach column 4 and row 3. Without a pen the filling
    // stops one short of that on the right and at the bottom: columns 1 to 3, rows 1 and 2.
    std::set<std::pair<int, int>> expected;
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x)
            expected.insert({x, y});
    EXPECT_EQ(changedPixels(image, kBlack), expected);
}

TEST_F(Drawing, RectanglesClipAtThePictureEdges)
{
    // Outline on columns left..right-1 and rows top..bottom-1 (corners normalised), the inside filled,
    // everything outside the 12 x 9 picture dropped. Colours have no alpha: a translucent colour covers.
    const int rects[][4] = {
        {2, 1, 6, 4}, {0, 0, 12, 9}, {-3, -2, 4, 3}, {8, 5, 20, 30}, {5, 2, 6, 7}, {3, 3, 9, 4},
        {9, 7, 1, 2}, {-10, -10, -2, -2}, {4, 4, 4, 8}, {-1, -1, 13, 10},
    };
    // Background, pen and brush all differ, so each pixel shows whether it was left alone,
    // outlined or filled.
    const Bgr background{40, 80, 120}, pen{0, 0, 255}, brush{255, 0, 0};
    for (bool filled : {false, true}) {
        for (const auto &r : rects) {
            Fill(image, background);
            // The alpha values of 100 and 50 must have no effect: blending would give colours
            // other than the pure pen and brush expected below.
            image.SetPen(Qt::SolidLine, 1, QColor(255, 0, 0, 100));
            image.SetBrush(filled ? Qt::SolidPattern : Qt::NoBrush, QColor(0, 0, 255, 50));
            image.Rectangle(r[0], r[1], r[2], r[3]);
            // The rectangle 9,7,1,2 becomes columns 1 to 8 and rows 2 to 6.
            const int left = std::min(r[0], r[2]), right = std::max(r[0], r[2]);
            const int top = std::min(r[1], r[3]), bottom = std::max(r[1], r[3]);
            // The rectangle 4,4,4,8 has no width and draws nothing. 3,3,9,4 is one row high, so
            // that row is top and bottom edge at once and no brush pixel appears.
            const bool hasOutline = right - left >= 1 && bottom - top >= 1;
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 12; ++x) {
                    const bool inside = x >= left && x < right && y >= top && y < bottom;
                    // Edges are taken from the corners before clipping. For -3,-2,4,3 the left
                    // edge is column -3, so column 0 counts as inside, and only column 3 and row 2
                    // show the pen.
                    const bool edge = inside && (x == left || x == right - 1 || y == top || y == bottom - 1);
                    const Bgr expected = hasOutline && edge ? pen : (filled && inside ? brush : background);
                    ASSERT_EQ(PicturePixel(image, x, y), expected)
                        << "filled " << filled << " rect " << r[0] << "," << r[1] << "," << r[2] << "," << r[3]
                        << " at " << x << "," << y;
                }
        }
    }
}

TEST_F(Drawing, PatternedPensAndBrushesStayInside)
{
    image.SetPen(Qt::DashLine, 1, QColor(255, 0, 0));
    image.SetBrush(Qt::DiagCrossPattern, QColor(0, 255, 0));
    image.Rectangle(1, 1, 11, 8);
    const auto changed = changedPixels(image, kBlack);
    // Without this the loop below would pass on an untouched picture.
    EXPECT_FALSE(changed.empty());
    for (const auto &[x, y] : changed) {
        EXPECT_GE(x, 1);
        EXPECT_LE(x, 10);
        EXPECT_GE(y, 1);
        EXPECT_LE(y, 7);
    }
    EXPECT_EQ(PicturePixel(image, 1, 1), kRed) << "a dash starts at the corner";
}

TEST_F(Drawing, DrawingStateSurvivesResizing)
{
    image.SetPen(Qt::SolidLine, 1, QColor(255, 0, 0));
    image.SetBrush(Qt::NoBrush, Qt::white);
    image.Rectangle(0, 0, 3, 3);
    // The new size wipes the first rectangle but must keep pen and brush, which are not set again
    // before the next one is drawn.
    image.SetSize(6, 5);
    image.Rectangle(1, 1, 4, 4);
    EXPECT_EQ(changedPixels(image, kBlack), outline(1, 1, 3, 3));
}

TEST_F(Drawing, PixelRoutinesAndDrawingShareTheMemory)
{
    image.SetPen(Qt::SolidLine, 1, QColor(255, 0, 0));
    image.SetBrush(Qt::NoBrush, Qt::white);
    image.Rectangle(0, 0, 4, 4);
    image.FlipVertical();
    // Picture rows 0 to 3 move to 8 down to 5 in a picture of nine rows, so the flip has to see
    // what was just drawn.
    EXPECT_EQ(changedPixels(image, kBlack), outline(0, 5, 3, 8));
    // Drawing after the flip still counts rows from the top: the flip moves pixels, not the
    // coordinates.
    image.Rectangle(6, 0, 8, 2);
    EXPECT_EQ(PicturePixel(image, 6, 0), kRed);
}

// Checks text against what QPainter gives on an ordinary top-down image of the same 80 x 40 size,
// so a picture stored bottom row first must still show upright letters.
class TextDrawing : public ::testing::Test
{
protected:
    void SetUp() override
    {
        image.SetSize(80, 40);
        Fill(image, kBlack);
        // A negative height is the size of the letters in pixels, here 16; a positive one would
        // mean the height of the whole cell.
        image.SelectFont(QStringLiteral("DejaVu Sans"), -16);
        image.SetTextColor(Qt::white);
        image.SetBkMode(TCamImage::BackgroundMode::Transparent);
    }

    // The same text drawn upright with QPainter straight onto a top-down picture.
    QImage reference(const std::function<void(QPainter &)> &paint) const
    {
        QImage upright(80, 40, QImage::Format_RGB32);
        upright.fill(Qt::black);
        QPainter p(&upright);
        // The font is taken from the picture itself, so both sides use the same one whatever the
        // name resolved to on this machine.
        p.setFont(image.Font());
        p.setPen(Qt::white);
        paint(p);
        return upright;
    }

    // Returns the largest difference in any one channel, so a single wrong pixel counts as much as
    // many. It walks the size of the first image; the second must be at least as large.
    static int largestDifference(const QImage &a, const QImage &b)
    {
        int largest = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            }
        return largest;
    }

    TCamImage image;
};

TEST_F(TextDrawing, TextOutIsUprightAtItsTopLeftCorner)
{
    image.TextOut(5, 7, QStringLiteral("Ab7"));
    const QImage expected = reference([](QPainter &p) {
        p.drawText(QRect(5, 7, 70, 30), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Ab7"));
    });
    // A difference of up to 2 in a channel is allowed, which leaves room for rounding at smoothed
    // edges but not for a shift of the text.
    EXPECT_LE(largestDifference(ToQImage(image), expected), 2);
    // If the font drew nothing, both pictures would be black and the comparison would pass; this
    // rules that out.
    EXPECT_FALSE(changedPixels(image, kBlack).empty());
}

TEST_F(TextDrawing, OpaqueBackgroundFillsTheTextCell)
{
    image.SetBkMode(TCamImage::BackgroundMode::Opaque);
    image.SetBkColor(QColor(0, 0, 255));
    image.TextOut(2, 3, QStringLiteral("i"));
    const int width = image.TextWidth(QStringLiteral("i"));
    const int height = image.TextHeight(QStringLiteral("i"));
    ASSERT_GT(width, 0);
    EXPECT_EQ(PicturePixel(image, 2, 3), (Bgr{255, 0, 0}));
    // The cell covers rows 3 to 3 + height - 1, so its last row has the background colour and the
    // row after it stays black. Column 1 shows that it does not spread to the left either.
    EXPECT_EQ(PicturePixel(image, 2, 3 + height - 1), (Bgr{255, 0, 0}));
    EXPECT_EQ(PicturePixel(image, 2, 3 + height), kBlack);
    EXPECT_EQ(PicturePixel(image, 1, 3), kBlack);
}

TEST_F(TextDrawing, DrawTextBreaksLinesAndClips)
{
    // The last two numbers are the right and bottom edges, not a size, and lie just outside: the
    // area is columns 10 to 39 and rows 2 to 35, which the reference below writes as 30 x 34.
    image.DrawText(QStringLiteral("WWWWWWWWWWWW\r\nW"), 10, 2, 40, 36);
    const int lineHeight = image.TextHeight(QStringLiteral("W"));
    for (const auto &[x, y] : changedPixels(image, kBlack)) {
        EXPECT_GE(x, 10);
        EXPECT_LT(x, 40);
        EXPECT_GE(y, 2);
        EXPECT_LT(y, 36);
    }
    // A pixel at or below the top of the second line proves that the line break was obeyed and not
    // dropped or drawn along the first line.
    bool secondLine = false;
    for (const auto &[x, y] : changedPixels(image, kBlack))
        secondLine = secondLine || y >= 2 + lineHeight;
    EXPECT_TRUE(secondLine);
    // Twelve letters W do not wrap: the reference only clips them at the right edge. It uses a
    // bare line feed where the text drawn has a carriage return and line feed, so the pair must
    // count as one break.
    const QImage expected = reference([](QPainter &p) {
        p.setClipRect(QRect(10, 2, 30, 34));
        p.drawText(QRect(10, 2, 30, 34), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("WWWWWWWWWWWW\nW"));
    });
    EXPECT_LE(largestDifference(ToQImage(image), expected), 2);
}

TEST_F(TextDrawing, FontHeights)
{
    image.SelectFont(QStringLiteral("DejaVu Sans"), -20);
    EXPECT_EQ(image.Font().pixelSize(), 20);
    image.SelectFont(QStringLiteral("DejaVu Sans"), 20);
    EXPECT_NEAR(image.TextHeight(QStringLiteral("x")), 20, 1) << "a positive height is the cell height";
    image.SelectFontEx(QStringLiteral("DejaVu Sans"), 0, -12, 700, true, true, false);
    EXPECT_EQ(image.Font().weight(), QFont::Bold);
    EXPECT_TRUE(image.Font().italic());
    EXPECT_TRUE(image.Font().underline());
    EXPECT_FALSE(image.Font().strikeOut());
    // Font names are cut to 31 characters; 40 are given here.
    image.SelectFontEx(QString(40, QLatin1Char('F')), 0, -12, 0, false, false, false);
    EXPECT_EQ(image.Font().family().size(), 31);
    EXPECT_EQ(image.TextWidth(QString()), 0);
}

TEST_F(TextDrawing, ATextDrawnAgainAsItWasIsNotLaidOutAgainAndLooksTheSame)
{
    // What a fresh picture shows of one drawing step after a background of black.
    using Step = std::function<void(TCamImage &)>;
    // The same starting state as in SetUp and in the loop below. If the three drift apart, a step
    // would be compared with a picture drawn under other settings.
    const auto fresh = [](const Step &step) {
        TCamImage picture;
        picture.SetSize(80, 40);
        Fill(picture, kBlack);
        picture.SelectFont(QStringLiteral("DejaVu Sans"), -16);
        picture.SetTextColor(Qt::white);
        picture.SetBkMode(TCamImage::BackgroundMode::Transparent);
        step(picture);
        return ToQImage(picture);
    };
    // The same steps one after another on one picture (a new frame's pixels each time): each must look
    // as on a fresh picture, whatever was drawn before it.
    const Step caption = [](TCamImage &p) { p.TextOut(5, 7, QStringLiteral("12:00:01")); };
    // Each variation after the second step changes something that a remembered layout depends on:
    // text, place, colour, background, font or rectangle. A layout reused although one of these
    // has changed would show the wrong picture, and would also lower the count checked at the end.
    const std::pair<const char *, Step> steps[] = {
        {"first", caption},
        {"again", caption},
        {"other text", [](TCamImage &p) { p.TextOut(5, 7, QStringLiteral("12:00:02")); }},
        {"other place", [](TCamImage &p) { p.TextOut(9, 3, QStringLiteral("12:00:02")); }},
        {"cut by the edge", [](TCamImage &p) { p.TextOut(60, 30, QStringLiteral("12:00:02")); }},
        {"other colour", [](TCamImage &p) { p.SetTextColor(Qt::red); p.TextOut(5, 7, QStringLiteral("12:00:02")); }},
        {"opaque", [](TCamImage &p) {
             p.SetBkMode(TCamImage::BackgroundMode::Opaque);
             p.SetBkColor(QColor(0, 0, 255));
             p.TextOut(5, 7, QStringLiteral("12:00:02"));
         }},
        {"other background", [](TCamImage &p) {
             // Set again because the loop puts the mode back to transparent before each step.
             p.SetBkMode(TCamImage::BackgroundMode::Opaque);
             p.SetBkColor(QColor(0, 255, 0));
             p.TextOut(5, 7, QStringLiteral("12:00:02"));
         }},
        {"other font", [](TCamImage &p) { p.SelectFont(QStringLiteral("DejaVu Sans"), -11); p.TextOut(5, 7, QStringLiteral("12:00:02")); }},
        {"bold", [](TCamImage &p) {
             // Name and height are those of the starting font, so only the weight tells the two
             // apart.
             p.SelectFontEx(QStringLiteral("DejaVu Sans"), 0, -16, 700, false, false, false);
             p.TextOut(5, 7, QStringLiteral("12:00:02"));
         }},
        {"in a rectangle", [](TCamImage &p) { p.DrawText(QStringLiteral("12:00:02\r\nW"), 5, 7, 40, 36); }},
        {"another rectangle", [](TCamImage &p) { p.DrawText(QStringLiteral("12:00:02\r\nW"), 5, 7, 30, 36); }},
        {"the first again", caption},
    };
    for (const auto &[name, step] : steps) {
        // Wiping the pixels and choosing the same font, colour and mode again must not discard the
        // remembered texts, or the step "again" would be laid out a second time.
        Fill(image, kBlack);
        image.SelectFont(QStringLiteral("DejaVu Sans"), -16);
        image.SetTextColor(Qt::white);
        image.SetBkMode(TCamImage::BackgroundMode::Transparent);
        step(image);
        EXPECT_EQ(ToQImage(image), fresh(step)) << name;
    }
    // Every step was laid out once but the one repeated at once; the first, come back after ten
    // others, was laid out again: a picture keeps the last few texts only.
    EXPECT_EQ(image.TextLayouts(), int(std::size(steps)) - 1);
    // Extents come out as the font's metrics give them.
    image.SelectFont(QStringLiteral("DejaVu Sans"), -16);
    const QFontMetrics metrics(image.Font());
    EXPECT_EQ(image.TextWidth(QStringLiteral("12:00:02")), metrics.horizontalAdvance(QStringLiteral("12:00:02")));
    EXPECT_EQ(image.TextWidth(QStringLiteral("W")), metrics.horizontalAdvance(QStringLiteral("W")));
    EXPECT_EQ(image.TextHeight(QStringLiteral("W")), metrics.height());
    // Asked again after a change of font, so an extent remembered for the 16-pixel font must not
    // be returned for this one.
    image.SelectFont(QStringLiteral("DejaVu Sans"), -30);
    EXPECT_EQ(image.TextHeight(QStringLiteral("W")), QFontMetrics(image.Font()).height());
}

TEST(TCamImageDraw, CopiesUprightAndStretched)
{
    TCamImage image;
    image.SetSize(4, 2);
    Fill(image, kBlack);
    // In a picture two rows high, memory row 1 is the top row and memory row 0 the bottom one.
    SetMemoryPixel(image, 0, 1, {0, 0, 255});  // top-left as displayed: red
    SetMemoryPixel(image, 3, 0, {255, 0, 0});  // bottom-right: blue
    QImage target(10, 6, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        // The painter lives in a block of its own so that it has finished before the pixels of the
        // target are read.
        QPainter p(&target);
        image.Draw(p, 1, 1, 8, 4);
    }
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(1, 1), qRgb(255, 0, 0));
    // Both sides are doubled: the red pixel covers columns and rows 1 to 2, the blue one columns 7
    // to 8 and rows 3 to 4, and the white border around the 8 x 4 area is left alone.
    EXPECT_EQ(target.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(3, 1), qRgb(0, 0, 0));
    EXPECT_EQ(target.pixel(8, 4), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(7, 3), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(9, 5), qRgb(255, 255, 255));
}

TEST(CamImage, MemoryOfAPictureGoesBackToTheSystemWhicheverThreadMadeIt)
{
    // As a stream thread does on every connection: a picture made in a thread of its own, given up and
    // made again, with other memory taken after it; then given up in another thread. The allocator would
    // keep it for later use in the first thread's share; the picture's memory must leave the process.
    constexpr int kWidth = 2000, kHeight = 2000;
    // 16,000,000 bytes at four a pixel, large enough to stand out from the other changes in the
    // memory of the process.
    constexpr qint64 kBytes = qint64(kWidth) * kHeight * 4;
    // Both are declared outside the thread so that the second picture and the small blocks outlive
    // it, and the picture is given up by the main thread.
    std::unique_ptr<TCamImage> picture;
    std::vector<std::unique_ptr<char[]>> later;
    std::thread([&] {
        for (int round = 0; round < 2; ++round) {
            picture = std::make_unique<TCamImage>();
            ASSERT_TRUE(picture->SetSize(kWidth, kHeight, TCamImage::PixelFormat::Rgb32));
            // The small blocks are allocated after the picture and stay allocated, so the
            // picture's memory is not simply the last thing the thread took.
            later.push_back(std::make_unique<char[]>(4096));
            if (round == 0)
                picture.reset();
        }
    }).join();
    // An ASSERT inside the thread's function only leaves that function, so the main thread has to
    // check for itself that there is a picture.
    ASSERT_TRUE(picture);
    // Reading the last byte shows that the picture was filled to its end, so its memory counts as
    // resident before the first measurement.
    EXPECT_EQ(picture->Bits()[kBytes - 1], 0xFF) << "every pixel black in the window's form";
    const qint64 held = ProcessUsage::ResidentBytes();
    picture->SetSize(16, 16);
    // Half of the picture's bytes, 8,000,000, must be gone. The margin allows for other memory
    // that comes and goes, yet memory kept by the allocator would fail the check.
    EXPECT_LT(ProcessUsage::ResidentBytes(), held - kBytes / 2) << "a picture made smaller";
    ASSERT_TRUE(picture->SetSize(kWidth, kHeight));
    std::fill(picture->Bits(), picture->Bits() + kBytes, uchar(0x11));
    // Measured afresh, since the earlier figure belongs to the picture that has been made smaller
    // in between.
    const qint64 again = ProcessUsage::ResidentBytes();
    picture.reset();
    EXPECT_LT(ProcessUsage::ResidentBytes(), again - kBytes / 2) << "a picture freed";
}
