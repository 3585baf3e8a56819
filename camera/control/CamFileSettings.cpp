/*
 * Joins the camera settings with a motion detector, a schedule and a pre-alarm buffer, so that
 * CamFile can work on them without a camera. Load and save pass this object as the settings, next
 * to its own detector and schedule. The pre-alarm limits have no field here: their setters and
 * getters go straight to the buffer.
 */
#include "control/CamFileSettings.h"

#include "archive/PreRecordingBuffer.h"
#include "archive/Sheduler.h"
#include "control/CamFile.h"
#include "image/MotionDetector.h"

TCamFileSettings::TCamFileSettings(const Clock &clock)
    : m_preBuffer(std::make_unique<TPreRecordingBuffer>(clock))
    , m_detector(std::make_unique<TMotionDetector>(clock))
    , m_sheduler(std::make_unique<TSheduler>(clock))
{
}

// Defaulted here, not in the header, because the unique_ptr members need the complete types to
// delete them.
TCamFileSettings::~TCamFileSettings() = default;

bool TCamFileSettings::LoadFromFile(const QString &fileName)
{
    return CamFile::Load(fileName, *this, *m_detector, *m_sheduler);
}

void TCamFileSettings::SaveToFile(const QString &fileName)
{
    CamFile::Save(fileName, *this, *m_detector, *m_sheduler);
}

int TCamFileSettings::PreAlarmRecordingTime() const
{
    return m_preBuffer->MaxTime();
}

void TCamFileSettings::SetPreAlarmRecordingTime(int value)
{
    m_preBuffer->SetMaxTime(value);
}

qint64 TCamFileSettings::PreAlarmMaxBufferSize() const
{
    return m_preBuffer->MaxSize();
}

void TCamFileSettings::SetPreAlarmMaxBufferSize(qint64 value)
{
    m_preBuffer->SetMaxSize(value);
}
