#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

// Small helpers for tests that write and read scenes: generated camera JPEGs and the two scene files
// read back record by record.
namespace scenetest {

// A baseline JPEG of the given size whose picture depends on the seed.
QByteArray MakeJpeg(int width, int height, int seed, int quality = 75);

// True when TurboJPEG decodes the bytes without error or warning.
bool DecodesAsJpeg(const QByteArray &jpeg);

struct IndexRecord
{
    double dayNumber = 0;
    qint64 offset = 0;
};

QByteArray ReadFile(const QString &path);
std::vector<IndexRecord> ReadIndex(const QString &path);

// The comment text of a stored frame, or nothing when it has no well-formed comment segment.
QByteArray CommentText(const QByteArray &storedFrame);
// The stored frame with its comment segment taken out again.
QByteArray WithoutComment(const QByteArray &storedFrame);

} // namespace scenetest
