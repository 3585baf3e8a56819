#include "image/CamImage.h"

#include "DelphiFormat.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <numbers>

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
    if (width == m_width && height == m_height)
        return true;
    if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide
        || qint64(width) * height > kMaxPicturePixels)
        return false;

    endPainting();
    const int stride = StrideFor(width);
    const qsizetype bytes = qsizetype(stride) * height;
    m_bits.reset(bytes > 0 ? new uchar[bytes]() : nullptr);
    m_width = width;
    m_height = height;
    m_stride = stride;
    m_rows.assign(size_t(height), nullptr);
    if (m_bits) {
        for (int i = 0; i < height; ++i)
            m_rows[size_t(i)] = m_bits.get() + qsizetype(i) * stride;
    }
    return true;
}

void TCamImage::Assign(const TCamImage &source)
{
    if (&source == this)
        return;
    SetSize(source.Width(), source.Height());
    if (ImageSize() > 0)
        std::memcpy(m_bits.get(), source.Bits(), size_t(ImageSize()));
}

JpegDecodeResult TCamImage::LoadFromJpeg(const uchar *data, qsizetype size)
{
    if (!JpegCodecLoaded())
        return JpegDecodeResult::NotDecoded;
    JpegDecoder decoder;
    int width = 0, height = 0;
    if (!decoder.readHeader(data, size, &width, &height) || !SetSize(width, height))
        return JpegDecodeResult::NotDecoded;
    return decoder.decodeBgrBottomUp(data, size, Bits(), width, height, Stride()) ? JpegDecodeResult::Complete
                                                                                   : JpegDecodeResult::Partial;
}

void TCamImage::StretchTo(TCamImage &target) const
{
    if (&target == this || m_width <= 0 || m_height <= 0 || target.Width() <= 0 || target.Height() <= 0)
        return;
    // 16.16 fixed-point steps; with both sides bounded by kMaxPictureSide nothing overflows 32 bits.
    const quint32 xs = quint32(m_width) * 65536u / quint32(target.Width());
    const quint32 ys = quint32(m_height) * 65536u / quint32(target.Height());
    for (int r = 0; r < target.Height(); ++r) {
        const uchar *from = m_rows[size_t((ys / 2 + quint32(r) * ys) >> 16)];
        uchar *to = target.RowTable()[r];
        quint32 sx = xs / 2;
        for (int c = 0; c < target.Width(); ++c, to += 3, sx += xs) {
            const uchar *pixel = from + (sx >> 16) * 3;
            to[0] = pixel[0];
            to[1] = pixel[1];
            to[2] = pixel[2];
        }
    }
}

void TCamImage::DarkenRect(int left, int top, int right, int bottom)
{
    const int firstColumn = qMax(left + 1, 0);
    const int lastColumn = qMin(right - 1, m_width - 1);
    const int firstRow = qMax(top, 0);
    const int lastRow = qMin(bottom - 2, m_height - 1);
    if (firstColumn > lastColumn || firstRow > lastRow)
        return;
    for (int y = firstRow; y <= lastRow; ++y) {
        uchar *pixel = m_rows[size_t(m_height - 1 - y)] + firstColumn * 3;
        uchar *const end = m_rows[size_t(m_height - 1 - y)] + (lastColumn + 1) * 3;
        for (; pixel < end; ++pixel)
            *pixel = *pixel > 50 ? uchar(*pixel - 50) : uchar(0);
    }
}

void TCamImage::FlipHorizontal()
{
    if (m_width <= 0 || m_height <= 0)
        return;
    for (int m = 0; m < m_height; ++m) {
        uchar *row = m_rows[size_t(m)];
        for (int a = 0; a <= (m_width - 1) / 2; ++a) {
            uchar *p = row + a * 3;
            uchar *q = row + (m_width - 1 - a) * 3;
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
    std::vector<uchar> temporary(size_t(3 * m_width));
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
    TCamImage turned;
    turned.SetSize(m_width, m_height);

    const long double t = -static_cast<long double>(angle) * std::numbers::pi_v<long double> / 180.0L;
    const double s = static_cast<double>(std::sin(t));
    const double c = static_cast<double>(std::cos(t));
    // One rounding per row start and per step; 64 bits keep the running sums exact for any picture size.
    const qint64 dS = RoundHalfEven(s * 65536);
    const qint64 dC = RoundHalfEven(c * 65536);
    for (int m = 0; m < m_height; ++m) {
        qint64 u = RoundHalfEven((centerX - centerX * c - (m - centerY) * s) * 65536);
        qint64 v = RoundHalfEven((centerY - centerX * s + (m - centerY) * c) * 65536);
        uchar *to = turned.RowTable()[m];
        for (int x = 0; x < m_width; ++x, to += 3, u += dC, v += dS) {
            // A negative position is outside, as the unsigned shift of the fixed-point value makes it.
            if (u < 0 || v < 0)
                continue;
            const qint64 sx = u >> 16;
            const qint64 sy = v >> 16;
            if (sx >= m_width || sy >= m_height)
                continue;
            const uchar *from = m_rows[size_t(sy)] + sx * 3;
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    }
    Assign(turned);
}
