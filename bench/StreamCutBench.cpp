// Cost of cutting frames out of a recorded multipart stream, as a ratio to a bare TurboJPEG decode of the
// same frames. Target: cutting costs at most 0.02 of decoding.
#include "FakeCamera.h"
#include "ScriptedStreamSource.h"
#include "stream/CamStreamParser.h"
#include "TestJpeg.h"
#include "util/CamBuff.h"

#include <QCoreApplication>

#include <turbojpeg.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 150;
constexpr int kRounds = 5;
// 0x40000 is 262144 bytes; a stream of 600000 bytes becomes reads of 262144, 262144 and 75712.
constexpr qsizetype kReadBytes = 0x40000;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// Cuts the whole stream the way the reader does (reads of up to 256 KiB); returns the frames found.
int CutAll(const QList<QByteArray> &reads)
{
    // Source and parser work on this one buffer. All three are made anew on each call, so no round
    // starts with another's leftovers.
    TBuffer buffer;
    ScriptedStreamSource source(buffer, reads);
    TCamStreamParser parser(buffer, source);
    int frames = 0;
    for (;;) {
        const int length = parser.ParseHttpStream();
        // A negative result ends the loop, a positive one is the length of a frame to take from
        // the buffer, and zero just means parsing again.
        if (length < 0)
            return frames;
        if (length > 0) {
            buffer.Take(length);
            ++frames;
        }
    }
}

double CutSeconds(const QByteArray &stream, int *frames)
{
    // The stream is sliced before the clock starts, so copying the slices is not charged to the
    // cutting.
    QList<QByteArray> reads;
    for (qsizetype i = 0; i < stream.size(); i += kReadBytes)
        reads.append(stream.mid(i, kReadBytes));
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        *frames = CutAll(reads);
        best = std::min(best, Seconds(Clock::now() - start));
    }
    return best;
}

double DecodeSeconds(const QList<QByteArray> &jpegs)
{
    tjhandle decoder = tjInitDecompress();
    // Kept across frames and rounds: pictures of one size allocate it once, and later resizes cost
    // next to nothing.
    std::vector<unsigned char> pixels;
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        for (const QByteArray &jpeg : jpegs) {
            int width = 0, height = 0, subsampling = 0, colorspace = 0;
            const auto *data = reinterpret_cast<const unsigned char *>(jpeg.constData());
            tjDecompressHeader3(decoder, data, jpeg.size(), &width, &height, &subsampling, &colorspace);
            // Three bytes a pixel for TJPF_BGR, 921600 for 640x480. The pitch of 0 below means
            // rows without padding, which this size relies on.
            pixels.resize(size_t(width) * height * 3);
            tjDecompress2(decoder, data, jpeg.size(), pixels.data(), width, 0, height, TJPF_BGR, 0);
        }
        best = std::min(best, Seconds(Clock::now() - start));
    }
    tjDestroy(decoder);
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<QByteArray> jpegs;
    for (int i = 0; i < kFrames; ++i)
        jpegs.append(MakeTestJpeg(640, 480, i, 85));

    const double decode = DecodeSeconds(jpegs);
    std::printf("decode: %d frames of 640x480 in %.4f s\n", int(jpegs.size()), decode);

    for (const bool withLength : {true, false}) {
        QByteArray stream = FakeCamera::multipartHead("benchframe");
        for (const QByteArray &jpeg : jpegs)
            stream += FakeCamera::multipartPart(jpeg, "benchframe", withLength);
        // A boundary line after the last part, so that the final frame is also followed by one
        // when parts carry no length.
        stream += "--benchframe\r\n";
        int frames = 0;
        const double cut = CutSeconds(stream, &frames);
        // The frame count should equal kFrames; a lower one means the ratio covers less work than
        // the decode. Cutting in 0.005 s against decoding in 0.5 s prints 0.0100.
        std::printf("cut %s: %d frames in %.5f s; cut / decode = %.4f (target <= 0.02)\n",
                    withLength ? "with Content-Length" : "at boundaries", frames, cut, cut / decode);
    }
    return 0;
}
