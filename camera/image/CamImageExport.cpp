/*
 * Carries the picture out of the class: onto another painter, into a QImage, onto the clipboard,
 * and into BMP or JPEG files. The file exports need bottom-up Bgr24 rows, so an Rgb32 picture
 * passes through asBgr24, which converts a scratch copy and leaves the picture itself alone. Both
 * savers build the complete file in memory before WriteFileAtomically gets it.
 */
#include "image/CamImage.h"

#include "AtomicFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtEndian>

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr quint16 kTrueColourBits = 24;
constexpr quint32 kUncompressed = 0;

void put16(QByteArray &bytes, quint16 value)
{
    char raw[2];
    // BMP fields are little-endian whatever the host's byte order.
    qToLittleEndian(value, raw);
    bytes.append(raw, 2);
}

void put32(QByteArray &bytes, quint32 value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

} // namespace

void TCamImage::DrawAt(QPainter &target, int x, int y) const
{
    Draw(target, x, y, m_width, m_height);
}

QImage TCamImage::ToQImage() const
{
    if (!m_bits || m_width <= 0 || m_height <= 0)
        return {};
    // mirrored() and copy() copy, so the result owns its pixels.
    if (m_format == PixelFormat::Rgb32)
        return memoryImage().copy();
    // Bgr24 memory starts with the bottom row, so the vertical mirror brings the top row first.
    return memoryImage().mirrored(false, true);
}

// The result refers to either this picture or scratch, so both must outlive its use.
const TCamImage &TCamImage::asBgr24(TCamImage &scratch) const
{
    if (m_format == PixelFormat::Bgr24)
        return *this;
    scratch.Assign(*this);
    scratch.SetFormat(PixelFormat::Bgr24);
    return scratch;
}

void TCamImage::CopyToClipboard() const
{
    // The cast also gives null when no application object exists.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    QGuiApplication::clipboard()->setImage(ToQImage());
}

QByteArray TCamImage::BitmapFileBytes() const
{
    if (m_format != PixelFormat::Bgr24) {
        TCamImage scratch;
        // Recurses once only: the converted picture is Bgr24 and skips this branch.
        return asBgr24(scratch).BitmapFileBytes();
    }
    // A 24-bit picture uses no colours of a palette and no bit-field masks, so the colour table is empty.
    const quint32 colourTableBytes = 0;
    const quint32 pixelOffset = kFileHeaderBytes + kInfoHeaderBytes + colourTableBytes;
    // Includes row padding: 5 x 2 pixels give a stride of 16, 32 image bytes and a file of 86.
    const quint32 imageBytes = quint32(ImageSize());
    QByteArray bytes;
    bytes.reserve(qsizetype(pixelOffset) + imageBytes);
    bytes.append("BM", 2);
    put32(bytes, pixelOffset + imageBytes);
    put16(bytes, 0);
    put16(bytes, 0);
    put32(bytes, pixelOffset);

    put32(bytes, kInfoHeaderBytes);
    put32(bytes, quint32(m_width));
    put32(bytes, quint32(m_height));  // positive: rows bottom-up, as the picture keeps them
    put16(bytes, 1);                  // planes
    put16(bytes, kTrueColourBits);
    put32(bytes, kUncompressed);
    put32(bytes, imageBytes);
    put32(bytes, 0);  // horizontal pixels per metre: not known
    put32(bytes, 0);  // vertical pixels per metre
    put32(bytes, 0);  // colours used
    put32(bytes, 0);  // important colours
    if (imageBytes > 0)
        bytes.append(reinterpret_cast<const char *>(m_bits.data()), qsizetype(imageBytes));
    return bytes;
}

bool TCamImage::SaveToBitmapFile(const QString &fileName, int *error) const
{
    return WriteFileAtomically(fileName, BitmapFileBytes(), error);
}

bool TCamImage::SaveToJpegFile(const QString &fileName, int quality) const
{
    if (!m_bits || m_width <= 0 || m_height <= 0)
        return false;
    TCamImage scratch;
    const TCamImage &picture = asBgr24(scratch);
    QByteArray jpeg;
    // The stride must come from the converted picture: at width 5 it is 16, against 20 in Rgb32.
    if (!EncodeJpegBgrBottomUp(picture.Bits(), m_width, m_height, picture.Stride(), quality, &jpeg))
        return false;
    return WriteFileAtomically(fileName, jpeg);
}
