#pragma once

#include "stream/CamStream.h"

#include <QtGlobal>

class TCamImage;

// Camera frame record: what the stream reader lends to its owner for one delivered frame. The bytes and
// the picture belong to the reader and are valid only while TCamStreamReceiver::CamFrame runs; copy
// what you keep (the picture with TCamImage::Assign).
struct TCamFrame
{
    const uchar *data = nullptr; // first byte of the JPEG, exactly as the camera sent it
    int size = 0;                // JPEG length in bytes
    int width = 0;               // picture size from the JPEG header; 0 x 0 when it cannot be read
    int height = 0;
    const TCamImage *image = nullptr; // decoded (and possibly scaled) picture; none when decoding is off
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
    // Decodes into the decoder's own decode target. With scale on and a JPEG size other than the target
    // size, the picture is stretched into the decoder's scale target of the target size. Returns the
    // picture to lend with the frame (valid until the next call), or nullptr.
    virtual const TCamImage *Decode(const uchar *data, int size, int jpegWidth, int jpegHeight, bool scale,
                                    int targetWidth, int targetHeight) = 0;
};

// The owner side of a stream reader (the camera control). The reader calls it on the thread of the
// context object given with THTTPInputThread::SetWindow, never on its own thread.
//
// CamFrame and CamDroppedFrame are synchronous: the reader waits until they return, so the lent bytes
// stay put, unless the owner stops the reader meanwhile (the wait is then cancelled and the data stays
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
