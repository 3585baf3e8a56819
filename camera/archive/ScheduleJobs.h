#pragma once

#include "archive/Sheduler.h"

// What the camera control's one-second timer does with the job that its weekly schedule gives for the
// current moment. Every action tests the control's state first, so a job repeated second after second
// acts only once, and a job that only asks for a connection leaves running recording and detection
// alone when the camera is already connected.
//
// The target is the camera control (or a stand-in in tests) with IsConnected, IsConnecting,
// RecordingStarted, MotionDetection, Connect, Disconnect, StartRecording, StopRecording,
// StartMotionDetector and StopMotionDetector.
template <typename Target>
void ApplyScheduleJob(int job, Target &camera)
{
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
