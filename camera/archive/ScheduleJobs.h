#pragma once

// What the camera control's one-second timer does with the job that its weekly schedule gives for the
// current moment. Every action tests the control's state first, so a job repeated second after second
// acts only once, and a job that only asks for a connection leaves running recording and detection
// alone when the camera is already connected.

// The side of the camera control that a schedule job acts on; the control implements it, and tests
// put a stand-in in its place.
class TScheduleTarget
{
public:
    virtual ~TScheduleTarget() = default;

    virtual bool IsConnected() const = 0;
    virtual bool IsConnecting() const = 0;
    virtual bool RecordingStarted() const = 0;
    virtual bool MotionDetection() const = 0;

    virtual void Connect() = 0;
    virtual void Disconnect() = 0;
    virtual void StartRecording() = 0;
    virtual void StopRecording() = 0;
    virtual void StartMotionDetector() = 0;
    virtual void StopMotionDetector() = 0;
};

void ApplyScheduleJob(int job, TScheduleTarget &camera);
