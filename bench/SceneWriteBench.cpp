// Writing scenes against a plain sequential write of the same bytes (one write per stored frame, same
// file system). Prints the ratio plain time / scene time; the goal is at least 0.8.
#include "archive/Scene.h"
#include "archive/SceneFrame.h"
#include "ScratchFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Stopwatch = std::chrono::steady_clock;

// The generator's seed is fixed, so every start of the program gets the same sizes and bytes and
// results can be compared. Sizes run from 30000 to 69999 bytes.
std::vector<QByteArray> makeFrames(int count)
{
    std::mt19937 random(7);
    std::vector<QByteArray> frames;
    for (int i = 0; i < count; ++i) {
        QByteArray frame(30000 + int(random() % 40000), Qt::Uninitialized);
        for (char &c : frame)
            c = char(random());
        // The JPEG start marker: main splices the comment segment in right behind these two bytes.
        // What follows is noise, not a decodable picture.
        frame[0] = char(0xFF);
        frame[1] = char(0xD8);
        frames.push_back(frame);
    }
    return frames;
}

// Takes times[i] for frames[i] unchecked, so times must be at least as long as frames.
double writeScene(const QString &folder, const std::vector<QByteArray> &frames, const std::vector<QDateTime> &times)
{
    QFile::remove(folder + QStringLiteral("/s.dat"));
    QFile::remove(folder + QStringLiteral("/s.idx"));
    const auto start = Stopwatch::now();
    {
        // The inner block destroys the scene before the clock is read, so whatever its destructor
        // still writes counts as scene time.
        TScene scene(folder + QStringLiteral("/s.dat"), folder + QStringLiteral("/s.idx"));
        scene.SetCaption(QStringLiteral("Касса 1\r\nСмена 2\r\n"));
        scene.SetOrientation(1);
        for (size_t i = 0; i < frames.size(); ++i)
            scene.WriteFrame(frames[i], times[i]);
    }
    return std::chrono::duration<double>(Stopwatch::now() - start).count();
}

double writePlain(const QString &folder, const std::vector<QByteArray> &stored)
{
    const QString path = folder + QStringLiteral("/plain.bin");
    QFile::remove(path);
    const auto start = Stopwatch::now();
    {
        QFile file(path);
        // Unbuffered, so QFile passes each stored frame to the system as its own write instead of
        // gathering them.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return 0;
        for (const QByteArray &bytes : stored)
            file.write(bytes);
    }
    return std::chrono::duration<double>(Stopwatch::now() - start).count();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ScratchFolder dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString());
    const std::vector<QByteArray> frames = makeFrames(3000);
    // The same bytes the scene holds: each frame with its comment, plus its index record.
    std::vector<QByteArray> stored;
    qint64 total = 0;
    for (const QByteArray &frame : frames) {
        // Caption and orientation must match those set in writeScene, or the two sides write
        // different amounts.
        const QByteArray segment = FrameCommentSegment(
            FrameCommentText({true, QStringLiteral("Касса 1\r\nСмена 2\r\n"), 1, QDateTime::currentDateTime()}));
        stored.push_back(frame.left(2) + segment + frame.mid(2) + QByteArray(16, '\0'));
        total += stored.back().size();
    }
    // Frame times as the camera control hands them over, made before the clock starts.
    std::vector<QDateTime> times;
    // The step is added before the push: the first frame lies 40 ms after now, the last of 3000
    // lies 120 s after.
    QDateTime time = QDateTime::currentDateTime();
    for (size_t i = 0; i < frames.size(); ++i)
        times.push_back(time = time.addMSecs(40));
    double bestScene = 1e9, bestPlain = 1e9;
    // The two writes alternate and the best of five counts, so a passing disturbance of the disk
    // hardly shifts the ratio.
    for (int run = 0; run < 5; ++run) {
        bestPlain = std::min(bestPlain, writePlain(dir.path(), stored));
        bestScene = std::min(bestScene, writeScene(dir.path(), frames, times));
    }
    std::printf("frames: %zu, bytes: %lld\n", frames.size(), static_cast<long long>(total));
    std::printf("plain write: %.3f s, scene write: %.3f s\n", bestPlain, bestScene);
    // A plain time of 0.40 s against a scene time of 0.50 s gives 0.80, just on the goal.
    std::printf("ratio plain/scene: %.2f (goal >= 0.80)\n", bestPlain / bestScene);
    return 0;
}
