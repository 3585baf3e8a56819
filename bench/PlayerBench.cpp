// bench_player: the archive player's three costs, each as a ratio against a reference measured in the
// same run.
//
//   rebuild   index rebuild of a recorded scene (default 1024 MB of 1920x1080 frames) against a plain
//             sequential read of the same .dat in 64 KiB chunks; both from a cold cache (the file's
//             pages dropped before each run) and from a warm one
//   playback  a 1920x1080 scene played at 25 frames a second (speed 1, control at 1920 x 1080, titles
//             on): processor time of the whole process per shown frame, against a bare TurboJPEG
//             full-size decode of the same frames paced at the same rate
//   export    AVI export of the same frames (the dialog's way: the control steps through them, the
//             writer takes each picture): wall time per frame against ffmpeg on those frames (extracted
//             to an MJPEG file) at the same size and quality, for MJPEG and for raw frames
//
//   bench_player [--rebuild] [--playback] [--export] [--size-mb 1024] [--seconds 10] [--folder DIR]
#include "archive/Scene.h"
#include "AviWriter.h"
#include "BenchDecode.h"
#include "BenchRun.h"
#include "Clip.h"
#include "image/JpegCodec.h"
#include "IndexRebuild.h"
#include "MJpegPlayer.h"
#include "ProcessUsage.h"
#include "SceneReader.h"
#include "ScratchFolder.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextStream>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kFramesPerSecond = 25;

// A scene of the clip's frames recorded at 25 a second, with titles, until it holds `bytes`.
QString recordScene(const QString &folder, const QString &name, const QList<QByteArray> &clip, qint64 bytes)
{
    const QString dat = QDir(folder).filePath(name + QStringLiteral(".dat"));
    TScene scene(dat, QDir(folder).filePath(name + QStringLiteral(".idx")));
    scene.SetCaption(QStringLiteral("КАМЕРА 1\r\nВХОД"));
    const QDateTime start(QDate(2024, 3, 11), QTime(10, 0));
    for (qint64 i = 0; qint64(scene.DataSize()) < bytes; ++i)
        scene.WriteFrame(clip[qsizetype(i % clip.size())], start.addMSecs(i * 1000 / kFramesPerSecond));
    return dat;
}

void dropFromCache(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

double plainReadSeconds(const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    std::vector<char> chunk(64 * 1024);
    qint64 offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, chunk.data(), chunk.size(), offset);
        if (n <= 0)
            break;
        offset += n;
    }
    ::close(fd);
    return timer.nsecsElapsed() / 1e9;
}

double rebuildSeconds(const QString &dat, qint64 *pictures)
{
    QFile::remove(SceneFilePair(dat).indexFileName);
    QElapsedTimer timer;
    timer.start();
    IndexRebuild rebuild(dat);
    rebuild.Run();
    *pictures = rebuild.Count();
    return timer.nsecsElapsed() / 1e9;
}

void benchRebuild(const QString &folder, const QList<QByteArray> &clip, qint64 megabytes)
{
    const QString dat = recordScene(folder, QStringLiteral("rebuild"), clip, megabytes * 1024 * 1024);
    const double mb = double(QFileInfo(dat).size()) / (1024.0 * 1024.0);
    benchOut() << "index rebuild of " << QString::number(mb, 'f', 0) << " MB (" << clip.first().size() / 1024
               << " KB frames):\n";
    for (const bool cold : {true, false}) {
        std::vector<double> ratios;
        double readBest = 0, rebuildBest = 0;
        qint64 pictures = 0;
        for (int round = 0; round < 3; ++round) {
            if (cold)
                dropFromCache(dat);
            const double read = mb / plainReadSeconds(dat);
            if (cold)
                dropFromCache(dat);
            const double rebuilt = mb / rebuildSeconds(dat, &pictures);
            ratios.push_back(rebuilt / read);
            readBest = std::max(readBest, read);
            rebuildBest = std::max(rebuildBest, rebuilt);
        }
        std::sort(ratios.begin(), ratios.end());
        benchOut() << "  " << (cold ? "cold cache" : "warm cache") << ": plain read " << QString::number(readBest, 'f', 0)
                   << " MB/s, rebuild " << QString::number(rebuildBest, 'f', 0) << " MB/s (" << pictures
                   << " pictures), ratio (median of 3) " << QString::number(ratios[1], 'f', 2) << "\n";
        benchOut().flush();
    }
}

void benchPlayback(const QString &folder, const QList<QByteArray> &clip, double seconds)
{
    const int frames = int(seconds * kFramesPerSecond);
    const qint64 bytes = [&] {
        qint64 total = 0;
        for (int i = 0; i < frames; ++i)
            total += clip[i % clip.size()].size();
        return total;
    }();
    const QString dat = recordScene(folder, QStringLiteral("play"), clip, bytes);
    TMJpegPlayer player;
    player.resize(kWidth, kHeight);
    player.show();
    player.Open(dat);
    int shown = 0;
    QObject::connect(&player, &TMJpegPlayer::OnNewFrame, [&] { ++shown; });
    const qint64 cpuStart = ProcessUsage::ProcessCpuMicroseconds();
    player.Play();
    // The overload with a time limit drops WaitForMoreEvents and would spin, charging the benchmark's own
    // polling to the player; this one sleeps until the next event (the end of playback posts one).
    while (player.IsPlaying())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double playbackMs = double(ProcessUsage::ProcessCpuMicroseconds() - cpuStart) / 1000.0 / std::max(1, shown);
    const double decodeMs = decodeCostMs(clip, kFramesPerSecond, std::min(seconds, 10.0), true);
    benchOut() << "playback of 1920x1080 at " << kFramesPerSecond << " frames a second, control 1920 x 1080, titles on:\n"
               << "  " << shown << " frames shown, processor time per shown frame " << QString::number(playbackMs, 'f', 2)
               << " ms (whole process)\n"
               << "  bare full-size decode per frame, paced: " << QString::number(decodeMs, 'f', 2) << " ms\n"
               << "  ratio " << QString::number(playbackMs / decodeMs, 'f', 2) << "\n";
    benchOut().flush();
}

double exportSecondsPerFrame(TMJpegPlayer &player, const QString &target, const QString &code, int frames)
{
    TAviWriter_2 writer;
    writer.FileName = target;
    writer.WorkFileName = QFileInfo(target).path() + QStringLiteral("/~AWTemp") + QFileInfo(target).fileName();
    writer.Width = kWidth;
    writer.Height = kHeight;
    writer.FrameTime = 1000 / kFramesPerSecond;
    writer.SetVideoQuality(8000);
    writer.ChooseCompressor(code);
    QElapsedTimer timer;
    timer.start();
    writer.StartVideo();
    for (int i = 1; i <= frames; ++i) {
        player.SetPosition(i);
        writer.WriteVideoFrame(*player.Bitmap());
    }
    writer.CloseFrameInput();
    writer.FinishVideo();
    return timer.nsecsElapsed() / 1e9 / frames;
}

double ffmpegSecondsPerFrame(const QString &mjpeg, const QStringList &codec, const QString &target, int frames)
{
    QElapsedTimer timer;
    timer.start();
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                                       QStringLiteral("-f"), QStringLiteral("mjpeg"), QStringLiteral("-framerate"),
                                                       QString::number(kFramesPerSecond), QStringLiteral("-i"), mjpeg}
                                               + codec + QStringList{target});
    ffmpeg.waitForFinished(-1);
    return timer.nsecsElapsed() / 1e9 / frames;
}

void benchExport(const QString &folder, const QList<QByteArray> &clip)
{
    const int frames = 100;
    qint64 bytes = 0;
    for (int i = 0; i < frames; ++i)
        bytes += clip[i % clip.size()].size();
    const QString dat = recordScene(folder, QStringLiteral("export"), clip, bytes);
    // The same frames as the scene holds them, one JPEG after another.
    const QString mjpeg = QDir(folder).filePath(QStringLiteral("scene.mjpeg"));
    {
        SceneReader reader;
        reader.Open(dat);
        QFile file(mjpeg);
        file.open(QIODevice::WriteOnly);
        for (qint64 n = 1; n <= std::min<qint64>(frames, reader.RecordCount()); ++n) {
            SceneFrame frame;
            if (reader.ReadFrame(n, &frame) == SceneReader::FrameResult::Read)
                file.write(frame.bytes);
        }
    }
    TMJpegPlayer player;
    player.SetShowTitles(false);
    player.Open(dat);
    benchOut() << "AVI export of " << frames << " frames of 1920x1080, wall time per frame:\n";
    const struct { const char *name; QString code; QStringList ffmpeg; } kinds[] = {
        {"MJPEG (quality High, q-scale 7)", QStringLiteral("MJPG"),
         {QStringLiteral("-c:v"), QStringLiteral("mjpeg"), QStringLiteral("-q:v"), QStringLiteral("7"), QStringLiteral("-qmin"),
          QStringLiteral("1"), QStringLiteral("-pix_fmt"), QStringLiteral("yuvj444p")}},
        {"raw 24-bit", QString(), {QStringLiteral("-c:v"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("bgr24")}},
    };
    for (const auto &kind : kinds) {
        const double ours = exportSecondsPerFrame(player, QDir(folder).filePath(QStringLiteral("ours.avi")), kind.code, frames);
        const double theirs = ffmpegSecondsPerFrame(mjpeg, kind.ffmpeg, QDir(folder).filePath(QStringLiteral("theirs.avi")), frames);
        benchOut() << "  " << kind.name << ": export " << QString::number(ours * 1000, 'f', 1) << " ms, ffmpeg "
                   << QString::number(theirs * 1000, 'f', 1) << " ms, ratio " << QString::number(ours / theirs, 'f', 2) << "\n";
        benchOut().flush();
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{QStringLiteral("rebuild"), QStringLiteral("Index rebuild.")},
                       {QStringLiteral("playback"), QStringLiteral("Playback.")},
                       {QStringLiteral("export"), QStringLiteral("AVI export.")},
                       {QStringLiteral("size-mb"), QStringLiteral("Scene size of the rebuild."), QStringLiteral("mb"), QStringLiteral("1024")},
                       {QStringLiteral("seconds"), QStringLiteral("Playback length."), QStringLiteral("s"), QStringLiteral("10")},
                       {QStringLiteral("folder"), QStringLiteral("Where the scenes go."), QStringLiteral("dir")}});
    parser.addHelpOption();
    parser.process(app);
    const bool all = !parser.isSet(QStringLiteral("rebuild")) && !parser.isSet(QStringLiteral("playback"))
        && !parser.isSet(QStringLiteral("export"));
    if (!InitJpegCodec()) {
        benchOut() << "libturbojpeg.so.0 is missing\n";
        return 1;
    }
    ScratchFolder scratch(parser.value(QStringLiteral("folder")));
    if (!scratch.isValid() || !scratch.useAsRuntimeFolder()) {
        benchOut() << "no scratch folder\n";
        return 1;
    }
    const QList<QByteArray> clip = MakeSyntheticClip(kWidth, kHeight, 25);
    if (all || parser.isSet(QStringLiteral("rebuild")))
        benchRebuild(scratch.path(), clip, parser.value(QStringLiteral("size-mb")).toLongLong());
    if (all || parser.isSet(QStringLiteral("playback")))
        benchPlayback(scratch.path(), clip, parser.value(QStringLiteral("seconds")).toDouble());
    if (all || parser.isSet(QStringLiteral("export")))
        benchExport(scratch.path(), clip);
    return 0;
}
