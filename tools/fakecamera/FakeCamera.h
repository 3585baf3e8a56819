#pragma once

#include "StopEvent.h"

#include <QByteArray>
#include <QList>

#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

// A scripted stand-in for an IP camera, serving on 127.0.0.1 from a thread of its own. Connections are
// served one after another, or each on a thread of its own when set so before the start (a device that
// keeps connections open while it takes new ones): each one's request is read (up to its empty line, and
// the body that its Content-Length announces) and recorded, then the connection's script runs. Used by
// the tests in-process and by the fakecam program.
class FakeCamera
{
public:
    struct Step
    {
        enum class Kind { Send, Pause, Hold, Close, Gate };
        Kind kind = Kind::Close;
        QByteArray bytes;
        int chunkSize = 0;    // Send: bytes per write, 0 = all at once
        int chunkDelayMs = 0; // Send: pause between two writes
        int ms = 0;           // Pause

        static Step send(QByteArray bytes, int chunkSize = 0, int chunkDelayMs = 0);
        static Step pause(int ms);
        // Stays silent until the client closes or the camera stops.
        static Step hold();
        static Step close();
        // Waits until the test calls releaseGate().
        static Step gate();
    };

    struct Script
    {
        QList<Step> steps;
        // After the last step, go on from this step (a stream without end); -1 closes the connection.
        int loopFrom = -1;
    };

    FakeCamera();
    ~FakeCamera();
    FakeCamera(const FakeCamera &) = delete;
    FakeCamera &operator=(const FakeCamera &) = delete;

    // Before start: serve every connection on a thread of its own, so that one held open does not keep
    // the next waiting.
    void setConcurrent(bool on) { m_concurrent = on; }
    // Before start: a device slow to take connections, pausing this long before each accept.
    void setAcceptDelayMs(int ms) { m_acceptDelayMs = ms; }

    // Listens on 127.0.0.1, port 0 unless given; false when the port cannot be had.
    bool start(quint16 port = 0);
    // Holds a port on which every connection is refused.
    bool startRefusing();
    // Holds a port whose connections never complete (its accept queue is kept full), like a camera
    // that does not answer at all.
    bool startUnanswered();
    void stop();
    quint16 port() const { return m_port; }

    // Connection i runs script min(i, count - 1); without scripts a connection is held silent.
    void setScript(const Script &script);
    void setScripts(const QList<Script> &scripts);

    void releaseGate(int count = 1);

    // What each connection sent before its answer, in the order in which the requests were read whole
    // (the order of connection, unless the camera serves them concurrently).
    QList<QByteArray> requests() const;
    int connectionCount() const;
    bool waitForConnections(int count, int timeoutMs) const;
    // Connections whose script has ended (the connection is closed).
    bool waitForFinishedConnections(int count, int timeoutMs) const;

    // Answers.
    static QByteArray singleJpegAnswer(const QByteArray &jpeg, bool withLength);
    static QByteArray multipartHead(const QByteArray &boundary, bool quoted = false);
    static QByteArray multipartPart(const QByteArray &jpeg, const QByteArray &boundary, bool withLength);
    // A multipart stream without end that sends the same frame every pauseMs.
    static Script repeatingStream(const QByteArray &jpeg, int pauseMs);
    // The body in chunked transfer coding, chunkSize bytes per chunk, with the closing chunk.
    static QByteArray chunkedBody(const QByteArray &body, int chunkSize);

private:
    void serve();
    // Serves, closes and counts one connection.
    void serveAndClose(int fd, int index);
    void serveConnection(int fd, int index);
    bool readRequest(int fd, QByteArray *request);
    bool runStep(int fd, const Step &step);

    StopEvent m_stop;
    bool m_concurrent = false;
    int m_acceptDelayMs = 0;
    int m_listenFd = -1;
    int m_fillerFd = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    // Concurrent connections; only the serving thread touches the list, and joins them when it ends.
    std::list<std::thread> m_connectionThreads;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QList<Script> m_scripts;
    QList<QByteArray> m_requests;
    int m_connections = 0;
    int m_finished = 0;
    int m_gatesReleased = 0;
    int m_gatesPassed = 0;
};
