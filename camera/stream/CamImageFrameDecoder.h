#pragma once

#include "image/CamImage.h"
#include "stream/CamFrame.h"

// The stream reader's JPEG work on the frame image and the codec binding: a decode target and a scale
// target of the reader's own, used on the reader's thread only.
class TCamImageFrameDecoder final : public TCamFrameDecoder
{
public:
    bool IsCompleteJpeg(const uchar *data, int size) override;
    bool ReadJpegSize(const uchar *data, int size, int *width, int *height) override;
    bool CodecLoaded() override;
    // The decode target, or, when asked to scale a picture whose size differs from the target size, the
    // scale target. Nothing when the picture could not be decoded at all, so that a stale picture of an
    // earlier frame is never lent as this one's.
    const TCamImage *Decode(const uchar *data, int size, int jpegWidth, int jpegHeight, bool scale, int targetWidth,
                            int targetHeight) override;

private:
    TCamImage m_decoded;
    TCamImage m_scaled;
};
