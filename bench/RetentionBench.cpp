// The retention thread's cost, measured two ways.
//
// Cycle: one retention cycle over 100,000 files with the pause set to 0, all rules on and nothing to
// delete. Prints the time per file, and a bare listing of the same tree for reference.
//
// Recording: K cameras record a made-up clip (640x480 unless --size says otherwise) at the frame rate,
// each into a scene of its own written by the station's scene writer, while each camera's retention
// thread works on its folder as the station runs it (its 20 ms pauses, all three rules on, nothing to
// delete). Measured once on fresh camera folders (the open scene alone) and once on folders that also
// hold --days days of --scenes-a-day closed scenes. Prints the retention threads' processor time per
// recorded frame and camera against the same clip's bare decode per frame, paced at the frame rate, in
// the same run (the reference every benchmark of the frame pipeline measures itself against).
//
//   bench_retention [--cycle-only | --recording-only] [--cameras 4] [--seconds 10] [--fps 25]
//                   [--size 640x480] [--days 7] [--scenes-a-day 24] [FOLDER]
#include "archive/Scene.h"
#include "archive/SceneRemover.h"
#include "BenchDecode.h"
#include "BenchRun.h"
#include "Clip.h"
#include "ConfinedTree.h"
#include "image/JpegCodec.h"
#include "ProcessUsage.h"
#include "ScratchFolder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Stopwatch = std::chrono::steady_clock;

constexpr int kFolders = 100;
constexpr int kScenesPerFolder = 500;  // two files each

qint64 listTree(const QString &root, const QString &relative)
{
    std::vector<ConfinedTree::Entry> entries;
    ConfinedTree::ListFolder(root, relative, &entries);
    qint64 files = 0;
    for (const auto &e : entries)
        files += e.isFolder ? listTree(root, relative.isEmpty() ? e.name : relative + QLatin1Char('/') + e.name) : 1;
    return files;
}

// Every rule on, none of them with anything to delete on this machine.
void allRulesOn(TSceneRemover &remover)
{
    remover.SetActive(true);
    remover.SetUseMaxSceneAge(true);
    remover.SetMaxSceneAge(3650);
    remover.SetUseMinDiskFreeSpace(true);
    remover.SetMinDiskFreeSpace(1048576);
    remover.SetUseMaxCameraUsedDiskSpace(true);
    remover.SetMaxCameraUsedDiskSpace(qint64(1) << 40);
}

void cycleMeasure(const QString &parent)
{
    const QString camera = parent + QStringLiteral("/Cam/");
    for (int f = 0; f < kFolders; ++f) {
        const QString folder = camera + QStringLiteral("2024-01-%1/").arg(f, 3, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        for (int s = 0; s < kScenesPerFolder; ++s) {
            const QString base = folder + QStringLiteral("10-00-%1 (000)").arg(s, 4, 10, QLatin1Char('0'));
            QFile(base + QStringLiteral(".dat")).open(QIODevice::WriteOnly);
            QFile(base + QStringLiteral(".idx")).open(QIODevice::WriteOnly);
        }
    }
    const qint64 files = qint64(kFolders) * kScenesPerFolder * 2;

    auto start = Stopwatch::now();
    const qint64 listed = listTree(camera, QString());
    const double listing = std::chrono::duration<double>(Stopwatch::now() - start).count();

    TSceneRemover remover;
    remover.SetFolder(camera);
    allRulesOn(remover);
    remover.SetPauseMs(0);
    qint64 reported = -1;
    QObject::connect(&remover, &TSceneRemover::SceneUsedSpace, &remover, [&](qint64 total) { reported = total; },
                     Qt::DirectConnection);
    start = Stopwatch::now();
    remover.RunCycle();
    const double cycle = std::chrono::duration<double>(Stopwatch::now() - start).count();

    std::printf("cycle over %lld files (listed %lld, reported total %lld bytes)\n", static_cast<long long>(files),
                static_cast<long long>(listed), static_cast<long long>(reported));
    std::printf("  retention cycle: %.3f s, %.2f us per file\n", cycle, cycle * 1e6 / double(files));
    std::printf("  bare listing:    %.3f s, %.2f us per file (cycle/listing %.1f)\n", listing,
                listing * 1e6 / double(files), cycle / listing);
    QDir(camera).removeRecursively();
}

qint64 retentionCpuNanoseconds()
{
    qint64 sum = 0;
    for (const ProcessUsage::ThreadCpu &thread : ProcessUsage::Threads()) {
        if (thread.name == QLatin1String("TSceneRemover"))
            sum += thread.cpuNanoseconds;
    }
    return sum;
}

struct RecordingRun
{
    int cameras = 4;
    double seconds = 10;
    int fps = 25;
    int days = 0;
    int scenesADay = 0;
};

// The retention threads' processor time per recorded frame and camera, in milliseconds.
double recordingMeasure(const QString &parent, const QList<QByteArray> &clip, const RecordingRun &run,
                        qint64 *framesPerCamera, qint64 *filesPerCamera)
{
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<std::unique_ptr<TSceneRemover>> removers;
    std::vector<std::unique_ptr<TScene>> scenes;
    qint64 reports = 0;
    QObject receiver;
    *filesPerCamera = 2 + 2 * qint64(run.days) * run.scenesADay;
    for (int c = 0; c < run.cameras; ++c) {
        const QString camera = parent + QStringLiteral("/Cam%1/").arg(c);
        // Closed scenes of past days: made now, so that no age rule takes them.
        for (int d = 0; d < run.days; ++d) {
            const QString folder = camera + now.addDays(d - run.days).toString(QStringLiteral("yyyy-MM-dd/"));
            QDir().mkpath(folder);
            for (int s = 0; s < run.scenesADay; ++s) {
                const QString base = folder + QStringLiteral("%1-00-00 (000)").arg(s % 24, 2, 10, QLatin1Char('0'))
                    + (s >= 24 ? QString::number(s) : QString());
                QFile data(base + QStringLiteral(".dat"));
                data.open(QIODevice::WriteOnly);
                data.resize(1 << 20);
                QFile index(base + QStringLiteral(".idx"));
                index.open(QIODevice::WriteOnly);
                index.resize(16 << 10);
            }
        }
        const QString base = camera + now.toString(QStringLiteral("yyyy-MM-dd/hh-mm-ss (zzz)"));
        QDir().mkpath(QFileInfo(base).path());
        scenes.push_back(std::make_unique<TScene>(base + QStringLiteral(".dat"), base + QStringLiteral(".idx")));

        auto remover = std::make_unique<TSceneRemover>();
        remover->SetFolder(camera);
        allRulesOn(*remover);
        // As the camera control takes them: queued to the thread that owns it.
        QObject::connect(remover.get(), &TSceneRemover::SceneUsedSpace, &receiver, [&](qint64) { ++reports; });
        QObject::connect(remover.get(), &TSceneRemover::SceneDeleted, &receiver,
                         [](const QString &file, TSceneRemover::DeletionReason, bool) {
                             std::fprintf(stderr, "deleted %s: the benchmark's rules should delete nothing\n",
                                          qPrintable(file));
                         });
        remover->Start();
        removers.push_back(std::move(remover));
    }

    // Frames at the frame rate into every camera's scene; the warm-up second is not counted.
    const auto period = std::chrono::nanoseconds(1'000'000'000LL / qMax(1, run.fps));
    const qint64 warmUpTicks = run.fps;
    const qint64 ticks = warmUpTicks + qint64(run.seconds * run.fps);
    const Stopwatch::time_point start = Stopwatch::now();
    qint64 cpuStart = 0;
    for (qint64 tick = 0; tick < ticks; ++tick) {
        std::this_thread::sleep_until(start + tick * period);
        if (tick == warmUpTicks)
            cpuStart = retentionCpuNanoseconds();
        const QByteArray &jpeg = clip[qsizetype(tick % clip.size())];
        const QDateTime time = QDateTime::currentDateTime();
        for (const auto &scene : scenes)
            scene->WriteFrame(jpeg, time);
        QCoreApplication::processEvents();
    }
    const qint64 cpu = retentionCpuNanoseconds() - cpuStart;
    for (const auto &remover : removers)
        remover->Stop();
    removers.clear();
    scenes.clear();
    QCoreApplication::processEvents();
    for (int c = 0; c < run.cameras; ++c)
        QDir(parent + QStringLiteral("/Cam%1/").arg(c)).removeRecursively();
    if (reports == 0)
        std::fprintf(stderr, "no retention pass reported its total\n");
    *framesPerCamera = ticks - warmUpTicks;
    return double(cpu) / 1e6 / double(run.cameras) / double(*framesPerCamera);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const auto option = [&](const QString &name, const QString &fallback) {
        const qsizetype at = args.indexOf(name);
        if (at < 0 || at + 1 >= args.size())
            return fallback;
        const QString value = args.at(at + 1);
        args.remove(at, 2);
        return value;
    };
    const auto flag = [&](const QString &name) { return args.removeAll(name) > 0; };
    const bool cycleOnly = flag(QStringLiteral("--cycle-only"));
    const bool recordingOnly = flag(QStringLiteral("--recording-only"));
    RecordingRun run;
    run.cameras = qMax(1, option(QStringLiteral("--cameras"), QStringLiteral("4")).toInt());
    run.seconds = qMax(1.0, option(QStringLiteral("--seconds"), QStringLiteral("10")).toDouble());
    run.fps = qBound(1, option(QStringLiteral("--fps"), QStringLiteral("25")).toInt(), 100);
    const int days = qMax(0, option(QStringLiteral("--days"), QStringLiteral("7")).toInt());
    const int scenesADay = qMax(0, option(QStringLiteral("--scenes-a-day"), QStringLiteral("24")).toInt());
    const QSize size = parseSize(option(QStringLiteral("--size"), QStringLiteral("640x480")));
    ScratchFolder dir(args.value(0));
    if (!dir.isValid() || !dir.useAsRuntimeFolder()) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }

    if (!recordingOnly)
        cycleMeasure(dir.path());
    if (cycleOnly)
        return 0;

    if (!InitJpegCodec()) {
        std::fprintf(stderr, "no JPEG codec\n");
        return 1;
    }
    const QList<QByteArray> clip = MakeSyntheticClip(size.width(), size.height(), 50);
    if (clip.isEmpty()) {
        std::fprintf(stderr, "no clip of %dx%d\n", size.width(), size.height());
        return 1;
    }
    const double decode = decodeCostMs(clip, run.fps, qMin(run.seconds, 5.0), true);
    std::printf("recording %d cameras, %dx%d at %d fps (%lld KB a frame), %.0f s measured; bare decode %.3f ms a frame "
                "paced at %d fps\n",
                run.cameras, size.width(), size.height(), run.fps, static_cast<long long>(clip.first().size() / 1024),
                run.seconds, decode, run.fps);
    const RecordingRun runs[] = {run, RecordingRun{run.cameras, run.seconds, run.fps, days, scenesADay}};
    for (const RecordingRun &r : runs) {
        qint64 frames = 0, files = 0;
        const double perFrame = recordingMeasure(dir.path(), clip, r, &frames, &files);
        std::printf("  %lld files a camera (%d days of %d scenes): retention %.4f ms per frame and camera, %lld frames a "
                    "camera; retention / decode %.4f\n",
                    static_cast<long long>(files), r.days, r.scenesADay, perFrame, static_cast<long long>(frames),
                    decode > 0 ? perFrame / decode : 0.0);
    }
    return 0;
}
