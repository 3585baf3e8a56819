/*
 * Runs ffprobe and ffmpeg as child processes so that tests can judge a video by independent
 * readers. The public functions hand an argument list to run and interpret what comes back: JSON
 * for the stream's properties, the error stream for complaints, raw RGB bytes for a picture.
 * Failure yields a Probe with ok false, plain false or a null image.
 */
#include "AviProbe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace avitest {

namespace {

constexpr int kPeerTimeoutMs = 60000;

bool run(const QString &program, const QStringList &arguments, QByteArray *out, QByteArray *err = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    // The limit applies to the start and to the run separately. When either fails, the child is
    // killed and waited for, and out and err stay untouched.
    if (!process.waitForStarted(kPeerTimeoutMs) || !process.waitForFinished(kPeerTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    *out = process.readAllStandardOutput();
    if (err)
        *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

Probe ProbeFile(const QString &path)
{
    Probe probe;
    QByteArray out;
    if (!run(QStringLiteral("ffprobe"),
             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"), QStringLiteral("-show_entries"),
              QStringLiteral("stream=codec_tag_string,pix_fmt,r_frame_rate,width,height,nb_read_frames:format=duration"),
              QStringLiteral("-of"), QStringLiteral("json"), path},
             &out))
        return probe;
    const QJsonObject root = QJsonDocument::fromJson(out).object();
    const QJsonArray streams = root.value(QStringLiteral("streams")).toArray();
    // Malformed JSON becomes an empty object and ends here with size 0; a video with a sound track
    // would give 2.
    if (streams.size() != 1)
        return probe;
    const QJsonObject stream = streams.at(0).toObject();
    probe.codecTag = stream.value(QStringLiteral("codec_tag_string")).toString();
    probe.pixelFormat = stream.value(QStringLiteral("pix_fmt")).toString();
    probe.frameRate = stream.value(QStringLiteral("r_frame_rate")).toString();
    probe.width = stream.value(QStringLiteral("width")).toInt();
    probe.height = stream.value(QStringLiteral("height")).toInt();
    // ffprobe writes this count and the duration as JSON strings, so toInt straight on the value
    // would give 0.
    probe.frames = stream.value(QStringLiteral("nb_read_frames")).toString().toInt();
    probe.duration = root.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")).toString().toDouble();
    probe.ok = true;
    return probe;
}

bool DecodesWhole(const QString &path, QString *complaint)
{
    QByteArray out, err;
    const bool ok = run(QStringLiteral("ffmpeg"),
                        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-f"),
                         QStringLiteral("null"), QStringLiteral("-")},
                        &out, &err);
    if (complaint)
        *complaint = QString::fromLocal8Bit(err);
    // ffmpeg can exit with 0 after reporting damaged data, so silence is required as well.
    return ok && err.trimmed().isEmpty();
}

QImage FirstFrame(const QString &path, int width, int height)
{
    QByteArray out;
    if (!run(QStringLiteral("ffmpeg"),
             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path, QStringLiteral("-frames:v"),
              QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"),
              QStringLiteral("rgb24"), QStringLiteral("-")},
             &out)
        || out.size() != qsizetype(width) * height * 3)
        return {};
    // The image borrows the bytes of out, with unpadded rows of width * 3; copy() gives the caller
    // pixels that outlive the buffer.
    QImage image(reinterpret_cast<const uchar *>(out.constData()), width, height, width * 3, QImage::Format_RGB888);
    return image.copy();
}

} // namespace avitest
