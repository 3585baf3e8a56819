#pragma once

#include <QImage>
#include <QString>

// What the real ffprobe and ffmpeg make of an AVI file.
namespace avitest {

struct Probe
{
    bool ok = false;
    QString codecTag;     // "MJPG", or "[0][0][0][0]" for raw frames
    QString pixelFormat;
    QString frameRate;    // r_frame_rate, e.g. "20/1"
    int width = 0;
    int height = 0;
    int frames = -1;      // frames read by counting
    double duration = -1; // the container's, in seconds
};

Probe ProbeFile(const QString &path);
// True when ffmpeg decodes every frame without a complaint.
bool DecodesWhole(const QString &path, QString *complaint = nullptr);
// The first decoded frame as ffmpeg shows it.
QImage FirstFrame(const QString &path, int width, int height);

} // namespace avitest
