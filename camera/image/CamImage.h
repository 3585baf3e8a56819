#pragma once

#include "image/JpegCodec.h"
#include "PageMemory.h"

#include <QColor>
#include <QFont>
#include <QPen>
#include <QBrush>
#include <QString>

#include <memory>
#include <vector>

class QByteArray;
class QImage;
class QPainter;
class QTransform;

// The camera engine's picture: 24 bits per pixel, bytes blue, green, red, rows padded to a multiple of
// 4 bytes and kept bottom-up: RowTable()[0] is the bottom row of the picture as displayed and
// RowTable()[Height() - 1] the top row. Pixel routines work on the memory directly; the drawing helpers
// take ordinary picture coordinates (y = 0 at the top) and paint into the same memory through QPainter.
// Rectangles are given by their left, top, right and bottom edges, right and bottom exclusive.
//
// A picture that goes to a window may instead be kept in the window's own form (Rgb32): 4 bytes a pixel
// and the top row first in memory, so that painting it at its own size is a plain copy. RowTable() keeps
// its meaning in both forms (index 0 is the bottom row as displayed), as do every pixel routine and
// drawing helper; only Bits(), Stride() and PixelBytes() tell the forms apart.
// One thread at a time may use an image.
class TCamImage
{
public:
    enum class BackgroundMode
    {
        Transparent,
        Opaque,  // text cells are filled with the background colour first
    };

    enum class PixelFormat
    {
        Bgr24,  // blue, green, red; rows padded to 4 bytes; the bottom row first in memory
        Rgb32,  // blue, green, red, 255 (QImage::Format_RGB32); the top row first in memory
    };

    TCamImage();
    ~TCamImage();
    TCamImage(const TCamImage &) = delete;
    TCamImage &operator=(const TCamImage &) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    PixelFormat Format() const { return m_format; }
    int PixelBytes() const { return PixelBytesOf(m_format); }
    // Bytes per row: 3 x Width rounded up to a multiple of 4 (4 x Width in the Rgb32 form).
    int Stride() const { return m_stride; }
    int PadBytes() const { return m_stride - PixelBytes() * m_width; }
    int ImageSize() const { return m_stride * m_height; }
    static int StrideFor(int width) { return ((24 * width + 31) & ~31) / 8; }
    static int StrideFor(int width, PixelFormat format) { return format == PixelFormat::Rgb32 ? 4 * width : StrideFor(width); }
    static int PixelBytesOf(PixelFormat format) { return format == PixelFormat::Rgb32 ? 4 : 3; }

    uchar *Bits() { return m_bits.data(); }
    const uchar *Bits() const { return m_bits.data(); }
    // Row pointers in memory order (index 0 = bottom row as displayed).
    uchar *const *RowTable() { return m_rows.data(); }
    const uchar *const *RowTable() const { return m_rows.data(); }

    // Keeps the pixels when the size is unchanged; otherwise a new, black picture. A size below 0 or
    // beyond the picture bounds is refused (false) and the image stays as it was.
    bool SetSize(int width, int height);
    // The same in the given form; a change of form also gives a new, black picture.
    bool SetSize(int width, int height, PixelFormat format);
    // Takes the source's size, form and pixels.
    void Assign(const TCamImage &source);
    // Exchanges size, form and pixels with the other picture without copying them; the drawing state
    // (pen, brush, font, colours) stays with each image.
    void Swap(TCamImage &other);
    // The same picture in the other form.
    void SetFormat(PixelFormat format);
    // The colour of a pixel in picture coordinates (y = 0 at the top); black outside the picture.
    QColor PixelColor(int x, int y) const;

    // Drawing state, kept across size changes like a device context's selected objects. A width of 0
    // or 1 is the one-pixel pen.
    void SetPen(Qt::PenStyle style, int width, const QColor &color);
    // Qt::NoBrush is the hollow brush; the hatch styles are the pattern brushes.
    void SetBrush(Qt::BrushStyle style, const QColor &color);
    // Height as the platform's font request gives it: below 0 the character height in pixels, above 0
    // the cell height (ascent plus descent), 0 the default size.
    void SelectFont(const QString &faceName, int height);
    // Weight 0 is the default, otherwise 1..1000 (400 normal, 700 bold); width 0 keeps the face's own
    // proportions, otherwise the average character width in pixels. At most 31 characters of the name.
    void SelectFontEx(const QString &faceName, int width, int height, int weight, bool italic, bool underline,
                      bool strikeOut);
    void SetTextColor(const QColor &color);
    void SetBkColor(const QColor &color);
    void SetBkMode(BackgroundMode mode);

    // The outline with the pen on the edge pixels left..right-1, top..bottom-1; the inside with the brush.
    void Rectangle(int left, int top, int right, int bottom);
    // Text with its top-left corner at (x, y).
    void TextOut(int x, int y, const QString &text);
    // Text inside the rectangle, clipped to it, lines broken at CR, LF or CR LF; flags are Qt's alignment
    // and text flags (Qt::AlignLeft | Qt::AlignTop for top-left, Qt::TextWordWrap to wrap long lines).
    void DrawText(const QString &text, int left, int top, int right, int bottom,
                  int flags = Qt::AlignLeft | Qt::AlignTop);
    // Extent of the text with the current font; 0 when it cannot be measured.
    int TextWidth(const QString &text) const;
    int TextHeight(const QString &text) const;
    const QFont &Font() const { return m_font; }
    // Texts laid out and drawn anew so far: a text drawn again as it was (the same characters, font,
    // colours, place and picture size) is taken as it was laid out the last time, and a font asked for
    // again is taken as it was resolved.
    int TextLayouts() const;

    // Copies the whole picture into the target rectangle, nearest pixel, no smoothing.
    void Draw(QPainter &target, int x, int y, int w, int h) const;
    // The picture 1:1 with its top-left corner at (x, y).
    void DrawAt(QPainter &target, int x, int y) const;
    // The picture as displayed, top row first, in a picture of its own.
    QImage ToQImage() const;

    // Puts the picture on the clipboard as an image (what the platform's device-independent bitmap
    // format carried). Does nothing without a GUI application.
    void CopyToClipboard() const;
    // The BMP file of the picture: the 14-byte file header ("BM", file size, two reserved zero words,
    // pixel offset), the 40-byte info header, no colour table (24 bits, no palette), the rows bottom-up.
    // A new file that replaces the old one only when complete; false (with errno in *error) when it
    // cannot be written, leaving any earlier file as it was.
    bool SaveToBitmapFile(const QString &fileName, int *error = nullptr) const;
    // The BMP file's bytes.
    QByteArray BitmapFileBytes() const;
    // The picture encoded as JPEG at a quality of 1..100 into a new file, replacing the old one when
    // complete; false when the codec fails (or is missing) or the file cannot be written.
    bool SaveToJpegFile(const QString &fileName, int quality) const;

    // Nearest-neighbour resampling into the target at the target's own size and in its own form.
    void StretchTo(TCamImage &target) const;
    // Every colour byte minus 50 (floor 0) for columns left < x < right and rows top <= y <= bottom - 2.
    void DarkenRect(int left, int top, int right, int bottom);
    void FlipHorizontal();
    void FlipVertical();
    // Turns the picture counter-clockwise by angle degrees about (centerX, memory row centerY); the size
    // stays, what falls outside is lost, uncovered corners become black.
    void Rotate(int centerX, int centerY, double angle);

    // A bottom-up BMP of 1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed or with bit fields, converted
    // to 24 bits. False and the image unchanged when the file cannot be opened or read as such a BMP;
    // pixel data shorter than the header claims leaves the new size black.
    bool LoadFromBmpFile(const QString &fileName);
    // Decodes a JPEG into the image, in the Bgr24 form. Without the codec, or with a header that cannot be
    // read, the image stays as it was (NotDecoded); a picture that fails part-way stays resized and partly
    // decoded.
    JpegDecodeResult LoadFromJpeg(const uchar *data, qsizetype size);
    // The same with the caller's decoder, at the given size (the JPEG's own or one of its JpegScaledSize
    // sizes) and in the given form.
    JpegDecodeResult LoadFromJpeg(JpegDecoder &decoder, const uchar *data, qsizetype size, int width, int height,
                                  PixelFormat format);

private:
    static QFont resolveFont(const QString &faceName, int width, int height, int weight, bool italic, bool underline,
                             bool strikeOut);
    QPainter *painter();
    void endPainting();
    // What maps picture coordinates onto the memory as QPainter sees it: pixel edges for filled shapes,
    // text and images, pixel positions for one-pixel outlines.
    QTransform fillTransform() const;
    QTransform outlineTransform() const;
    // The memory as a QImage (no copy).
    QImage memoryImage() const;
    // The same picture in the Bgr24 form, for the exports that write that form.
    const TCamImage &asBgr24(TCamImage &scratch) const;
    // Picture rectangle [left, right) x [top, bottom), clipped, set to one colour.
    void fillOpaque(int left, int top, int right, int bottom, const QColor &color);
    void paintText(const QRect &target, const QString &text, int flags);

    int m_width = 0;
    int m_height = 0;
    int m_stride = 0;
    PixelFormat m_format = PixelFormat::Bgr24;
    // Whole pages for a picture of any size worth it: a stream thread's pictures go and come with its
    // connections, and their memory goes back to the system each time rather than staying in the
    // thread's share of the allocator.
    PageMemory::Block m_bits;
    // The memory of the picture as it was before the last Rotate, the next turn's target.
    PageMemory::Block m_turnSpare;
    std::vector<uchar *> m_rows;

    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    QColor m_textColor;
    QColor m_bkColor;
    BackgroundMode m_bkMode = BackgroundMode::Opaque;

    // The painter stays open on the picture's memory until the memory changes, so that drawing many
    // small shapes a frame costs no set-up each time.
    std::unique_ptr<QImage> m_surface;
    std::unique_ptr<QPainter> m_painter;

    // What the drawing of texts learnt, kept with the picture object (not with its pixels, which a swap
    // trades): a camera's captions, marks and titles come back frame after frame.
    struct TextCache;
    TextCache &textCache() const;
    mutable std::unique_ptr<TextCache> m_textCache;
};
