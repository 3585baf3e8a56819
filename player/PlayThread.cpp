#include "PlayThread.h"

#include "Clock.h"
#include "PlayRules.h"
#include "SceneReader.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <limits>

TPlayThread::TPlayThread(QObject *context, TPlayReceiver *receiver, QString dataFileName, quint64 generation,
                         Options options)
    : m_context(context), m_receiver(receiver), m_dataFileName(std::move(dataFileName)), m_generation(generation),
      m_options(std::move(options)), m_clock(m_options.clock ? *m_options.clock : Clock::system())
{
    m_thread.reset(QThread::create([this] { Execute(); }));
}

TPlayThread::~TPlayThread()
{
    Stop();
}

void TPlayThread::Start()
{
    if (!m_stop.isSet() && !m_thread->isRunning() && !m_thread->isFinished())
        m_thread->start();
}

void TPlayThread::Stop()
{
    m_stop.set();
    m_ownerCall.Cancel();
    m_thread->wait();
}

bool TPlayThread::IsRunning() const
{
    return m_thread->isRunning();
}

void TPlayThread::SetPosition(int position)
{
    QMutexLocker lock(&m_mutex);
    if (position == m_position)
        return;
    m_position = position;
    m_positionSet = true;
}

void TPlayThread::SetSpeed(double speed)
{
    if (!PlayRules::IsPlayableSpeed(speed))
        return;
    QMutexLocker lock(&m_mutex);
    m_speed = speed;
}

void TPlayThread::SetRepeat(bool repeat)
{
    QMutexLocker lock(&m_mutex);
    m_repeat = repeat;
}

int TPlayThread::Position() const
{
    QMutexLocker lock(&m_mutex);
    return m_position;
}

double TPlayThread::Speed() const
{
    QMutexLocker lock(&m_mutex);
    return m_speed;
}

bool TPlayThread::Repeat() const
{
    QMutexLocker lock(&m_mutex);
    return m_repeat;
}

void TPlayThread::Execute()
{
    SceneReader reader;
    // A scene that cannot be opened plays nothing; the owner still hears that playback is over, so it
    // does not wait for a thread that has already given up.
    if (!m_stop.isValid() || !reader.Open(m_dataFileName) || reader.RecordCount() < 1) {
        postStopped();
        return;
    }
    // Every record starts a frame, the last one included; one below the maximum leaves room for the
    // overshoot position just past the end.
    const int count = int(qMin<qint64>(reader.RecordCount(), std::numeric_limits<int>::max() - 1));

    while (!m_stop.isSet()) {
        int position;
        double speed;
        {
            QMutexLocker lock(&m_mutex);
            position = m_position;
            speed = m_speed;
            m_positionSet = false;
        }
        if (position >= 1 && position <= count) {
            const int span = sendFrame(reader, position);
            const int pauseMs = span > 0 ? PlayRules::PauseMs(span, speed) : 0;
            if (pauseMs > 0)
                pause(pauseMs);
        }
        QMutexLocker lock(&m_mutex);
        // A position the owner set during this turn is the next frame shown.
        if (m_positionSet)
            continue;
        const std::optional<int> next = PlayRules::NextPosition(m_position, count, m_speed, m_repeat);
        if (!next)
            break;
        m_position = *next;
    }
    reader.Close();
    postStopped();
}

int TPlayThread::sendFrame(SceneReader &reader, int n)
{
    SceneFrame frame;
    switch (reader.ReadFrame(n, &frame)) {
    case SceneReader::FrameResult::NoRecord:
        return -1;
    case SceneReader::FrameResult::Unreadable:
        // Skipped, with the short pause of a frame whose time is unknown: its range says nothing
        // trustworthy about its span.
        return kUnknownFrameSpanMs;
    case SceneReader::FrameResult::Read:
        break;
    }
    PlayedFrame played{std::move(frame.bytes), frame.time, n};
    TPlayReceiver *receiver = m_receiver;
    const OwnerCall::Handle handOff = m_ownerCall.Queue(m_context, [receiver, played] { receiver->FrameReady(played); });
    if (handOff && m_options.handOffQueued)
        m_options.handOffQueued(n);
    m_ownerCall.Wait(handOff);
    return frame.spanMs;
}

void TPlayThread::pause(int ms)
{
    const qint64 start = m_clock.tickMs();
    while (!m_stop.isSet()) {
        const qint64 left = ms - (m_clock.tickMs() - start);
        if (left <= 0)
            return;
        if (m_options.sleepHook)
            m_options.sleepHook(int(left));
        else
            m_stop.sleepMs(int(left));
    }
}

void TPlayThread::postStopped()
{
    TPlayReceiver *receiver = m_receiver;
    const quint64 generation = m_generation;
    // Dropped unrun when the context object is gone by then.
    QMetaObject::invokeMethod(
        m_context, [receiver, generation] { receiver->PlayStopped(generation); }, Qt::QueuedConnection);
}
