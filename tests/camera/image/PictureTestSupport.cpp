/*
 * Builds the pictures and file bytes that the image tests feed in, and reads pixels back for
 * comparison. Pixel access goes through MemoryPixel and SetMemoryPixel, which find a pixel by the
 * picture's own row table and pixel size; PicturePixel turns the row number over on top of that,
 * and Fill and ToQImage build on these. The BMP helpers work in two steps: PackedRows or
 * RunLengthCoded turns palette indices into pixel bytes, and MakeBmp puts the headers, masks and
 * palette before whatever rows it is given. None of them checks indices or coordinates, so callers
 * must keep to the picture and the bit depth.
 */
#include "image/PictureTestSupport.h"

#include "image/CamImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

void PrintTo(const Bgr &value, std::ostream *os)
{
    *os << "(b " << value.b << ", g " << value.g << ", r " << value.r << ")";
}

Bgr MemoryPixel(const TCamImage &image, int x, int m)
{
    // Blue, green and red are the first three bytes in both forms; only the step between pixels
    // differs, 3 bytes or 4.
    const uchar *p = image.RowTable()[m] + x * image.PixelBytes();
    return {p[0], p[1], p[2]};
}

void SetMemoryPixel(TCamImage &image, int x, int m, Bgr value)
{
    uchar *p = image.RowTable()[m] + x * image.PixelBytes();
    p[0] = uchar(value.b);
    p[1] = uchar(value.g);
    p[2] = uchar(value.r);
}

Bgr PicturePixel(const TCamImage &image, int x, int y)
{
    // In a picture 21 rows high, y = 0 becomes m = 20 and y = 20 becomes m = 0.
    return MemoryPixel(image, x, image.Height() - 1 - y);
}

void Fill(TCamImage &image, Bgr value)
{
    for (int m = 0; m < image.Height(); ++m)
        for (int x = 0; x < image.Width(); ++x)
            SetMemoryPixel(image, x, m, value);
}

QImage ToQImage(const TCamImage &image)
{
    QImage upright(image.Width(), image.Height(), QImage::Format_RGB32);
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const Bgr p = PicturePixel(image, x, y);
            upright.setPixel(x, y, qRgb(p.r, p.g, p.b));
        }
    return upright;
}

QByteArray JpegFromImage(const QImage &image, int quality, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

namespace {

void put16(QByteArray &b, quint16 v)
{
    // The low byte goes first whatever the byte order of the machine: 0x1234 is stored as 34 12.
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void put32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

QByteArray MakeBmp(const BmpSpec &spec)
{
    QByteArray info;
    // The fields up to the masks add up to the 40 stated here: nine of 4 bytes and two of 2. A
    // negative height keeps its bit pattern in the cast, so -3 is stored as 0xFFFFFFFD.
    put32(info, 40);
    put32(info, quint32(spec.width));
    put32(info, quint32(spec.height));
    put16(info, 1);
    put16(info, quint16(spec.bitCount));
    put32(info, spec.compression);
    put32(info, 0);
    put32(info, 2835);
    put32(info, 2835);
    put32(info, quint32(spec.palette.size()));
    put32(info, 0);
    for (quint32 mask : spec.masks)
        put32(info, mask);
    for (quint32 entry : spec.palette)
        put32(info, entry);
    QByteArray pixels;
    for (const QByteArray &row : spec.rows)
        pixels.append(row);

    QByteArray file = spec.signature;
    // 14 is the length of the file header: a signature of 2 bytes and three fields of 4. Masks and
    // palette are already part of info, so 14 + info.size() is where the pixels begin, 54 when
    // there are neither.
    put32(file, quint32(14 + info.size() + pixels.size()));
    put32(file, 0);
    put32(file, quint32(14 + info.size()));
    return file + info + pixels;
}

std::vector<QByteArray> PackedRows(const IndexRows &rows, int bitCount)
{
    std::vector<QByteArray> packed;
    for (const std::vector<int> &row : rows) {
        QByteArray bytes;
        for (size_t x = 0; x < row.size(); ++x) {
            // With 4 bits the left pixel of a pair takes the high half, so {1, 2, 3} becomes 12 30
            // and is then padded with two zero bytes. An even x always appends first, so back()
            // has a byte to complete.
            if (bitCount == 8)
                bytes.append(char(row[x]));
            else if (x % 2 == 0)
                bytes.append(char(row[x] << 4));
            else
                bytes.back() = char(bytes.back() | row[x]);
        }
        while (bytes.size() % 4 != 0)
            bytes.append('\0');
        packed.push_back(bytes);
    }
    return packed;
}

QByteArray RunLengthCoded(const IndexRows &rows, int bitCount)
{
    QByteArray data;
    const auto pair = [&](int first, int second) {
        data.append(char(first));
        data.append(char(second));
    };
    // A counted run repeats one byte: for 4 bits a pixel both halves carry the colour.
    const auto runValue = [&](int index) { return bitCount == 8 ? index : (index << 4) | index; };
    for (const std::vector<int> &row : rows) {
        const size_t n = row.size();
        size_t i = 0;
        while (i < n) {
            size_t run = 1;
            // The count has to fit one byte, so 300 equal pixels become a run of 255 and one of
            // 45.
            while (i + run < n && row[i + run] == row[i] && run < 255)
                ++run;
            if (run >= 2) {
                pair(int(run), runValue(row[i]));
                i += run;
                continue;
            }
            // The stretch stops at the first pixel equal to its right neighbour, leaving that pair
            // for a counted run. In {7, 8, 9, 9} it takes 7 and 8 only. Here row[i] is known to
            // differ from the next pixel or to be the last, so the stretch holds at least one
            // pixel and the loop moves on.
            size_t end = i;
            while (end < n && end - i < 255 && !(end + 1 < n && row[end] == row[end + 1]))
                ++end;
            const size_t count = end - i;
            // After a zero byte the values 0, 1 and 2 are commands, not counts, so one or two
            // pixels are written as runs of length 1.
            if (count < 3) {
                for (; i < end; ++i)
                    pair(1, runValue(row[i]));
                continue;
            }
            pair(0, int(count));
            QByteArray literal;
            for (size_t k = 0; k < count; ++k) {
                if (bitCount == 8)
                    literal.append(char(row[i + k]));
                else if (k % 2 == 0)
                    literal.append(char(row[i + k] << 4));
                else
                    literal.back() = char(literal.back() | row[i + k]);
            }
            // The count above is in pixels, but the stretch must fill an even number of bytes: 5
            // pixels of 4 bits take 3 bytes and get one more.
            if (literal.size() % 2 != 0)
                literal.append('\0');
            data.append(literal);
            i = end;
        }
        pair(0, 0);
    }
    pair(0, 1);
    return data;
}

QString WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}
