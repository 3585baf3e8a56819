// camera_soak: 16 camera controls against fault-injecting cameras for a given time.
//
// The controls run in a child process (this program with --child) so that a crash is counted rather than
// ending the run; a crashed child is started again for the time left. The cameras run here, each hit
// by a fault every few seconds. At the end: crashes, resident memory of the controls' process, the
// longest time from a camera's return to its first new frame, and a check of every recorded scene: each
// frame one whole picture, byte for byte a frame the cameras sent, and every scene decoded by ffmpeg.
//
//   camera_soak [--cameras 16] [--seconds 600] [--seed 1] [--fps 10] [--size 320x240] [--view 320x240]
//               [--fault-gap 2000-6000] [--kinds cut,garbage,...] [--image-timeout-ms 2000] [--folder DIR]
#include "archive/SceneFiles.h"
#include "CameraRig.h"
#include "Clip.h"
#include "FaultCamera.h"
#include "image/JpegCodec.h"
#include "ProcessUsage.h"
#include "ReturnLatency.h"
#include "SceneCheck.h"
#include "ScratchFolder.h"
#include "TestJpeg.h"
#include "ui/IPCam2.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

using Clock = std::chrono::steady_clock;

// Carries a time from the child to the parent as a plain number. That works because the steady
// clock on Linux counts from one origin for all processes, so the parent can set the child's times
// against its own.
qint64 nanosecondsOf(Clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Reads "WxH". A missing or unreadable part counts as 0, and a size with a zero or negative side
// gives the fallback: "320" alone would be 320 by 0, so the fallback is used.
QSize parseSize(const QString &text, QSize fallback)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    const QSize size(parts.value(0).toInt(), parts.value(1).toInt());
    return size.isValid() && !size.isEmpty() ? size : fallback;
}

// Empty when the stored frame, without the comment the scene writer put in, is byte for byte the frame
// the fault cameras sent under its number.
QString sentFrameProblem(const QByteArray &stored, const QList<QByteArray> &clip)
{
    const QByteArray sent = scenetest::WithoutComment(stored);
    const int number = JpegNumber(sent);
    // Must come before the modulo below, where a negative number would give a negative index into
    // the clip.
    if (number < 0)
        return QStringLiteral("carries no frame number of the cameras");
    // The sent frame is not kept anywhere; it is built again from its number. The cameras repeat
    // their clip, so with 25 pictures frame 27 is picture 2 numbered 27. This needs
    // MakeNumberedJpeg to give the same bytes each time for the same input.
    if (sent != MakeNumberedJpeg(clip.at(number % clip.size()), number))
        return QStringLiteral("is not byte for byte frame %1 as the camera sent it").arg(number);
    return {};
}

// Totals of the ffmpeg check. Without ffprobe all counts stay 0, so a machine that lacks it does
// not fail the soak.
struct FfmpegCheck
{
    bool installed = false;
    qint64 scenes = 0, frames = 0, refused = 0;
};

// Each scene's data file decoded by ffmpeg's own decoder (ffprobe counting the frames it decodes): it
// must decode without an error exactly the frames the index lists.
FfmpegCheck decodeWithFfmpeg(const QList<SceneCheckResult> &scenes, QTextStream &out)
{
    FfmpegCheck result;
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    result.installed = !ffprobe.isEmpty();
    if (!result.installed)
        return result;
    for (const SceneCheckResult &scene : scenes) {
        // A scene with no indexed frame has nothing to decode and is left out of the scene count
        // too.
        if (scene.indexedFrames == 0)
            continue;
        QProcess probe;
        // The log level lets nothing but errors onto standard error, so text there means trouble.
        // The format is forced because the data file is read as a bare run of JPEG pictures, and
        // the csv form prints the count without a name before it.
        probe.start(ffprobe, {"-v", "error", "-f", "mjpeg", "-count_frames", "-select_streams", "v:0", "-show_entries",
                              "stream=nb_read_frames", "-of", "csv=p=0", scene.dataFileName});
        const bool finished = probe.waitForFinished(120'000);
        const QByteArray errors = probe.readAllStandardError().trimmed();
        // Output that is not a number becomes 0, which cannot match the index, because scenes with
        // 0 frames were skipped above.
        const qint64 decoded = probe.readAllStandardOutput().trimmed().toLongLong();
        ++result.scenes;
        result.frames += decoded;
        // An exit code of 0 is not enough: ffprobe can decode part of a file and still end
        // normally. The error text and the frame count have to agree as well.
        if (!finished || probe.exitCode() != 0 || !errors.isEmpty() || decoded != scene.indexedFrames) {
            ++result.refused;
            out << "  " << scene.dataFileName << ": ffmpeg decoded " << decoded << " of " << scene.indexedFrames
                << " frames" << (errors.isEmpty() ? QString() : QStringLiteral(": ") + QString::fromLocal8Bit(errors)) << "\n";
        }
    }
    return result;
}

// ---- the child: the camera controls -------------------------------------------------------------

int runChild(const QCommandLineParser &options)
{
    ScratchFolder::endWithParent();
    QStringList camFiles;
    CameraRig::Settings settings;
    settings.folder = options.value("folder");
    settings.viewSize = parseSize(options.value("view"), QSize(320, 240));
    settings.imageTimeOutMs = options.value("image-timeout-ms").toInt();
    settings.maxSceneDurationMinutes = 1;
    const QStringList ports = options.value("ports").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 0; i < ports.size(); ++i) {
        // Names run soak00, soak01 and so on, in the order of the ports. That order is what ties
        // camera i of the child's report to camera i of the parent.
        camFiles.append(CameraRig::WriteCamFile(settings, QStringLiteral("soak%1").arg(i, 2, 10, QLatin1Char('0')),
                                                quint16(ports[i].toUInt())));
        // Without its file a control would keep its built-in address, which is no camera of ours.
        if (camFiles.last().isEmpty()) {
            QTextStream(stderr) << "camera_soak: cannot write a camera file in " << settings.folder << "\n";
            return 2;
        }
    }
    // Exit code 2 here and above tells the parent that the set-up failed. It then gives up, where
    // a crash would make it start the child again.
    if (!InitJpegCodec()) {
        QTextStream(stderr) << "camera_soak: the JPEG codec cannot be loaded\n";
        return 2;
    }

    QFile report(options.value("report"));
    if (!report.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 2;
    // Declared before the rig, so it is destroyed after it: the delivery sink below holds a
    // reference to this stream. The file in turn outlives the stream, which writes out its
    // remaining text when it is destroyed.
    QTextStream out(&report);
    CameraRig rig(camFiles, settings.viewSize);
    rig.SetKeepDeliveries(true);
    // Every delivery goes into the report at once: the soak's own notes must not grow the memory it
    // measures.
    rig.SetDeliverySink([&out](int camera, const CameraRig::Delivery &d) {
        // Four fields separated by blanks: the mark, the camera, the frame number and the time.
        // readReport depends on this count and order.
        out << "d " << camera << ' ' << d.sequence << ' ' << nanosecondsOf(d.at) << '\n';
    });
    rig.ConnectAll();
    // Taken before the event loop runs, so it shows the process with its controls made but before
    // the load of the run.
    const qint64 residentAtStart = ProcessUsage::ResidentBytes();
    qint64 residentAfterMinute = -1;
    // Start-up costs are over after a minute, which makes this a better base for growth than the
    // start. A run that ends sooner leaves -1, and the parent falls back to the value from the
    // start.
    QTimer::singleShot(60'000, [&] { residentAfterMinute = ProcessUsage::ResidentBytes(); });
    QTimer::singleShot(int(options.value("seconds").toLongLong() * 1000), qApp, &QCoreApplication::quit);
    qApp->exec();
    // Measured before the controls disconnect, so that memory freed by the disconnection cannot
    // hide growth during the run.
    const qint64 residentAtEnd = ProcessUsage::ResidentBytes();
    rig.DisconnectAll();

    out << "rss " << residentAtStart << ' ' << residentAfterMinute << ' ' << residentAtEnd << '\n';
    out << "end " << nanosecondsOf(Clock::now()) << '\n';
    for (int i = 0; i < rig.Count(); ++i) {
        const TIPCam2 &cam = rig.Cam(i);
        // Seven fields with the mark, in the order readReport adds them up: delivered, dropped,
        // recorded, bad, reconnects.
        out << "camera " << i << ' ' << rig.Delivered(i) << ' ' << cam.DropFramesCount() << ' '
            << cam.RecordFramesCount() << ' ' << cam.BadFramesCount() << ' ' << cam.ReconnectCount() << '\n';
    }
    return 0;
}

// ---- the parent: cameras, children, report ------------------------------------------------------

struct ChildReport
{
    // -1 means not measured, and megabytes prints it as a dash.
    qint64 residentAtStart = -1, residentAfterMinute = -1, residentAtEnd = -1;
    qint64 delivered = 0, dropped = 0, recorded = 0, bad = 0, reconnects = 0;
};

// Sets the memory figures, adds to the counters and appends the deliveries. Lines are taken in
// file order, so each camera's frames stay in the order they arrived, as MeasureReturns requires.
bool readReport(const QString &path, ChildReport *report, std::vector<std::vector<CameraRig::Delivery>> *deliveries)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        const QList<QByteArray> f = file.readLine().trimmed().split(' ');
        // The number of fields is checked along with the mark, so a line cut short is skipped and
        // no missing field is read. The same holds for the other two kinds of line.
        if (f.value(0) == "rss" && f.size() == 4) {
            report->residentAtStart = f[1].toLongLong();
            report->residentAfterMinute = f[2].toLongLong();
            report->residentAtEnd = f[3].toLongLong();
        } else if (f.value(0) == "camera" && f.size() == 7) {
            report->delivered += f[2].toLongLong();
            report->dropped += f[3].toLongLong();
            report->recorded += f[4].toLongLong();
            report->bad += f[5].toLongLong();
            report->reconnects += f[6].toLongLong();
        } else if (f.value(0) == "d" && f.size() == 4) {
            const size_t camera = f[1].toULongLong();
            // The caller sizes the list to the number of cameras, and a number outside it is
            // dropped.
            if (camera < deliveries->size())
                (*deliveries)[camera].push_back(
                    {f[2].toLongLong(), Clock::time_point(std::chrono::nanoseconds(f[3].toLongLong()))});
        }
    }
    return true;
}

QString megabytes(qint64 bytes)
{
    return bytes < 0 ? QStringLiteral("-") : QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + " MB";
}

int runParent(const QCommandLineParser &options)
{
    QTextStream out(stdout);
    // Values out of range are pulled to the nearest limit, and text that is no number counts as 0:
    // "--cameras x" runs one camera, "--seconds 0" runs five seconds.
    const int count = qBound(1, options.value("cameras").toInt(), 64);
    const qint64 seconds = qMax<qint64>(5, options.value("seconds").toLongLong());
    const int imageTimeOutMs = qMax(1000, options.value("image-timeout-ms").toInt());

    // Removed at the end, also when the soak is interrupted; the controls' INI locks go there too.
    ScratchFolder temporary;
    temporary.useAsRuntimeFolder();
    // A folder given by the user is used in place of the temporary one, so its scenes and reports
    // lie outside what is removed at the end.
    const QString folder = options.isSet("folder") ? options.value("folder") : temporary.path();
    QDir().mkpath(folder);
    // The scene check decodes every frame; the codec's start-up record goes into the soak's folder.
    qputenv("SUITE_EXE_DIR", QFile::encodeName(folder));
    if (!InitJpegCodec()) {
        out << "camera_soak: the JPEG codec cannot be loaded\n";
        return 2;
    }

    FaultCamera::Options cameraOptions;
    const QSize size = parseSize(options.value("size"), QSize(320, 240));
    cameraOptions.clip = MakeSyntheticClip(size.width(), size.height(), 25);
    cameraOptions.framesPerSecond = qBound(1, options.value("fps").toInt(), 100);
    cameraOptions.faults = true;
    if (!FaultCamera::ParseKinds(options.value("kinds"), &cameraOptions.kinds)) {
        out << "camera_soak: unknown fault in --kinds\n";
        return 2;
    }
    const QStringList gap = options.value("fault-gap").split(QLatin1Char('-'));
    cameraOptions.minFaultGapMs = gap.value(0).toInt();
    // A single number serves as both ends: "3000" gives a gap of exactly 3000 ms, "2000-6000" a
    // range.
    cameraOptions.maxFaultGapMs = gap.value(1, gap.value(0)).toInt();
    // Longer than the control's image time-out, so the control notices; the reader's own receive
    // time-out is longer still, so the stream itself survives the stall.
    cameraOptions.stallMs = imageTimeOutMs + 1000;
    cameraOptions.refuseMs = 1500;
    std::vector<std::unique_ptr<FaultCamera>> cameras;
    QStringList ports;
    for (int i = 0; i < count; ++i) {
        FaultCamera::Options own = cameraOptions;
        // Each camera gets its own seed, so the faults do not strike all of them in step, and the
        // same --seed gives the same seeds again. Seed 1 gives camera 3 the seed 1003; with at
        // most 64 cameras the blocks of neighbouring seeds do not overlap.
        own.seed = options.value("seed").toUInt() * 1000 + quint32(i);
        cameras.push_back(std::make_unique<FaultCamera>(own));
        if (!cameras.back()->start()) {
            out << "camera_soak: no port for camera " << i << "\n";
            return 2;
        }
        // The port is read after the start has succeeded. The list keeps the order of the cameras,
        // and the child numbers its controls by it.
        ports.append(QString::number(cameras.back()->port()));
    }
    // SoakInterruptTest finds the folder by the " s, in " at the end of this line, so changing the
    // wording means changing that test.
    out << "camera_soak: " << count << " cameras " << size.width() << "x" << size.height() << " at "
        << cameraOptions.framesPerSecond << " fps, a fault every " << cameraOptions.minFaultGapMs << "-"
        << cameraOptions.maxFaultGapMs << " ms, " << seconds << " s, in " << folder << "\n";
    // Standard output may be a pipe, and the text would then wait in the buffer for the whole run
    // while a reader needs the folder now.
    out.flush();

    // The controls' process; started again after a crash for the time left.
    int crashes = 0;
    ChildReport report;
    std::vector<std::vector<CameraRig::Delivery>> deliveries(static_cast<size_t>(count));
    const Clock::time_point runStart = Clock::now();
    Clock::time_point runEnd = runStart;
    // Goes round again after a crash alone. A clean run leaves at the bottom, a failed set-up
    // returns, and the check of the time left ends a series of crashes.
    for (int run = 0;; ++run) {
        // The time used is cut to whole seconds: a crash after 200.7 s of 600 leaves 400. With
        // less than 3 s left a new child would hardly get started, so none is.
        const qint64 left = seconds - std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - runStart).count();
        if (left < 3)
            break;
        // One file per run, because the child empties its report when it opens it.
        const QString reportPath = QDir(folder).filePath(QStringLiteral("soak-report-%1.txt").arg(run));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SUITE_EXE_DIR", folder);
        // The controls are widgets and need a display platform. A choice already in the
        // environment is kept, so the soak can also be watched on a real display.
        if (!environment.contains("QT_QPA_PLATFORM"))
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--child", "--ports", ports.join(','), "--seconds", QString::number(left), "--folder", folder,
                     "--report", reportPath, "--view", options.value("view"), "--image-timeout-ms",
                     QString::number(imageTimeOutMs)});
        const ScratchFolder::RunProcess running(child.processId());
        // Two minutes beyond the run time allow for starting and closing. The wait blocks this
        // thread without running an event loop, so the cameras must not depend on one here.
        child.waitForFinished(int(left + 120) * 1000);
        runEnd = Clock::now();
        // A child still running after the allowance counts as crashed too, so a hang fails the
        // soak. The kill is for that case and does nothing to a process that has already ended.
        if (child.exitStatus() == QProcess::CrashExit || child.state() != QProcess::NotRunning) {
            ++crashes;
            child.kill();
            child.waitForFinished();
            out << "camera_soak: the controls' process crashed (run " << run << "); starting it again\n";
            continue;
        }
        // Starting again would most likely meet the same obstacle, so a failed set-up ends the
        // whole soak with code 2.
        if (child.exitCode() != 0) {
            out << "camera_soak: the controls' process failed with exit code " << child.exitCode() << "\n";
            return 2;
        }
        ChildReport part;
        readReport(reportPath, &part, &deliveries);
        // Memory belongs to one process, so these figures are replaced and not added, unlike the
        // counters below.
        report.residentAtStart = part.residentAtStart;
        report.residentAfterMinute = part.residentAfterMinute;
        report.residentAtEnd = part.residentAtEnd;
        report.delivered += part.delivered;
        report.dropped += part.dropped;
        report.recorded += part.recorded;
        report.bad += part.bad;
        report.reconnects += part.reconnects;
        break;
    }

    QList<QList<FaultCamera::Event>> events;
    qint64 offered = 0, sent = 0;
    for (const auto &camera : cameras) {
        // Stopped before its events and counters are read, so they are final. The events are
        // appended in camera order and match deliveries index by index.
        camera->stop();
        events.append(camera->events());
        offered += camera->framesOffered();
        sent += camera->framesSent();
    }
    // A camera needs the reader's reconnect pause and a frame interval after its return.
    const ReturnLatencies returns = MeasureReturns(events, deliveries, runEnd, 5000);

    SceneCheckOptions check;
    // Every recorded frame must be, byte for byte, the frame a camera sent under its number.
    qint64 framesCompared = 0, framesDiffering = 0;
    // Called back by CheckSceneTree for stored frames; a text that is not empty describes what is
    // wrong with the frame. The lambda refers to the counters and the clip by reference, so check
    // must not be used after they are gone.
    check.checkFrame = [&](const QString &, const QByteArray &stored) {
        ++framesCompared;
        const QString problem = sentFrameProblem(stored, cameraOptions.clip);
        framesDiffering += problem.isEmpty() ? 0 : 1;
        return problem;
    };
    // The child has ended by now, so no scene is still being written while it is read.
    const QList<SceneCheckResult> scenes = CheckSceneTree(QDir(folder).filePath("storage"), check);
    const FfmpegCheck ffmpeg = decodeWithFfmpeg(scenes, out);
    int broken = 0;
    qint64 sceneFrames = 0, tailBytes = 0;
    for (const SceneCheckResult &scene : scenes) {
        sceneFrames += scene.indexedFrames;
        tailBytes += scene.tailBytes;
        if (scene.IsWhole())
            continue;
        ++broken;
        for (const QString &problem : scene.problems)
            out << "  " << scene.dataFileName << ": " << problem << "\n";
    }

    // Indexed by the fault's enum value, so the values must run from 0 to kFaultKinds - 1. The
    // empty braces set all counts to 0.
    int faultsByKind[FaultCamera::kFaultKinds] = {};
    for (const auto &list : events)
        for (const FaultCamera::Event &event : list)
            ++faultsByKind[int(event.fault)];
    out << "faults:";
    for (int k = 0; k < FaultCamera::kFaultKinds; ++k)
        out << " " << FaultCamera::FaultName(FaultCamera::Fault(k)) << " " << faultsByKind[k] << (k + 1 < FaultCamera::kFaultKinds ? "," : "\n");
    // One reconnect per camera is taken off before the rest is shown as image time-outs: 20
    // reconnects with 16 cameras print 4. The floor of 0 keeps a short or failed run from printing
    // a negative number.
    out << "frames: sent " << sent << " of " << offered << " offered, delivered " << report.delivered << ", dropped "
        << report.dropped << ", recorded " << report.recorded << ", bad " << report.bad << ", image time-outs "
        << qMax<qint64>(0, report.reconnects - count) << "\n";
    out << "crashes: " << crashes << "\n";
    // The first-minute figure is preferred, and the start is used when the run was too short to
    // have one. A base of 100 MB and an end of 110 MB print a growth of 10.0 %.
    const qint64 growthBase = report.residentAfterMinute > 0 ? report.residentAfterMinute : report.residentAtStart;
    out << "resident memory: start " << megabytes(report.residentAtStart) << ", after the first minute "
        << megabytes(report.residentAfterMinute) << ", end " << megabytes(report.residentAtEnd);
    // Leaves the growth out when a figure is missing, which also keeps the division away from a
    // base of 0.
    if (growthBase > 0 && report.residentAtEnd > 0)
        out << ", growth " << QString::number(100.0 * double(report.residentAtEnd - growthBase) / double(growthBase), 'f', 1)
            << " % since " << (report.residentAfterMinute > 0 ? "the first minute" : "the start");
    out << "\n";
    out << "returns: " << returns.returns.size() << ", longest to a new frame " << returns.LongestMs() << " ms, over 2 s "
        << returns.Over(2000) << ", without a new frame " << returns.Missing() << " (" << returns.tooLate
        << " too near the end to tell)\n";
    out << "scenes: " << scenes.size() << " with " << sceneFrames << " frames, " << broken << " not whole, "
        << tailBytes << " bytes after last indexed frames\n";
    out << "recorded frames compared with the frames sent: " << framesCompared << ", differing " << framesDiffering
        << "\n";
    if (ffmpeg.installed)
        out << "ffmpeg: " << ffmpeg.scenes << " scenes decoded, " << ffmpeg.frames << " frames, " << ffmpeg.refused
            << " scenes refused or miscounted\n";
    else
        out << "ffmpeg: ffprobe is not installed; scenes not decoded by it\n";
    // Memory growth, slow returns and returns too near the end are printed but do not decide the
    // result. Exit code 1 means the soak ran and failed, 2 that it could not be carried out.
    const bool passed = crashes == 0 && broken == 0 && returns.Missing() == 0 && ffmpeg.refused == 0;
    out << (passed ? "soak: passed\n" : "soak: FAILED\n");
    return passed ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Looked for by hand because the kind of application object depends on it, and the parser
    // below needs that object to exist already.
    const bool child = std::any_of(argv + 1, argv + argc, [](const char *a) { return QByteArray(a) == "--child"; });
    std::unique_ptr<QCoreApplication> app;
    // The child shows widgets and needs QApplication. The parent uses no windows and gets the core
    // object, so it runs without a display.
    if (child)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"cameras", "Cameras.", "N", "16"});
    options.addOption({"seconds", "Run time.", "N", "600"});
    options.addOption({"seed", "Seed of the faults.", "S", "1"});
    options.addOption({"fps", "Frames per second of each camera.", "N", "10"});
    options.addOption({"size", "Picture size of the cameras.", "WxH", "320x240"});
    options.addOption({"view", "Size of each control.", "WxH", "320x240"});
    options.addOption({"fault-gap", "Milliseconds between faults of a camera.", "MIN-MAX", "2000-6000"});
    // Has no default value, so an unused option reaches ParseKinds as an empty string.
    options.addOption({"kinds", "Faults to pick from (cut,garbage,oversize,stall,refuse,error; default all).", "list"});
    options.addOption({"image-timeout-ms", "The controls' image time-out.", "ms", "2000"});
    // Has no default either: runParent asks whether it was set in order to choose between this
    // folder and the temporary one.
    options.addOption({"folder", "Where camera files and scenes go (default: a temporary folder).", "DIR"});
    options.addOption({"child", "Run the camera controls (used by the soak itself)."});
    // This option and the next are filled in by runParent when it starts the child; their names
    // must match the arguments listed there.
    options.addOption({"ports", "Camera ports (child).", "list"});
    options.addOption({"report", "Report file (child).", "file"});
    // Ends the program itself after --help or an unknown option, so the code below sees arguments
    // that were understood.
    options.process(*app);
    return child ? runChild(options) : runParent(options);
}
