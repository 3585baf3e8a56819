// The frame image's player-side outputs: 1:1 drawing, the clipboard, BMP and JPEG files.
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "image/PictureTestSupport.h"
#include "Printers.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Each pixel different, the rows padded (5 pixels: 15 bytes of 16).
void FillPattern(TCamImage &image)
{
    // The picture's rows are stored bottom-up, so the vertical index is flipped to give y = 0 the
    // top row. For 5x3 the largest values are 160 for blue, 120 for green and 200 for red, and red
    // never drops below 120, so each fits a byte.
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            SetMemoryPixel(image, x, image.Height() - 1 - y, Bgr{x * 40, y * 60, 200 - x * 10 - y * 20});
}

// Reads an unsigned field in the little-endian order BMP uses, on any host. There is no bounds
// check: the caller must know that four bytes exist from the given offset.
quint32 u32(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 u16(const QByteArray &bytes, int at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

// Gives each test its own filled 5x3 picture and its own temporary folder. QTemporaryDir deletes
// the folder with its files when the fixture is destroyed, so tests cannot see each other's
// output.
class CamImageExportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        image.SetSize(5, 3);
        FillPattern(image);
    }
    TCamImage image;
    QTemporaryDir dir;
};

} // namespace

TEST_F(CamImageExportTest, BitmapFileByteForByte)
{
    const QString path = dir.filePath(QStringLiteral("frame.bmp"));
    ASSERT_TRUE(image.SaveToBitmapFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A 14-byte file header, a 40-byte info header and three rows of 16 bytes make 102. It is an
    // ASSERT because the reads below rely on this length.
    ASSERT_EQ(bytes.size(), 14 + 40 + 16 * 3);
    EXPECT_EQ(bytes.left(2), "BM");
    EXPECT_EQ(u32(bytes, 2), 14u + 40 + 48) << "file size";
    EXPECT_EQ(u16(bytes, 6), 0);
    EXPECT_EQ(u16(bytes, 8), 0);
    EXPECT_EQ(u32(bytes, 10), 54u) << "pixels right after the headers: no colour table for 24 bits";
    EXPECT_EQ(u32(bytes, 14), 40u);
    // Width and height are signed fields in BMP, hence the cast; a negative height would mean rows
    // stored top-down.
    EXPECT_EQ(qint32(u32(bytes, 18)), 5);
    EXPECT_EQ(qint32(u32(bytes, 22)), 3) << "positive height: bottom-up rows";
    EXPECT_EQ(u16(bytes, 26), 1);
    EXPECT_EQ(u16(bytes, 28), 24);
    EXPECT_EQ(u32(bytes, 30), 0u) << "uncompressed";
    EXPECT_EQ(u32(bytes, 34), 48u) << "image size";
    EXPECT_EQ(u32(bytes, 46), 0u) << "colours used";
    EXPECT_EQ(bytes.mid(54), QByteArray(reinterpret_cast<const char *>(image.Bits()), image.ImageSize()))
        << "the rows as the picture keeps them, padding included";

    // Comparing pixels after loading checks orientation and channel order as a reader sees them,
    // which the raw byte comparison above cannot show.
    TCamImage back;
    ASSERT_TRUE(back.LoadFromBmpFile(path));
    ASSERT_EQ(back.Width(), 5);
    ASSERT_EQ(back.Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(PicturePixel(back, x, y), PicturePixel(image, x, y)) << x << "," << y;
}

TEST_F(CamImageExportTest, BitmapFileThatCannotBeWrittenLeavesWhatWasThere)
{
    const QString earlier = dir.filePath(QStringLiteral("earlier.bmp"));
    ASSERT_TRUE(image.SaveToBitmapFile(earlier));
    // The file is closed when the lambda returns, so no open handle is left on it when the later
    // save replaces it.
    const QByteArray before = [&] {
        QFile f(earlier);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    int error = 0;
    // The missing parent folders are not created: the save returns false and puts a nonzero value
    // in error.
    EXPECT_FALSE(image.SaveToBitmapFile(dir.filePath(QStringLiteral("no/such/folder/x.bmp")), &error));
    EXPECT_NE(error, 0);
    // A folder where the file should go is not replaced.
    QDir(dir.path()).mkdir(QStringLiteral("folder.bmp"));
    EXPECT_FALSE(image.SaveToBitmapFile(dir.filePath(QStringLiteral("folder.bmp"))));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("folder.bmp"))).isDir());
    // Another picture saved over the earlier file replaces it whole; nothing else is left beside it.
    TCamImage other;
    // A smaller picture shows that no tail of the old file remains: two rows of 6 bytes, padded to
    // 8, make 70 bytes in place of 102.
    other.SetSize(2, 2);
    ASSERT_TRUE(other.SaveToBitmapFile(earlier));
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 54 + 8 * 2);
    EXPECT_NE(f.readAll(), before);
    // QDir::Files leaves out folder.bmp, so the list must hold just the one picture; a temporary
    // file left by any of the saves would appear here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("earlier.bmp")});
}

TEST_F(CamImageExportTest, JpegFileDecodesToThePicture)
{
    // The codec library is loaded at run time, so this must succeed before a JPEG can be saved or
    // decoded.
    ASSERT_TRUE(InitJpegCodec()) << "libturbojpeg.so.0 must be installed";
    TCamImage big;
    big.SetSize(64, 48);
    // A single flat colour keeps JPEG loss small, even where colour is stored at lower resolution.
    // The tolerance of 3 below allows for rounding in the colour conversion.
    Fill(big, Bgr{40, 160, 220});
    const QString path = dir.filePath(QStringLiteral("frame.jpg"));
    ASSERT_TRUE(big.SaveToJpegFile(path, 100));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray jpeg = file.readAll();
    TCamImage back;
    ASSERT_EQ(back.LoadFromJpeg(reinterpret_cast<const uchar *>(jpeg.constData()), jpeg.size()), JpegDecodeResult::Complete);
    ASSERT_EQ(back.Width(), 64);
    ASSERT_EQ(back.Height(), 48);
    for (const auto &[x, y] : {std::pair{0, 0}, {63, 0}, {32, 24}, {0, 47}}) {
        const Bgr p = PicturePixel(back, x, y);
        EXPECT_NEAR(p.b, 40, 3);
        EXPECT_NEAR(p.g, 160, 3);
        EXPECT_NEAR(p.r, 220, 3);
    }
    // Without the codec the save fails and says so.
    EXPECT_FALSE(InitJpegCodec("libturbojpeg-not-installed.so.0"));
    EXPECT_FALSE(big.SaveToJpegFile(dir.filePath(QStringLiteral("none.jpg")), 100));
    // The failed save must not leave an empty or partial file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.jpg"))));
    // The codec state is shared by the whole process, not held by a picture. Loading the default
    // library again keeps the failed attempt from affecting tests that run later.
    InitJpegCodec();
}

TEST_F(CamImageExportTest, ClipboardAndOneToOneDrawing)
{
    image.CopyToClipboard();
    // The clipboard may hand back another pixel format; converting to RGB32 makes the colours
    // comparable with the drawn image.
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(copied.size(), QSize(5, 3));
    QImage drawn(9, 7, QImage::Format_RGB32);
    drawn.fill(Qt::black);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&drawn);
        image.DrawAt(painter, 2, 3);
    }
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const Bgr p = PicturePixel(image, x, y);
            EXPECT_EQ(QColor(copied.pixel(x, y)), QColor(p.r, p.g, p.b)) << x << "," << y;
            EXPECT_EQ(QColor(drawn.pixel(x + 2, y + 3)), QColor(p.r, p.g, p.b)) << x << "," << y;
        }
    }
    // Drawn at 2,3 without scaling, the five columns cover 2 to 6. Columns 1 and 7 staying black
    // shows that the drawing neither shifts nor stretches and that row padding is not painted.
    EXPECT_EQ(QColor(drawn.pixel(1, 3)), QColor(Qt::black));
    EXPECT_EQ(QColor(drawn.pixel(7, 3)), QColor(Qt::black));
}
