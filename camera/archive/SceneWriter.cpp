#include "archive/SceneWriter.h"

#include "archive/Scene.h"

#include <QThread>

namespace {

// Spare memory kept for the next frames: about what the control and the stream thread pass round.
constexpr size_t kMaxSpares = 4;

} // namespace

TSceneWriter::TSceneWriter() : TSceneWriter(Options())
{
}

TSceneWriter::TSceneWriter(Options options) : m_options(options)
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("TSceneWriter"));
    m_thread->start();
}

TSceneWriter::~TSceneWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread->wait();
}

void TSceneWriter::Write(std::shared_ptr<TScene> scene, QByteArray bytes, QByteArray segment, const QDateTime &time)
{
    const qint64 size = bytes.size();
    {
        std::unique_lock lock(m_mutex);
        // Room for the frame, or an empty queue: a frame larger than the bound still goes, alone.
        const auto room = [&] {
            const qsizetype queued = qsizetype(m_queue.size()) + (m_writing ? 1 : 0);
            return queued == 0
                || (queued < m_options.maxQueuedFrames && m_queuedBytes + size <= m_options.maxQueuedBytes);
        };
        if (!room() && m_options.waitingForRoom)
            m_options.waitingForRoom();
        m_changed.wait(lock, room);
        m_queue.push_back({std::move(scene), std::move(bytes), std::move(segment), time});
        m_queuedBytes += size;
    }
    m_changed.notify_all();
}

std::vector<TSceneWriter::Result> TSceneWriter::TakeResults()
{
    std::lock_guard lock(m_mutex);
    std::vector<Result> results;
    results.swap(m_results);
    return results;
}

void TSceneWriter::WaitIdle()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_queue.empty() && !m_writing; });
}

QByteArray TSceneWriter::TakeSpare()
{
    std::lock_guard lock(m_mutex);
    if (m_spares.empty())
        return {};
    QByteArray spare = std::move(m_spares.back());
    m_spares.pop_back();
    return spare;
}

void TSceneWriter::run()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return !m_queue.empty() || m_stopping; });
            // Stopping, what is queued is still written: every frame queued reaches its scene.
            if (m_queue.empty())
                return;
            job = std::move(m_queue.front());
            m_queue.pop_front();
            m_writing = true;
        }
        Result result;
        result.storedSize = job.bytes.size() + job.segment.size();
        try {
            if (m_options.beforeWrite)
                m_options.beforeWrite();
            result.ok = job.scene->WriteFrame(job.bytes.constData(), job.bytes.size(), job.time, job.segment);
            result.error = result.ok ? 0 : job.scene->LastError();
        } catch (...) {
            // Out of memory and the like: the frame counts as not written.
            result.ok = false;
        }
        // The scene may close here once the control has let it go.
        job.scene.reset();
        {
            std::lock_guard lock(m_mutex);
            m_queuedBytes -= job.bytes.size();
            m_results.push_back(result);
            if (m_spares.size() < kMaxSpares && job.bytes.isDetached())
                m_spares.push_back(std::move(job.bytes));
            m_writing = false;
        }
        m_changed.notify_all();
    }
}
