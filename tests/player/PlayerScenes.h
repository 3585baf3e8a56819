#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

class TCamImage;

// Scenes for the player's tests, written by the camera engine's own scene writer (TScene), and damaged
// copies of them. Every picture is one solid colour that encodes its number, so a test reads back
// which recorded picture a frame showed.
namespace playertest {

inline constexpr int kPictureWidth = 64;
inline constexpr int kPictureHeight = 48;

// Loads the JPEG codec once; false when libturbojpeg is missing.
bool EnsureCodec();

// A JPEG of one colour standing for the number (0..255).
QByteArray NumberedJpeg(int number, int width = kPictureWidth, int height = kPictureHeight);
// A 256 x 192 picture of number 1's colour with a white 32 x 32 block whose left edge is at x.
QByteArray BlockJpeg(int blockX);
// The number a picture stands for, read near its bottom-right corner (away from the titles); -1 when
// the colour is no number's.
int PictureNumber(const TCamImage &picture);
// Pixels of the motion overlay's pure red in the picture: 0 when no cell is outlined.
int RedPixels(const TCamImage &picture);

struct RecordedFrame
{
    RecordedFrame(int number, qint64 msFromStart, QStringList titles = {}, int orientation = 1, QByteArray jpeg = {})
        : number(number), msFromStart(msFromStart), titles(std::move(titles)), orientation(orientation), jpeg(std::move(jpeg))
    {
    }

    int number;
    qint64 msFromStart;
    // Titles lines recorded with the frame; empty: an empty caption element.
    QStringList titles;
    int orientation;
    // A picture of its own instead of the numbered one.
    QByteArray jpeg;
};

inline const QDateTime kSceneStart(QDate(2024, 3, 11), QTime(10, 0));

// Writes the frames through TScene into <folder>/<name>.dat and .idx; returns the .dat's path.
QString WriteScene(const QString &folder, const QString &name, const std::vector<RecordedFrame> &frames);

// n titles lines "ТИТР 1" ... "ТИТР n" (capitals and digits: nothing reaches below the line, so the
// lines stand apart in a picture).
QStringList TitlesLines(int count);

// A stored frame made by hand: the JPEG with the given comment text inserted as the recorder does.
QByteArray StoredFrame(const QByteArray &jpeg, const QByteArray &commentText);
// Writes a pair by hand: the frames one after another and one record per frame (time, offset).
struct HandRecord
{
    double dayNumber;
    qint64 offset;
};
void WritePair(const QString &dataFileName, const QByteArray &data, const std::vector<HandRecord> &records);
QByteArray IndexBytes(const std::vector<HandRecord> &records);

QByteArray ReadAll(const QString &path);
void WriteAll(const QString &path, const QByteArray &bytes);

} // namespace playertest
