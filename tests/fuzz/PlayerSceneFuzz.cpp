// Fuzz target for the player's scene reader: the input's first two bytes split the rest into the data
// file and the index file. Every frame the index names, and the one past its end, is read as the
// player control and the playback thread read them; whatever the files hold, a frame that is read lies
// inside the data file, is no longer than the frame bound, and its comment block and picture are
// taken apart without reading past it.
#include "archive/SceneFrame.h"
#include "image/CamImage.h"
#include "PlayRules.h"
#include "SceneReader.h"

#include "ScenePairInput.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzscene::InitCodec();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzzscene::Pair pair;
    if (!fuzzscene::WritePair(data, size, &pair))
        return 0;
    const QString &indexName = pair.indexName;
    const size_t split = pair.dataBytes;
    const size_t indexBytes = size - 2 - split;

    SceneReader reader;
    if (!reader.Open(indexName))
        __builtin_trap();
    const qint64 count = reader.RecordCount();
    if (count != qint64(indexBytes) / SceneReader::kRecordBytes)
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
