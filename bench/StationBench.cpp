// bench_station: the orbsen program itself with many cameras on one full-screen screen, recording
// every frame, against the bare decode of the same clip.
//
// Runs K fault-free cameras playing a clip (in this process; their cost is not the station's), writes
// a sample installation (samplecfg) with one view of K containers in a grid on one full-screen screen,
// and starts orbsen as a child on the current display. After a warm-up it measures orbsen's processor
// time (user + system, /proc/PID/stat) per frame the cameras sent, then stops the cameras, ends orbsen
// with SIGTERM and checks every recorded scene. Printed: the processor time per frame, the same clip's
// bare full-size TurboJPEG decode paced at the frame rate (measured in the same run) and their ratio;
// frames offered, sent, recorded and lost (offered - sent: skipped because orbsen had not taken the
// previous frame; sent - recorded). The goal is no frame lost.
//
//   bench_station [--cameras 16] [--fps 25] [--grid 4x4] [--container 480x270] [--seconds 30]
//                 [--clip FILE | --size 1920x1080]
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

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <memory>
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
    const QSize container = parseSize(options.value("container"));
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
    config.recording = true;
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

    const qint64 cpuBefore = ProcessUsage::ProcessCpuMicroseconds(pid);
    const qint64 sentBefore = cameras.sent();
    QElapsedTimer window;
    window.start();
    runEvents(int(seconds * 1000));
    const qint64 cpuAfter = ProcessUsage::ProcessCpuMicroseconds(pid);
    const qint64 sentAfter = cameras.sent();
    const double windowSeconds = double(window.elapsed()) / 1000.0;
    if (cpuBefore < 0 || cpuAfter < 0)
        return fail(QStringLiteral("orbsen's processor time cannot be read"));

    // The cameras stop first, so that every frame they sent is in before the station ends.
    for (const auto &camera : cameras.list)
        camera->stop();
    runEvents(2000);
    ::kill(pid_t(pid), SIGTERM);
    if (!station.waitForFinished(60'000))
        return fail(QStringLiteral("orbsen did not end within a minute of SIGTERM"));

    qint64 recorded = 0, tailBytes = 0;
    int scenes = 0, broken = 0;
    for (const SceneCheckResult &scene : CheckSceneTree(QDir(scratch.path()).filePath(QStringLiteral("storage")))) {
        ++scenes;
        recorded += scene.indexedFrames;
        tailBytes += scene.tailBytes;
        if (!scene.IsWhole())
            ++broken;
    }

    const qint64 offered = cameras.offered();
    const qint64 sent = cameras.sent();
    const qint64 measured = sentAfter - sentBefore;
    const double cpuMsPerFrame = measured > 0 ? double(cpuAfter - cpuBefore) / 1000.0 / double(measured) : 0;
    const double pacedDecodeMs = decodeCostMs(clip, framesPerSecond, qMin(seconds, 10.0), true);

    QTextStream &o = benchOut();
    o << "orbsen: " << count << " cameras, " << clipWidth << "x" << clipHeight << " at " << framesPerSecond << " fps ("
      << (clipBytes / clip.size() / 1024) << " KB a frame), one full-screen screen of " << grid.width() << "x"
      << grid.height() << " containers of " << container.width() << "x" << container.height()
      << ", live video and recording, " << QString::number(windowSeconds, 'f', 1) << " s measured\n";
    o << "  cpu per frame: " << QString::number(cpuMsPerFrame, 'f', 2) << " ms (orbsen, user + system, "
      << measured << " frames; " << QString::number(double(cpuAfter - cpuBefore) / 1e6 / windowSeconds * 100, 'f', 0)
      << " % of one core)\n";
    o << "  bare full-size decode per frame: " << QString::number(pacedDecodeMs, 'f', 2) << " ms paced at "
      << framesPerSecond << " fps\n";
    o << "  ratio: " << QString::number(pacedDecodeMs > 0 ? cpuMsPerFrame / pacedDecodeMs : 0, 'f', 2) << "\n";
    o << "  frames over the whole run: offered " << offered << ", sent " << sent << ", recorded " << recorded
      << "; lost " << offered - sent << " (offered - sent) + " << sent - recorded << " (sent - recorded)\n";
    o << "  scenes " << scenes << ", not whole " << broken << ", tail bytes " << tailBytes << "; orbsen ended with "
      << (station.exitStatus() == QProcess::NormalExit ? QString::number(station.exitCode()) : QStringLiteral("a crash"))
      << "\n";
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
    options.addOption({"container", "Size of each container.", "WxH", "480x270"});
    options.addOption({"seconds", "Measured time.", "T", "30"});
    options.addOption({"clip", "A recorded clip to play: a scene (.dat) or a file of JPEGs.", "file"});
    options.addOption({"size", "Picture size of the made-up clip.", "WxH", "1920x1080"});
    options.process(app);
    return run(options);
}
