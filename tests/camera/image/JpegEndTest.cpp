/*
 * Tests the search for a JPEG's own end marker in one complete buffer, through ScanJpegEnd, which
 * also says why a search failed, and JpegEndOffset, which gives only an offset or -1. Each case
 * runs through both, so the two must agree. The three tests cover the three outcomes: an end
 * found, data that stops too early, and bytes that no continuation could make into a JPEG.
 */
#include "image/JpegCodec.h"
#include "image/PictureTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Computed from the coordinates alone, so each run encodes the same picture. Masking keeps every
// channel within 0 to 255.
QImage noisyPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) & 0xFF, (x * y) & 0xFF, (y * 53) & 0xFF));
    return image;
}

// The JPEG with an APP1 segment right after its start marker that carries a whole JPEG of its own, as
// a thumbnail in camera metadata does: the thumbnail's end marker is not the picture's.
QByteArray withThumbnail(const QByteArray &jpeg, const QByteArray &thumbnail)
{
    // The length is given because the two zero bytes belong to the header; without it the text
    // would end at the first of them.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + thumbnail;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF)).append(payload);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The offset starts at -1, so a caller that passes end sees that value unless the scan sets it.
JpegEndScan scan(const QByteArray &bytes, qsizetype *end = nullptr)
{
    qsizetype found = -1;
    const JpegEndScan result = ScanJpegEnd(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size(), &found);
    if (end)
        *end = found;
    return result;
}

qsizetype endOf(const QByteArray &bytes)
{
    return JpegEndOffset(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size());
}

} // namespace

TEST(JpegEnd, FindsTheJpegsOwnEndMarker)
{
    const QByteArray jpeg = JpegFromImage(noisyPicture(40, 30), 90);
    const QByteArray thumb = JpegFromImage(noisyPicture(8, 6), 50);
    const QByteArray progressive = JpegFromImage(noisyPicture(48, 32), 90, true);
    const QByteArray thumbed = withThumbnail(jpeg, thumb);
    // Coded data with stuffing (FF 00), a restart marker and fill bytes before the end marker.
    const QByteArray coded = QByteArray::fromHex("ffd8ffda0002" "11ff0022ffd033ff00" "ffffffd9");
    const struct
    {
        const char *name;
        QByteArray bytes;
        qsizetype end;
    } cases[] = {
        {"whole picture", jpeg, jpeg.size()},
        {"bytes after the end marker", jpeg + "\r\n--boundary\r\n", jpeg.size()},
        {"two pictures back to back", jpeg + thumb, jpeg.size()},
        {"thumbnail inside a segment", thumbed, thumbed.size()},
        {"thumbnail picture, then bytes", thumbed + "xyz", thumbed.size()},
        {"progressive picture: several scans", progressive, progressive.size()},
        {"stuffing, restart and fill bytes", coded, coded.size()},
        {"smallest whole JPEG", QByteArray::fromHex("ffd8ffd9"), 4},
    };
    for (const auto &c : cases) {
        qsizetype end = -1;
        EXPECT_EQ(scan(c.bytes, &end), JpegEndScan::Found) << c.name;
        EXPECT_EQ(end, c.end) << c.name;
        EXPECT_EQ(endOf(c.bytes), c.end) << c.name;
    }
    // Each scan opens with its own FF DA, and more than one shows that the case above really
    // crosses from scan to scan.
    ASSERT_GT(progressive.count("\xFF\xDA"), 1) << "the writer made a progressive picture";
}

TEST(JpegEnd, EveryCutIsCutNotAnEnd)
{
    const QByteArray thumbed = withThumbnail(JpegFromImage(noisyPicture(24, 16), 80), JpegFromImage(noisyPicture(8, 6), 50));
    // Starts at 0, so an empty buffer counts as cut, not as foreign data. The lengths also include
    // the one that ends right after the thumbnail's end marker, and the one that leaves only the
    // final FF.
    for (qsizetype length = 0; length < thumbed.size(); ++length) {
        ASSERT_EQ(scan(thumbed.left(length)), JpegEndScan::Cut) << length;
        ASSERT_EQ(endOf(thumbed.left(length)), -1) << length;
    }
}

TEST(JpegEnd, BytesThatCannotBeAJpeg)
{
    // Every entry is ruled out by bytes already present, which sets it apart from a cut: a single
    // x is enough, whereas an empty buffer could still become a JPEG.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"no start marker", "GIF89a"},
        {"one byte that is no marker", QByteArray(1, 'x')},
        {"data instead of a marker after the start", QByteArray::fromHex("ffd81234ffd9")},
        {"a second start marker", QByteArray::fromHex("ffd8ffd8ffd9")},
        {"segment length below its own two bytes", QByteArray::fromHex("ffd8ffe00001ffd9")},
        {"stuffing outside coded data", QByteArray::fromHex("ffd8ff00ffd9")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(scan(c.bytes), JpegEndScan::NotJpeg) << c.name;
        // The offset alone cannot tell this outcome from a cut, since both give -1.
        EXPECT_EQ(endOf(c.bytes), -1) << c.name;
    }
}
