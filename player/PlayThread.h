#pragma once

#include "StopEvent.h"
#include "stream/OwnerCall.h"

#include <QByteArray>
#include <QDateTime>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

class Clock;
class QObject;
class QThread;

// One frame handed from the playback thread to its owner.
struct PlayedFrame
{
    // The frame's bytes as stored (a JPEG with its comment block); shared, so the owner may keep them
    // for as long as its handler runs even when the thread is stopped meanwhile.
    QByteArray bytes;
    // The time of the record that starts the frame; invalid when the record's time is unknown.
    QDateTime time;
    // 1-based frame number.
    int number = 0;
};

// What the playback thread reports, on the thread of its context object (the player control).
class TPlayReceiver
{
public:
    virtual ~TPlayReceiver() = default;
    // A frame to show; the thread waits until this returns or the owner stops it.
    virtual void FrameReady(const PlayedFrame &frame) = 0;
    // Posted when the loop has ended for any reason, with the identity the thread was made with, so
    // that a notice from a thread that has since been replaced can be told apart.
    virtual void PlayStopped(quint64 generation) = 0;
};

// Plays a scene: sends its frames one by one to the receiver, waiting the recorded span between them
// (scaled for speeds below 1, frames skipped for speeds above), forwards or backwards, once or over and
// over. The frame count is taken when the thread starts. Position, speed and repeat may be changed at
// any time from the owner's thread; they are used from the next turn, and a position set meanwhile is
// the next frame shown.
//
// Every wait ends at once when the owner stops the thread: the pauses wait on the stop event and the
// frame hand-off is cancelled, so Stop never blocks the owner's thread for more than a moment, also when
// called from within FrameReady.
struct TPlayThreadOptions
{
    // Time source of the pauses; the system clock when null.
    const Clock *clock = nullptr;
    // Tests: called instead of sleeping for a slice of a pause (the milliseconds still to wait).
    std::function<void(int ms)> sleepHook;
    // Tests: called on the playback thread once a frame has been handed over, before it waits for it.
    std::function<void(int frame)> handOffQueued;
};

class TPlayThread
{
public:
    using Options = TPlayThreadOptions;

    TPlayThread(QObject *context, TPlayReceiver *receiver, QString dataFileName, quint64 generation,
                Options options = {});
    ~TPlayThread();
    TPlayThread(const TPlayThread &) = delete;
    TPlayThread &operator=(const TPlayThread &) = delete;

    void Start();
    // Ends the loop and joins the thread; prompt in every state.
    void Stop();
    bool IsRunning() const;
    quint64 Generation() const { return m_generation; }

    // Each takes the value under the thread's lock when it differs from the current one. A speed that
    // is 0 or not finite is refused.
    void SetPosition(int position);
    void SetSpeed(double speed);
    void SetRepeat(bool repeat);
    int Position() const;
    double Speed() const;
    bool Repeat() const;

private:
    void Execute();
    // Sends frame n; returns the pause that follows it (-1 when its record cannot be read).
    int sendFrame(class SceneReader &reader, int n);
    void pause(int ms);
    void postStopped();

    QObject *const m_context;
    TPlayReceiver *const m_receiver;
    const QString m_dataFileName;
    const quint64 m_generation;
    const Options m_options;
    const Clock &m_clock;

    mutable QMutex m_mutex;
    int m_position = 1;
    bool m_positionSet = false;
    double m_speed = 1.0;
    bool m_repeat = false;

    StopEvent m_stop;
    OwnerCall m_ownerCall;
    std::unique_ptr<QThread> m_thread;
};
