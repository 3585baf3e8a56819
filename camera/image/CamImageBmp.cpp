#include "image/CamImage.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr quint32 kUncompressed = 0;
constexpr quint32 kRle8 = 1;
constexpr quint32 kRle4 = 2;
constexpr quint32 kBitFields = 3;

quint16 u16(const uchar *p)
{
    return quint16(p[0] | (p[1] << 8));
}

quint32 u32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// One colour channel of a packed pixel, widened to 8 bits.
class Channel
{
public:
    explicit Channel(quint32 mask = 0) : m_mask(mask)
    {
        if (!mask)
            return;
        while (!(mask & 1)) {
            mask >>= 1;
            ++m_shift;
        }
        while (mask & 1) {
            mask >>= 1;
            ++m_bits;
        }
    }

    uchar operator()(quint32 pixel) const
    {
        if (!m_mask)
            return 0;
        quint32 v = (pixel & m_mask) >> m_shift;
        if (m_bits >= 8)
            return uchar(v >> (m_bits - 8));
        // Repeat the bits downwards so that the channel's maximum becomes 255.
        quint32 widened = 0;
        for (int filled = 0; filled < 8; filled += m_bits)
            widened = (widened << m_bits) | v;
        return uchar(widened >> ((8 + m_bits - 1) / m_bits * m_bits - 8));
    }

private:
    quint32 m_mask;
    int m_shift = 0;
    int m_bits = 0;
};

struct BmpLayout
{
    int width = 0;
    int height = 0;
    int bitCount = 0;
    quint32 compression = kUncompressed;
    quint32 pixelOffset = 0;
    std::array<uchar, 256 * 4> palette{};  // blue, green, red, reserved
    int paletteEntries = 0;
    Channel red, green, blue;
};

bool readLayout(QFile &file, BmpLayout *layout)
{
    uchar fileHeader[kFileHeaderBytes];
    if (file.read(reinterpret_cast<char *>(fileHeader), kFileHeaderBytes) != kFileHeaderBytes)
        return false;
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return false;
    layout->pixelOffset = u32(fileHeader + 10);

    uchar info[kInfoHeaderBytes + 12];
    const qint64 infoRead = file.read(reinterpret_cast<char *>(info), sizeof info);
    if (infoRead < kInfoHeaderBytes)
        return false;
    const quint32 infoSize = u32(info);
    const qint32 width = qint32(u32(info + 4));
    const qint32 height = qint32(u32(info + 8));
    const int bitCount = u16(info + 14);
    const quint32 compression = u32(info + 16);
    const quint32 colorsUsed = u32(info + 32);

    // Top-down pictures (negative height) are not taken, nor the old core header.
    if (infoSize < kInfoHeaderBytes || width <= 0 || height <= 0 || !IsAcceptablePictureSize(width, height))
        return false;
    switch (bitCount) {
    case 1: case 24:
        if (compression != kUncompressed)
            return false;
        break;
    // Paint programs often save a palette picture run-length coded.
    case 4:
        if (compression != kUncompressed && compression != kRle4)
            return false;
        break;
    case 8:
        if (compression != kUncompressed && compression != kRle8)
            return false;
        break;
    case 16: case 32:
        if (compression != kUncompressed && compression != kBitFields)
            return false;
        break;
    default:
        return false;
    }
    layout->width = width;
    layout->height = height;
    layout->bitCount = bitCount;
    layout->compression = compression;

    if (bitCount == 16 || bitCount == 32) {
        if (compression == kBitFields) {
            // The three masks follow a plain 40-byte header and are part of the longer ones.
            if (infoRead < kInfoHeaderBytes + 12)
                return false;
            layout->red = Channel(u32(info + 40));
            layout->green = Channel(u32(info + 44));
            layout->blue = Channel(u32(info + 48));
        } else if (bitCount == 16) {
            layout->red = Channel(0x7C00);
            layout->green = Channel(0x03E0);
            layout->blue = Channel(0x001F);
        } else {
            layout->red = Channel(0x00FF0000);
            layout->green = Channel(0x0000FF00);
            layout->blue = Channel(0x000000FF);
        }
    }

    if (bitCount <= 8) {
        const int entries = colorsUsed == 0 || colorsUsed > (1u << bitCount) ? 1 << bitCount : int(colorsUsed);
        // Entries missing from a short file stay black.
        if (file.seek(kFileHeaderBytes + qint64(infoSize)))
            file.read(reinterpret_cast<char *>(layout->palette.data()), qint64(entries) * 4);
        layout->paletteEntries = entries;
    }
    return true;
}

// The colour of a palette index; an index past the palette is black.
void putPaletteColour(const BmpLayout &layout, int index, uchar *to)
{
    if (index >= layout.paletteEntries) {
        to[0] = to[1] = to[2] = 0;
        return;
    }
    const uchar *entry = layout.palette.data() + index * 4;
    to[0] = entry[0];
    to[1] = entry[1];
    to[2] = entry[2];
}

void convertRow(const BmpLayout &layout, const uchar *from, uchar *to)
{
    const int width = layout.width;
    switch (layout.bitCount) {
    case 24:
        std::memcpy(to, from, size_t(width) * 3);
        return;
    case 16:
    case 32:
        for (int x = 0; x < width; ++x, to += 3) {
            const quint32 pixel = layout.bitCount == 16 ? u16(from + x * 2) : u32(from + x * 4);
            to[0] = layout.blue(pixel);
            to[1] = layout.green(pixel);
            to[2] = layout.red(pixel);
        }
        return;
    default: {
        const int bits = layout.bitCount;
        const int perByte = 8 / bits;
        const int mask = (1 << bits) - 1;
        for (int x = 0; x < width; ++x, to += 3) {
            const int shift = 8 - bits * (x % perByte + 1);
            putPaletteColour(layout, (from[x / perByte] >> shift) & mask, to);
        }
        return;
    }
    }
}

// Run-length coded pixel data (4 or 8 bits a pixel) drawn into rows of the picture's memory, bottom row
// first. Pairs of bytes: a count and a value give count pixels of the value (for 4 bits, its two
// halves in turn); a zero count and a value of 0 ends the row, 1 ends the picture, 2 moves right and
// up by the next two bytes, 3 or more is that many pixels given one by one, padded to an even byte
// count. Pixels the data skips stay black and runs past the right edge are cut off. False when the data
// ends before the picture does.
bool decodeRunLengths(const BmpLayout &layout, const QByteArray &data, const std::vector<uchar *> &rows)
{
    const bool fourBits = layout.compression == kRle4;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const qsizetype size = data.size();
    // 64 bits: runs and moves can add up far past any picture before the data ends.
    qint64 x = 0;
    qint64 y = 0;
    const auto put = [&](int index) {
        if (x < layout.width)
            putPaletteColour(layout, index, rows[size_t(y)] + x * 3);
        ++x;
    };
    qsizetype i = 0;
    while (y < layout.height) {
        if (i + 2 > size)
            return false;
        const int count = bytes[i];
        const int value = bytes[i + 1];
        i += 2;
        if (count > 0) {
            const int visible = int(std::clamp<qint64>(layout.width - x, 0, count));
            for (int k = 0; k < visible; ++k)
                put(fourBits ? (k % 2 == 0 ? value >> 4 : value & 0x0F) : value);
            x += count - visible;
            continue;
        }
        switch (value) {
        case 0:
            x = 0;
            ++y;
            break;
        case 1:
            return true;
        case 2:
            if (i + 2 > size)
                return false;
            x += bytes[i];
            y += bytes[i + 1];
            i += 2;
            break;
        default: {
            const qsizetype used = fourBits ? (value + 1) / 2 : value;
            const qsizetype padded = used + (used % 2);
            if (i + padded > size)
                return false;
            for (int k = 0; k < value; ++k)
                put(fourBits ? (k % 2 == 0 ? bytes[i + k / 2] >> 4 : bytes[i + k / 2] & 0x0F) : bytes[i + k]);
            i += padded;
            break;
        }
        }
    }
    // A move or a row end past the top row: the rest of the data has nothing left to draw.
    return true;
}

}  // namespace

bool TCamImage::LoadFromBmpFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    BmpLayout layout;
    if (!readLayout(file, &layout) || !file.seek(layout.pixelOffset))
        return false;

    SetSize(layout.width, layout.height, PixelFormat::Bgr24);
    if (layout.compression == kRle4 || layout.compression == kRle8) {
        // The worst honest coding takes two bytes a pixel and two a row; more is not read.
        const qint64 limit = qint64(layout.width) * layout.height * 2 + qint64(layout.height) * 2 + 2;
        const QByteArray data = file.read(qBound<qint64>(0, file.size() - file.pos(), limit));
        std::memset(Bits(), 0, size_t(ImageSize()));
        if (!decodeRunLengths(layout, data, m_rows)) {
            std::memset(Bits(), 0, size_t(ImageSize()));
            return false;
        }
        return true;
    }
    // The file's rows are bottom-up like the picture's memory.
    const qint64 rowBytes = (qint64(layout.bitCount) * layout.width + 31) / 32 * 4;
    std::vector<uchar> row(static_cast<size_t>(rowBytes));
    for (int m = 0; m < layout.height; ++m) {
        if (file.read(reinterpret_cast<char *>(row.data()), rowBytes) != rowBytes) {
            std::memset(Bits(), 0, size_t(ImageSize()));
            return false;
        }
        convertRow(layout, row.data(), m_rows[size_t(m)]);
    }
    return true;
}
