#pragma once

#include "control/CamSettings.h"

#include <vector>

// Camera settings that keep the values the control's own objects would hold (pre-alarm limits,
// bounds) and record which setter reactions were asked for, in order.
class SettingsProbe : public CamSettings
{
public:
    int PreAlarmRecordingTime() const override { return m_preAlarmTime; }
    void SetPreAlarmRecordingTime(int value) override { m_preAlarmTime = value; }
    qint64 PreAlarmMaxBufferSize() const override { return m_preAlarmSize; }
    void SetPreAlarmMaxBufferSize(qint64 value) override { m_preAlarmSize = value; }
    QRect Bounds() const override { return m_bounds; }
    void SetBounds(const QRect &bounds) override { m_bounds = bounds; }

    std::vector<SettingEffect> effects;

protected:
    void ApplySetting(SettingEffect effect, const std::function<void()> &store) override
    {
        effects.push_back(effect);
        store();
    }

private:
    int m_preAlarmTime = 2000;
    qint64 m_preAlarmSize = 33554432;
    QRect m_bounds{0, 0, 320, 240};
};
