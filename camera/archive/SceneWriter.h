#pragma once

#include <QByteArray>
#include <QDateTime>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;
class TScene;

// Writes a camera's frames into its scenes on a thread of its own, in the order they were queued, so that
// the camera control's thread does not wait for the disk. The queue is bounded: when the disk falls
// that far behind, queuing waits for room. The control collects each write's result afterwards.
//
// The control's thread queues, collects and waits; the writer thread only writes (TScene's writing side)
// and keeps the queued frames' memory for reuse.
class TSceneWriter
{
public:
    static constexpr qint64 kMaxQueuedBytes = 8 * 1024 * 1024;
    static constexpr int kMaxQueuedFrames = 64;

    struct Options
    {
        qint64 maxQueuedBytes = kMaxQueuedBytes;
        int maxQueuedFrames = kMaxQueuedFrames;
        // Tests: run on the writer thread before each write (to hold it there), and on the queuing
        // thread when a frame finds the queue full and waits.
        std::function<void()> beforeWrite;
        std::function<void()> waitingForRoom;
    };

    // How one queued write went.
    struct Result
    {
        bool ok = false;
        // The bytes the frame takes stored (its comment included), kept or not.
        qint64 storedSize = 0;
        // The scene's error when the write failed (TScene::LastError).
        int error = 0;
    };

    TSceneWriter();
    explicit TSceneWriter(Options options);
    // Writes what is queued, then ends the thread.
    ~TSceneWriter();
    TSceneWriter(const TSceneWriter &) = delete;
    TSceneWriter &operator=(const TSceneWriter &) = delete;

    // Queues a frame (at least 2 bytes) and its comment segment for the scene; waits while the queue is
    // full.
    void Write(std::shared_ptr<TScene> scene, QByteArray bytes, QByteArray segment, const QDateTime &time);
    // The results of the writes done since the last call, in the order queued.
    std::vector<Result> TakeResults();
    // Until every queued write is done (its result waits to be taken).
    void WaitIdle();
    // Memory a written frame left, to hold a later frame's bytes; empty when there is none.
    QByteArray TakeSpare();

private:
    struct Job
    {
        std::shared_ptr<TScene> scene;
        QByteArray bytes;
        QByteArray segment;
        QDateTime time;
    };

    void run();

    const Options m_options;
    std::unique_ptr<QThread> m_thread;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_queue;
    qint64 m_queuedBytes = 0;
    // The job being written: it still counts as queued until its result is in.
    bool m_writing = false;
    bool m_stopping = false;
    std::vector<Result> m_results;
    std::vector<QByteArray> m_spares;
};
