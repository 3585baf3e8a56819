/*
 * Compares the camera's present state with what the job number asks for and makes just the calls
 * that close the gap; other numbers change nothing.
 */
#include "archive/ScheduleJobs.h"

#include "archive/Sheduler.h"

void ApplyScheduleJob(int job, TScheduleTarget &camera)
{
    // A connection still being set up counts as online, so Connect is not called again on the next
    // tick.
    const bool online = camera.IsConnected() || camera.IsConnecting();
    switch (job) {
    case jtDisconnect:
        if (online) {
            camera.Disconnect();
            camera.StopRecording();
            camera.StopMotionDetector();
        }
        return;
    case jtConnect:
        if (!online) {
            camera.Connect();
            camera.StopRecording();
            camera.StopMotionDetector();
        }
        return;
    case jtRecord:
    case jtAlarmRecord:
        if (!online)
            camera.Connect();
        if (!camera.RecordingStarted())
            camera.StartRecording();
        // Detection is what separates the two recording jobs: jtRecord switches it off,
        // jtAlarmRecord switches it on.
        if (job == jtRecord && camera.MotionDetection())
            camera.StopMotionDetector();
        if (job == jtAlarmRecord && !camera.MotionDetection())
            camera.StartMotionDetector();
        return;
    default:
        // Jobs 4 and 5 exist in schedules but ask nothing of the control.
        return;
    }
}
