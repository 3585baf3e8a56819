#pragma once

#include <QtGlobal>

// Where a JPEG ends. The walk follows the marker segments by their lengths, so an end marker inside a
// segment (an embedded thumbnail's, say) is passed over, and then the entropy-coded data, where FF 00
// stuffing, fill bytes and restart markers are no markers of their own. Only the bytes are looked at:
// no codec is needed.

enum class JpegEndScan
{
    Found,   // the JPEG's own end-of-image marker was reached
    Cut,     // the bytes end before it; more bytes may complete the JPEG
    NotJpeg, // the bytes cannot be the start of a JPEG
};

// The JPEG that starts at data[0]. With Found, *end is one past its own end-of-image marker.
JpegEndScan ScanJpegEnd(const uchar *data, qsizetype size, qsizetype *end);

// One past the end marker of the JPEG that starts at data[0]; -1 when it is not a JPEG or is cut off.
qsizetype JpegEndOffset(const uchar *data, qsizetype size);
