// The picture the player control puts in its window: composed straight into the window's 32-bit form,
// pixel for pixel what ComposeView gives, whatever the sizes, the turn and the mirrors.
#include "PlayerPicture.h"

#include "image/CamImage.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Every pixel its own colour, so a pixel taken from the wrong place shows.
void fillDistinct(TCamImage &picture, int seed)
{
    for (int m = 0; m < picture.Height(); ++m) {
        uchar *row = picture.RowTable()[m];
        for (int x = 0; x < picture.Width(); ++x) {
            row[3 * x] = uchar(x * 7 + seed);
            row[3 * x + 1] = uchar(m * 5 + x / 37);
            row[3 * x + 2] = uchar(m / 11 + x * 3 + seed * 13);
        }
    }
}

QImage expectedView(const TCamImage &bitmap, int width, int height, int angle, bool flipHorizontal, bool flipVertical)
{
    TCamImage view;
    PlayerPicture::ComposeView(bitmap, width, height, angle, flipHorizontal, flipVertical, &view);
    return view.ToQImage().convertToFormat(QImage::Format_RGB32);
}

// What Paint leaves in a window of the view's size that held something else before.
QImage painted(PlayerPicture::ViewPicture &picture, const TCamImage &bitmap, int width, int height)
{
    QImage window(width, height, QImage::Format_RGB32);
    window.fill(QColor(1, 2, 3));
    QPainter painter(&window);
    picture.Paint(painter, bitmap);
    return window;
}

struct Case
{
    int bitmapWidth, bitmapHeight, width, height, angle;
};

} // namespace

TEST(PlayerPictureTest, TheViewIsComposeViewsPictureForEverySizeTurnAndMirror)
{
    const Case cases[] = {
        {64, 48, 64, 48, 0},     // 1:1
        {37, 23, 37, 23, 0},     // rows padded in the frame
        {37, 23, 120, 77, 0},    // enlarged, unevenly
        {320, 240, 33, 17, 0},   // shrunk
        {64, 48, 300, 500, 0},   // taller than one band of rows
        {50, 30, 2000, 40, 0},   // wider than one band's bytes per row allow many rows
        {64, 48, 64, 48, 180},   // a turned picture leaves an uncovered edge black
        {37, 23, 120, 77, 180},
        {64, 48, 90, 60, 90},
        {64, 48, 71, 53, 33},
        {40, 30, 300, 500, -45},
        {1, 1, 5, 3, 0},
        {5, 3, 1, 1, 0},
        {5, 3, 1, 1, 30},
    };
    for (const Case &c : cases) {
        TCamImage bitmap;
        ASSERT_TRUE(bitmap.SetSize(c.bitmapWidth, c.bitmapHeight));
        fillDistinct(bitmap, c.angle);
        for (int mirrors = 0; mirrors < 4; ++mirrors) {
            const bool flipHorizontal = mirrors & 1, flipVertical = mirrors & 2;
            const QImage expected = expectedView(bitmap, c.width, c.height, c.angle, flipHorizontal, flipVertical);
            PlayerPicture::ViewPicture picture;
            ASSERT_TRUE(picture.SetGeometry(bitmap, c.width, c.height, c.angle, flipHorizontal, flipVertical));
            const QString what = QStringLiteral("%1x%2 shown at %3x%4, angle %5, mirrors %6")
                                     .arg(c.bitmapWidth).arg(c.bitmapHeight).arg(c.width).arg(c.height).arg(c.angle).arg(mirrors);
            EXPECT_EQ(picture.Picture(bitmap), expected) << what.toStdString();
            EXPECT_EQ(painted(picture, bitmap, c.width, c.height), expected) << what.toStdString();
        }
    }
}

TEST(PlayerPictureTest, ANewFrameOrGeometryIsComposedAgain)
{
    TCamImage bitmap;
    bitmap.SetSize(40, 30);
    fillDistinct(bitmap, 1);
    PlayerPicture::ViewPicture picture;
    ASSERT_TRUE(picture.SetGeometry(bitmap, 80, 60, 0, false, false));
    EXPECT_EQ(picture.Picture(bitmap), expectedView(bitmap, 80, 60, 0, false, false));

    // A new frame of the same size.
    fillDistinct(bitmap, 2);
    picture.Invalidate();
    EXPECT_EQ(picture.Picture(bitmap), expectedView(bitmap, 80, 60, 0, false, false));
    EXPECT_EQ(painted(picture, bitmap, 80, 60), expectedView(bitmap, 80, 60, 0, false, false));

    // Another size of the view, another angle and mirrors, another size of frame: each taken at once.
    ASSERT_TRUE(picture.SetGeometry(bitmap, 50, 70, 0, false, false));
    EXPECT_EQ(picture.Picture(bitmap), expectedView(bitmap, 50, 70, 0, false, false));
    ASSERT_TRUE(picture.SetGeometry(bitmap, 50, 70, 180, true, false));
    EXPECT_EQ(picture.Picture(bitmap), expectedView(bitmap, 50, 70, 180, true, false));
    bitmap.SetSize(41, 29);
    fillDistinct(bitmap, 3);
    ASSERT_TRUE(picture.SetGeometry(bitmap, 50, 70, 180, true, false));
    EXPECT_EQ(picture.Picture(bitmap), expectedView(bitmap, 50, 70, 180, true, false));
    EXPECT_EQ(painted(picture, bitmap, 50, 70), expectedView(bitmap, 50, 70, 180, true, false));
}

TEST(PlayerPictureTest, SizesWithoutAPicture)
{
    TCamImage bitmap;
    bitmap.SetSize(40, 30);
    fillDistinct(bitmap, 1);
    PlayerPicture::ViewPicture picture;
    for (const QSize size : {QSize(0, 30), QSize(40, 0), QSize(-1, 5), QSize(kMaxPictureSide + 1, 10), QSize(10000, 10000)})
        EXPECT_FALSE(picture.SetGeometry(bitmap, size.width(), size.height(), 0, false, false)) << size.width() << "x" << size.height();

    // An empty frame shows black, as ComposeView gives it.
    TCamImage empty;
    ASSERT_TRUE(picture.SetGeometry(empty, 20, 10, 0, false, false));
    EXPECT_EQ(picture.Picture(empty), expectedView(empty, 20, 10, 0, false, false));
    EXPECT_EQ(painted(picture, empty, 20, 10), expectedView(empty, 20, 10, 0, false, false));
}
