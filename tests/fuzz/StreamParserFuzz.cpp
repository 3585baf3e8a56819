// Fuzz target for the camera stream parser: the input picks the cutting operation and how the bytes are
// split into reads, then is fed as a camera's answer. Every frame returned must lie within the held bytes.
#include "ScriptedStreamSource.h"
#include "stream/CamStreamParser.h"
#include "util/CamBuff.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const bool http = (data[0] & 1) != 0;
    // Read sizes from 1 to 128 bytes, or everything at once.
    const size_t readSize = data[1] == 0 ? size : size_t(data[1] & 0x7F) + 1;
    QList<QByteArray> chunks;
    for (size_t i = 2; i < size; i += readSize)
        chunks.append(QByteArray(reinterpret_cast<const char *>(data + i), int(std::min(readSize, size - i))));

    TBuffer buffer;
    ScriptedStreamSource source(buffer, chunks);
    TCamStreamParser parser(buffer, source);
    for (int call = 0; call < 10000; ++call) {
        const int length = http ? parser.ParseHttpStream() : parser.ParseRawStream();
        if (length < 0)
            break;
        if (length > buffer.GetLength())
            __builtin_trap();
        buffer.Take(length);
    }
    return 0;
}
