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
#include "SceneCheck.h"

#include "ScenePairInput.h"

#include <QDateTime>

namespace {

QByteArray &appendedFrame()
{
    static QByteArray jpeg;
    return jpeg;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzscene::InitCodec();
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
    fuzzscene::Pair pair;
    if (!fuzzscene::WritePair(data, size, &pair))
        return 0;
    const QString &dataName = pair.dataName;
    const QString &indexName = pair.indexName;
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
