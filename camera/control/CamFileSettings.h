#pragma once

#include "Clock.h"
#include "control/CamSettings.h"

#include <QRect>

#include <memory>

class TMotionDetector;
class TPreRecordingBuffer;
class TSheduler;

// A camera file as an object, without a camera: every setting of the camera control with the same rules,
// the pre-alarm limits kept by a pre-alarm buffer of its own, the bounds as a plain rectangle, and its own
// motion detector and schedule. It starts no thread, opens no window and touches no record folder, so the
// configurator reads and writes camera files with it while a station may be recording the same cameras.
class TCamFileSettings final : public CamSettings
{
public:
    explicit TCamFileSettings(const Clock &clock = Clock::system());
    ~TCamFileSettings() override;

    // The camera file read the way the camera control reads it (CamFile::Load): a missing file changes
    // nothing and answers false; a 64-bit key that is no number raises EConvertError.
    bool LoadFromFile(const QString &fileName);
    // The camera file written the way the camera control writes it (CamFile::Save): the whole file in one
    // locked replacement, read back; raises EIniFileException when it could not be written.
    void SaveToFile(const QString &fileName);

    TMotionDetector &MotionDetector() { return *m_detector; }
    TSheduler &Sheduler() { return *m_sheduler; }

    int PreAlarmRecordingTime() const override;
    void SetPreAlarmRecordingTime(int value) override;
    qint64 PreAlarmMaxBufferSize() const override;
    void SetPreAlarmMaxBufferSize(qint64 value) override;
    QRect Bounds() const override { return m_bounds; }
    void SetBounds(const QRect &bounds) override { m_bounds = bounds; }

private:
    std::unique_ptr<TPreRecordingBuffer> m_preBuffer;
    std::unique_ptr<TMotionDetector> m_detector;
    std::unique_ptr<TSheduler> m_sheduler;
    // Where a camera control starts.
    QRect m_bounds{0, 0, 320, 240};
};
