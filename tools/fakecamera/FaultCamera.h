#pragma once

#include "StopEvent.h"

#include <QByteArray>
#include <QList>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <thread>

// A camera on 127.0.0.1 that plays a clip of JPEG frames as a multipart stream at a steady frame rate
// and, when asked, hurts its client every few seconds with a fault picked at random from a seed: the
// faults real cameras and networks produce. Serves one client connection at a time from a thread of its
// own. Every frame it sends carries a sequence number (TestJpeg.h's numbered comment), so a client can
// tell which frames came after a fault.
class FaultCamera
{
public:
    using Clock = std::chrono::steady_clock;

    enum class Fault
    {
        CutMidFrame,      // half a frame, then the connection is closed
        Garbage,          // random bytes in the middle of the stream, then frames again
        OversizeFrame,    // a part larger than the reader's buffer bound
        Stall,            // silence longer than the client's image time-out, then frames again
        RefuseReconnect,  // the connection is closed and new ones are refused for a while
        ErrorStatus,      // the connection is closed and the next one is answered with an error status
    };
    static constexpr int kFaultKinds = 6;
    static const char *FaultName(Fault fault);
    // Short names, comma-separated: cut, garbage, oversize, stall, refuse, error. False for an unknown one.
    static bool ParseKinds(const QString &text, QList<Fault> *kinds);

    struct Options
    {
        QList<QByteArray> clip;  // played in a loop; must not be empty
        int framesPerSecond = 25;
        bool faults = false;
        // The faults to pick from; empty: all of them.
        QList<Fault> kinds;
        quint32 seed = 1;
        // Good streaming between two faults, picked at random in this range; a new connection always
        // streams at least the shorter time first.
        int minFaultGapMs = 2000;
        int maxFaultGapMs = 5000;
        int stallMs = 3000;
        int refuseMs = 1500;
        qsizetype oversizeBytes = 3 * 1024 * 1024;
        QByteArray boundary = "faultcam";
        // The kernel's buffer for unsent bytes of each connection; 0 leaves it to the system. A small one
        // makes the camera skip frames as soon as its client stops reading, as a camera with little
        // memory does.
        int sendBufferBytes = 0;
    };

    // One fault, from its start to the camera's return: the moment from which it serves frames again
    // (or accepts connections again). firstSequence is the number of the first frame sent after it.
    struct Event
    {
        Fault fault = Fault::CutMidFrame;
        Clock::time_point began;
        Clock::time_point returned;
        qint64 firstSequence = -1;
    };

    explicit FaultCamera(Options options);
    ~FaultCamera();
    FaultCamera(const FaultCamera &) = delete;
    FaultCamera &operator=(const FaultCamera &) = delete;

    // Listens on 127.0.0.1 (port 0: any free port); false when no port can be had.
    bool start(quint16 port = 0);
    void stop();
    quint16 port() const { return m_port; }

    // Faults that ended, in order, with the number of the first frame after each once it is being sent.
    QList<Event> events() const;
    // Frames that fell due at the frame rate while a client was being served, and those sent in full;
    // the difference are frames skipped because the client did not take the previous ones in time and
    // frames cut short by a fault.
    qint64 framesOffered() const { return m_offered.load(); }
    qint64 framesSent() const { return m_sent.load(); }
    // Both counts at one moment: the frames offered so far and the number the next frame will carry.
    // Every number is taken together with its offer, so between two tallies the frames numbered
    // are never more than the frames offered.
    struct Tally
    {
        qint64 offered = 0;
        qint64 nextSequence = 0;
    };
    Tally tally() const;
    int connectionCount() const { return m_connections.load(); }

private:
    enum class StreamEnd { ClientGone, Closed, Stopped };

    void serve();
    bool listen();
    bool readRequest(int fd);
    StreamEnd stream(int fd);
    bool sendFrame(int fd, qint64 sequence);
    bool sendBytes(int fd, const QByteArray &bytes);
    // Runs the fault on the open connection; false when the connection is to be closed afterwards.
    bool injectFault(int fd, Fault fault, Event *event);
    void scheduleNextFault();
    Fault pickFault();
    void finishEvent(const Event &event);
    // The next frame's number, offered now. A frame sent whole is the first after the events still
    // waiting for one; a cut one is not.
    qint64 offerFrame(bool whole);

    Options m_options;
    StopEvent m_stop;
    int m_listenFd = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::mt19937 m_random;
    Clock::time_point m_nextFaultAt;
    bool m_answerWithError = false;

    mutable std::mutex m_mutex;
    qint64 m_sequence = 0;
    QList<Event> m_events;
    // Events whose first frame after the return is not sent yet.
    QList<Event> m_open;

    std::atomic<qint64> m_offered{0};
    std::atomic<qint64> m_sent{0};
    std::atomic<int> m_connections{0};
};
