/*
 * Makes small JPEGs in memory with Qt's writer, and stamps and reads frame numbers in them. The
 * number travels in a comment segment directly behind the start marker, so stamping leaves the
 * picture data untouched and needs no new encoding.
 */
#include "TestJpeg.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

QByteArray MakeTestJpeg(int width, int height, int index, int quality)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // The index shifts red by 37 and blue by 91 per step, wrapped to a byte: index 7 gives
        // blue 637 & 255 = 125. Pictures repeat after 256 indexes.
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 255 / qMax(width, 1) + index * 37) & 0xFF, (y * 255 / qMax(height, 1)) & 0xFF,
                           (index * 91) & 0xFF);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

QByteArray MakeSolidJpeg(int width, int height, const QColor &color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

namespace {
const char kTag[] = "frame:";
}

QByteArray MakeNumberedJpeg(const QByteArray &jpeg, int index)
{
    const QByteArray text = kTag + QByteArray::number(index);
    QByteArray segment("\xFF\xFE", 2);
    // A JPEG segment's length counts its own two bytes but not the marker: "frame:7" has 7
    // characters, so 00 09 is written, high byte first.
    const int length = int(text.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(text);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

int JpegNumber(const QByteArray &jpeg)
{
    // Only a comment directly after the start marker is looked at; one further on gives -1.
    if (jpeg.size() < 6 || uchar(jpeg.at(2)) != 0xFF || uchar(jpeg.at(3)) != 0xFE)
        return -1;
    const int length = (uchar(jpeg.at(4)) << 8) | uchar(jpeg.at(5));
    const QByteArray text = jpeg.mid(6, length - 2);
    if (!text.startsWith(kTag))
        return -1;
    bool ok = false;
    // sizeof counts the terminating zero, so one less skips exactly the six characters of the tag.
    const int index = text.mid(int(sizeof kTag) - 1).toInt(&ok);
    return ok ? index : -1;
}
