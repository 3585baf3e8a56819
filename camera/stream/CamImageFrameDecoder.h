#pragma once

#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "image/MotionCells.h"
#include "stream/CamFrame.h"

#include <QSize>

// The stream reader's JPEG work on the frame image and the codec binding: one decoder (a TurboJPEG handle
// kept for every frame), a decode target and a scale target of the reader's own, used on the reader's
// thread only.
//
// A picture to be shown (scale on) is decoded by the decoder's own scaling at the smallest of its scaled
// sizes that still covers the target size, in the form a window takes as it is (TCamImage's Rgb32), and
// stretched to the target size only when that scaled size is not the target size already. A control at
// the picture's size or larger gets the whole picture, stretched up when larger. Without scale the whole
// picture is decoded, bottom-up in 24 bits.
class TCamImageFrameDecoder final : public TCamFrameDecoder
{
public:
    bool IsCompleteJpeg(const uchar *data, int size) override;
    bool ReadJpegSize(const uchar *data, int size, int *width, int *height) override;
    bool CodecLoaded() override;
    // Nothing when the picture could not be decoded at all, so that a stale picture of an earlier frame
    // is never lent as this one's.
    TCamImage *Decode(const uchar *data, int size, int jpegWidth, int jpegHeight, bool scale, int targetWidth,
                      int targetHeight) override;
    // At TMotionCells::AnalysisSize, in the plain form.
    TCamImage *DecodeForAnalysis(const uchar *data, int size, int jpegWidth, int jpegHeight, int columns,
                                 int rows) override;
    const TMotionCells *MeasureCells(QSize whole, int columns, int rows) override;

    // The size the last picture came out of the decoder at, before any stretching.
    QSize DecodedSize() const { return m_decodedSize; }

private:
    TCamImage *decode(const uchar *data, int size, int jpegWidth, int jpegHeight, bool scale, int targetWidth,
                      int targetHeight);

    JpegDecoder m_jpeg;
    TCamImage m_decoded;
    TCamImage m_scaled;
    QSize m_decodedSize;
    // The picture the last decode gave, and its cells.
    TCamImage *m_last = nullptr;
    TMotionCells m_cells;
};
