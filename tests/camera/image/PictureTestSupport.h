#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <ostream>
#include <vector>

class TCamImage;

// One pixel as the picture stores it.
struct Bgr
{
    int b = 0, g = 0, r = 0;
    bool operator==(const Bgr &) const = default;
};
void PrintTo(const Bgr &value, std::ostream *os);

// Memory order: m = 0 is the bottom row as displayed (in either of the picture's forms).
Bgr MemoryPixel(const TCamImage &image, int x, int m);
void SetMemoryPixel(TCamImage &image, int x, int m, Bgr value);
// Picture order: y = 0 is the top row as displayed.
Bgr PicturePixel(const TCamImage &image, int x, int y);
void Fill(TCamImage &image, Bgr value);

// The picture as an upright QImage (row 0 at the top).
QImage ToQImage(const TCamImage &image);

// A JPEG of the upright image, written by Qt's own JPEG writer so that the codec binding is checked
// against an encoder it does not share; progressive when asked (several scans).
QByteArray JpegFromImage(const QImage &image, int quality = 95, bool progressive = false);

// A BMP file in memory.
struct BmpSpec
{
    int width = 0;
    int height = 0;       // negative for a top-down file
    int bitCount = 24;
    quint32 compression = 0;
    std::vector<quint32> palette;   // 0x00RRGGBB entries
    std::vector<quint32> masks;     // red, green, blue for bit fields
    // Rows as they stand in the file, each already padded to 4 bytes.
    std::vector<QByteArray> rows;
    QByteArray signature = "BM";
};
QByteArray MakeBmp(const BmpSpec &spec);

// Palette indices of a picture, bottom row first.
using IndexRows = std::vector<std::vector<int>>;
// The rows as an uncoded file stores them (bitCount 8 or 4), each padded to 4 bytes.
std::vector<QByteArray> PackedRows(const IndexRows &rows, int bitCount);
// The pixel data of a run-length coded file (bitCount 8 or 4), written the way paint programs write it:
// runs of equal pixels as counted runs (split at 255), stretches of 3 or more differing pixels given one
// by one, every row closed by the row end and the picture by the picture end.
QByteArray RunLengthCoded(const IndexRows &rows, int bitCount);
QString WriteFile(const QString &path, const QByteArray &bytes);
