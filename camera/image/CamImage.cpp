#include "image/CamImage.h"

#include "image/CamImageTextCache.h"

#include "DelphiFormat.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <numbers>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

TCamImage::TCamImage()
    : m_pen(QColor(0, 0, 0)), m_brush(QColor(255, 255, 255), Qt::SolidPattern), m_textColor(0, 0, 0),
      m_bkColor(255, 255, 255)
{
    m_pen.setCosmetic(true);
}

TCamImage::~TCamImage()
{
    endPainting();
}

bool TCamImage::SetSize(int width, int height)
{
    return SetSize(width, height, m_format);
}

bool TCamImage::SetSize(int width, int height, PixelFormat format)
{
    if (width == m_width && height == m_height && format == m_format)
        return true;
    if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide
        || qint64(width) * height > kMaxPicturePixels)
        return false;

    endPainting();
    const int stride = StrideFor(width, format);
    const qsizetype bytes = qsizetype(stride) * height;
    m_bits = PageMemory::Block(bytes);
    m_turnSpare = {};
    if (m_bits && format == PixelFormat::Rgb32) {
        // Black in the window's form has 255 in the fourth byte.
        for (qsizetype i = 3; i < bytes; i += 4)
            m_bits.data()[i] = 0xFF;
    }
    m_width = width;
    m_height = height;
    m_stride = stride;
    m_format = format;
    m_rows.assign(size_t(height), nullptr);
    if (m_bits) {
        // Index 0 is the bottom row as displayed in either form.
        for (int i = 0; i < height; ++i) {
            const int memoryRow = format == PixelFormat::Rgb32 ? height - 1 - i : i;
            m_rows[size_t(i)] = m_bits.data() + qsizetype(memoryRow) * stride;
        }
    }
    return true;
}

void TCamImage::Assign(const TCamImage &source)
{
    if (&source == this)
        return;
    SetSize(source.Width(), source.Height(), source.Format());
    if (ImageSize() > 0)
        std::memcpy(m_bits.data(), source.Bits(), size_t(ImageSize()));
}

void TCamImage::Swap(TCamImage &other)
{
    if (&other == this)
        return;
    endPainting();
    other.endPainting();
    std::swap(m_width, other.m_width);
    std::swap(m_height, other.m_height);
    std::swap(m_stride, other.m_stride);
    std::swap(m_format, other.m_format);
    m_bits.swap(other.m_bits);
    std::swap(m_rows, other.m_rows);
}

void TCamImage::SetFormat(PixelFormat format)
{
    if (format == m_format)
        return;
    TCamImage converted;
    if (!converted.SetSize(m_width, m_height, format))
        return;
    // At the same size the resampling takes every pixel as it is.
    StretchTo(converted);
    Swap(converted);
}

QColor TCamImage::PixelColor(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || !m_bits)
        return QColor(0, 0, 0);
    const uchar *p = m_rows[size_t(m_height - 1 - y)] + x * PixelBytes();
    return QColor(p[2], p[1], p[0]);
}

JpegDecodeResult TCamImage::LoadFromJpeg(const uchar *data, qsizetype size)
{
    if (!JpegCodecLoaded())
        return JpegDecodeResult::NotDecoded;
    JpegDecoder decoder;
    int width = 0, height = 0;
    if (!decoder.readHeader(data, size, &width, &height))
        return JpegDecodeResult::NotDecoded;
    return LoadFromJpeg(decoder, data, size, width, height, PixelFormat::Bgr24);
}

JpegDecodeResult TCamImage::LoadFromJpeg(JpegDecoder &decoder, const uchar *data, qsizetype size, int width,
                                         int height, PixelFormat format)
{
    // A header that cannot be read leaves the image as it was; one that can is decoded at the size asked
    // for when that is no larger than the picture.
    int jpegWidth = 0, jpegHeight = 0;
    if (!decoder.readHeader(data, size, &jpegWidth, &jpegHeight) || width <= 0 || height <= 0 || width > jpegWidth
        || height > jpegHeight || !SetSize(width, height, format))
        return JpegDecodeResult::NotDecoded;
    const JpegPixelLayout layout = format == PixelFormat::Rgb32 ? JpegPixelLayout::BgrxTopDown
                                                                : JpegPixelLayout::BgrBottomUp;
    return decoder.decode(data, size, Bits(), width, height, Stride(), layout) ? JpegDecodeResult::Complete
                                                                               : JpegDecodeResult::Partial;
}

namespace {

// Nearest-neighbour rows from one form into another: the colour bytes are copied, a fourth byte of the
// target is 255.
template <int FromBytes, int ToBytes>
void stretchRows(const uchar *const *from, int fromWidth, int fromHeight, uchar *const *to, int toWidth,
                 int toHeight)
{
    // 16.16 fixed-point steps; with both sides bounded by kMaxPictureSide nothing overflows 32 bits.
    const quint32 xs = quint32(fromWidth) * 65536u / quint32(toWidth);
    const quint32 ys = quint32(fromHeight) * 65536u / quint32(toHeight);
    for (int r = 0; r < toHeight; ++r) {
        const uchar *row = from[size_t((ys / 2 + quint32(r) * ys) >> 16)];
        uchar *target = to[r];
        quint32 sx = xs / 2;
        for (int c = 0; c < toWidth; ++c, target += ToBytes, sx += xs) {
            const uchar *pixel = row + (sx >> 16) * FromBytes;
            target[0] = pixel[0];
            target[1] = pixel[1];
            target[2] = pixel[2];
            if constexpr (ToBytes == 4)
                target[3] = 0xFF;
        }
    }
}

} // namespace

void TCamImage::StretchTo(TCamImage &target) const
{
    if (&target == this || m_width <= 0 || m_height <= 0 || target.Width() <= 0 || target.Height() <= 0)
        return;
    const bool from32 = m_format == PixelFormat::Rgb32;
    const bool to32 = target.Format() == PixelFormat::Rgb32;
    uchar *const *to = target.RowTable();
    if (from32 && to32)
        stretchRows<4, 4>(RowTable(), m_width, m_height, to, target.Width(), target.Height());
    else if (from32)
        stretchRows<4, 3>(RowTable(), m_width, m_height, to, target.Width(), target.Height());
    else if (to32)
        stretchRows<3, 4>(RowTable(), m_width, m_height, to, target.Width(), target.Height());
    else
        stretchRows<3, 3>(RowTable(), m_width, m_height, to, target.Width(), target.Height());
}

void TCamImage::DarkenRect(int left, int top, int right, int bottom)
{
    const int firstColumn = qMax(left + 1, 0);
    const int lastColumn = qMin(right - 1, m_width - 1);
    const int firstRow = qMax(top, 0);
    const int lastRow = qMin(bottom - 2, m_height - 1);
    if (firstColumn > lastColumn || firstRow > lastRow)
        return;
    const int step = PixelBytes();
    const qsizetype count = qsizetype(lastColumn + 1 - firstColumn) * step;
    // In the window's form every fourth byte is the filler 255 and stays.
    const auto amountAt = [step](qsizetype i) { return step == 4 && (i & 3) == 3 ? 0 : 50; };
    for (int y = firstRow; y <= lastRow; ++y) {
        uchar *bytes = m_rows[size_t(m_height - 1 - y)] + firstColumn * step;
        qsizetype i = 0;
#ifdef __SSE2__
        // Sixteen bytes a step by saturating subtraction; 16 is a multiple of the 4-byte pixel, so the
        // filler bytes keep their places in every step.
        const __m128i amount = step == 4 ? _mm_set1_epi32(0x00323232) : _mm_set1_epi8(50);
        for (; i + 16 <= count; i += 16) {
            auto *at = reinterpret_cast<__m128i *>(bytes + i);
            _mm_storeu_si128(at, _mm_subs_epu8(_mm_loadu_si128(at), amount));
        }
#endif
        for (; i < count; ++i) {
            const int value = bytes[i] - amountAt(i);
            bytes[i] = uchar(value > 0 ? value : 0);
        }
    }
}

void TCamImage::FlipHorizontal()
{
    if (m_width <= 0 || m_height <= 0)
        return;
    const int step = PixelBytes();
    for (int m = 0; m < m_height; ++m) {
        uchar *row = m_rows[size_t(m)];
        for (int a = 0; a <= (m_width - 1) / 2; ++a) {
            uchar *p = row + a * step;
            uchar *q = row + (m_width - 1 - a) * step;
            std::swap(p[0], q[0]);
            std::swap(p[1], q[1]);
            std::swap(p[2], q[2]);
        }
    }
}

void TCamImage::FlipVertical()
{
    if (m_width <= 0 || m_height <= 0)
        return;
    std::vector<uchar> temporary(size_t(PixelBytes() * m_width));
    for (int i = 0; i <= (m_height - 1) / 2; ++i) {
        uchar *a = m_rows[size_t(i)];
        uchar *b = m_rows[size_t(m_height - 1 - i)];
        std::memcpy(temporary.data(), a, temporary.size());
        std::memcpy(a, b, temporary.size());
        std::memcpy(b, temporary.data(), temporary.size());
    }
}

void TCamImage::Rotate(int centerX, int centerY, double angle)
{
    if (m_width <= 0 || m_height <= 0)
        return;
    // Turned into the memory the last turn left behind: a picture turned in every frame takes no new
    // memory (fresh pages cost more than the turn itself at large sizes). Every pixel is written.
    if (m_turnSpare.size() != m_bits.size())
        m_turnSpare = PageMemory::Block(m_bits.size());
    const auto turnedRow = [&](int m) { return m_turnSpare.data() + (m_rows[size_t(m)] - m_bits.data()); };

    const long double t = -static_cast<long double>(angle) * std::numbers::pi_v<long double> / 180.0L;
    const double s = static_cast<double>(std::sin(t));
    const double c = static_cast<double>(std::cos(t));
    // One rounding per row start and per step; 64 bits keep the running sums exact for any picture size.
    const qint64 dS = RoundHalfEven(s * 65536);
    const qint64 dC = RoundHalfEven(c * 65536);
    const int step = PixelBytes();
    for (int m = 0; m < m_height; ++m) {
        qint64 u = RoundHalfEven((centerX - centerX * c - (m - centerY) * s) * 65536);
        qint64 v = RoundHalfEven((centerY - centerX * s + (m - centerY) * c) * 65536);
        uchar *to = turnedRow(m);
        for (int x = 0; x < m_width; ++x, to += step, u += dC, v += dS) {
            if (step == 4)
                to[3] = 0xFF;
            const qint64 sx = u >> 16;
            const qint64 sy = v >> 16;
            // A negative position is outside, as the unsigned shift of the fixed-point value makes it.
            if (u < 0 || v < 0 || sx >= m_width || sy >= m_height) {
                to[0] = to[1] = to[2] = 0;
                continue;
            }
            const uchar *from = m_rows[size_t(sy)] + sx * step;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    endPainting();
    for (int m = 0; m < m_height; ++m)
        m_rows[size_t(m)] = turnedRow(m);
    m_bits.swap(m_turnSpare);
}
