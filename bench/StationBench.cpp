// bench_station: the orbsen program itself with many cameras on one full-screen screen, recording
// every frame (or not), against the bare decode of the same clip.
//
// Runs K fault-free cameras playing a clip (in this process; their cost is not the station's), writes
// a sample installation (samplecfg) with one view of K containers in a grid on one full-screen screen,
// and starts orbsen as a child on the current display. After a warm-up it measures orbsen's processor
// time (user + system, /proc/PID/stat) per frame the cameras sent and how long the cameras' frames
// waited for orbsen's GUI thread (its log of hand-off waits), then stops the cameras, ends orbsen with
// SIGTERM and checks every recorded scene on every core, reading each frame's number. Printed: the
// processor time per frame, the same clip's bare full-size TurboJPEG decode paced at the frame rate
// (measured in the same run) and their ratio; the hand-off waits; frames lost by cause: skipped by the
// cameras (offered - sent: orbsen had not taken the previous frame) and sent but not recorded (each
// camera's numbers missing from its scenes); the rate the scenes were written at beside a plain
// sequential write of the same disk. The goal is no frame lost.
//
//   bench_station [--cameras 16] [--fps 25] [--grid 4x4] [--container fill|WxH] [--seconds 30]
//                 [--clip FILE | --size 1920x1080] [--no-recording] [--motion]
//
// Without a desktop, on a virtual X server of the screen's size:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build-rel/bin/bench_station --cameras 16 --fps 25 --grid 4x4 --seconds 30
#include "BenchDecode.h"
#include "BenchRun.h"
#include "Clip.h"
#include "FaultCamera.h"
#include "image/JpegCodec.h"
#include "ProcessUsage.h"
#include "SampleConfig.h"
#include "SceneCheck.h"
#include "ScratchFolder.h"
#include "stream/HandOffWaits.h"
#include "TestJpeg.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QEventLoop>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

int fail(const QString &reason)
{
    benchOut() << "bench: " << reason << "\n";
    benchOut().flush();
    return 2;
}

struct Cameras
{
    std::vector<std::unique_ptr<FaultCamera>> list;

    qint64 offered() const
    {
        qint64 total = 0;
        for (const auto &camera : list)
            total += camera->framesOffered();
        return total;
    }
    qint64 sent() const
    {
        qint64 total = 0;
        for (const auto &camera : list)
            total += camera->framesSent();
        return total;
    }
    // Every camera has a client and sends it frames.
    bool allServing() const
    {
        for (const auto &camera : list) {
            if (camera->connectionCount() == 0 || camera->framesSent() == 0)
                return false;
        }
        return true;
    }
};

// The bytes of every file below the folder.
qint64 folderBytes(const QString &folder)
{
    qint64 total = 0;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll().split(' ').value(0));
}

// A plain sequential write of the same disk: 1 MiB at a time, made durable at the end; MB/s.
double plainWriteRate(const QString &folder, qint64 bytes)
{
    QFile file(QDir(folder).filePath(QStringLiteral("plain-write")));
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    const QByteArray block(1024 * 1024, 'x');
    QElapsedTimer timer;
    timer.start();
    for (qint64 written = 0; written < bytes; written += block.size()) {
        if (file.write(block) != block.size())
            return 0;
    }
    file.flush();
    ::fdatasync(file.handle());
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    file.remove();
    return seconds > 0 ? double(bytes) / 1e6 / seconds : 0;
}

// The number a fault camera gave a stored frame: the camera's own comment follows the scene's; -1 when
// it has none.
qint64 storedFrameNumber(const QByteArray &head)
{
    if (head.size() < 6 || uchar(head.at(2)) != 0xFF || uchar(head.at(3)) != 0xFE)
        return -1;
    const int sceneComment = (uchar(head.at(4)) << 8) | uchar(head.at(5));
    return JpegNumber(head.left(2) + head.mid(4 + sceneComment));
}

// The hand-off waits orbsen logged while the window lasted (see HandOffWaits::StartLog).
HandOffWaits::Figures windowWaits(const QString &logFile, qint64 fromMs, qint64 toMs)
{
    QFile log(logFile);
    HandOffWaits::Figures first, last;
    bool any = false;
    qint64 longest = 0;
    if (log.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : log.readAll().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() != 3 + HandOffWaits::kClasses + 1 || f[0] != "waits")
                continue;
            const qint64 at = f[1].toLongLong();
            HandOffWaits::Figures figures;
            for (int i = 0; i < HandOffWaits::kClasses; ++i)
                figures.counts[size_t(i)] = f[2 + i].toLongLong();
            figures.longestUs = f[2 + HandOffWaits::kClasses].toLongLong();
            figures.totalUs = f[3 + HandOffWaits::kClasses].toLongLong();
            if (at <= fromMs) {
                first = figures;
                continue;
            }
            // The line a moment after the window still holds its last second.
            longest = qMax(longest, figures.longestUs);
            last = figures;
            any = true;
            if (at > toMs)
                break;
        }
    }
    HandOffWaits::Figures window;
    if (!any)
        return window;
    for (int i = 0; i < HandOffWaits::kClasses; ++i)
        window.counts[size_t(i)] = last.counts[size_t(i)] - first.counts[size_t(i)];
    window.longestUs = longest;
    window.totalUs = last.totalUs - first.totalUs;
    return window;
}

int run(const QCommandLineParser &options)
{
    ScratchFolder scratch;
    // The station's single-instance socket and INI locks stay in the run's folder: a station the user
    // runs is another instance.
    if (!scratch.isValid() || !scratch.useAsRuntimeFolder())
        return fail(QStringLiteral("no temporary folder"));
    if (!InitJpegCodec())
        return fail(QStringLiteral("the JPEG codec cannot be loaded"));
    const int count = qBound(1, options.value("cameras").toInt(), kMaxSampleCameras);
    const int framesPerSecond = qBound(1, options.value("fps").toInt(), 100);
    const double seconds = qMax(2.0, options.value("seconds").toDouble());
    const QSize grid = parseSize(options.value("grid"));
    // By default the grid fills a 1920x1080 screen.
    const QSize container = options.value("container") == QLatin1String("fill")
        ? QSize(1920 / qMax(1, grid.width()), 1080 / qMax(1, grid.height()))
        : parseSize(options.value("container"));
    if (grid.width() < 1 || grid.height() < 1 || grid.width() * grid.height() < count)
        return fail(QStringLiteral("the grid holds fewer containers than there are cameras"));

    QList<QByteArray> clip;
    if (options.isSet("clip")) {
        QString error;
        clip = LoadClip(options.value("clip"), &error);
        if (clip.isEmpty())
            return fail(error);
    } else {
        const QSize size = parseSize(options.value("size"));
        clip = MakeSyntheticClip(size.width(), size.height(), 50);
        if (clip.isEmpty())
            return fail(QStringLiteral("bad --size"));
    }
    int clipWidth = 0, clipHeight = 0;
    ReadJpegSize(reinterpret_cast<const uchar *>(clip[0].constData()), clip[0].size(), &clipWidth, &clipHeight);
    qint64 clipBytes = 0;
    for (const QByteArray &jpeg : clip)
        clipBytes += jpeg.size();

    Cameras cameras;
    SampleConfig config;
    config.folder = scratch.path();
    config.columns = grid.width();
    config.containerSize = container;
    config.fullScreen = true;
    config.recording = !options.isSet("no-recording");
    config.motionDetection = options.isSet("motion");
    for (int i = 0; i < count; ++i) {
        FaultCamera::Options cameraOptions;
        cameraOptions.clip = clip;
        cameraOptions.framesPerSecond = framesPerSecond;
        cameras.list.push_back(std::make_unique<FaultCamera>(cameraOptions));
        if (!cameras.list.back()->start())
            return fail(QStringLiteral("camera %1 cannot listen").arg(i));
        config.ports.append(cameras.list.back()->port());
    }
    QString error;
    if (!WriteSampleConfig(config, &error))
        return fail(error);

    QProcess station;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SUITE_EXE_DIR"), scratch.path());
    const QString handOffLog = QDir(scratch.path()).filePath(QStringLiteral("hand-off-waits.log"));
    environment.insert(QStringLiteral("SUITE_HANDOFF_LOG"), handOffLog);
    station.setProcessEnvironment(environment);
    station.setProcessChannelMode(QProcess::ForwardedChannels);
    station.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("orbsen")), QStringList());
    if (!station.waitForStarted(30'000))
        return fail(QStringLiteral("orbsen does not start: ") + station.errorString());
    const ScratchFolder::RunProcess running(station.processId());
    const qint64 pid = station.processId();

    // The splash, the screen and the cameras' connections; then a warm-up (buffers, scenes).
    QDeadlineTimer connected(60'000);
    while (!cameras.allServing()) {
        if (connected.hasExpired() || station.state() != QProcess::Running)
            return fail(QStringLiteral("orbsen did not connect to every camera"));
        runEvents(100);
    }
    runEvents(3000);

    const QString storage = QDir(scratch.path()).filePath(QStringLiteral("storage"));
    const QString loadBefore = loadAverage();
    const qint64 storedBefore = folderBytes(storage);
    const qint64 windowStartMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 cpuBefore = ProcessUsage::ProcessCpuMicroseconds(pid);
    const QList<ProcessUsage::ThreadCpu> threadsBefore = ProcessUsage::Threads(pid);
    const qint64 sentBefore = cameras.sent();
    QElapsedTimer window;
    window.start();
    runEvents(int(seconds * 1000));
    const qint64 cpuAfter = ProcessUsage::ProcessCpuMicroseconds(pid);
    const std::map<QString, qint64> threadTimes = threadTimeByName(threadTimeBetween(threadsBefore, ProcessUsage::Threads(pid)), int(pid));
    const qint64 sentAfter = cameras.sent();
    const double windowSeconds = double(window.elapsed()) / 1000.0;
    const qint64 windowEndMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 storedAfter = folderBytes(storage);
    const QString loadAfter = loadAverage();
    // The log's line for the window's last second.
    runEvents(1500);
    const HandOffWaits::Figures waits = windowWaits(handOffLog, windowStartMs, windowEndMs);
    if (cpuBefore < 0 || cpuAfter < 0)
        return fail(QStringLiteral("orbsen's processor time cannot be read"));

    // The cameras stop first, so that every frame they sent is in before the station ends.
    for (const auto &camera : cameras.list)
        camera->stop();
    runEvents(2000);
    ::kill(pid_t(pid), SIGTERM);
    if (!station.waitForFinished(60'000))
        return fail(QStringLiteral("orbsen did not end within a minute of SIGTERM"));

    // Every scene checked, on every core, and each camera's frames told apart by their numbers.
    QElapsedTimer checking;
    checking.start();
    SceneCheckOptions check;
    check.threads = QThread::idealThreadCount();
    // A scene lies in its camera's folder, named as the sample names the cameras.
    QHash<QString, int> cameraOfFolder;
    for (int i = 0; i < count; ++i)
        cameraOfFolder.insert(SampleCameraName(i), i);
    std::vector<std::vector<qint64>> numbers(size_t(cameras.list.size()));
    std::mutex numbersLock;
    check.checkFrame = [&](const QString &dataFileName, const QByteArray &frame) {
        const int camera = cameraOfFolder.value(QDir(storage).relativeFilePath(dataFileName).section(QLatin1Char('/'), 0, 0), -1);
        if (camera >= 0) {
            const qint64 number = storedFrameNumber(frame);
            const std::lock_guard lock(numbersLock);
            numbers[size_t(camera)].push_back(number);
        }
        return QString();
    };
    qint64 recorded = 0, tailBytes = 0;
    int scenes = 0, broken = 0;
    for (const SceneCheckResult &scene : CheckSceneTree(storage, check)) {
        ++scenes;
        recorded += scene.indexedFrames;
        tailBytes += scene.tailBytes;
        if (!scene.IsWhole())
            ++broken;
    }
    const double checkSeconds = double(checking.elapsed()) / 1000.0;
    qint64 notRecorded = 0, recordedTwice = 0, foreign = 0;
    for (int i = 0; i < count; ++i) {
        std::vector<qint64> &found = numbers[size_t(i)];
        std::sort(found.begin(), found.end());
        const qint64 sentByCamera = cameras.list[size_t(i)]->framesSent();
        const auto inRange = [&](qint64 n) { return n >= 0 && n < sentByCamera; };
        const qint64 all = qint64(found.size());
        found.erase(std::remove_if(found.begin(), found.end(), [&](qint64 n) { return !inRange(n); }), found.end());
        foreign += all - qint64(found.size());
        const qint64 unique = qint64(std::unique(found.begin(), found.end()) - found.begin());
        recordedTwice += qint64(found.size()) - unique;
        notRecorded += sentByCamera - unique;
    }
    const double plainMBs = plainWriteRate(scratch.path(), 512LL * 1024 * 1024);

    const qint64 offered = cameras.offered();
    const qint64 sent = cameras.sent();
    const qint64 measured = sentAfter - sentBefore;
    const double cpuMsPerFrame = measured > 0 ? double(cpuAfter - cpuBefore) / 1000.0 / double(measured) : 0;
    const double pacedDecodeMs = decodeCostMs(clip, framesPerSecond, qMin(seconds, 10.0), true);

    const double needMBs = double(clipBytes) / double(clip.size()) * framesPerSecond * count / 1e6;
    QTextStream &o = benchOut();
    o << "orbsen: " << count << " cameras, " << clipWidth << "x" << clipHeight << " at " << framesPerSecond << " fps ("
      << (clipBytes / clip.size() / 1024) << " KB a frame), one full-screen screen of " << grid.width() << "x"
      << grid.height() << " containers of " << container.width() << "x" << container.height() << ", live video"
      << (config.motionDetection ? ", motion detection" : "") << (config.recording ? ", recording every frame" : ", no recording")
      << ", " << QString::number(windowSeconds, 'f', 1) << " s measured; load average " << loadBefore << " before, "
      << loadAfter << " after\n";
    o << "  cpu per frame: " << QString::number(cpuMsPerFrame, 'f', 2) << " ms (orbsen, user + system, "
      << measured << " frames; " << QString::number(double(cpuAfter - cpuBefore) / 1e6 / windowSeconds, 'f', 2)
      << " cores)\n";
    printThreadTimes(o, QStringLiteral("frame"), threadTimes, measured);
    o << "  bare full-size decode per frame: " << QString::number(pacedDecodeMs, 'f', 2) << " ms paced at "
      << framesPerSecond << " fps\n";
    o << "  ratio: " << QString::number(pacedDecodeMs > 0 ? cpuMsPerFrame / pacedDecodeMs : 0, 'f', 2) << "\n";
    printHandOffWaits(o, waits);
    o << "  frames over the whole run: offered " << offered << ", sent " << sent << ", recorded " << recorded << "\n";
    o << "  lost: " << offered - sent << " skipped by the cameras (offered - sent), ";
    if (config.recording)
        o << notRecorded << " sent but not recorded (numbers missing from the scenes); " << recordedTwice
          << " recorded twice, " << foreign << " not sent\n";
    else
        o << "recording off\n";
    o << "  scenes " << scenes << ", not whole " << broken << ", tail bytes " << tailBytes << ", checked in "
      << QString::number(checkSeconds, 'f', 1) << " s on " << check.threads << " threads; orbsen ended with "
      << (station.exitStatus() == QProcess::NormalExit ? QString::number(station.exitCode()) : QStringLiteral("a crash"))
      << "\n";
    o << "  disk: scenes written at " << QString::number(double(storedAfter - storedBefore) / 1e6 / windowSeconds, 'f', 0)
      << " MB/s while measured (recording every frame needs " << QString::number(needMBs, 'f', 0)
      << " MB/s); a plain sequential write of the same disk: " << QString::number(plainMBs, 'f', 0) << " MB/s\n";
    o.flush();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"cameras", "Number of cameras.", "K", "16"});
    options.addOption({"fps", "Frames per second of each camera.", "N", "25"});
    options.addOption({"grid", "Containers of the view, columns x rows.", "CxR", "4x4"});
    options.addOption({"container", "Size of each container (fill: the grid fills a 1920x1080 screen).", "WxH", "fill"});
    options.addOption({"seconds", "Measured time.", "T", "30"});
    options.addOption({"clip", "A recorded clip to play: a scene (.dat) or a file of JPEGs.", "file"});
    options.addOption({"size", "Picture size of the made-up clip.", "WxH", "1920x1080"});
    options.addOption({"no-recording", "The cameras record nothing."});
    options.addOption({"motion", "The cameras' motion detectors run."});
    options.process(app);
    return run(options);
}
