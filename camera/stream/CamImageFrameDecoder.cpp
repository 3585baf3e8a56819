#include "stream/CamImageFrameDecoder.h"

#include "image/JpegCodec.h"

bool TCamImageFrameDecoder::IsCompleteJpeg(const uchar *data, int size)
{
    return ::IsCompleteJpeg(data, size);
}

bool TCamImageFrameDecoder::ReadJpegSize(const uchar *data, int size, int *width, int *height)
{
    return ::ReadJpegSize(data, size, width, height);
}

bool TCamImageFrameDecoder::CodecLoaded()
{
    return JpegCodecLoaded();
}

const TCamImage *TCamImageFrameDecoder::Decode(const uchar *data, int size, int jpegWidth, int jpegHeight, bool scale,
                                               int targetWidth, int targetHeight)
{
    if (m_decoded.LoadFromJpeg(data, size) == JpegDecodeResult::NotDecoded)
        return nullptr;
    if (!scale || (jpegWidth == targetWidth && jpegHeight == targetHeight))
        return &m_decoded;
    if (!m_scaled.SetSize(targetWidth, targetHeight))
        return &m_decoded;
    m_decoded.StretchTo(m_scaled);
    return &m_scaled;
}
