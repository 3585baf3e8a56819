// bench_camera_pipeline: K real camera controls (offscreen windows, live video, motion detection and
// recording on, scenes in a temporary folder) against cameras on 127.0.0.1 for T seconds.
//
// The cameras are the faultcam program (in a process of its own, so that this process's processor time is
// the pipeline's alone) playing a clip at a frame rate, or real cameras given as camera files. Printed
// per run: frames offered, delivered, dropped and lost, counted over the frames the cameras numbered
// within the measuring window, and frames recorded; processor time per delivered frame of
// the whole process; the same clip's bare TurboJPEG full-size decode per frame, paced at the camera's
// frame rate like the pipeline, measured in the same run, and the ratio of the two; the busiest
// thread's share of one core; peak resident memory and the memory each camera costs beyond its
// pre-alarm buffer.
//
//   bench_camera_pipeline [--cameras K | --sweep 1,2,4,8,...] [--size 1920x1080 | --clip FILE] [--fps 25]
//                         [--view full|WxH] [--seconds 20] [--cam FILE ...] [--no-motion] [--no-recording]
//                         [--no-live]
#include "archive/PreRecordingBuffer.h"
#include "BenchDecode.h"
#include "BenchRun.h"
#include "CameraRig.h"
#include "Clip.h"
#include "FaultCamera.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "ProcessUsage.h"
#include "ScratchFolder.h"
#include "ui/IPCam2.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

struct Snapshot
{
    Clock::time_point at;
    qint64 cpuMicroseconds = 0;
    std::map<int, ProcessUsage::ThreadCpu> threads;
    qint64 delivered = 0, dropped = 0, recorded = 0;

    static Snapshot take(const CameraRig &rig)
    {
        Snapshot s;
        s.at = Clock::now();
        s.cpuMicroseconds = ProcessUsage::ProcessCpuMicroseconds();
        for (const ProcessUsage::ThreadCpu &thread : ProcessUsage::Threads())
            s.threads[thread.threadId] = thread;
        s.delivered = rig.DeliveredTotal();
        for (int i = 0; i < rig.Count(); ++i) {
            s.dropped += rig.Cam(i).DropFramesCount();
            s.recorded += rig.Cam(i).RecordFramesCount();
        }
        return s;
    }
};

struct WindowCount
{
    qint64 offered = 0, delivered = 0, dropped = 0;
};

// The frames each camera offered between the two tallies, and those of them the control delivered or
// dropped. Frames are told apart by the numbers the cameras give them, so frames on their way when a
// tally is taken fall on the same side of it in every count, and the frames lost
// (offered - delivered - dropped) can never be fewer than none.
WindowCount countWindow(const CameraRig &rig, const QList<FaultCamera::Tally> &first, const QList<FaultCamera::Tally> &last)
{
    WindowCount window;
    for (int i = 0; i < rig.Count() && i < first.size() && i < last.size(); ++i) {
        window.offered += last[i].offered - first[i].offered;
        const auto inWindow = [&](const CameraRig::Delivery &d) {
            return d.sequence >= first[i].nextSequence && d.sequence < last[i].nextSequence;
        };
        window.delivered += std::count_if(rig.Deliveries(i).begin(), rig.Deliveries(i).end(), inWindow);
        window.dropped += std::count_if(rig.Drops(i).begin(), rig.Drops(i).end(), inWindow);
    }
    return window;
}

// The fake cameras' process; "ports: ..." tells where they listen.
class CameraProcess
{
public:
    bool start(const QString &clipFile, int count, int framesPerSecond, QList<quint16> *ports)
    {
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QDir(QCoreApplication::applicationDirPath()).filePath("faultcam"),
                        {"--cameras", QString::number(count), "--clip", clipFile, "--fps", QString::number(framesPerSecond)});
        m_running = std::make_unique<ScratchFolder::RunProcess>(m_process.processId());
        QDeadlineTimer deadline(60'000);
        while (!m_output.contains('\n') || !m_output.startsWith("ports:")) {
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                return false;
            m_output += m_process.readAllStandardOutput();
        }
        for (const QByteArray &port : m_output.left(m_output.indexOf('\n')).mid(6).trimmed().split(' '))
            ports->append(quint16(port.toUInt()));
        m_output.clear();
        return ports->size() == count;
    }
    // Each camera's tally at this moment (see faultcam); false when the cameras do not answer.
    bool tally(QList<FaultCamera::Tally> *tallies)
    {
        tallies->clear();
        m_process.write("tally\n");
        QDeadlineTimer deadline(10'000);
        for (;;) {
            const qsizetype start = m_output.indexOf("tally:");
            const qsizetype end = start >= 0 ? m_output.indexOf('\n', start) : -1;
            if (end >= 0) {
                const QList<QByteArray> numbers = m_output.mid(start + 6, end - start - 6).trimmed().split(' ');
                m_output.remove(start, end - start + 1);
                for (qsizetype i = 0; i + 1 < numbers.size(); i += 2)
                    tallies->append({numbers[i].toLongLong(), numbers[i + 1].toLongLong()});
                return true;
            }
            if (deadline.hasExpired() || !m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                return false;
            m_output += m_process.readAllStandardOutput();
        }
    }
    // Stops the cameras; the frames they skipped because a client did not take them in time.
    qint64 stop()
    {
        m_process.terminate();
        m_process.waitForFinished(10'000);
        m_output += m_process.readAllStandardOutput();
        qint64 skipped = 0;
        for (const QByteArray &line : m_output.split('\n')) {
            // camera i: offered N, sent M, ...
            const QList<QByteArray> words = line.split(' ');
            if (words.size() >= 6 && words[0] == "camera")
                skipped += words[3].chopped(1).toLongLong() - words[5].chopped(1).toLongLong();
        }
        return skipped;
    }

private:
    QProcess m_process;
    QByteArray m_output;
    std::unique_ptr<ScratchFolder::RunProcess> m_running;
};

int runOnce(const QCommandLineParser &options)
{
    ScratchFolder temporary;
    temporary.useAsRuntimeFolder();
    qputenv("SUITE_EXE_DIR", temporary.path().toLocal8Bit());
    if (!InitJpegCodec()) {
        out() << "bench: the JPEG codec cannot be loaded\n";
        return 2;
    }
    const int framesPerSecond = qBound(1, options.value("fps").toInt(), 100);
    const double seconds = qMax(2.0, options.value("seconds").toDouble());

    QList<QByteArray> clip;
    QString clipFile = options.value("clip");
    if (!clipFile.isEmpty()) {
        QString error;
        clip = LoadClip(clipFile, &error);
        if (clip.isEmpty()) {
            out() << "bench: " << error << "\n";
            return 2;
        }
    } else {
        const QSize size = parseSize(options.value("size"));
        clip = MakeSyntheticClip(size.width(), size.height(), 50);
        clipFile = QDir(temporary.path()).filePath("clip.mjpeg");
        QFile file(clipFile);
        if (clip.isEmpty() || !file.open(QIODevice::WriteOnly)) {
            out() << "bench: bad --size\n";
            return 2;
        }
        for (const QByteArray &jpeg : clip)
            file.write(jpeg);
    }
    int clipWidth = 0, clipHeight = 0;
    ReadJpegSize(reinterpret_cast<const uchar *>(clip[0].constData()), clip[0].size(), &clipWidth, &clipHeight);
    qint64 clipBytes = 0;
    for (const QByteArray &jpeg : clip)
        clipBytes += jpeg.size();

    CameraRig::Settings settings;
    settings.folder = temporary.path();
    settings.viewSize = options.value("view") == "full" ? QSize(clipWidth, clipHeight) : parseSize(options.value("view"));
    settings.liveVideo = !options.isSet("no-live");
    settings.motionDetection = !options.isSet("no-motion");
    settings.recording = !options.isSet("no-recording");

    QStringList camFiles = options.values("cam");
    const bool fakeCameras = camFiles.isEmpty();
    const int count = fakeCameras ? qMax(1, options.value("cameras").toInt()) : int(camFiles.size());
    CameraProcess cameras;
    if (fakeCameras) {
        QList<quint16> ports;
        if (!cameras.start(clipFile, count, framesPerSecond, &ports)) {
            out() << "bench: the faultcam program did not start its cameras\n";
            return 2;
        }
        for (int i = 0; i < count; ++i) {
            // Without its file a control would keep its built-in address, which is no camera of ours.
            camFiles.append(CameraRig::WriteCamFile(settings, QStringLiteral("bench%1").arg(i), ports[i]));
            if (camFiles.last().isEmpty()) {
                out() << "bench: cannot write a camera file in " << settings.folder << "\n";
                return 2;
            }
        }
    }

    const qint64 residentBefore = ProcessUsage::ResidentBytes();
    CameraRig rig(camFiles, settings.viewSize);
    // The fake cameras number their frames: what was offered, delivered and dropped is counted over the
    // same frames, those numbered within the measuring window.
    rig.SetKeepDeliveries(fakeCameras);
    rig.ConnectAll();
    QDeadlineTimer connectDeadline(30'000);
    while (rig.ConnectedCount() < count && !connectDeadline.hasExpired())
        runEvents(50);
    runEvents(3000);  // warm-up: buffers, scenes and the detector's first frames

    QList<FaultCamera::Tally> firstTally, lastTally;
    const Snapshot first = Snapshot::take(rig);
    if (fakeCameras && !cameras.tally(&firstTally)) {
        out() << "bench: the faultcam program does not tell what its cameras offered\n";
        return 2;
    }
    runEvents(int(seconds * 1000));
    const Snapshot last = Snapshot::take(rig);
    if (fakeCameras && !cameras.tally(&lastTally)) {
        out() << "bench: the faultcam program does not tell what its cameras offered\n";
        return 2;
    }
    const qint64 residentDuring = ProcessUsage::ResidentBytes();
    // Frames of the window still on their way arrive; later ones do not count.
    runEvents(500);
    qint64 preAlarmBytes = 0;
    for (int i = 0; i < count; ++i)
        preAlarmBytes += rig.Cam(i).PreRecordingBuffer()->TotalSize();
    rig.DisconnectAll();
    const qint64 skippedByCameras = fakeCameras ? cameras.stop() : 0;

    const double wallSeconds = std::chrono::duration<double>(last.at - first.at).count();
    // Frames handled between the two snapshots, for the processor time per frame.
    const qint64 handled = last.delivered - first.delivered;
    qint64 offered = -1, delivered = handled, dropped = last.dropped - first.dropped;
    if (fakeCameras) {
        const WindowCount window = countWindow(rig, firstTally, lastTally);
        offered = window.offered;
        delivered = window.delivered;
        dropped = window.dropped;
    }
    const qint64 recorded = last.recorded - first.recorded;
    const double cpuMsPerFrame = handled > 0 ? double(last.cpuMicroseconds - first.cpuMicroseconds) / 1000.0 / double(handled) : 0;

    // Where the time goes: the GUI thread (its id is the process id), the busiest thread of all, and the
    // stream threads together.
    const int guiThreadId = int(QCoreApplication::applicationPid());
    QString busiestName;
    double busiestShare = 0, guiShare = 0, otherShare = 0;
    std::map<QString, qint64> nanosecondsByName;
    for (const auto &[id, thread] : last.threads) {
        const auto before = first.threads.find(id);
        const qint64 used = thread.cpuNanoseconds - (before != first.threads.end() ? before->second.cpuNanoseconds : 0);
        const double share = double(used) / 1e9 / wallSeconds;
        const QString name = id == guiThreadId ? QStringLiteral("GUI thread") : thread.name;
        nanosecondsByName[name] += used;
        if (id == guiThreadId)
            guiShare = share;
        else
            otherShare += share;
        if (share > busiestShare) {
            busiestShare = share;
            busiestName = name;
        }
    }

    const double pacedDecodeMs = decodeCostMs(clip, framesPerSecond, qMin(seconds, 10.0), true);
    const double tightDecodeMs = decodeCostMs(clip, framesPerSecond, 3.0, false);
    const bool smallView = settings.viewSize.width() < clipWidth;
    const double scaledDecodeMs = smallView ? decodeCostMs(clip, framesPerSecond, qMin(seconds, 5.0), true, settings.viewSize) : 0;
    const double decodedFrameBytes = double(TCamImage::StrideFor(clipWidth)) * clipHeight;
    const double perCameraBytes = double(residentDuring - residentBefore - preAlarmBytes) / count;

    QTextStream &o = out();
    o << "cameras " << count << ", " << clipWidth << "x" << clipHeight << " at " << framesPerSecond << " fps ("
      << (clipBytes / clip.size() / 1024) << " KB a frame), shown " << settings.viewSize.width() << "x"
      << settings.viewSize.height() << (settings.liveVideo ? ", live video" : "")
      << (settings.motionDetection ? ", motion detection" : "") << (settings.recording ? ", recording" : "") << ", "
      << QString::number(wallSeconds, 'f', 1) << " s\n";
    if (fakeCameras)
        o << "  frames: offered " << offered << ", delivered " << delivered << ", dropped " << dropped << ", lost "
          << offered - delivered - dropped << " (frames numbered within the window), recorded " << recorded
          << " (skipped by the cameras " << skippedByCameras << " over the whole run)\n";
    else
        o << "  frames: delivered " << delivered << ", recorded " << recorded << ", dropped " << dropped
          << " (real cameras: what they offered is not known)\n";
    o << "  cpu per delivered frame: " << QString::number(cpuMsPerFrame, 'f', 2) << " ms (whole process, user + system)\n";
    o << "  bare full-size decode per frame: " << QString::number(pacedDecodeMs, 'f', 2) << " ms paced at "
      << framesPerSecond << " fps (" << QString::number(tightDecodeMs, 'f', 2) << " ms back to back)\n";
    if (smallView)
        o << "  for comparison, a paced decode straight to the view's size by the decoder's own scaling: "
          << QString::number(scaledDecodeMs, 'f', 2) << " ms\n";
    o << "  ratio: " << QString::number(pacedDecodeMs > 0 ? cpuMsPerFrame / pacedDecodeMs : 0, 'f', 2) << "\n";
    o << "  busiest thread: " << busiestName << ", " << QString::number(100 * busiestShare, 'f', 0)
      << " % of one core (GUI thread " << QString::number(100 * guiShare, 'f', 0) << " %, all other threads "
      << QString::number(100 * otherShare, 'f', 0) << " % of one core together)\n";
    // Threads by name: the stream threads are "QThread", Qt's own pool (picture conversions while
    // painting) "Thread (pooled)".
    o << "  cpu per delivered frame by thread:";
    for (const auto &[name, used] : nanosecondsByName) {
        if (handled > 0 && double(used) / 1e6 / double(handled) >= 0.05)
            o << " " << name << " " << QString::number(double(used) / 1e6 / double(handled), 'f', 2) << " ms;";
    }
    o << "\n";
    o << "  peak resident memory: " << (ProcessUsage::PeakResidentBytes() >> 20) << " MB; per camera beyond its pre-alarm buffer "
      << QString::number(perCameraBytes / 1048576.0, 'f', 1) << " MB = "
      << QString::number(perCameraBytes / decodedFrameBytes, 'f', 1) << " decoded frames (pre-alarm buffers "
      << (preAlarmBytes >> 20) << " MB in all)\n";
    o << "result " << count << ' ' << offered << ' ' << delivered << ' ' << dropped << ' '
      << QString::number(cpuMsPerFrame, 'f', 3) << ' ' << QString::number(pacedDecodeMs, 'f', 3) << ' '
      << QString::number(busiestShare, 'f', 3) << ' ' << (offered >= 0 ? offered - delivered - dropped : -1) << "\n";
    o.flush();
    return 0;
}

// Runs this program once per camera count, each in a fresh process, until frames start to be lost.
int runSweep(const QCommandLineParser &options, const QStringList &arguments)
{
    QStringList passOn;
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--sweep" || arguments[i] == "--cameras") {
            ++i;
            continue;
        }
        passOn.append(arguments[i]);
    }
    QTextStream &o = out();
    o << "K  delivered/offered  cpu ms/frame  decode ms/frame  ratio  busiest thread\n";
    o.flush();
    for (const QString &k : options.value("sweep").split(',', Qt::SkipEmptyParts)) {
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(QCoreApplication::applicationFilePath(), QStringList{"--cameras", k} + passOn);
        const ScratchFolder::RunProcess running(run.processId());
        run.waitForFinished(-1);
        const QByteArray output = run.readAllStandardOutput();
        QList<QByteArray> result;
        for (const QByteArray &line : output.split('\n')) {
            if (line.startsWith("result "))
                result = line.split(' ');
            else if (!line.isEmpty())
                o << "   " << line << "\n";
        }
        if (result.size() != 9) {
            o << "bench: the run with " << k << " cameras failed\n";
            return 1;
        }
        const qint64 offered = result[2].toLongLong(), delivered = result[3].toLongLong(), lost = result[8].toLongLong();
        const double cpu = result[5].toDouble(), decode = result[6].toDouble();
        o << k << "  " << delivered << "/" << offered << "  " << QString::number(cpu, 'f', 2) << "  "
          << QString::number(decode, 'f', 2) << "  " << QString::number(decode > 0 ? cpu / decode : 0, 'f', 2) << "  "
          << QString::number(100 * result[7].toDouble(), 'f', 0) << " %\n";
        o.flush();
        // Frames count as lost beyond half a percent: the edges of the measuring window alone cost a few.
        if (offered > 0 && double(lost) > 0.005 * double(offered)) {
            o << "frames are lost from " << k << " cameras on\n";
            break;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"cameras", "Number of fake cameras.", "K", "1"});
    options.addOption({"sweep", "Camera counts to run one after another until frames are lost.", "list"});
    options.addOption({"size", "Picture size of the made-up clip.", "WxH", "1920x1080"});
    options.addOption({"clip", "A recorded clip to play: a scene (.dat) or a file of JPEGs.", "file"});
    options.addOption({"fps", "Frames per second of the cameras.", "N", "25"});
    options.addOption({"view", "Size of each control: full (the picture's size) or WxH.", "size", "full"});
    options.addOption({"seconds", "Measured time per run.", "T", "20"});
    options.addOption({"cam", "A camera file of a real camera (repeat for more); replaces the fake cameras.", "file"});
    options.addOption({"no-live", "Live video off."});
    options.addOption({"no-motion", "Motion detection off."});
    options.addOption({"no-recording", "Recording off."});
    options.process(app);
    if (options.isSet("sweep"))
        return runSweep(options, app.arguments());
    return runOnce(options);
}
