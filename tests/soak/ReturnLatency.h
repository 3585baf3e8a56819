#pragma once

#include "CameraRig.h"
#include "FaultCamera.h"

#include <QList>

#include <vector>

// How long each camera took, after a fault, to show a frame again: from the moment the fault camera
// served again to the moment the control got the first frame sent after that moment.
struct ReturnLatencies
{
    struct Return
    {
        int camera = 0;
        FaultCamera::Fault fault = FaultCamera::Fault::CutMidFrame;
        qint64 latencyMs = -1;  // -1: no such frame reached the control
    };
    QList<Return> returns;
    // Returns that came too close to the end of the run to expect a frame; not counted either way.
    int tooLate = 0;

    qint64 LongestMs() const;
    int Missing() const;
    int Over(qint64 ms) const;
};

// events: each camera's faults; deliveries: each camera's frames in the order they reached the control.
// A return later than runEnd - graceMs is counted as too late when no frame followed it.
ReturnLatencies MeasureReturns(const QList<QList<FaultCamera::Event>> &events,
                               const std::vector<std::vector<CameraRig::Delivery>> &deliveries,
                               CameraRig::Clock::time_point runEnd, qint64 graceMs);
