// Fuzz target for reading a scene pair back: the scene writer continuing an existing .dat/.idx pair
// (it checks and trims the index) and the scene checker reading any pair. The input's first two bytes
// split the rest into the data file and the index file.
//
// Whatever the files hold, the writer must keep the index a whole number of records whose last one
// points at the frame it appended; and a scene that was whole before must still be whole, one frame
// longer, after the writer continued it.
#include "archive/Scene.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "RegistryStore.h"
#include "SceneCheck.h"

#include <QDateTime>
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

QByteArray &appendedFrame()
{
    static QByteArray jpeg;
    return jpeg;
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
    TCamImage picture;
    picture.SetSize(16, 8);
    for (int i = 0; i < picture.ImageSize(); ++i)
        picture.Bits()[i] = uchar(i * 7);
    if (!EncodeJpegBgrBottomUp(picture.Bits(), picture.Width(), picture.Height(), picture.Stride(), 75,
                               &appendedFrame()))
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

    const SceneCheckResult before = CheckScene(dataName, indexName);
    const QByteArray &frame = appendedFrame();
    qint64 dataBefore = 0;
    {
        TScene scene(dataName, indexName);
        if (!scene.IsDataOpen() || !scene.IsIndexOpen() || scene.IndexSize() % TScene::kIndexRecordSize != 0)
            __builtin_trap();
        dataBefore = qint64(scene.DataSize());
        if (!scene.WriteFrame(frame, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9, 10))))
            __builtin_trap();
        if (QFile(indexName).size() != scene.IndexSize())
            __builtin_trap();
    }
    QFile index(indexName);
    if (!index.open(QIODevice::ReadOnly) || index.size() % TScene::kIndexRecordSize != 0
        || !index.seek(index.size() - TScene::kIndexRecordSize))
        __builtin_trap();
    const QByteArray last = index.read(TScene::kIndexRecordSize);
    qint64 offset = 0;
    memcpy(&offset, last.constData() + 8, sizeof offset);
    if (offset != dataBefore)
        __builtin_trap();

    const SceneCheckResult after = CheckScene(dataName, indexName);
    if (before.IsWhole() && before.tailBytes == 0
        && (!after.IsWhole() || after.indexedFrames != before.indexedFrames + 1))
        __builtin_trap();
    return 0;
}
