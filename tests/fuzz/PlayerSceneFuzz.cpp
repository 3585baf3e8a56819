// Fuzz target for the player's scene reader: the input's first two bytes split the rest into the data
// file and the index file. Every frame the index names, and the one past its end, is read as the
// player control and the playback thread read them; whatever the files hold, a frame that is read lies
// inside the data file, is no longer than the frame bound, and its comment block and picture are
// taken apart without reading past it.
#include "archive/SceneFrame.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "PlayRules.h"
#include "RegistryStore.h"
#include "SceneReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

bool writeFile(const QString &path, const char *data, qsizetype size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(data, size) == size;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    RegistryStore registry(QDir(workDir().path()).filePath(QStringLiteral("registry.ini")));
    if (!InitJpegCodec(kJpegCodecLibrary, registry))
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const size_t rest = size - 2;
    const size_t split = (size_t(data[0]) | size_t(data[1]) << 8) % (rest + 1);
    const auto *bytes = reinterpret_cast<const char *>(data + 2);
    const QDir dir(workDir().path());
    const QString dataName = dir.filePath(QStringLiteral("scene.dat"));
    const QString indexName = dir.filePath(QStringLiteral("scene.idx"));
    if (!writeFile(dataName, bytes, qsizetype(split)) || !writeFile(indexName, bytes + split, qsizetype(rest - split)))
        __builtin_trap();

    SceneReader reader;
    if (!reader.Open(indexName))
        __builtin_trap();
    const qint64 count = reader.RecordCount();
    if (count != qint64(rest - split) / SceneReader::kRecordBytes)
        __builtin_trap();
    TCamImage picture;
    picture.SetSize(16, 8);
    for (qint64 n = 0; n <= count + 1; ++n) {
        SceneFrame frame;
        const SceneReader::FrameResult result = reader.ReadFrame(n, &frame);
        if ((n < 1 || n > count) != (result == SceneReader::FrameResult::NoRecord))
            __builtin_trap();
        if (result != SceneReader::FrameResult::Read)
            continue;
        if (frame.bytes.isEmpty() || frame.bytes.size() > qsizetype(split) || frame.bytes.size() > kMaxStoredFrameBytes
            || frame.spanMs < 1 || frame.spanMs > 1000)
            __builtin_trap();
        const auto *stored = reinterpret_cast<const uchar *>(frame.bytes.constData());
        const FrameCommentFields fields = ReadFrameComment(stored, frame.bytes.size());
        if (fields.caption.size() > frame.bytes.size())
            __builtin_trap();
        picture.LoadFromJpeg(stored, frame.bytes.size());
        const int pause = PlayRules::PauseMs(frame.spanMs, data[0] ? double(data[0]) / 64 : -1.0);
        if (pause < 0 || pause >= 10000)
            __builtin_trap();
    }
    return 0;
}
