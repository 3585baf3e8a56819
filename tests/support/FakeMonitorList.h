#pragma once

#include "MonitorList.h"

// Monitors a test sets: one 1920 x 1080 primary monitor until told otherwise.
class FakeMonitorList : public MonitorList
{
public:
    QList<QRect> Monitors() const override { return m_monitors; }

    void SetMonitors(const QList<QRect> &monitors)
    {
        m_monitors = monitors;
        emit Changed();
    }

private:
    QList<QRect> m_monitors{QRect(0, 0, 1920, 1080)};
};
