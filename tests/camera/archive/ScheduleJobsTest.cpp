#include "archive/ScheduleJobs.h"
#include "Printers.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The camera control's state as the schedule sees it, with the log lines its operations write.
struct CameraState
{
    bool connected = false;
    // Stays set once the connection is up: kConnected has both flags, and Disconnect clears them
    // together.
    bool connecting = false;
    bool recordingStarted = false;
    bool motionDetection = false;

    bool operator==(const CameraState &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CameraState.
void PrintTo(const CameraState &s, std::ostream *os)
{
    *os << "{connected " << s.connected << ", connecting " << s.connecting << ", recording " << s.recordingStarted
        << ", detector " << s.motionDetection << "}";
}

class StandInCamera : public TScheduleTarget
{
public:
    explicit StandInCamera(CameraState state) : state(state) {}

    bool IsConnected() const override { return state.connected; }
    bool IsConnecting() const override { return state.connecting; }
    bool RecordingStarted() const override { return state.recordingStarted; }
    bool MotionDetection() const override { return state.motionDetection; }

    // Nothing here completes a connection, so connected stays false. That is why recording from
    // offline ends as {false, true, true, false}.
    void Connect() override
    {
        if (state.connecting)
            return;
        log << QStringLiteral("Соединение...");
        state.connecting = true;
    }
    // Has no guard, unlike Connect: a needless call writes another line, and the second pass of
    // the test would see it.
    void Disconnect() override
    {
        state.connected = state.connecting = false;
        log << QStringLiteral("Соединение разорвано");
    }
    void StartRecording() override
    {
        state.recordingStarted = true;
        log << QStringLiteral("Запись запущена");
    }
    void StopRecording() override
    {
        state.recordingStarted = false;
        log << QStringLiteral("Запись остановлена");
    }
    void StartMotionDetector() override
    {
        log << QStringLiteral("Запуск детектора движения...");
        state.motionDetection = true;
    }
    void StopMotionDetector() override
    {
        log << QStringLiteral("Остановка детектора движения");
        state.motionDetection = false;
    }

    CameraState state;
    // Compared as a whole list, so the order of operations counts too: disconnecting must log the
    // broken connection first, then recording, then the detector.
    QStringList log;
};

const CameraState kOffline{};
const CameraState kConnecting{false, true, false, false};
const CameraState kConnected{true, true, false, false};
const CameraState kRecording{true, true, true, false};
const CameraState kAlarmRecording{true, true, true, true};

const QString kConnect = QStringLiteral("Соединение...");
const QString kDisconnect = QStringLiteral("Соединение разорвано");
const QString kRecStart = QStringLiteral("Запись запущена");
const QString kRecStop = QStringLiteral("Запись остановлена");
const QString kMdStart = QStringLiteral("Запуск детектора движения...");
const QString kMdStop = QStringLiteral("Остановка детектора движения");

// One row of the table. The lines belong to the first application only; the second must leave the
// state at end and the log empty.
struct JobCase
{
    const char *name;
    CameraState start;
    int job;
    CameraState end;
    QStringList lines;
};

void PrintTo(const JobCase &c, std::ostream *os)
{
    *os << c.name;
}

class ScheduleJobTable : public ::testing::TestWithParam<JobCase>
{
};

TEST_P(ScheduleJobTable, ActsOnceFromTheCurrentState)
{
    const JobCase &c = GetParam();
    StandInCamera camera(c.start);
    // Job 1 from kOffline sets connecting and logs three lines, the connection and both stops,
    // though neither recording nor detection was on. From kAlarmRecording the same job logs
    // nothing.
    ApplyScheduleJob(c.job, camera);
    EXPECT_EQ(camera.state, c.end);
    EXPECT_EQ(camera.log, c.lines);

    // The timer gives the same job again a second later: nothing more happens.
    camera.log.clear();
    ApplyScheduleJob(c.job, camera);
    EXPECT_EQ(camera.state, c.end);
    EXPECT_EQ(camera.log, QStringList());
}

// Test names may hold only letters, digits and underscores, so the generator uses the row's
// position instead of its text. The number is not the job: job3 is "connect from offline", which
// applies job 1.
INSTANTIATE_TEST_SUITE_P(
    Jobs, ScheduleJobTable,
    ::testing::Values(
        JobCase{"disconnect stops everything", kAlarmRecording, 0, kOffline, {kDisconnect, kRecStop, kMdStop}},
        JobCase{"disconnect while only connecting", kConnecting, 0, kOffline, {kDisconnect, kRecStop, kMdStop}},
        JobCase{"disconnect while offline does nothing", kOffline, 0, kOffline, {}},
        JobCase{"connect from offline", kOffline, 1, kConnecting, {kConnect, kRecStop, kMdStop}},
        JobCase{"connect while recording lets recording and detection go on", kAlarmRecording, 1, kAlarmRecording, {}},
        JobCase{"record from offline", kOffline, 2, {false, true, true, false}, {kConnect, kRecStart}},
        JobCase{"record after alarm record stops the detector and keeps recording", kAlarmRecording, 2, kRecording, {kMdStop}},
        JobCase{"record while connected and idle", kConnected, 2, kRecording, {kRecStart}},
        JobCase{"alarm record from offline", kOffline, 3, {false, true, true, true}, {kConnect, kRecStart, kMdStart}},
        JobCase{"alarm record after record starts the detector", kRecording, 3, kAlarmRecording, {kMdStart}},
        JobCase{"job 4 asks nothing", kRecording, 4, kRecording, {}},
        JobCase{"job 5 asks nothing", kOffline, 5, kOffline, {}},
        JobCase{"an unknown job asks nothing", kConnected, 9, kConnected, {}}),
    [](const testing::TestParamInfo<JobCase> &info) { return "job" + std::to_string(info.index); });

} // namespace
