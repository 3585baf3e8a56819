/*
 * Generates test JPEGs, reads scene files back and limits how far files may grow. ReadIndex builds
 * on ReadFile, and WithoutComment on CommentText, so a stored frame can be compared with its
 * source byte for byte. Unreadable files and failed encoding give empty results instead of errors.
 * The size limit acts on the whole process, not on one file.
 */
#include "archive/SceneFiles.h"

#include <QFile>
#include <QtEndian>

#include <turbojpeg.h>

#include <bit>
#include <csignal>
#include <cstring>
#include <vector>

namespace scenetest {

QByteArray MakeJpeg(int width, int height, int seed, int quality)
{
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char *p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
            // The casts keep the low eight bits: x = 40 with seed 1 gives 280 + 31 = 311, stored
            // as 55.
            p[0] = (unsigned char)(x * 7 + seed * 31);
            p[1] = (unsigned char)(y * 5 + seed * 17);
            p[2] = (unsigned char)((x ^ y) + seed);
        }
    }
    tjhandle handle = tjInitCompress();
    // A null pointer with size 0 lets TurboJPEG allocate the output, so it must be released with
    // tjFree, after the bytes are copied.
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, quality, 0);
    QByteArray jpeg = rc == 0 ? QByteArray(reinterpret_cast<const char *>(out), qsizetype(size)) : QByteArray();
    tjFree(out);
    tjDestroy(handle);
    return jpeg;
}

bool DecodesAsJpeg(const QByteArray &jpeg)
{
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    auto *data = reinterpret_cast<const unsigned char *>(jpeg.constData());
    // The dimensions are bounded before the pixels are allocated, so a damaged header cannot ask
    // for more than 8192 * 8192 * 3 bytes.
    bool ok = tjDecompressHeader3(handle, data, (unsigned long)jpeg.size(), &width, &height, &subsampling, &colorspace) == 0
        && width > 0 && height > 0 && width <= 8192 && height <= 8192;
    if (ok) {
        std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 3);
        // The flag turns warnings into failures; without it a damaged picture could still count as
        // decoded.
        ok = tjDecompress2(handle, data, (unsigned long)jpeg.size(), pixels.data(), width, 0, height, TJPF_RGB, TJFLAG_STOPONWARNING) == 0;
    }
    tjDestroy(handle);
    return ok;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<IndexRecord> ReadIndex(const QString &path)
{
    const QByteArray bytes = ReadFile(path);
    std::vector<IndexRecord> records;
    // A record is a little-endian double followed by a 64-bit offset. An incomplete tail is
    // skipped: 40 bytes give two records.
    for (qsizetype at = 0; at + 16 <= bytes.size(); at += 16) {
        IndexRecord r;
        r.dayNumber = std::bit_cast<double>(qFromLittleEndian<quint64>(bytes.constData() + at));
        r.offset = qFromLittleEndian<qint64>(bytes.constData() + at + 8);
        records.push_back(r);
    }
    return records;
}

QByteArray CommentText(const QByteArray &stored)
{
    // The comment is looked for only directly after the two-byte start marker.
    if (stored.size() < 6 || uchar(stored[2]) != 0xFF || uchar(stored[3]) != 0xFE)
        return {};
    // The length is big-endian and includes its own two bytes: 00 07 means five bytes of text, and
    // the frame must have at least 11.
    const int length = (uchar(stored[4]) << 8) | uchar(stored[5]);
    if (length < 2 || stored.size() < length + 4)
        return {};
    return stored.mid(6, length - 2);
}

QByteArray WithoutComment(const QByteArray &stored)
{
    const QByteArray text = CommentText(stored);
    // A comment segment without text ends up here too and gives nothing.
    if (text.isEmpty())
        return {};
    return stored.left(2) + stored.mid(6 + text.size());
}

FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    // The signal is ignored before the limit drops, because its default action would end the
    // process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit limited = m_old;
    // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again.
    limited.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limited);
}

FileSizeLimit::~FileSizeLimit()
{
    // Undone in reverse order, so the signal is still ignored while the limit is in force.
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}

} // namespace scenetest
