#include "stream/CamImageFrameDecoder.h"

bool TCamImageFrameDecoder::IsCompleteJpeg(const uchar *data, int size)
{
    return ::IsCompleteJpeg(data, size);
}

bool TCamImageFrameDecoder::ReadJpegSize(const uchar *data, int size, int *width, int *height)
{
    return data && size >= 4 && m_jpeg.readHeader(data, size, width, height);
}

bool TCamImageFrameDecoder::CodecLoaded()
{
    return JpegCodecLoaded();
}

TCamImage *TCamImageFrameDecoder::Decode(const uchar *data, int size, int jpegWidth, int jpegHeight, bool scale,
                                         int targetWidth, int targetHeight)
{
    m_last = decode(data, size, jpegWidth, jpegHeight, scale, targetWidth, targetHeight);
    return m_last;
}

TCamImage *TCamImageFrameDecoder::DecodeForAnalysis(const uchar *data, int size, int jpegWidth, int jpegHeight,
                                                    int columns, int rows)
{
    m_last = nullptr;
    m_decodedSize = QSize();
    if (jpegWidth <= 0 || jpegHeight <= 0)
        return nullptr;
    const QSize decodeSize = TMotionCells::AnalysisSize(QSize(jpegWidth, jpegHeight), columns, rows);
    if (m_decoded.LoadFromJpeg(m_jpeg, data, size, decodeSize.width(), decodeSize.height(), TCamImage::PixelFormat::Bgr24)
        == JpegDecodeResult::NotDecoded)
        return nullptr;
    m_decodedSize = decodeSize;
    m_last = &m_decoded;
    return &m_decoded;
}

const TMotionCells *TCamImageFrameDecoder::MeasureCells(QSize whole, int columns, int rows)
{
    return m_last && m_cells.Measure(*m_last, whole, columns, rows) ? &m_cells : nullptr;
}

TCamImage *TCamImageFrameDecoder::decode(const uchar *data, int size, int jpegWidth, int jpegHeight, bool scale,
                                         int targetWidth, int targetHeight)
{
    m_decodedSize = QSize();
    // The size comes from this decoder's own header read; without it there is nothing to decode.
    if (jpegWidth <= 0 || jpegHeight <= 0)
        return nullptr;
    const TCamImage::PixelFormat format = scale ? TCamImage::PixelFormat::Rgb32 : TCamImage::PixelFormat::Bgr24;
    const QSize decodeSize = scale ? JpegScaledSize(jpegWidth, jpegHeight, targetWidth, targetHeight)
                                   : QSize(jpegWidth, jpegHeight);
    if (m_decoded.LoadFromJpeg(m_jpeg, data, size, decodeSize.width(), decodeSize.height(), format)
        == JpegDecodeResult::NotDecoded)
        return nullptr;
    m_decodedSize = decodeSize;
    if (!scale || decodeSize == QSize(targetWidth, targetHeight))
        return &m_decoded;
    if (!m_scaled.SetSize(targetWidth, targetHeight, format))
        return &m_decoded;
    m_decoded.StretchTo(m_scaled);
    return &m_scaled;
}
