// The motion detector's cost per frame against a bare TurboJPEG decode of the same frame.
//
// Camera-like frames (a lit scene with gradients, a moving object and sensor noise) are encoded once,
// then every frame is decoded straight into a buffer (the reference) and, separately, decoded into a
// frame image and analysed by the detector with a camera file's default settings. The figure is the
// detector's time over the decode's time; the aim is at most 0.1.

#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "image/MotionDetector.h"
#include "RegistryStore.h"
#include "ScratchFolder.h"

#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Size
{
    int width, height;
};

std::vector<QByteArray> cameraLikeFrames(Size size, int count)
{
    std::vector<QByteArray> frames;
    TCamImage picture;
    picture.SetSize(size.width, size.height);
    quint32 noise = 2024;
    for (int f = 0; f < count; ++f) {
        // The object walks across the lower half; it covers about 4 percent of the picture.
        const int objectWidth = size.width / 8, objectHeight = size.height / 3;
        const int objectLeft = (f * size.width / count) % (size.width - objectWidth);
        for (int m = 0; m < size.height; ++m) {
            uchar *p = picture.RowTable()[m];
            for (int x = 0; x < size.width; ++x, p += 3) {
                noise = noise * 1664525u + 1013904223u;
                const int grain = int((noise >> 28) & 7) - 3;
                int b = 40 + 120 * m / size.height + ((x / 64 + m / 64) % 2) * 25;
                int g = 60 + 100 * x / size.width;
                int r = 70 + 60 * (size.height - m) / size.height;
                if (x >= objectLeft && x < objectLeft + objectWidth && m >= size.height / 8
                    && m < size.height / 8 + objectHeight) {
                    b = 30;
                    g = 40;
                    r = 170;
                }
                p[0] = uchar(qBound(0, b + grain, 255));
                p[1] = uchar(qBound(0, g + grain, 255));
                p[2] = uchar(qBound(0, r + grain, 255));
            }
        }
        QByteArray jpeg;
        if (!EncodeJpegBgrBottomUp(picture.Bits(), size.width, size.height, picture.Stride(), 80, &jpeg))
            return {};
        frames.push_back(jpeg);
    }
    return frames;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double microseconds(SteadyClock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

void run(Size size, int columns, int rows, int rounds)
{
    const std::vector<QByteArray> frames = cameraLikeFrames(size, 25);
    if (frames.empty()) {
        std::printf("could not encode the frames\n");
        return;
    }
    qint64 jpegBytes = 0;
    for (const QByteArray &jpeg : frames)
        jpegBytes += jpeg.size();
    const int stride = TCamImage::StrideFor(size.width);
    std::vector<uchar> buffer(size_t(stride) * size_t(size.height));
    JpegDecoder decoder;
    TCamImage image;
    TMotionDetector detector;
    detector.SetColumns(columns);
    detector.SetRows(rows);
    detector.SetGlobalSensitivity(4);
    int motionFrames = 0;

    // Medians, so that other work on the machine does not tilt the figure.
    std::vector<double> decodeUs, detectUs;
    for (int round = 0; round < rounds; ++round) {
        for (const QByteArray &jpeg : frames) {
            const auto *data = reinterpret_cast<const uchar *>(jpeg.constData());
            const SteadyClock::time_point a = SteadyClock::now();
            decoder.decodeBgrBottomUp(data, jpeg.size(), buffer.data(), size.width, size.height, stride);
            decodeUs.push_back(microseconds(SteadyClock::now() - a));

            // As in the camera pipeline: the detector reads the frame its decode just wrote.
            image.LoadFromJpeg(data, jpeg.size());
            const SteadyClock::time_point b = SteadyClock::now();
            motionFrames += detector.Detect(&image) ? 1 : 0;
            detectUs.push_back(microseconds(SteadyClock::now() - b));
        }
    }
    const double decode = median(decodeUs), detect = median(detectUs);
    std::printf("%5d x %-5d (%6lld-byte JPEGs)  grid %3d x %-3d  decode %8.1f us  detector %7.1f us  "
                "ratio %.3f  (motion in %d of %zu frames)\n",
                size.width, size.height, jpegBytes / qint64(frames.size()), columns, rows, decode, detect,
                detect / decode, motionFrames, detectUs.size());
}

}  // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ScratchFolder scratch;
    RegistryStore registry(scratch.filePath(QStringLiteral("registry.ini")));
    if (!InitJpegCodec(kJpegCodecLibrary, registry)) {
        std::printf("TurboJPEG (%s) is not installed\n", kJpegCodecLibrary);
        return 1;
    }
    std::printf("Motion detector cost per frame as a ratio to a bare TurboJPEG decode, medians "
                "(target: at most 0.1)\n");
    // The camera file's default grid, the detector's own default, and the player's outline grid.
    for (const auto &[columns, rows] : {std::pair{32, 24}, {64, 48}, {128, 96}}) {
        run({640, 480}, columns, rows, 20);
        run({1920, 1080}, columns, rows, 6);
    }
    return 0;
}
