/*
 * Builds numbered test pictures, writes them as scenes of a .dat and an .idx file, and reads the
 * number back from a decoded picture. NumberedJpeg and PictureNumber are the two ends of one
 * colour code, so they must change together. WriteScene records through TScene, while StoredFrame,
 * IndexBytes and WritePair put the bytes together by hand, which lets a test choose offsets and
 * times freely.
 */
#include "PlayerScenes.h"

#include "archive/Scene.h"
#include "archive/SceneFrame.h"
#include "control/TitlesOverlay.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <bit>

namespace playertest {

namespace {

// Green carries the low four bits of the number, red the high four, each as the middle of a band 16
// levels wide, so the codec's small errors never move a value to the next band.
uchar band(int value)
{
    // A value from 0 to 15 gives 8 to 248, so the result fits a byte; 5 gives 88.
    return uchar(8 + 16 * value);
}

int fromBand(int level)
{
    if (level < 0 || level > 255)
        return -1;
    // The division drops the codec's error: levels 80 to 95 all give 5 back.
    return level / 16;
}

} // namespace

bool EnsureCodec()
{
    // The load runs at the first call and its result is kept, a failure too, so later calls do not
    // try again. The registry's folder is removed as the lambda returns.
    static const bool loaded = [] {
        QTemporaryDir dir;
        RegistryStore registry(QDir(dir.path()).filePath(QStringLiteral("registry.ini")));
        return InitJpegCodec(kJpegCodecLibrary, registry);
    }();
    return loaded;
}

QByteArray NumberedJpeg(int number, int width, int height)
{
    TCamImage picture;
    picture.SetSize(width, height);
    for (int row = 0; row < height; ++row) {
        uchar *pixel = picture.RowTable()[row];
        for (int x = 0; x < width; ++x, pixel += 3) {
            // Bytes are in the order blue, green, red. Number 37 gives green 88 (37 % 16 = 5) and
            // red 40 (37 / 16 = 2).
            pixel[0] = 128;
            pixel[1] = band(number % 16);
            pixel[2] = band(number / 16 % 16);
        }
    }
    QByteArray jpeg;
    EncodeJpegBgrBottomUp(picture.Bits(), width, height, picture.Stride(), 90, &jpeg);
    return jpeg;
}

QByteArray BlockJpeg(int blockX)
{
    TCamImage picture;
    picture.SetSize(256, 192);
    for (int row = 0; row < picture.Height(); ++row) {
        uchar *pixel = picture.RowTable()[row];
        // Row 0 of the table is the bottom row, so y is the distance from the top. The block ends
        // at y 71 and never covers the pixel PictureNumber reads, at y 188.
        const int y = picture.Height() - 1 - row;
        for (int x = 0; x < picture.Width(); ++x, pixel += 3) {
            const bool block = x >= blockX && x < blockX + 32 && y >= 40 && y < 72;
            pixel[0] = block ? 255 : 128;
            pixel[1] = block ? 255 : band(1);
            pixel[2] = block ? 255 : band(0);
        }
    }
    QByteArray jpeg;
    EncodeJpegBgrBottomUp(picture.Bits(), picture.Width(), picture.Height(), picture.Stride(), 90, &jpeg);
    return jpeg;
}

int PictureNumber(const TCamImage &picture)
{
    if (picture.Width() < 8 || picture.Height() < 8)
        return -1;
    // Row 3 from the bottom, column 4 from the right.
    const uchar *pixel = picture.RowTable()[3] + (picture.Width() - 4) * 3;
    // Blue is written as 128 in each numbered picture, so a value more than 16 away means another
    // picture.
    if (pixel[0] < 112 || pixel[0] > 144)
        return -1;
    const int low = fromBand(pixel[1]);
    const int high = fromBand(pixel[2]);
    return low < 0 || high < 0 ? -1 : high * 16 + low;
}

QStringList TitlesLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("ТИТР %1").arg(i);
    return lines;
}

int RedPixels(const TCamImage &picture)
{
    int count = 0;
    for (int row = 0; row < picture.Height(); ++row) {
        const uchar *pixel = picture.RowTable()[row];
        for (int x = 0; x < picture.Width(); ++x, pixel += 3)
            count += pixel[2] == 255 && pixel[1] == 0 && pixel[0] == 0;
    }
    return count;
}

QString WriteScene(const QString &folder, const QString &name, const std::vector<RecordedFrame> &frames)
{
    QDir().mkpath(folder);
    const QString base = QDir(folder).filePath(name);
    TScene scene(base + QStringLiteral(".dat"), base + QStringLiteral(".idx"));
    for (const RecordedFrame &frame : frames) {
        // Caption and orientation are set again for each frame, before it is written, so nothing
        // is carried over from the previous one.
        scene.SetCaption(JoinTitlesLines(frame.titles));
        scene.SetOrientation(frame.orientation);
        scene.WriteFrame(frame.jpeg.isEmpty() ? NumberedJpeg(frame.number) : frame.jpeg,
                         kSceneStart.addMSecs(frame.msFromStart));
    }
    return base + QStringLiteral(".dat");
}

QByteArray StoredFrame(const QByteArray &jpeg, const QByteArray &commentText)
{
    // The first two bytes are the JPEG start marker; the comment segment goes between it and the
    // rest.
    return jpeg.left(2) + FrameCommentSegment(commentText) + jpeg.mid(2);
}

QByteArray IndexBytes(const std::vector<HandRecord> &records)
{
    QByteArray bytes;
    for (const HandRecord &record : records) {
        char raw[16];
        // A record is 16 bytes, both halves little-endian: the bits of the double, then the
        // offset.
        qToLittleEndian(std::bit_cast<quint64>(record.dayNumber), raw);
        qToLittleEndian(record.offset, raw + 8);
        bytes.append(raw, 16);
    }
    return bytes;
}

void WritePair(const QString &dataFileName, const QByteArray &data, const std::vector<HandRecord> &records)
{
    WriteAll(dataFileName, data);
    QString index = dataFileName;
    // Swaps the last four characters, so the name has to end in an extension of three letters.
    index.replace(index.size() - 4, 4, QStringLiteral(".idx"));
    WriteAll(index, IndexBytes(records));
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

} // namespace playertest
