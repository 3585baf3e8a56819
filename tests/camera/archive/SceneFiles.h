#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <sys/resource.h>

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

// Files of this process may grow to the given size only while the object lives: a write beyond it is
// cut there and then refused, as on a full disk (the signal it would raise is ignored meanwhile).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace scenetest
