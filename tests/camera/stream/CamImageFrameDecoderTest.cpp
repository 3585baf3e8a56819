// The stream reader's decoder on real JPEGs: what it decodes at which size, and how close a picture made
// by the decoder's own scaling comes to the whole picture stretched, as it was shown before.
#include "Clip.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "image/MotionCells.h"
#include "Printers.h"
#include "stream/CamImageFrameDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

const uchar *data(const QByteArray &b)
{
    return reinterpret_cast<const uchar *>(b.constData());
}

// Mean absolute difference per channel (blue, green, red) of two pictures of one size.
std::array<double, 3> meanDifference(const TCamImage &a, const TCamImage &b)
{
    std::array<double, 3> total{};
    for (int m = 0; m < a.Height(); ++m)
        for (int x = 0; x < a.Width(); ++x) {
            const uchar *p = a.RowTable()[m] + x * a.PixelBytes();
            const uchar *q = b.RowTable()[m] + x * b.PixelBytes();
            for (int c = 0; c < 3; ++c)
                total[size_t(c)] += std::abs(int(p[c]) - int(q[c]));
        }
    for (double &t : total)
        t /= double(a.Width()) * a.Height();
    return total;
}

class CamImageFrameDecoderTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(InitJpegCodec()); }

    TCamImage *decode(const QByteArray &jpeg, bool scale, QSize target)
    {
        int width = 0, height = 0;
        if (!decoder.ReadJpegSize(data(jpeg), int(jpeg.size()), &width, &height))
            return nullptr;
        return decoder.Decode(data(jpeg), int(jpeg.size()), width, height, scale, target.width(), target.height());
    }

    TCamImageFrameDecoder decoder;
};

} // namespace

TEST_F(CamImageFrameDecoderTest, ScaledPictureLooksLikeTheStretchedWholePicture)
{
    // A textured, moving clip that decodes like a camera's (a smooth picture would hide any difference).
    const QList<QByteArray> clip = MakeSyntheticClip(640, 360, 6);
    ASSERT_EQ(clip.size(), 6);
    // Within 8 of 255 on average: resampling alone. The same picture upside down is far off.
    constexpr double kBound = 8.0;
    // A quarter exactly; between two steps (3/8, then stretched); a half.
    for (const QSize target : {QSize(160, 90), QSize(200, 120), QSize(320, 180)}) {
        std::array<double, 3> worst{};
        double upsideDown = 1000;
        for (const QByteArray &jpeg : clip) {
            TCamImage *shown = decode(jpeg, true, target);
            ASSERT_NE(shown, nullptr);
            ASSERT_EQ(QSize(shown->Width(), shown->Height()), target);
            EXPECT_EQ(shown->Format(), TCamImage::PixelFormat::Rgb32);
            EXPECT_LT(decoder.DecodedSize().width(), 640) << "decoded by the decoder's own scaling";

            TCamImage whole, stretched;
            ASSERT_EQ(whole.LoadFromJpeg(data(jpeg), jpeg.size()), JpegDecodeResult::Complete);
            stretched.SetSize(target.width(), target.height());
            whole.StretchTo(stretched);
            const auto difference = meanDifference(*shown, stretched);
            for (size_t c = 0; c < 3; ++c)
                worst[c] = std::max(worst[c], difference[c]);
            stretched.FlipVertical();
            const auto flipped = meanDifference(*shown, stretched);
            upsideDown = std::min(upsideDown, std::max({flipped[0], flipped[1], flipped[2]}));
        }
        for (size_t c = 0; c < 3; ++c)
            EXPECT_LT(worst[c], kBound) << target.width() << "x" << target.height() << " channel " << c;
        EXPECT_GT(upsideDown, 2 * kBound) << target.width() << "x" << target.height();
    }
}

TEST_F(CamImageFrameDecoderTest, WithoutScaleTheWholePictureInThePlainForm)
{
    const QByteArray jpeg = MakeSyntheticClip(320, 240, 1).value(0);
    TCamImage *whole = decode(jpeg, false, QSize(80, 60));
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(QSize(whole->Width(), whole->Height()), QSize(320, 240));
    EXPECT_EQ(whole->Format(), TCamImage::PixelFormat::Bgr24);
    EXPECT_EQ(decoder.DecodedSize(), QSize(320, 240));

    // A picture that cannot be decoded lends nothing, never the last one again.
    const QByteArray junk = jpeg.left(40);
    EXPECT_EQ(decoder.Decode(data(junk), int(junk.size()), 320, 240, true, 80, 60), nullptr);
    EXPECT_EQ(decoder.Decode(data(jpeg), int(jpeg.size()), 0, 0, true, 80, 60), nullptr) << "no size from the header";
}

TEST_F(CamImageFrameDecoderTest, ForTheDetectorAloneThePictureIsDecodedWhereItsCellsKeepTenPixelsASide)
{
    struct Case
    {
        QSize whole;
        int columns, rows;
        QSize expected;
    };
    // 1920 x 1080 under 32 x 24: cells of 60 x 45, at a quarter 15 x 11.25; at an eighth they would be
    // 7.5 pixels wide. 64 x 48 halves the cells: a half is as small as it goes. 255 x 255 cells of 8 x 5
    // pixels keep the whole picture. 1280 x 720: three eighths (cells of 15 x 11.25).
    const Case cases[] = {
        {{1920, 1080}, 32, 24, {480, 270}},
        {{1920, 1080}, 64, 48, {960, 540}},
        {{1920, 1080}, 255, 255, {1920, 1080}},
        {{1280, 720}, 32, 24, {480, 270}},
        {{640, 480}, 32, 24, {320, 240}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(TMotionCells::AnalysisSize(c.whole, c.columns, c.rows), c.expected)
            << c.whole.width() << "x" << c.whole.height() << " " << c.columns << "x" << c.rows;
    }

    const QByteArray jpeg = MakeSyntheticClip(1920, 1080, 1).value(0);
    TCamImage *picture = decoder.DecodeForAnalysis(data(jpeg), int(jpeg.size()), 1920, 1080, 32, 24);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(QSize(picture->Width(), picture->Height()), QSize(480, 270));
    EXPECT_EQ(picture->Format(), TCamImage::PixelFormat::Bgr24);
    // Its cells, measured under the whole picture's grid, come within a level or two of the whole
    // picture's own.
    const TMotionCells *cells = decoder.MeasureCells(QSize(1920, 1080), 32, 24);
    ASSERT_NE(cells, nullptr);
    EXPECT_TRUE(cells->Fits(QSize(480, 270), QSize(1920, 1080), 32, 24));
    TCamImage *whole = decode(jpeg, false, QSize());
    ASSERT_NE(whole, nullptr);
    TMotionCells wholeCells;
    ASSERT_TRUE(wholeCells.Measure(*whole, QSize(), 32, 24));
    ASSERT_EQ(cells->CellCount(), wholeCells.CellCount());
    int furthest = 0;
    for (int i = 0; i < cells->CellCount(); ++i) {
        const auto level = [](const TMotionCells::Mean &m) { return (77 * m.red + 150 * m.green + 29 * m.blue) >> 8; };
        furthest = std::max(furthest, std::abs(level(cells->At(i)) - level(wholeCells.At(i))));
    }
    EXPECT_LE(furthest, 3);
    // Without a picture nothing is measured.
    EXPECT_EQ(decoder.DecodeForAnalysis(data(jpeg), 10, 1920, 1080, 32, 24), nullptr);
    EXPECT_EQ(decoder.MeasureCells(QSize(1920, 1080), 32, 24), nullptr);
}
