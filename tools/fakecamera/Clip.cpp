/*
 * Produces lists of JPEG frames, either cut out of a recorded file or painted and encoded on the
 * spot. LoadClip chooses by suffix: a .dat is cut along the offsets of its index, any other file
 * is scanned for JPEG starts. Both ways let JpegEndOffset decide where a frame stops. Failures are
 * reported through the caller's error string, which must be empty on entry.
 */
#include "Clip.h"

#include "image/JpegCodec.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>

namespace {

// 2 GiB; a clip is read into memory whole.
constexpr qint64 kMaxClipFileBytes = 1LL << 31;

QList<QByteArray> framesOfScene(const QByteArray &data, const QByteArray &index)
{
    QList<QByteArray> frames;
    // Index entries are 16 bytes long, and the second half holds the frame's offset. An incomplete
    // entry at the end is ignored.
    for (qsizetype at = 0; at + 16 <= index.size(); at += 16) {
        const qint64 offset = qFromLittleEndian<qint64>(index.constData() + at + 8);
        // A frame reaches to the next entry's offset, the last one to the end of the data. Offsets
        // 0 and 5000 over 9000 bytes give the ranges 0-5000 and 5000-9000.
        const qint64 end = at + 32 <= index.size() ? qFromLittleEndian<qint64>(index.constData() + at + 24) : data.size();
        // A bad entry costs its own frame; the loop goes on with the next.
        if (offset < 0 || end <= offset || end > data.size())
            continue;
        const QByteArray frame = data.mid(offset, end - offset);
        const qsizetype jpegEnd = JpegEndOffset(reinterpret_cast<const uchar *>(frame.constData()), frame.size());
        if (jpegEnd > 0)
            frames.append(frame.left(jpegEnd));
    }
    return frames;
}

QList<QByteArray> framesOfStream(const QByteArray &data)
{
    QList<QByteArray> frames;
    qsizetype at = data.indexOf("\xFF\xD8");
    while (at >= 0) {
        // A frame without an end, such as the tail of a cut-off file, stops the scan but keeps the
        // frames found so far.
        const qsizetype length = JpegEndOffset(reinterpret_cast<const uchar *>(data.constData() + at), data.size() - at);
        if (length < 0)
            break;
        frames.append(data.mid(at, length));
        // Resuming behind the frame keeps an FF D8 inside it from counting as another start.
        at = data.indexOf("\xFF\xD8", at + length);
    }
    return frames;
}

QByteArray readAll(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxClipFileBytes) {
        *error = QStringLiteral("%1 cannot be read").arg(fileName);
        return {};
    }
    return file.readAll();
}

} // namespace

QList<QByteArray> LoadClip(const QString &fileName, QString *error)
{
    const QFileInfo info(fileName);
    QList<QByteArray> frames;
    if (info.suffix().compare(QLatin1String("dat"), Qt::CaseInsensitive) == 0) {
        const QString indexName = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".idx");
        const QByteArray data = readAll(fileName, error);
        // Without a readable index the scene yields no frames, and the error names the index file.
        const QByteArray index = readAll(indexName, error);
        frames = framesOfScene(data, index);
    } else {
        frames = framesOfStream(readAll(fileName, error));
    }
    if (frames.isEmpty() && error->isEmpty())
        *error = QStringLiteral("%1 holds no whole JPEG frame").arg(fileName);
    return frames;
}

QList<QByteArray> MakeSyntheticClip(int width, int height, int frameCount, int quality)
{
    QList<QByteArray> frames;
    if (width <= 0 || height <= 0)
        return frames;
    // Fine texture everywhere (it is what costs a decoder its time), a slow pan and a moving block.
    QImage texture(width + 64, height, QImage::Format_RGB32);
    // The fixed seed makes the texture the same on each run. It must not be zero, because the
    // shifts and XORs below would then stay at zero.
    quint32 state = 0x12345678u;
    for (int y = 0; y < texture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(texture.scanLine(y));
        for (int x = 0; x < texture.width(); ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int noise = int(state & 0x0F);
            const int base = ((x / 24 + y / 24) & 1) ? 150 : 70;
            line[x] = qRgb(qMin(255, base + noise), qMin(255, (x * 200 / qMax(1, width)) + noise / 2),
                           qMin(255, (y * 200 / qMax(1, height)) + noise / 3));
        }
    }
    for (int i = 0; i < frameCount; ++i) {
        // The offset runs from 0 to 63, which the 64 extra texture columns cover; after 64 frames
        // the pan starts over.
        QImage frame = texture.copy(i % 64, 0, width, height);
        const int block = qMax(8, height / 6);
        // At 640x480 with 100 frames the block is 80 wide: frame 50 puts it at x = 320, frame 90
        // at 576 % 560 = 16, back at the left.
        const int bx = (i * width / qMax(1, frameCount)) % qMax(1, width - block);
        for (int y = height / 3; y < qMin(height, height / 3 + block); ++y) {
            auto *line = reinterpret_cast<QRgb *>(frame.scanLine(y));
            for (int x = bx; x < bx + block; ++x)
                line[x] = qRgb(240 - (line[x] & 0x3F), 40, 40 + ((x + y) & 0x3F));
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        frame.save(&buffer, "JPG", quality);
        frames.append(bytes);
    }
    return frames;
}
