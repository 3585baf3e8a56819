#pragma once

#include "stream/CamStream.h"

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

#include <functional>

class TCamImage;
class TMotionCells;

// Camera frame record: what the stream reader lends to its owner for one delivered frame. The bytes and
// the picture belong to the reader and are valid only while TCamStreamReceiver::CamFrame runs, and only
// until release is called; take what you keep (the bytes by copying them, the picture by swapping its
// pixels with TCamImage::Swap when `swappable` is given, else by TCamImage::Assign).
struct TCamFrame
{
    const uchar *data = nullptr; // first byte of the JPEG, exactly as the camera sent it
    int size = 0;                // JPEG length in bytes
    int width = 0;               // picture size from the JPEG header; 0 x 0 when it cannot be read
    int height = 0;
    const TCamImage *image = nullptr; // decoded (and possibly scaled) picture; none when decoding is off
    // The same picture when the reader does not need it after the hand-off: the owner may take its pixels
    // by swapping them with a picture of its own instead of copying them, and the reader decodes a later
    // frame into what it gets back. None when the picture must be copied.
    TCamImage *swappable = nullptr;
    // The same bytes held on their own, when the owner may take them by swapping them with a byte array of
    // its own; none when they must be copied.
    QByteArray *swappableBytes = nullptr;
    // The picture's cells under the detector's grid, measured by the reader; none when the reader was
    // given no grid. Only used when they fit the picture and the detector's grid.
    const TMotionCells *cells = nullptr;
    // A picture decoded smaller for the detector alone stands for the whole picture of this size: it is
    // analysed under the whole picture's grid. Invalid for any other picture.
    QSize analysisWhole;
    // Ends the reader's wait before the handler returns, so that the reader goes on with the next frame
    // while the owner works on this one: call it once you hold what you keep. From then on nothing of the
    // record may be used. Empty when there is nobody to release.
    std::function<void()> release;
};

// The JPEG work of the reader's frame step, supplied by the camera control on top of TCamImage and the
// codec binding. Called on the reader thread only, one frame at a time.
class TCamFrameDecoder
{
public:
    virtual ~TCamFrameDecoder() = default;

    virtual bool IsCompleteJpeg(const uchar *data, int size) = 0;
    virtual bool ReadJpegSize(const uchar *data, int size, int *width, int *height) = 0;
    // False when the codec library is missing: frames are then delivered without a picture.
    virtual bool CodecLoaded() = 0;
    // Decodes the frame. With scale on, the picture is for showing at the target size and has that size;
    // otherwise it is the whole picture. Returns the picture to lend with the frame, or nullptr. It is
    // valid until the next call, and the owner may take its pixels by swapping them for others.
    virtual TCamImage *Decode(const uchar *data, int size, int jpegWidth, int jpegHeight, bool scale,
                              int targetWidth, int targetHeight) = 0;
    // Decodes the frame for the motion detector alone, at a size where it decides as on the whole
    // picture (the whole picture by default).
    virtual TCamImage *DecodeForAnalysis(const uchar *data, int size, int jpegWidth, int jpegHeight, int columns,
                                         int rows)
    {
        return Decode(data, size, jpegWidth, jpegHeight, false, 0, 0);
    }
    // The cells of the picture the last Decode or DecodeForAnalysis gave, under a grid of columns x rows
    // laid on a picture of the whole size (invalid: the picture's own); none when they cannot be
    // measured. Valid until the next call.
    virtual const TMotionCells *MeasureCells(QSize whole, int columns, int rows) { return nullptr; }
};

// The owner side of a stream reader (the camera control). The reader calls it on the thread of the
// context object given with THTTPInputThread::SetWindow, never on its own thread.
//
// CamFrame and CamDroppedFrame are synchronous: the reader waits until they return (or until the frame's
// release is called), so the lent bytes stay put, unless the owner stops the reader meanwhile (the wait is then cancelled and the data stays
// valid only until the reader object is destroyed). The others are posted notifications carrying values;
// the reader goes on at once. Nothing reaches the receiver after its context object is destroyed, and
// nothing more is queued to a context once THTTPInputThread::SetWindow has replaced it.
// Exceptions thrown by a handler are swallowed at the call boundary.
class TCamStreamReceiver
{
public:
    virtual ~TCamStreamReceiver() = default;

    // A frame is delivered.
    virtual void CamFrame(const TCamFrame &frame) = 0;
    // A frame arrived inside the frame pause while drop frames is on.
    virtual void CamDroppedFrame(const uchar *data, int size) = 0;
    // An error of the TCamStreamError table; systemError is the errno behind it, or 0.
    virtual void CamError(int code, int systemError) = 0;
    // An open connection has been closed.
    virtual void CamClosed() = 0;
    // At the start of every close step, also when no connection was open.
    virtual void CamClosing() = 0;
    // SINGLE_JPEG at every request and when a single picture is recognised, MULTI_JPEG for a multipart
    // stream.
    virtual void CamMode(TModes mode) = 0;
};
