/*
 * Pairs each camera fault with the first delivered frame of the same camera whose number is at or
 * past the event's firstSequence, and turns the gap into a latency. A return without such a frame
 * is kept as -1 or, close to the end of the run, just added to tooLate. The counting methods then
 * work on the kept returns alone.
 */
#include "ReturnLatency.h"

#include <algorithm>

qint64 ReturnLatencies::LongestMs() const
{
    // Starting from 0 keeps the -1 of missing returns out of the result; with no returns at all
    // the answer is 0.
    qint64 longest = 0;
    for (const Return &r : returns)
        longest = std::max(longest, r.latencyMs);
    return longest;
}

int ReturnLatencies::Missing() const
{
    return int(std::count_if(returns.begin(), returns.end(), [](const Return &r) { return r.latencyMs < 0; }));
}

int ReturnLatencies::Over(qint64 ms) const
{
    // For a limit of 0 or more a missing return is not counted here, as -1 is below it; Missing
    // counts those.
    return int(std::count_if(returns.begin(), returns.end(), [&](const Return &r) { return r.latencyMs > ms; }));
}

ReturnLatencies MeasureReturns(const QList<QList<FaultCamera::Event>> &events,
                               const std::vector<std::vector<CameraRig::Delivery>> &deliveries,
                               CameraRig::Clock::time_point runEnd, qint64 graceMs)
{
    ReturnLatencies result;
    for (qsizetype camera = 0; camera < events.size(); ++camera) {
        static const std::vector<CameraRig::Delivery> none;
        // A camera beyond the end of deliveries is treated as one that delivered nothing.
        const std::vector<CameraRig::Delivery> &frames = size_t(camera) < deliveries.size() ? deliveries[size_t(camera)] : none;
        for (const FaultCamera::Event &event : events[camera]) {
            // The first frame the camera sent after its return, or a later one if that one was lost.
            const auto found = event.firstSequence < 0 ? frames.end()
                                                       : std::find_if(frames.begin(), frames.end(), [&](const auto &d) {
                                                             return d.sequence >= event.firstSequence;
                                                         });
            ReturnLatencies::Return r{int(camera), event.fault, -1};
            if (found != frames.end()) {
                // A frame stamped before the noted return gives 0, so a negative value keeps its
                // one meaning, "missing".
                r.latencyMs = std::max<qint64>(
                    0, std::chrono::duration_cast<std::chrono::milliseconds>(found->at - event.returned).count());
            } else if (event.returned > runEnd - std::chrono::milliseconds(graceMs)) {
                ++result.tooLate;
                continue;
            }
            result.returns.append(r);
        }
    }
    return result;
}
