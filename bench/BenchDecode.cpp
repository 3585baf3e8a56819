/*
 * Decodes the clip's pictures in a loop on a thread of its own and divides that thread's processor
 * time by the frames counted. The worker writes the result and the caller reads it only after
 * join. The clip must hold at least one picture, because the frame index is taken modulo its size.
 */
#include "BenchDecode.h"

#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "ProcessUsage.h"

#include <chrono>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;
} // namespace

double decodeCostMs(const QList<QByteArray> &clip, int framesPerSecond, double seconds, bool paced,
                    QSize scaledTo)
{
    double result = 0;
    std::thread worker([&] {
        JpegDecoder decoder;
        std::vector<uchar> pixels;
        const auto period = std::chrono::nanoseconds(1'000'000'000LL / qMax(1, framesPerSecond));
        const Clock::time_point start = Clock::now();
        const qint64 cpuStart = ProcessUsage::ThreadCpuNanoseconds();
        qint64 frames = 0;
        for (;; ++frames) {
            // Due times count from the start, not from the previous frame, so one late frame does
            // not delay the rest: at 25 fps frame 3 is due at 120 ms.
            const Clock::time_point due = start + frames * period;
            if (paced)
                std::this_thread::sleep_until(due);
            if (Clock::now() - start >= std::chrono::duration<double>(seconds))
                break;
            const QByteArray &jpeg = clip[qsizetype(frames % clip.size())];
            const auto *data = reinterpret_cast<const uchar *>(jpeg.constData());
            int width = 0, height = 0;
            if (!decoder.readHeader(data, jpeg.size(), &width, &height))
                continue;
            if (scaledTo.isValid() && scaledTo.width() < width) {
                width = scaledTo.width();
                height = scaledTo.height();
            }
            const int stride = TCamImage::StrideFor(width);
            pixels.resize(size_t(stride) * size_t(height));
            decoder.decodeBgrBottomUp(data, jpeg.size(), pixels.data(), width, height, stride);
        }
        // Sleeping between paced frames uses wall time but hardly any processor time.
        result = frames > 0 ? double(ProcessUsage::ThreadCpuNanoseconds() - cpuStart) / 1e6 / double(frames) : 0;
    });
    worker.join();
    return result;
}
