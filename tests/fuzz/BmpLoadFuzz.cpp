// Fuzz target for BMP loading: the input is written to a file and loaded into a frame image. A load
// that succeeds must give the size the file's header states; one that is refused at the header must
// leave the picture as it was.
#include "image/CamImage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

qint32 headerInt(const uint8_t *data, size_t size, size_t at)
{
    if (at + 4 > size)
        return 0;
    return qint32(quint32(data[at]) | quint32(data[at + 1]) << 8 | quint32(data[at + 2]) << 16
                  | quint32(data[at + 3]) << 24);
}

const QString &inputFile()
{
    static QTemporaryDir dir;
    static const QString path = QDir(dir.path()).filePath(QStringLiteral("input.bmp"));
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile file(inputFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    // A picture already there shows whether a refused file left it alone.
    TCamImage image;
    image.SetSize(3, 2);
    image.Bits()[0] = 0x5A;
    const bool loaded = image.LoadFromBmpFile(inputFile());
    const int width = headerInt(data, size, 18);
    const int height = headerInt(data, size, 22);
    if (loaded) {
        if (image.Width() != width || image.Height() != height || image.ImageSize() != image.Stride() * height)
            __builtin_trap();
    } else if (image.Width() == 3 && image.Height() == 2) {
        // Unchanged, or a 3 x 2 file whose pixel data was short and left black.
        if (image.Bits()[0] != 0x5A && (width != 3 || height != 2))
            __builtin_trap();
    } else if (image.Width() != width || image.Height() != height) {
        __builtin_trap();
    }
    return 0;
}
