#pragma once

#include "stream/CamStreamThread.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A stream thread that runs nothing: it records what the control asks of it, and a test reports frames,
// errors and modes to the control through Owner(), on the GUI thread, as the real thread's hand-off
// does.
class FakeCamStream : public CamStreamThread
{
public:
    struct Log
    {
        int created = 0;
        int started = 0;
        int stopped = 0;
        int alive = 0;
        CamStreamSettings settings;         // as given at the last creation
        QStringList calls;                  // "SetFramePause 40", "SetDecode 1", ...
        TCamStreamReceiver *owner = nullptr; // the control the live thread reports to
    };

    FakeCamStream(const CamStreamSettings &settings, TCamStreamReceiver &owner, std::shared_ptr<Log> log)
        : m_log(std::move(log))
    {
        ++m_log->created;
        ++m_log->alive;
        m_log->settings = settings;
        m_log->owner = &owner;
    }
    ~FakeCamStream() override
    {
        --m_log->alive;
        m_log->owner = nullptr;
    }

    void Start() override { ++m_log->started; }
    void Stop() override { ++m_log->stopped; }
    void SetFramePause(int ms) override { m_log->calls << QStringLiteral("SetFramePause %1").arg(ms); }
    void SetDropFrames(bool drop) override { m_log->calls << QStringLiteral("SetDropFrames %1").arg(int(drop)); }
    void SetDecode(bool decode) override { m_log->calls << QStringLiteral("SetDecode %1").arg(int(decode)); }
    void SetScale(bool scale) override { m_log->calls << QStringLiteral("SetScale %1").arg(int(scale)); }
    void SetTargetSize(int w, int h) override { m_log->calls << QStringLiteral("SetTargetSize %1x%2").arg(w).arg(h); }
    void SetAnalysis(int columns, int rows, bool only) override
    {
        m_log->calls << QStringLiteral("SetAnalysis %1x%2 %3").arg(columns).arg(rows).arg(int(only));
    }

    static CamStreamFactory Factory(const std::shared_ptr<Log> &log)
    {
        return [log](const CamStreamSettings &settings, QObject *, TCamStreamReceiver &owner) -> std::unique_ptr<CamStreamThread> {
            return std::make_unique<FakeCamStream>(settings, owner, log);
        };
    }

private:
    std::shared_ptr<Log> m_log;
};
