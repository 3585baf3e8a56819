#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

// The reference the camera benchmarks measure against: bare TurboJPEG decodes of a clip's frames on a
// thread of their own, either paced at the cameras' frame rate (as the frames reach a camera) or back
// to back (the caches stay warm, so it costs less). The processor time of the decoding thread per
// frame, in milliseconds. With a size, the decoder's own scaling decodes straight to the largest of its
// scaled sizes (1/8 steps) that fits it. Needs InitJpegCodec.
double DecodeCostMs(const QList<QByteArray> &clip, int framesPerSecond, double seconds, bool paced,
                    QSize scaledTo = QSize());
