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
