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
// pre-alarm buffer; with a view smaller than the picture, how often the motion detector decides the same
// on the pictures the decoder scales itself as on the whole pictures stretched to the view (as they were
// shown before the decoder scaled them). Each figure beside its goal.
//
// --agreement prints that last figure alone, for a few hundred frames of four clips: the made-up clip (as
// the cameras play it, its 50 pictures round and round) and ffmpeg's testsrc2, each moving and still (one
// picture with fresh sensor noise in every frame).
//
//   bench_camera_pipeline [--cameras K | --sweep 1,2,4,8,...] [--size 1920x1080 | --clip FILE] [--fps 25]
//                         [--view full|WxH] [--seconds 20] [--cam FILE ...] [--no-motion] [--no-recording]
//                         [--no-live]
//   bench_camera_pipeline --agreement [--size 1920x1080] [--view 480x270] [--frames 300]
#include "archive/PreRecordingBuffer.h"
#include "BenchDecode.h"
#include "BenchRun.h"
#include "CameraRig.h"
#include "Clip.h"
#include "FaultCamera.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "image/MotionDetector.h"
#include "ProcessUsage.h"
#include "ScratchFolder.h"
#include "stream/CamImageFrameDecoder.h"
#include "stream/HandOffWaits.h"
#include "ui/IPCam2.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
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

// Goals of the camera pipeline: processor time per delivered frame against the paced bare full-size
// decode, for a view of the picture's size, for a smaller one and for detection without a view, of
// large pictures (1920x1080) and of small ones (640x480, whose fixed costs per frame weigh more);
// motion decisions that agree.
struct RatioGoals
{
    double fullView, smallView, noView;
};
constexpr RatioGoals kLargePictureGoals{1.3, 0.75, 0.75};
constexpr RatioGoals kSmallPictureGoals{1.4, 1.1, 1.1};
constexpr int kSmallPictureMaxWidth = 800;
constexpr double kAgreementGoalPercent = 99.0;
constexpr qint64 kAgreementMinimumFrames = 200;
constexpr double kMemoryGoalFrames = 8.0;

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("NOT met");
}

// Motion decisions over the frames of a clip, shown at a view smaller than its pictures: the decoder's
// own scaling as the stream thread now decodes (the picture it lends), the whole picture stretched to the
// view as it was shown before, and the whole picture at its own size. Three detectors with a camera
// file's default settings, one per way.
struct Agreement
{
    qint64 frames = 0;
    qint64 agreeWithStretched = 0, agreeWithWhole = 0;
    // How far analysis at the view's size was from analysis at the picture's size before.
    qint64 stretchedAgreeWithWhole = 0;
    qint64 motionScaled = 0, motionStretched = 0, motionWhole = 0;

    double percent(qint64 agreeing) const { return frames > 0 ? 100.0 * double(agreeing) / double(frames) : 0; }
};

// A detector with a camera file's default settings.
constexpr int kAgreementColumns = 32, kAgreementRows = 24;
std::unique_ptr<TMotionDetector> agreementDetector()
{
    auto d = std::make_unique<TMotionDetector>();
    d->SetColumns(kAgreementColumns);
    d->SetRows(kAgreementRows);
    d->SetGlobalSensitivity(4);
    return d;
}

Agreement motionAgreement(const QList<QByteArray> &clip, QSize view)
{
    const auto scaledDetector = agreementDetector(), stretchedDetector = agreementDetector(),
               wholeDetector = agreementDetector();
    TCamImageFrameDecoder decoder;
    TCamImage whole, stretched;
    Agreement result;
    for (const QByteArray &jpeg : clip) {
        const auto *data = reinterpret_cast<const uchar *>(jpeg.constData());
        int width = 0, height = 0;
        if (!decoder.ReadJpegSize(data, int(jpeg.size()), &width, &height))
            continue;
        TCamImage *scaled = decoder.Decode(data, int(jpeg.size()), width, height, true, view.width(), view.height());
        if (!scaled || whole.LoadFromJpeg(data, jpeg.size()) == JpegDecodeResult::NotDecoded)
            continue;
        stretched.SetSize(view.width(), view.height(), TCamImage::PixelFormat::Bgr24);
        whole.StretchTo(stretched);
        const bool byScaled = scaledDetector->Detect(scaled);
        const bool byStretched = stretchedDetector->Detect(&stretched);
        const bool byWhole = wholeDetector->Detect(&whole);
        ++result.frames;
        result.agreeWithStretched += byScaled == byStretched ? 1 : 0;
        result.agreeWithWhole += byScaled == byWhole ? 1 : 0;
        result.stretchedAgreeWithWhole += byStretched == byWhole ? 1 : 0;
        result.motionScaled += byScaled ? 1 : 0;
        result.motionStretched += byStretched ? 1 : 0;
        result.motionWhole += byWhole ? 1 : 0;
    }
    return result;
}

// Without a view: the picture the stream thread decodes for the detector alone (TMotionCells::AnalysisSize,
// analysed under the whole picture's grid) against the whole picture at its own size, as it was analysed
// before, and against the whole picture stretched to the same size under the same grid.
struct AnalysisAgreement
{
    QSize size;
    qint64 frames = 0;
    qint64 agreeWithWhole = 0, agreeWithStretched = 0;
    qint64 motionAnalysed = 0, motionWhole = 0;

    double percent(qint64 agreeing) const { return frames > 0 ? 100.0 * double(agreeing) / double(frames) : 0; }
};

AnalysisAgreement analysisAgreement(const QList<QByteArray> &clip)
{
    const auto wholeDetector = agreementDetector(), analysisDetector = agreementDetector(),
               stretchedDetector = agreementDetector();
    TCamImageFrameDecoder decoder;
    JpegDecoder wholeDecoder;
    TCamImage whole, stretched;
    AnalysisAgreement result;
    for (const QByteArray &jpeg : clip) {
        const auto *data = reinterpret_cast<const uchar *>(jpeg.constData());
        int width = 0, height = 0;
        if (!decoder.ReadJpegSize(data, int(jpeg.size()), &width, &height))
            continue;
        TCamImage *analysed = decoder.DecodeForAnalysis(data, int(jpeg.size()), width, height, kAgreementColumns, kAgreementRows);
        if (!analysed || whole.LoadFromJpeg(wholeDecoder, data, jpeg.size(), width, height, TCamImage::PixelFormat::Bgr24)
                             == JpegDecodeResult::NotDecoded)
            continue;
        const QSize size(analysed->Width(), analysed->Height());
        result.size = size;
        const bool byAnalysed = analysisDetector->Detect(analysed, decoder.MeasureCells(QSize(width, height), kAgreementColumns, kAgreementRows),
                                                         QSize(width, height));
        stretched.SetSize(size.width(), size.height(), TCamImage::PixelFormat::Bgr24);
        whole.StretchTo(stretched);
        const bool byStretched = stretchedDetector->Detect(&stretched, nullptr, QSize(width, height));
        const bool byWhole = wholeDetector->Detect(&whole);
        ++result.frames;
        result.agreeWithWhole += byAnalysed == byWhole ? 1 : 0;
        result.agreeWithStretched += byAnalysed == byStretched ? 1 : 0;
        result.motionAnalysed += byAnalysed ? 1 : 0;
        result.motionWhole += byWhole ? 1 : 0;
    }
    return result;
}

void printAnalysisAgreement(QTextStream &o, const AnalysisAgreement &a)
{
    o << "    without a view, decoded for the detector at " << a.size.width() << "x" << a.size.height()
      << " under the whole picture's grid: motion in " << a.motionAnalysed << " (whole picture: " << a.motionWhole
      << "); same decision as the whole picture on " << QString::number(a.percent(a.agreeWithWhole), 'f', 1)
      << " %, as the whole picture stretched to that size on " << QString::number(a.percent(a.agreeWithStretched), 'f', 1)
      << " %\n";
}

void printAgreement(QTextStream &o, const QString &clipName, const Agreement &a)
{
    o << "  " << clipName << ": " << a.frames << " frames, motion in " << a.motionScaled << " (scaled by the decoder), "
      << a.motionStretched << " (whole picture stretched), " << a.motionWhole << " (whole picture at its own size); "
      << "same decision as the stretched picture on " << QString::number(a.percent(a.agreeWithStretched), 'f', 1)
      << " %, as the whole picture on " << QString::number(a.percent(a.agreeWithWhole), 'f', 1)
      << " % (the stretched picture as the whole one: " << QString::number(a.percent(a.stretchedAgreeWithWhole), 'f', 1)
      << " %) (goal at least " << kAgreementGoalPercent << " % over a few hundred frames: ";
    if (a.frames >= kAgreementMinimumFrames)
        o << verdict(a.percent(a.agreeWithStretched) >= kAgreementGoalPercent) << ")\n";
    else
        o << "too few frames here to judge, see --agreement)\n";
}

// The first picture of a clip again and again, each time with fresh sensor noise: a still scene.
QList<QByteArray> stillWithNoise(const QByteArray &first, int frameCount)
{
    QList<QByteArray> frames;
    const QImage picture = QImage::fromData(first).convertToFormat(QImage::Format_RGB32);
    quint32 state = 0x9E3779B9u;
    for (int i = 0; i < frameCount && !picture.isNull(); ++i) {
        QImage noisy = picture.copy();
        for (int y = 0; y < noisy.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(noisy.scanLine(y));
            for (int x = 0; x < noisy.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                const int grain = int(state >> 28) - 8;
                line[x] = qRgb(qBound(0, qRed(line[x]) + grain, 255), qBound(0, qGreen(line[x]) + grain, 255),
                               qBound(0, qBlue(line[x]) + grain, 255));
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        noisy.save(&buffer, "JPG", 80);
        frames.append(bytes);
    }
    return frames;
}

// ffmpeg's testsrc2 as JPEGs (empty without ffmpeg); still: its first picture with temporal noise.
QList<QByteArray> testsrc2Clip(const QString &folder, QSize size, int frameCount, bool still)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return {};
    const QString file = QDir(folder).filePath(still ? "testsrc2-still.mjpeg" : "testsrc2.mjpeg");
    QStringList arguments{"-v", "error", "-y", "-f", "lavfi", "-i",
                          QStringLiteral("testsrc2=size=%1x%2:rate=25").arg(size.width()).arg(size.height())};
    if (still)
        arguments << "-vf" << "trim=end_frame=1,loop=loop=-1:size=1:start=0,noise=alls=12:allf=t";
    arguments << "-frames:v" << QString::number(frameCount) << "-q:v" << "3" << "-pix_fmt" << "yuvj420p" << "-f" << "mjpeg" << file;
    QProcess process;
    process.start(ffmpeg, arguments);
    if (!process.waitForFinished(300'000) || process.exitCode() != 0)
        return {};
    QString error;
    return LoadClip(file, &error);
}

int runAgreement(const QCommandLineParser &options)
{
    ScratchFolder temporary;
    if (!InitJpegCodec()) {
        benchOut() << "bench: the JPEG codec cannot be loaded\n";
        return 2;
    }
    const QSize size = parseSize(options.value("size"));
    const QSize view = options.value("view") == "full" ? QSize(480, 270) : parseSize(options.value("view"));
    const int frames = qBound(10, options.value("frames").toInt(), 5000);
    QTextStream &o = benchOut();
    o << "motion decisions on " << size.width() << "x" << size.height() << " pictures shown at " << view.width() << "x"
      << view.height() << ", " << frames << " frames a clip\n";
    o.flush();
    // The made-up clip as the cameras play it: its 50 pictures round and round.
    const QList<QByteArray> madeUpPictures = MakeSyntheticClip(size.width(), size.height(), 50);
    QList<QByteArray> madeUp;
    for (int i = 0; i < frames && !madeUpPictures.isEmpty(); ++i)
        madeUp.append(madeUpPictures[i % madeUpPictures.size()]);
    const std::pair<QString, QList<QByteArray>> clips[] = {
        {QStringLiteral("made-up, moving"), madeUp},
        {QStringLiteral("made-up, still"), stillWithNoise(madeUp.value(0), frames)},
        {QStringLiteral("testsrc2, moving"), testsrc2Clip(temporary.path(), size, frames, false)},
        {QStringLiteral("testsrc2, still"), testsrc2Clip(temporary.path(), size, frames, true)},
    };
    bool allMet = true;
    AnalysisAgreement pooled;
    for (const auto &[name, clip] : clips) {
        if (clip.isEmpty()) {
            o << "  " << name << ": no clip (ffmpeg is needed for testsrc2)\n";
            allMet = false;
            continue;
        }
        const Agreement a = motionAgreement(clip, view);
        printAgreement(o, name, a);
        allMet = allMet && a.percent(a.agreeWithStretched) >= kAgreementGoalPercent;
        const AnalysisAgreement analysis = analysisAgreement(clip);
        printAnalysisAgreement(o, analysis);
        pooled.frames += analysis.frames;
        pooled.agreeWithWhole += analysis.agreeWithWhole;
        pooled.agreeWithStretched += analysis.agreeWithStretched;
        o.flush();
    }
    o << "  without a view, all clips together: same decision as the whole picture on "
      << QString::number(pooled.percent(pooled.agreeWithWhole), 'f', 1) << " %, as the stretched one on "
      << QString::number(pooled.percent(pooled.agreeWithStretched), 'f', 1) << " % of " << pooled.frames << " frames (goal at least "
      << kAgreementGoalPercent << " %: " << verdict(pooled.percent(pooled.agreeWithWhole) >= kAgreementGoalPercent) << ")\n";
    return allMet ? 0 : 1;
}

struct Snapshot
{
    Clock::time_point at;
    qint64 cpuMicroseconds = 0;
    QList<ProcessUsage::ThreadCpu> threads;
    qint64 delivered = 0, dropped = 0, recorded = 0;

    static Snapshot take(const CameraRig &rig)
    {
        Snapshot s;
        s.at = Clock::now();
        s.cpuMicroseconds = ProcessUsage::ProcessCpuMicroseconds();
        s.threads = ProcessUsage::Threads();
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
    // Stops the cameras; the frames they skipped because a client did not take them in time, and the
    // connections their clients made beyond the first.
    qint64 stop(qint64 *reconnections)
    {
        m_process.terminate();
        m_process.waitForFinished(10'000);
        m_output += m_process.readAllStandardOutput();
        qint64 skipped = 0;
        *reconnections = 0;
        for (const QByteArray &line : m_output.split('\n')) {
            // camera i: offered N, sent M, connections C, ...
            const QList<QByteArray> words = line.split(' ');
            if (words.size() >= 8 && words[0] == "camera") {
                skipped += words[3].chopped(1).toLongLong() - words[5].chopped(1).toLongLong();
                *reconnections += qMax<qint64>(0, words[7].chopped(1).toLongLong() - 1);
            }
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
        benchOut() << "bench: the JPEG codec cannot be loaded\n";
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
            benchOut() << "bench: " << error << "\n";
            return 2;
        }
    } else {
        const QSize size = parseSize(options.value("size"));
        clip = MakeSyntheticClip(size.width(), size.height(), 50);
        clipFile = QDir(temporary.path()).filePath("clip.mjpeg");
        QFile file(clipFile);
        if (clip.isEmpty() || !file.open(QIODevice::WriteOnly)) {
            benchOut() << "bench: bad --size\n";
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
            benchOut() << "bench: the faultcam program did not start its cameras\n";
            return 2;
        }
        for (int i = 0; i < count; ++i) {
            // Without its file a control would keep its built-in address, which is no camera of ours.
            camFiles.append(CameraRig::WriteCamFile(settings, QStringLiteral("bench%1").arg(i), ports[i]));
            if (camFiles.last().isEmpty()) {
                benchOut() << "bench: cannot write a camera file in " << settings.folder << "\n";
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
    HandOffWaits::Reset();
    const Snapshot first = Snapshot::take(rig);
    if (fakeCameras && !cameras.tally(&firstTally)) {
        benchOut() << "bench: the faultcam program does not tell what its cameras offered\n";
        return 2;
    }
    runEvents(int(seconds * 1000));
    const Snapshot last = Snapshot::take(rig);
    const HandOffWaits::Figures handOffs = HandOffWaits::Now();
    if (fakeCameras && !cameras.tally(&lastTally)) {
        benchOut() << "bench: the faultcam program does not tell what its cameras offered\n";
        return 2;
    }
    const qint64 residentDuring = ProcessUsage::ResidentBytes();
    // Frames of the window still on their way arrive (some may wait in a stream thread that read on
    // while the GUI thread was busy); later ones do not count.
    runEvents(2000);
    qint64 preAlarmBytes = 0;
    for (int i = 0; i < count; ++i)
        preAlarmBytes += rig.Cam(i).PreRecordingBuffer()->TotalSize();
    rig.DisconnectAll();
    qint64 reconnections = 0;
    const qint64 skippedByCameras = fakeCameras ? cameras.stop(&reconnections) : 0;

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
    const QList<ProcessUsage::ThreadCpu> used = threadTimeBetween(first.threads, last.threads);
    const std::map<QString, qint64> nanosecondsByName = threadTimeByName(used, guiThreadId);
    for (const ProcessUsage::ThreadCpu &thread : used) {
        const double share = double(thread.cpuNanoseconds) / 1e9 / wallSeconds;
        if (thread.threadId == guiThreadId)
            guiShare = share;
        else
            otherShare += share;
        if (share > busiestShare) {
            busiestShare = share;
            busiestName = threadKind(thread, guiThreadId);
        }
    }

    const double pacedDecodeMs = decodeCostMs(clip, framesPerSecond, qMin(seconds, 10.0), true);
    const double tightDecodeMs = decodeCostMs(clip, framesPerSecond, 3.0, false);
    const bool smallView = settings.viewSize.width() < clipWidth;
    const double scaledDecodeMs = smallView ? decodeCostMs(clip, framesPerSecond, qMin(seconds, 5.0), true, settings.viewSize) : 0;
    const double decodedFrameBytes = double(TCamImage::StrideFor(clipWidth)) * clipHeight;
    const double perCameraBytes = double(residentDuring - residentBefore - preAlarmBytes) / count;
    const Agreement agreement = smallView && settings.liveVideo ? motionAgreement(clip, settings.viewSize) : Agreement();

    QTextStream &o = benchOut();
    o << "cameras " << count << ", " << clipWidth << "x" << clipHeight << " at " << framesPerSecond << " fps ("
      << (clipBytes / clip.size() / 1024) << " KB a frame), shown " << settings.viewSize.width() << "x"
      << settings.viewSize.height() << (settings.liveVideo ? ", live video" : "")
      << (settings.motionDetection ? ", motion detection" : "") << (settings.recording ? ", recording" : "") << ", "
      << QString::number(wallSeconds, 'f', 1) << " s\n";
    if (fakeCameras)
        o << "  frames: offered " << offered << ", delivered " << delivered << ", dropped " << dropped << ", lost "
          << offered - delivered - dropped << " (frames numbered within the window), recorded " << recorded
          << " (skipped by the cameras " << skippedByCameras << " and connections made again " << reconnections
          << " over the whole run)\n";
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
    printThreadTimes(o, QStringLiteral("delivered frame"), nanosecondsByName, handled);
    printHandOffWaits(o, handOffs);
    o << "  peak resident memory: " << (ProcessUsage::PeakResidentBytes() >> 20) << " MB; per camera beyond its pre-alarm buffer "
      << QString::number(perCameraBytes / 1048576.0, 'f', 1) << " MB = "
      << QString::number(perCameraBytes / decodedFrameBytes, 'f', 1) << " decoded frames (pre-alarm buffers "
      << (preAlarmBytes >> 20) << " MB in all)\n";
    const double ratio = pacedDecodeMs > 0 ? cpuMsPerFrame / pacedDecodeMs : 0;
    const RatioGoals &goals = clipWidth <= kSmallPictureMaxWidth ? kSmallPictureGoals : kLargePictureGoals;
    const double goal = !settings.liveVideo ? goals.noView : smallView ? goals.smallView : goals.fullView;
    const qint64 lost = offered >= 0 ? offered - delivered - dropped : -1;
    o << "  goals: cpu per frame at most " << goal << " x the paced decode"
      << (!settings.liveVideo ? ", without a view" : smallView ? ", shown smaller" : ", shown at the picture's size") << ": " << QString::number(ratio, 'f', 2) << ", " << verdict(ratio <= goal);
    if (lost >= 0)
        o << "; no frame lost: " << lost << " lost, " << verdict(lost == 0);
    o << "; at most " << kMemoryGoalFrames << " decoded frames a camera beyond its pre-alarm buffer: "
      << QString::number(perCameraBytes / decodedFrameBytes, 'f', 1) << ", " << verdict(perCameraBytes / decodedFrameBytes <= kMemoryGoalFrames)
      << "\n";
    if (agreement.frames > 0)
        printAgreement(o, QStringLiteral("motion decisions on this clip"), agreement);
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
    QTextStream &o = benchOut();
    o << "K  delivered/offered  lost  cpu ms/frame  decode ms/frame  ratio  busiest thread\n";
    o.flush();
    QString lossless = QStringLiteral("none");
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
        o << k << "  " << delivered << "/" << offered << "  " << lost << "  " << QString::number(cpu, 'f', 2) << "  "
          << QString::number(decode, 'f', 2) << "  " << QString::number(decode > 0 ? cpu / decode : 0, 'f', 2) << "  "
          << QString::number(100 * result[7].toDouble(), 'f', 0) << " %\n";
        o.flush();
        if (offered > 0 && lost == 0)
            lossless = k;
        // Beyond half a percent the machine plainly cannot keep up: larger counts are not tried.
        if (offered > 0 && double(lost) > 0.005 * double(offered)) {
            o << "frames are lost from " << k << " cameras on\n";
            break;
        }
    }
    o << "highest camera count without a lost frame: " << lossless << "\n";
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
    options.addOption({"agreement", "Only the motion decisions of scaled pictures against stretched ones, on four clips."});
    options.addOption({"frames", "Frames of each clip for --agreement.", "N", "300"});
    options.process(app);
    if (options.isSet("agreement"))
        return runAgreement(options);
    if (options.isSet("sweep"))
        return runSweep(options, app.arguments());
    return runOnce(options);
}
