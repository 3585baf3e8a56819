// Fuzz target for what a camera's JPEG goes through before and while it is decoded: the completeness
// check, the header read and the decode into a frame image. The size a header reports must lie within
// the picture bounds, and a decoded picture must have exactly that size.
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "RegistryStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The codec stores its processor class at start-up; keep that out of the build tree.
    static QTemporaryDir storeDir;
    RegistryStore registry(QDir(storeDir.path()).filePath(QStringLiteral("registry.ini")));
    if (!InitJpegCodec(kJpegCodecLibrary, registry))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto *bytes = reinterpret_cast<const uchar *>(data);
    const auto count = qsizetype(size);

    const bool complete = IsCompleteJpeg(bytes, count);
    if (complete && (size < 4 || data[0] != 0xFF || data[1] != 0xD8))
        __builtin_trap();

    int width = -1, height = -1;
    const bool sized = ReadJpegSize(bytes, count, &width, &height);
    if (sized && !IsAcceptablePictureSize(width, height))
        __builtin_trap();

    TCamImage image;
    const JpegDecodeResult result = image.LoadFromJpeg(bytes, count);
    if (result == JpegDecodeResult::NotDecoded) {
        if (image.Width() != 0 || image.Height() != 0)
            __builtin_trap();
    } else if (!sized || image.Width() != width || image.Height() != height) {
        __builtin_trap();
    }
    return 0;
}
