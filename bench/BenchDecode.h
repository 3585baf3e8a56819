#pragma once

#include <QByteArray>
#include <QList>
#include <QSize>

// Bare decodes of a clip's frames, either paced at the frame rate or back to back; the processor time
// of the decoding thread per frame, in milliseconds. With a size, the decoder's own scaling decodes
// straight to the largest of its scaled sizes (1/8 steps) that fits it. The reference the benchmarks
// of pictures shown on screen measure themselves against.
double decodeCostMs(const QList<QByteArray> &clip, int framesPerSecond, double seconds, bool paced,
                    QSize scaledTo = QSize());
