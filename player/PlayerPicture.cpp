#include "PlayerPicture.h"

#include "control/CamPicture.h"
#include "control/CamSettings.h"
#include "image/CamImage.h"

#include <QPainter>
#include <QStringList>

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr quint32 kBlack = 0xFF000000u;

quint32 rgb32(const uchar *bgr)
{
    return kBlack | quint32(bgr[2]) << 16 | quint32(bgr[1]) << 8 | bgr[0];
}

// A pixel of a frame kept in the window's own form.
quint32 windowPixel(const uchar *pixel)
{
    quint32 value;
    std::memcpy(&value, pixel, sizeof value);
    return value;
}

void bgrToRgb32Plain(const uchar *from, quint32 *to, int count)
{
    for (int i = 0; i < count; ++i, from += 3)
        to[i] = rgb32(from);
}

#if defined(__x86_64__) || defined(__i386__)
// Four pixels a step: one 16-byte load holds them and the next one's first bytes, a byte shuffle spreads
// them to 32 bits each. The loads stay inside the row.
__attribute__((target("ssse3"))) void bgrToRgb32Ssse3(const uchar *from, quint32 *to, int count)
{
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(int(kBlack));
    int i = 0;
    for (; i + 6 <= count; i += 4, from += 12) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + i), _mm_or_si128(_mm_shuffle_epi8(pixels, spread), alpha));
    }
    bgrToRgb32Plain(from, to + i, count - i);
}
#endif

// One row of 24-bit BGR pixels as 32-bit RGB.
void bgrToRgb32(const uchar *from, quint32 *to, int count)
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        bgrToRgb32Ssse3(from, to, count);
        return;
    }
#endif
    bgrToRgb32Plain(from, to, count);
}

// A coordinate (counted from 1, 0 for none) held in a pixel's three bytes.
void putCoordinate(uchar *pixel, int value)
{
    pixel[0] = uchar(value);
    pixel[1] = uchar(value >> 8);
    pixel[2] = uchar(value >> 16);
}

int coordinate(const uchar *pixel)
{
    return pixel[0] | pixel[1] << 8 | pixel[2] << 16;
}

} // namespace

namespace PlayerPicture {

TextFont DefaultTitlesFont()
{
    // The same titles font a camera starts with.
    return CamRules::DefaultTitlesFont();
}

void DrawRecordedTitles(TCamImage &bitmap, const QString &caption, const EdgeRect &titlesRect, const TextFont &font)
{
    if (caption.isEmpty() || titlesRect.left >= titlesRect.right || titlesRect.top >= titlesRect.bottom)
        return;
    // Clipped first, so the lines that fit are counted in the part of the rectangle that shows.
    const EdgeRect rect{qMax(titlesRect.left, 0), qMax(titlesRect.top, 0), qMin(titlesRect.right, bitmap.Width()),
                        qMin(titlesRect.bottom, bitmap.Height())};
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    CamPicture::DrawTitles(bitmap, caption.split(QStringLiteral("\r\n")), rect, font);
}

void ComposeView(const TCamImage &bitmap, int width, int height, int rotateAngle, bool flipHorizontal,
                 bool flipVertical, TCamImage *view)
{
    if (!view->SetSize(qMax(width, 0), qMax(height, 0)) || view->Width() == 0 || view->Height() == 0)
        return;
    bitmap.StretchTo(*view);
    if (rotateAngle != 0)
        view->Rotate(view->Width() / 2, view->Height() / 2, rotateAngle);
    if (flipHorizontal)
        view->FlipHorizontal();
    if (flipVertical)
        view->FlipVertical();
}

bool ViewPicture::SetGeometry(const TCamImage &bitmap, int width, int height, int rotateAngle, bool flipHorizontal,
                              bool flipVertical)
{
    const Geometry geometry{bitmap.Width(), bitmap.Height(), width, height, rotateAngle, flipHorizontal, flipVertical,
                            bitmap.PixelBytes()};
    if (geometry != m_geometry) {
        map(geometry);
        m_geometry = geometry;
        m_current = false;
    }
    return m_valid;
}

void ViewPicture::Paint(QPainter &painter, const TCamImage &bitmap)
{
    if (!m_valid)
        return;
    if (m_direct) {
        bitmap.DrawAt(painter, 0, 0);
        return;
    }
    // A band of about 64 KB.
    const int rows = qBound(1, (64 * 1024) / (4 * m_geometry.width), m_geometry.height);
    if (m_band.width() != m_geometry.width || m_band.height() != rows)
        m_band = QImage(m_geometry.width, rows, QImage::Format_RGB32);
    for (int first = 0; first < m_geometry.height; first += rows) {
        const int count = qMin(rows, m_geometry.height - first);
        compose(bitmap, first, count, m_band);
        painter.drawImage(QPoint(0, first), m_band, QRect(0, 0, m_geometry.width, count));
    }
}

const QImage &ViewPicture::Picture(const TCamImage &bitmap)
{
    if (m_valid && (m_picture.isNull() || !m_current)) {
        if (m_picture.isNull())
            m_picture = QImage(m_geometry.width, m_geometry.height, QImage::Format_RGB32);
        compose(bitmap, 0, m_geometry.height, m_picture);
        m_current = true;
    }
    return m_picture;
}

void ViewPicture::map(const Geometry &g)
{
    m_rows.clear();
    m_columns.clear();
    m_pixels.clear();
    m_direct = false;
    m_picture = QImage();
    // A size no picture can have shows nothing, as ComposeView makes no picture of it.
    m_valid = IsAcceptablePictureSize(g.width, g.height);
    if (!m_valid || g.bitmapWidth <= 0 || g.bitmapHeight <= 0)
        return;
    const bool turned = g.rotateAngle != 0;

    // The stretch's columns and rows, and without a turn the mirrors too: a one-row picture of column
    // numbers and a one-column picture of row numbers composed to the view's width and height.
    TCamImage numbers, composed;
    numbers.SetSize(g.bitmapWidth, 1);
    for (int x = 0; x < g.bitmapWidth; ++x)
        putCoordinate(numbers.RowTable()[0] + 3 * x, x + 1);
    ComposeView(numbers, g.width, 1, 0, !turned && g.flipHorizontal, false, &composed);
    m_columns.resize(size_t(g.width));
    for (int x = 0; x < g.width; ++x)
        m_columns[size_t(x)] = g.pixelBytes * (coordinate(composed.RowTable()[0] + 3 * x) - 1);
    numbers.SetSize(1, g.bitmapHeight);
    for (int m = 0; m < g.bitmapHeight; ++m)
        putCoordinate(numbers.RowTable()[m], m + 1);
    ComposeView(numbers, 1, g.height, 0, false, !turned && g.flipVertical, &composed);
    m_rows.resize(size_t(g.height));
    for (int y = 0; y < g.height; ++y)
        m_rows[size_t(y)] = coordinate(composed.RowTable()[g.height - 1 - y]) - 1;
    m_straightColumns = g.width == g.bitmapWidth;
    for (int x = 0; x < g.width && m_straightColumns; ++x)
        m_straightColumns = m_columns[size_t(x)] == g.pixelBytes * x;
    if (!turned) {
        // Shown row y is memory row height - 1 - y throughout: the frame as it lies.
        bool straightRows = g.height == g.bitmapHeight;
        for (int y = 0; y < g.height && straightRows; ++y)
            straightRows = m_rows[size_t(y)] == g.height - 1 - y;
        m_direct = g.pixelBytes == 4 && m_straightColumns && straightRows;
        return;
    }

    // The turn and the mirrors of the stretched picture: pictures of its column and row numbers turned
    // and mirrored at the view's size (where the stretch takes nothing from elsewhere).
    TCamImage columnNumbers, rowNumbers, columnsComposed, rowsComposed;
    columnNumbers.SetSize(g.width, g.height);
    rowNumbers.SetSize(g.width, g.height);
    for (int m = 0; m < g.height; ++m) {
        for (int x = 0; x < g.width; ++x) {
            putCoordinate(columnNumbers.RowTable()[m] + 3 * x, x + 1);
            putCoordinate(rowNumbers.RowTable()[m] + 3 * x, m + 1);
        }
    }
    ComposeView(columnNumbers, g.width, g.height, g.rotateAngle, g.flipHorizontal, g.flipVertical, &columnsComposed);
    ComposeView(rowNumbers, g.width, g.height, g.rotateAngle, g.flipHorizontal, g.flipVertical, &rowsComposed);
    const bool topDown = g.pixelBytes == 4;
    const qint32 stride = TCamImage::StrideFor(g.bitmapWidth, topDown ? TCamImage::PixelFormat::Rgb32
                                                                      : TCamImage::PixelFormat::Bgr24);
    // Where memory row m (0 = the bottom row as displayed) starts in the frame's bytes.
    const auto rowOffset = [&](int m) { return (topDown ? g.bitmapHeight - 1 - m : m) * stride; };
    m_pixels.resize(size_t(g.width) * size_t(g.height));
    qint32 *to = m_pixels.data();
    for (int y = 0; y < g.height; ++y) {
        const uchar *columns = columnsComposed.RowTable()[g.height - 1 - y];
        const uchar *rows = rowsComposed.RowTable()[g.height - 1 - y];
        for (int x = 0; x < g.width; ++x, ++to) {
            const int column = coordinate(columns + 3 * x);
            const int row = coordinate(rows + 3 * x);
            // Memory row `row - 1` of the stretched picture is its top-down row height - row.
            *to = column == 0 ? -1 : rowOffset(m_rows[size_t(g.height - row)]) + m_columns[size_t(column - 1)];
        }
    }
}

void ViewPicture::compose(const TCamImage &bitmap, int first, int count, QImage &target) const
{
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0) {
        target.fill(kBlack);
        return;
    }
    const int width = m_geometry.width;
    const bool windowForm = bitmap.Format() == TCamImage::PixelFormat::Rgb32;
    for (int i = 0; i < count; ++i) {
        const int y = first + i;
        auto *to = reinterpret_cast<quint32 *>(target.scanLine(i));
        if (!m_pixels.empty()) {
            const uchar *bits = bitmap.Bits();
            const qint32 *from = m_pixels.data() + size_t(y) * size_t(width);
            for (int x = 0; x < width; ++x)
                to[x] = from[x] < 0 ? kBlack : windowForm ? windowPixel(bits + from[x]) : rgb32(bits + from[x]);
            continue;
        }
        const uchar *row = bitmap.RowTable()[m_rows[size_t(y)]];
        if (m_straightColumns && windowForm) {
            std::memcpy(to, row, size_t(4) * size_t(width));
        } else if (m_straightColumns) {
            bgrToRgb32(row, to, width);
        } else if (windowForm) {
            for (int x = 0; x < width; ++x)
                to[x] = windowPixel(row + m_columns[size_t(x)]);
        } else {
            for (int x = 0; x < width; ++x)
                to[x] = rgb32(row + m_columns[size_t(x)]);
        }
    }
}

void ZoomDrag::Reset(int width, int height)
{
    m_width = width;
    m_height = height;
    m_rect = {0, 0, width, height};
    m_dragging = false;
}

void ZoomDrag::Press(int x, int y, bool sceneOpen)
{
    if (IsWhole() && sceneOpen) {
        m_dragging = true;
        m_rect = {x, y, x, y};
    } else {
        Reset(m_width, m_height);
    }
}

void ZoomDrag::Move(int x, int y)
{
    if (!m_dragging)
        return;
    m_rect.right = x;
    m_rect.bottom = y;
}

void ZoomDrag::Release()
{
    m_dragging = false;
    // Normalised, and held to the control: a drag may end outside it, where there is nothing to show.
    EdgeRect r{qMax(qMin(m_rect.left, m_rect.right), 0), qMax(qMin(m_rect.top, m_rect.bottom), 0),
               qMin(qMax(m_rect.left, m_rect.right), m_width), qMin(qMax(m_rect.top, m_rect.bottom), m_height)};
    if (r.right - r.left >= kMinZoomSide && r.bottom - r.top >= kMinZoomSide)
        m_rect = r;
    else
        Reset(m_width, m_height);
}

} // namespace PlayerPicture
