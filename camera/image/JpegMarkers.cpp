#include "image/JpegMarkers.h"

#include <cstring>

namespace {

bool isRestart(uchar marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

// From the first byte of entropy-coded data to the FF of the marker that ends it. FF bytes are rare
// in coded data, so the search jumps from one to the next.
JpegEndScan skipEntropyCoded(const uchar *data, qsizetype size, qsizetype *at)
{
    qsizetype i = *at;
    for (;;) {
        const void *ff = i < size ? std::memchr(data + i, 0xFF, size_t(size - i)) : nullptr;
        if (!ff)
            return JpegEndScan::Cut;
        i = static_cast<const uchar *>(ff) - data;
        if (i + 1 >= size)
            return JpegEndScan::Cut;
        const uchar next = data[i + 1];
        if (next == 0x00 || isRestart(next)) {
            i += 2;
            continue;
        }
        if (next == 0xFF) {
            ++i; // a fill byte before the marker
            continue;
        }
        *at = i;
        return JpegEndScan::Found;
    }
}

} // namespace

JpegEndScan ScanJpegEnd(const uchar *data, qsizetype size, qsizetype *end)
{
    if (size < 2)
        return size == 0 || data[0] == 0xFF ? JpegEndScan::Cut : JpegEndScan::NotJpeg;
    if (data[0] != 0xFF || data[1] != 0xD8)
        return JpegEndScan::NotJpeg;
    qsizetype at = 2;
    for (;;) {
        while (at + 1 < size && data[at] == 0xFF && data[at + 1] == 0xFF)
            ++at; // fill bytes
        if (at >= size)
            return JpegEndScan::Cut;
        if (data[at] != 0xFF)
            return JpegEndScan::NotJpeg;
        if (at + 1 >= size)
            return JpegEndScan::Cut;
        const uchar marker = data[at + 1];
        at += 2;
        if (marker == 0xD9) {
            *end = at;
            return JpegEndScan::Found;
        }
        // A second start marker, or FF 00 outside coded data: not a JPEG of its own.
        if (marker == 0xD8 || marker == 0x00)
            return JpegEndScan::NotJpeg;
        if (marker == 0x01 || isRestart(marker))
            continue; // markers without a length
        if (at + 2 > size)
            return JpegEndScan::Cut;
        const qsizetype length = (qsizetype(data[at]) << 8) | data[at + 1];
        if (length < 2)
            return JpegEndScan::NotJpeg;
        if (at + length > size)
            return JpegEndScan::Cut;
        at += length;
        if (marker != 0xDA)
            continue;
        // After a scan's header its coded data; then another marker (progressive pictures have
        // several scans).
        const JpegEndScan scan = skipEntropyCoded(data, size, &at);
        if (scan != JpegEndScan::Found)
            return scan;
    }
}

qsizetype JpegEndOffset(const uchar *data, qsizetype size)
{
    qsizetype end = -1;
    return ScanJpegEnd(data, size, &end) == JpegEndScan::Found ? end : -1;
}
