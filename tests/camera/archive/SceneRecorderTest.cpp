/*
 * Feeds a SceneRecorder one frame at a time under a clock the test sets, and checks what it
 * writes, buffers, announces and leaves on disk. A table of cases covers the rules for skipping,
 * buffering and refusing frames and for closing scenes; the separate tests cover faults, log lines
 * and record folders. Both follow the same path: set the clock, call RecordFrame(), then Settle(),
 * so that a write on another thread is finished before its outcome is read. The last scene is
 * closed before the .idx and .dat files are read back and compared with the expected frame times.
 */
#include "archive/PreRecordingBuffer.h"
#include "archive/Scene.h"
#include "archive/SceneFiles.h"
#include "archive/SceneRecorder.h"
#include "FakeClock.h"
#include "Printers.h"
#include "TempExeDir.h"

#include "DelphiFormat.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <vector>

using namespace scenetest;

namespace {

// Frame times in the tests are offsets from here. A scene is named after its first frame, so a
// frame at 1100 ms opens "10-00-01 (100)" in the folder 2024-03-11.
const QDateTime kStart(QDate(2024, 3, 11), QTime(10, 0));
// The lowest value rather than 0, because 0 is a real motion time in several cases.
constexpr qint64 kNever = std::numeric_limits<qint64>::min();
// 10 GiB, far above both the 100 MiB minimum and the 1 MiB reserve, so a step with this reading
// cannot be refused for want of free space.
constexpr qint64 kPlenty = 10LL * 1024 * 1024 * 1024;
// The free space cannot be read.
constexpr qint64 kUnknown = -1;
constexpr qint64 kMin = 100LL * 1024 * 1024;
constexpr int kFrameSize = 1000;
// What one frame takes in the room sums the cases are built on: 1000 + 16 = 1016 bytes. A reading
// of kMin + kNeed therefore leaves exactly kMin, and one byte less falls below it.
constexpr qint64 kNeed = kFrameSize + 16;

// One frame of a case: when it comes (ms after 10:00:00), what the detector and the disk say, and what
// the decision must leave: "R" recording, "P" buffered, "-" neither, and the frames that reached a scene.
struct Step
{
    // The order of the fields matters, because cases fill them by position and stop where the
    // defaults fit. {200} alone is a frame at 200 ms without motion and with ample space that must
    // be written and leave the recorder recording.
    qint64 atMs = 0;
    bool motion = false;
    // Separate from motion, since a frame without motion may still fall into the post-alarm time
    // of an earlier one: {2000, false, 0} comes 2000 ms after motion at 0.
    qint64 lastMotionAtMs = kNever;
    qint64 freeBytes = kPlenty;
    qint64 usedBytes = 0;
    const char *flags = "R";
    // More than 1 when a motion frame brings buffered frames along. 0 does not imply "-": a
    // skipped frame can leave "R" and a buffered one leaves "P".
    int written = 1;
};

// Scenes found on disk after the case: name relative to the camera's folder, and the frame times in
// ms after 10:00:00 as the index gives them.
using Scenes = std::map<QString, std::vector<qint64>>;

struct Case
{
    // A bare pointer, so the text has to outlive the case, as a string literal does.
    const char *name;
    RecordingRules rules;
    std::vector<Step> steps;
    Scenes scenes;
};

// Lets a case state only where it differs from the default rules. The parameter is a plain
// function pointer, so the lambdas passed in cannot capture anything and have to work with
// constants.
RecordingRules rules(void (*change)(RecordingRules &))
{
    RecordingRules r;
    change(r);
    return r;
}

// Frames every `everyMs` from `fromMs` to `toMs`, all alike.
std::vector<Step> series(qint64 fromMs, qint64 toMs, qint64 everyMs, Step proto)
{
    // Both ends are included: series(0, 300, 100, quiet) gives four steps, at 0, 100, 200 and 300
    // ms. everyMs must be above 0, or the loop does not end.
    std::vector<Step> steps;
    for (qint64 at = fromMs; at <= toMs; at += everyMs) {
        proto.atMs = at;
        steps.push_back(proto);
    }
    return steps;
}

// The first argument is taken by value and extended in place, so a temporary from series() is
// moved in rather than copied.
std::vector<Step> join(std::vector<Step> a, const std::vector<Step> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Has the same inclusive bounds as series(). From 1000 to 3000 by 100 it gives 21 times, which
// together with the motion frame make up the 22 frames written in the pre-alarm case.
std::vector<qint64> msSeries(qint64 fromMs, qint64 toMs, qint64 everyMs)
{
    std::vector<qint64> out;
    for (qint64 at = fromMs; at <= toMs; at += everyMs)
        out.push_back(at);
    return out;
}

std::vector<qint64> plus(std::vector<qint64> a, qint64 last)
{
    a.push_back(last);
    return a;
}

// Begins and ends as a JPEG image does, with FF D8 and FF D9, which lets scenesOnDisk() recognise
// the start of a frame at an indexed offset. size must be at least 4 to keep the two markers
// apart. The seed fills the rest, so neighbouring frames differ; it is cut to one byte, so seeds 1
// and 257 give the same content.
QByteArray frameBytes(int size, int seed)
{
    QByteArray bytes(size, char(seed));
    bytes[0] = char(0xFF);
    bytes[1] = char(0xD8);
    bytes[size - 2] = char(0xFF);
    bytes[size - 1] = char(0xD9);
    return bytes;
}

// The table test numbers frames from 1, so recordEveryFrame = 3 picks the frames at 200 and 500
// ms, numbers 3 and 6. Without detection a skipped frame keeps "R" once a scene runs; with
// detection it leaves "-". The duration limit of 1 is a minute from the scene's first frame: 90000
// - 30000 = 60000 ms closes it, 59999 does not. Under the size limit of 2500, two frames of 1000
// bytes still let a third in, and the fourth then opens another scene.
std::vector<Case> cases()
{
    // A frame before any motion: buffered and not written. In the pre-alarm case 31 of these run
    // from 0 to 3000 ms, yet the scene begins at 1000 ms. The buffer thus reaches back 2000 ms
    // from the last buffered frame, not from the motion frame at 3100 ms.
    const Step quiet{.lastMotionAtMs = kNever, .flags = "P", .written = 0};
    // The space cases stand one byte either side of a boundary. If free space minus kNeed equals
    // the minimum, the frame is written but opens a new scene; one byte less refuses it. Without
    // an own minimum the reserve of 1048576 bytes works the same way. Used space of 2000000 -
    // kNeed just admits a frame under a limit of 2000000, and one byte more refuses it. Free space
    // that cannot be read refuses nothing, though the used-space limit still holds.
    return {
        {"every third frame without detection",
         rules([](RecordingRules &r) { r.recordEveryFrame = 3; }),
         {{0, false, kNever, kPlenty, 0, "-", 0}, {100, false, kNever, kPlenty, 0, "-", 0}, {200},
          {300, false, kNever, kPlenty, 0, "R", 0}, {400, false, kNever, kPlenty, 0, "R", 0}, {500},
          {600, false, kNever, kPlenty, 0, "R", 0}},
         {{"2024-03-11/10-00-00 (200)", {200, 500}}}},
        {"detection and every second frame: skipped frames neither written nor buffered",
         rules([](RecordingRules &r) { r.motionDetection = true; r.recordEveryFrame = 2; }),
         {{0, false, kNever, kPlenty, 0, "-", 0}, {100, true, 100}, {200, false, kNever, kPlenty, 0, "-", 0},
          {300, true, 300}},
         {{"2024-03-11/10-00-00 (100)", {100, 300}}}},
        {"scene duration: the frame at 10:01:30 starts the next scene",
         rules([](RecordingRules &r) { r.maxSceneDuration = 1; }),
         {{30000}, {89999}, {90000}},
         {{"2024-03-11/10-00-30 (000)", {30000, 89999}}, {"2024-03-11/10-01-30 (000)", {90000}}}},
        {"scene size",
         rules([](RecordingRules &r) { r.maxSceneSize = 2500; }),
         {{0}, {100}, {200}, {300}},
         {{"2024-03-11/10-00-00 (000)", {0, 100, 200}}, {"2024-03-11/10-00-00 (300)", {300}}}},
        {"own minimum: free - need equal to it closes and the same frame opens a new scene",
         rules([](RecordingRules &r) { r.useMinDiskFreeSpace = true; r.minDiskFreeSpace = kMin; }),
         {{0}, {100, false, kNever, kMin + kNeed}, {200, false, kNever, kMin + kNeed - 1, 0, "-", 0},
          {300, false, kNever, kMin + kNeed - 1, 0, "-", 0}},
         {{"2024-03-11/10-00-00 (000)", {0}}, {"2024-03-11/10-00-00 (100)", {100}}}},
        {"reserve of 1 MiB without a minimum",
         rules([](RecordingRules &r) { r.useMinDiskFreeSpace = false; }),
         {{0}, {100, false, kNever, 1048576 + kNeed}, {200, false, kNever, 1048576 + kNeed - 1, 0, "-", 0}},
         {{"2024-03-11/10-00-00 (000)", {0}}, {"2024-03-11/10-00-00 (100)", {100}}}},
        {"camera over its used space with an own minimum: a scene per frame",
         rules([](RecordingRules &r) {
             // With an own minimum set, being at the used-space limit does not refuse frames. Each
             // frame closes the scene before it and opens its own, so three frames make three
             // scenes. The next case keeps the limit but drops the minimum, and there the frame is
             // refused.
             r.useMinDiskFreeSpace = true;
             r.minDiskFreeSpace = kMin;
             r.useMaxCameraUsedDiskSpace = true;
             r.maxCameraUsedDiskSpace = 2000000;
         }),
         {{0, false, kNever, kPlenty, 2000000}, {100, false, kNever, kPlenty, 2000000},
          {200, false, kNever, kPlenty, 2000000}},
         {{"2024-03-11/10-00-00 (000)", {0}}, {"2024-03-11/10-00-00 (100)", {100}},
          {"2024-03-11/10-00-00 (200)", {200}}}},
        {"camera over its used space without a minimum: no room",
         rules([](RecordingRules &r) { r.useMaxCameraUsedDiskSpace = true; r.maxCameraUsedDiskSpace = 2000000; }),
         {{0, false, kNever, kPlenty, 2000000 - kNeed}, {100, false, kNever, kPlenty, 2000000 - kNeed + 1, "-", 0}},
         {{"2024-03-11/10-00-00 (000)", {0}}}},
        {"no free space: the scene closes and nothing is written",
         RecordingRules{},
         {{0}, {100, false, kNever, 0, 0, "-", 0}, {200, false, kNever, 0, 0, "-", 0}},
         {{"2024-03-11/10-00-00 (000)", {0}}}},
        {"free space that cannot be read: neither the reserve nor a limit refuses or closes",
         RecordingRules{},
         {{0, false, kNever, kUnknown}, {100, false, kNever, kUnknown}},
         {{"2024-03-11/10-00-00 (000)", {0, 100}}}},
        {"free space that cannot be read with an own minimum: frames still written",
         rules([](RecordingRules &r) { r.useMinDiskFreeSpace = true; r.minDiskFreeSpace = kMin; }),
         {{0, false, kNever, kUnknown}, {100, false, kNever, kUnknown}, {200, false, kNever, kMin + kNeed - 1, 0, "-", 0}},
         {{"2024-03-11/10-00-00 (000)", {0, 100}}}},
        {"free space that cannot be read leaves the camera's used-space limit in force",
         rules([](RecordingRules &r) { r.useMaxCameraUsedDiskSpace = true; r.maxCameraUsedDiskSpace = 2000000; }),
         {{0, false, kNever, kUnknown, 0}, {100, false, kNever, kUnknown, 2000000, "-", 0}},
         {{"2024-03-11/10-00-00 (000)", {0}}}},
        {"motion after 3 s of buffered frames: the scene begins with the oldest buffered frame",
         rules([](RecordingRules &r) { r.motionDetection = true; }),
         join(series(0, 3000, 100, quiet), {{3100, true, 3100, kPlenty, 0, "R", 22}, {3200, true, 3200}}),
         {{"2024-03-11/10-00-01 (000)", plus(plus(msSeries(1000, 3000, 100), 3100), 3200)}}},
        {"pre-alarm buffer without room for it: only the motion frame",
         rules([](RecordingRules &r) { r.motionDetection = true; r.useMinDiskFreeSpace = true; r.minDiskFreeSpace = kMin; }),
         join(series(0, 300, 100, quiet), {{400, true, 400, kMin + kNeed}}),
         {{"2024-03-11/10-00-00 (400)", {400}}}},
        {"post-alarm time: 2000 ms still written, 2001 ms buffered",
         rules([](RecordingRules &r) { r.motionDetection = true; }),
         {{0, true, 0}, {2000, false, 0}, {2001, false, 0, kPlenty, 0, "P", 0}},
         {{"2024-03-11/10-00-00 (000)", {0, 2000}}}},
        {"post-alarm time passed without a pre-alarm buffer: nothing changes",
         rules([](RecordingRules &r) { r.motionDetection = true; r.usePreAlarmRecordingTime = false; }),
         {{0, true, 0}, {2001, false, 0, kPlenty, 0, "R", 0}, {2500, false, 0, kPlenty, 0, "R", 0}},
         {{"2024-03-11/10-00-00 (000)", {0}}}},
        {"no-motion interval closes the scene 5 whole seconds after the motion",
         rules([](RecordingRules &r) { r.motionDetection = true; r.useNoMotionInterval = true; r.noMotionInterval = 5; }),
         {{0, true, 0}, {4999, false, 0, kPlenty, 0, "P", 0}, {5000, false, 0, kPlenty, 0, "P", 0}},
         {{"2024-03-11/10-00-00 (000)", {0}}}},
        {"no-motion interval shorter than the post-alarm time: a new scene for the same frame",
         rules([](RecordingRules &r) {
             // The interval is given in seconds and the post-alarm time in milliseconds. At 4999
             // ms only 4 whole seconds have passed, so the first scene goes on. At 5000 ms the
             // interval closes it, but 5000 is still within the 6000 ms of post-alarm time, so the
             // same frame must be written and opens "10-00-05 (000)". In the case before this one
             // the shorter default post-alarm time has run out by then, and the frame is buffered.
             r.motionDetection = true;
             r.useNoMotionInterval = true;
             r.noMotionInterval = 5;
             r.postAlarmRecordingTime = 6000;
         }),
         {{0, true, 0}, {4999, false, 0}, {5000, false, 0}},
         {{"2024-03-11/10-00-00 (000)", {0, 4999}}, {"2024-03-11/10-00-05 (000)", {5000}}}},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// A failing case is then shown by its name instead of a dump of its bytes.
void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// Every case and test runs twice: with the writes done within the recorder's call, and on a writer
// thread (as the camera control records), settled after each frame. The bytes, the scenes and what the
// decision leaves must be the same.
enum class Writing { Inline, OnWriterThread };

std::string writingName(Writing writing)
{
    return writing == Writing::Inline ? "Inline" : "OnWriterThread";
}

// A null writer selects writing within the call. The other kind is handed over with its ownership,
// so each recorder gets a writer of its own.
std::unique_ptr<TSceneWriter> writerFor(Writing writing)
{
    return writing == Writing::OnWriterThread ? std::make_unique<TSceneWriter>() : nullptr;
}

// Holds no state: the test body builds its own folder, clock, buffer and recorder, so no case sees
// what another one left behind.
class SceneRecorderTable : public ::testing::TestWithParam<std::tuple<Case, Writing>>
{
};

// Judges the result by the files alone, without asking the recorder. Scenes are found by their
// .idx, so a .dat without an index does not show up here, and a missing camera folder gives an
// empty map.
Scenes scenesOnDisk(const QString &cameraFolder)
{
    Scenes found;
    QDirIterator it(cameraFolder, {QStringLiteral("*.idx")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString idx = it.next();
        const QString dat = idx.chopped(4) + QStringLiteral(".dat");
        const QByteArray data = ReadFile(dat);
        std::vector<qint64> times;
        for (const IndexRecord &r : ReadIndex(idx)) {
            // Turns the stored day number back into an offset from kStart, so that a case can list
            // plain milliseconds: 10:00:00.200 becomes 200.
            times.push_back(kStart.msecsTo(DayNumberToDateTime(r.dayNumber)));
            // These checks do not end the test, and mid() beyond the end of the data gives an
            // empty array, so a wrong offset is reported and the remaining records are still
            // looked at.
            EXPECT_TRUE(r.offset >= 0 && r.offset + 2 <= data.size()) << idx.toStdString();
            EXPECT_EQ(data.mid(r.offset, 2), QByteArray("\xFF\xD8")) << idx.toStdString();
        }
        // Keeps the date folder and drops the four characters of ".idx", which gives keys in the
        // form the cases use, such as "2024-03-11/10-00-00 (200)".
        found[QDir(cameraFolder).relativeFilePath(idx).chopped(4)] = times;
    }
    return found;
}

TEST_P(SceneRecorderTable, WritesBuffersAndClosesAsTheRulesSay)
{
    const Case &c = std::get<0>(GetParam());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeClock clock(kStart);
    TPreRecordingBuffer buffer(clock);
    // The probe below reads this through a reference, so each step sets the disk's answer before
    // its frame is handed over.
    qint64 freeBytes = kPlenty;
    int counted = 0;
    SceneRecorder::Notify notify;
    // One report may stand for several frames, hence the sum. The other callbacks are left unset
    // here.
    notify.recorded = [&](int frames) { counted += frames; };
    SceneRecorder recorder(buffer, clock, [&](const QString &) -> std::optional<quint64> {
        if (freeBytes == kUnknown)
            return std::nullopt;
        return quint64(freeBytes);
    }, notify, writerFor(std::get<1>(GetParam())));
    // The date format follows Delphi, where mm after yyyy means the month and not minutes.
    const SceneSetup setup{dir.path(), QStringLiteral("Camera"), QStringLiteral("yyyy-mm-dd"), {}, false, 0};

    qint64 framesCount = 0;
    qint64 totalWritten = 0;
    SceneRecorder::Fault expectedFault = SceneRecorder::Fault::None;
    for (const Step &step : c.steps) {
        SCOPED_TRACE(testing::Message() << "frame at " << step.atMs << " ms");
        clock.setNow(kStart.addMSecs(step.atMs));
        freeBytes = step.freeBytes;
        // The count goes up before the frame is built, so the first frame is number 1 and the
        // content and the frame carry the same number. bytes has to live until Settle() returns,
        // because the frame is given a pointer into it.
        const QByteArray bytes = frameBytes(kFrameSize, int(++framesCount));
        RecorderFrame frame{bytes.constData(), bytes.size(), framesCount, step.motion,
                            step.lastMotionAtMs == kNever ? DayNumberToDateTime(0) : kStart.addMSecs(step.lastMotionAtMs),
                            step.usedBytes};
        counted = 0;
        recorder.RecordFrame(c.rules, setup, frame);
        // Without this a write on the writer thread could still be under way, and the count, the
        // flags and the fault would be read too early.
        recorder.Settle();
        const int written = counted;
        totalWritten += written;
        EXPECT_EQ(written, step.written);
        // Recording is asked first, so "P" stands for buffering while nothing is being recorded.
        const QString flags = recorder.Recording() ? QStringLiteral("R") : recorder.PreRecording() ? QStringLiteral("P") : QStringLiteral("-");
        EXPECT_EQ(flags, QString::fromLatin1(step.flags));
        // A frame refused for want of space is the only fault these cases can meet; it lasts until a
        // frame is written.
        const qint64 keep = c.rules.useMinDiskFreeSpace ? c.rules.minDiskFreeSpace : SceneRecorder::kReserveBytes;
        // Works the expected fault out from the step's own reading. With a minimum of 100 MiB,
        // kMin + kNeed - 1 leaves kMin - 1 and means NoRoom, while kMin + kNeed leaves exactly
        // kMin and does not. The -1 of an unreadable reading must be excluded, or it would count
        // as a shortage. A frame refused by the used-space limit changes nothing here, since that
        // refusal is not a fault.
        if (step.freeBytes != kUnknown && step.freeBytes - kNeed < keep)
            expectedFault = SceneRecorder::Fault::NoRoom;
        else if (written > 0)
            expectedFault = SceneRecorder::Fault::None;
        EXPECT_EQ(recorder.CurrentFault(), expectedFault);
    }
    recorder.CloseScene();

    const Scenes found = scenesOnDisk(dir.filePath(QStringLiteral("Camera")));
    EXPECT_EQ(found, c.scenes);
    qint64 onDisk = 0;
    for (const auto &[name, times] : found)
        onDisk += qint64(times.size());
    // Ties the recorder's own count to the disk: the frames reported as written must equal the
    // index records found, over all scenes of the case.
    EXPECT_EQ(onDisk, totalWritten);
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneRecorderTable,
                         ::testing::Combine(::testing::ValuesIn(cases()), ::testing::Values(Writing::Inline, Writing::OnWriterThread)),
                         [](const testing::TestParamInfo<std::tuple<Case, Writing>> &info) {
                             // Combine() varies its last generator fastest, so neighbouring
                             // indexes share a case: 0 and 1 are both "case0", told apart by the
                             // suffix. The 2 is the number of Writing values and has to change
                             // along with it.
                             return "case" + std::to_string(info.index / 2) + "_" + writingName(std::get<1>(info.param));
                         });

// Collects what the recorder announces. The callbacks hold this object's address, so it must not
// be moved after notify() and has to outlive the recorder that uses them.
struct Notes
{
    std::vector<bool> recording;
    std::vector<bool> preRecording;
    QStringList log;
    int opened = 0;
    int faultChanges = 0;
    int recorded = 0;

    // Fills the callbacks by position. Two of them take a bool and two take nothing, so a change
    // in the order of the fields of SceneRecorder::Notify could still compile and mix them up.
    SceneRecorder::Notify notify()
    {
        return {[this](bool s) { recording.push_back(s); }, [this](bool s) { preRecording.push_back(s); },
                [this](const QString &line) { log << line; }, [this] { ++opened; }, [this] { ++faultChanges; },
                [this](int frames) { recorded += frames; }};
    }
};

class SceneRecorderTest : public ::testing::TestWithParam<Writing>
{
protected:
    // The frames that reached a scene with this one, once its write is done.
    int record(qint64 atMs, bool motion, qint64 lastMotionAtMs = kNever)
    {
        clock.setNow(kStart.addMSecs(atMs));
        const QByteArray bytes = frameBytes(kFrameSize, int(++framesCount));
        const RecorderFrame frame{bytes.constData(), bytes.size(), framesCount, motion,
                                  lastMotionAtMs == kNever ? DayNumberToDateTime(0) : kStart.addMSecs(lastMotionAtMs), 0};
        // recorded adds up over the whole test, so the result is the difference across this one
        // call: 3 when a motion frame takes two buffered frames along.
        const int before = notes.recorded;
        recorder.RecordFrame(rules, setup, frame);
        recorder.Settle();
        return notes.recorded - before;
    }

    QTemporaryDir dir;
    // The clock, the buffer and the notes come before the recorder because it is built from them;
    // members are destroyed in reverse order, so they also outlive it.
    FakeClock clock{kStart};
    TPreRecordingBuffer buffer{clock};
    Notes notes;
    SceneRecorder recorder{buffer, clock, [](const QString &) { return quint64(kPlenty); }, notes.notify(), writerFor(GetParam())};
    // Handed over anew with every frame, as setup is, so a test can change either one between two
    // calls of record().
    RecordingRules rules;
    SceneSetup setup{dir.path(), QStringLiteral("Camera"), QStringLiteral("yyyy-mm-dd"), {}, false, 0};
    qint64 framesCount = 0;
};

TEST_P(SceneRecorderTest, ScenesCarryTheirSetupAndAreLogged)
{
    // The line break must reach the scene unaltered, along with the titles flag. A rotation of 180
    // is expected to give orientation 3, and 90 gives 1 further down.
    setup.caption = QStringLiteral("первая\r\n");
    setup.recordTitles = true;
    setup.rotateAngle = 180;
    EXPECT_EQ(record(0, false), 1);
    const QString base = dir.filePath(QStringLiteral("Camera/2024-03-11/10-00-00 (000)"));
    ASSERT_NE(recorder.Scene(), nullptr);
    EXPECT_EQ(recorder.Scene()->Caption(), setup.caption);
    EXPECT_EQ(recorder.Scene()->Orientation(), 3);
    EXPECT_TRUE(recorder.Scene()->RecordTitles());
    recorder.CloseScene();
    // The second close must do nothing: the log keeps a single closing line. Closing is not
    // announced as a change of recording either, since that list still holds just the true of the
    // first frame.
    recorder.CloseScene();
    EXPECT_EQ(notes.log, QStringList({QStringLiteral("Создана новая сцена ") + base + QStringLiteral(".dat"),
                                      QStringLiteral("Сцена закрыта ") + base + QStringLiteral(".idx")}));
    EXPECT_EQ(notes.opened, 1);
    EXPECT_EQ(notes.recording, std::vector<bool>({true}));

    // The scene is closed by now, so the next frame opens a new one, and it is that scene which
    // carries the new angle.
    setup.rotateAngle = 90;
    record(100, false);
    EXPECT_EQ(recorder.Scene()->Orientation(), 1);
}

TEST_P(SceneRecorderTest, NotificationsFollowTheDecision)
{
    rules.motionDetection = true;
    record(0, false);
    record(100, false);
    // One announcement per buffered frame, although the state does not change between the two.
    EXPECT_EQ(notes.preRecording, std::vector<bool>({true, true}));
    EXPECT_TRUE(notes.recording.empty());
    // The two buffered frames and the motion frame itself.
    EXPECT_EQ(record(200, true, 200), 3);
    // One announcement for the flushed frames and one for the motion frame.
    EXPECT_EQ(notes.recording, std::vector<bool>({true, true}));
    EXPECT_EQ(buffer.Count(), 0);
}

TEST_P(SceneRecorderTest, AFolderThatCannotBeMadeIsReportedOnceAndRecordingResumesByItself)
{
    // A record folder below a plain file can never be made, until the file goes.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setup.recordDir = blocker.fileName();

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(record(100 * i, false), 0);
        EXPECT_FALSE(recorder.Recording());
        EXPECT_EQ(recorder.Scene(), nullptr);
        EXPECT_EQ(recorder.CurrentFault(), SceneRecorder::Fault::FolderUnusable);
    }
    EXPECT_EQ(recorder.FaultText(), QStringLiteral("Папка для записи недоступна"));
    // The state is announced for each failed frame, whereas the log line and the change of fault
    // come once for the whole run.
    EXPECT_EQ(notes.recording, std::vector<bool>({false, false, false}));
    // One line for the run, and no scene announced that never existed.
    EXPECT_EQ(notes.log, QStringList({QStringLiteral("Папка для записи недоступна: ") + blocker.fileName()
                                      + QStringLiteral("/Camera/2024-03-11/")}));
    EXPECT_EQ(notes.opened, 0);
    EXPECT_EQ(notes.faultChanges, 1);

    ASSERT_TRUE(blocker.remove());
    // Nothing has to be reset in between: the recorder tries the folder again with the next frame.
    EXPECT_EQ(record(300, false), 1);
    EXPECT_TRUE(recorder.Recording());
    EXPECT_EQ(recorder.CurrentFault(), SceneRecorder::Fault::None);
    EXPECT_EQ(recorder.FaultText(), QString());
    // Stops the test if the second line is absent, because the next check reads it by index.
    ASSERT_EQ(notes.log.size(), 2);
    EXPECT_TRUE(notes.log[1].startsWith(QStringLiteral("Создана новая сцена ") + blocker.fileName()));
    recorder.CloseScene();
    EXPECT_EQ(scenesOnDisk(blocker.fileName() + QStringLiteral("/Camera")),
              (Scenes{{QStringLiteral("2024-03-11/10-00-00 (300)"), {300}}}));
}

// The camera's folder taken away while a scene records into it, in the ways an operator or a cleanup
// script takes it: the recorder gives the scene up within a second, says so once, and the following frames
// go into a new scene in a folder made again.
TEST_P(SceneRecorderTest, ASceneWhoseFolderVanishedIsGivenUpAndRecordingGoesOnInANewOne)
{
    // On Linux an open file can still be written after its folder is deleted or renamed, so the
    // loss does not show in the writes and has to be found by looking at the path. In the last way
    // a file of the same name is back in place, so a check that merely asks whether the path
    // exists would not notice the exchange.
    const struct
    {
        const char *name;
        std::function<bool(const QString &cameraFolder)> takeAway;
    } ways[] = {
        {"deleted", [](const QString &folder) { return QDir(folder).removeRecursively(); }},
        {"moved away", [](const QString &folder) { return QDir().rename(folder, folder + QStringLiteral(" old")); }},
        {"replaced", [](const QString &folder) {
             return QDir(folder).removeRecursively() && QDir().mkpath(folder + QStringLiteral("/2024-03-11"))
                 && QFile(folder + QStringLiteral("/2024-03-11/10-00-00 (000).dat")).open(QIODevice::WriteOnly);
         }},
    };
    const QString camera = dir.filePath(QStringLiteral("Camera"));
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        // The three ways share one recorder and one folder, so the remains of the previous way go
        // first. A leftover " old" folder would also make the rename fail.
        QDir(camera).removeRecursively();
        QDir(camera + QStringLiteral(" old")).removeRecursively();
        notes.log.clear();
        notes.faultChanges = 0;

        qint64 at = 0;
        EXPECT_EQ(record(at, false), 1);
        EXPECT_EQ(record(at += 100, false), 1);
        // Taken while the first scene is still there; when the log is compared, Scene() is already
        // another one.
        const QString first = recorder.Scene()->IndexFileName();
        ASSERT_TRUE(way.takeAway(camera));
        // Within a second the files are looked for again; from then on every frame reaches a new scene.
        at += 1000;
        // At 1100 ms the recorder finds the files gone, gives the scene up and still writes this
        // same frame, so no frame is lost here and the new scene is named "10-00-01 (100)".
        EXPECT_EQ(record(at, false), 1);
        EXPECT_EQ(record(at + 100, false), 1);
        EXPECT_EQ(record(at + 200, false), 1);
        EXPECT_TRUE(recorder.Recording());
        EXPECT_EQ(recorder.CurrentFault(), SceneRecorder::Fault::None) << "over with the next frame written";
        // One change when the loss is found and one when the same frame is then written.
        EXPECT_EQ(notes.faultChanges, 2);
        const QString folder = camera + QStringLiteral("/2024-03-11/");
        const QString base = folder + QStringLiteral("10-00-01 (100)");
        EXPECT_EQ(notes.log, QStringList({QStringLiteral("Создана новая сцена ") + folder + QStringLiteral("10-00-00 (000).dat"),
                                          QStringLiteral("Папка для записи недоступна: ") + folder,
                                          QStringLiteral("Сцена закрыта ") + first,
                                          QStringLiteral("Создана новая сцена ") + base + QStringLiteral(".dat")}));
        recorder.CloseScene();
        // The frames at 0 and 100 ms went away with the first scene. The empty .dat left by the
        // "replaced" way is not listed, because it has no index beside it.
        EXPECT_EQ(scenesOnDisk(camera), (Scenes{{QStringLiteral("2024-03-11/10-00-01 (100)"), {1100, 1200, 1300}}}));
    }
}

TEST_P(SceneRecorderTest, ASceneWhoseFolderVanishedIsGivenUpWithoutFrames)
{
    EXPECT_EQ(record(0, false), 1);
    const QString camera = dir.filePath(QStringLiteral("Camera"));
    ASSERT_TRUE(QDir(camera).removeRecursively());
    // No time has passed on the clock since the frame, so this call has to leave the scene alone
    // even though its folder is gone.
    recorder.CheckSceneFiles();
    EXPECT_NE(recorder.Scene(), nullptr) << "looked at no more than once a second";
    // Exactly 1000 ms after the scene was opened is enough for the next look.
    clock.setNow(kStart.addMSecs(1000));
    recorder.CheckSceneFiles();
    EXPECT_EQ(recorder.Scene(), nullptr);
    EXPECT_FALSE(recorder.Recording());
    EXPECT_EQ(recorder.CurrentFault(), SceneRecorder::Fault::FolderUnusable);
    EXPECT_EQ(recorder.FaultText(), QStringLiteral("Папка для записи недоступна"));
    EXPECT_EQ(notes.log.filter(QStringLiteral("Папка для записи недоступна: ")).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(camera)) << "nothing is made again before a frame is to be written";

    // A scene whose files stay where they were is kept.
    EXPECT_EQ(record(2000, false), 1);
    // The frame at 2000 ms made the folder again and ended the fault. Three seconds later another
    // look is due, and it finds the files in place.
    clock.setNow(kStart.addMSecs(5000));
    recorder.CheckSceneFiles();
    EXPECT_NE(recorder.Scene(), nullptr);
    EXPECT_EQ(recorder.CurrentFault(), SceneRecorder::Fault::None);
}

TEST_P(SceneRecorderTest, ARecordFolderOnAWindowsDriveIsNowhereHere)
{
    TempExeDir exeDir;
    // Both Windows spellings, a drive letter and a network share, must be turned down.
    for (const char *windows : {"D:\\Video", "\\\\server\\share\\video"}) {
        setup.recordDir = QString::fromLatin1(windows);
        notes.log.clear();
        EXPECT_EQ(record(0, false), 0);
        EXPECT_EQ(record(100, false), 0);
        EXPECT_EQ(recorder.CurrentFault(), SceneRecorder::Fault::FolderUnusable);
        EXPECT_EQ(notes.log, QStringList({QStringLiteral("Папка для записи недоступна: ") + setup.recordDir}));
        // Ends the run by hand, so that the second path is reported as a fault of its own instead
        // of counting as more of the same.
        recorder.ClearFault();
    }
    // Nothing was made for it, neither below <exe dir> nor in the working folder.
    EXPECT_TRUE(QDir(exeDir.path()).isEmpty());
    // A backslash is an ordinary character in a Linux file name, so a folder literally called
    // "D:\Video" could otherwise turn up in the working folder.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("D:\\Video")));
}

TEST_P(SceneRecorderTest, ARelativeRecordFolderLiesBelowTheProgramFolder)
{
    TempExeDir exeDir;
    setup.recordDir = QStringLiteral("video/archive");
    EXPECT_EQ(record(0, false), 1);
    ASSERT_NE(recorder.Scene(), nullptr);
    EXPECT_EQ(recorder.Scene()->DataFileName(), exeDir.filePath(QStringLiteral("video/archive/Camera/2024-03-11/10-00-00 (000).dat")));
    recorder.CloseScene();
}

TEST_P(SceneRecorderTest, AFullDiskIsReportedOncePerRunAndRecordingResumes)
{
    // The probe holds this by reference, so each assignment below decides what the next frame
    // meets.
    std::optional<quint64> free = 0;
    recorder.SetFreeSpaceProbe([&](const QString &recordDir) {
        // The question is about the record folder itself, not about the camera's folder below it,
        // which need not exist yet.
        EXPECT_EQ(recordDir, dir.path());
        return free;
    });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(record(100 * i, false), 0);
    EXPECT_EQ(recorder.CurrentFault(), SceneRecorder::Fault::NoRoom);
    EXPECT_EQ(recorder.FaultText(), QStringLiteral("Недостаточно места на диске для записи"));
    EXPECT_EQ(notes.log, QStringList({QStringLiteral("Недостаточно места на диске для записи: ") + dir.path()}));

    // Room again: the next frame is written and the run is over; a new shortage is a new run.
    free = quint64(kPlenty);
    EXPECT_EQ(record(300, false), 1);
    EXPECT_EQ(recorder.CurrentFault(), SceneRecorder::Fault::None);
    // The written frame ended the first run, so this shortage adds a second line to the log, again
    // one line for two refused frames.
    free = 0;
    EXPECT_EQ(record(400, false), 0);
    EXPECT_EQ(record(500, false), 0);
    EXPECT_EQ(notes.log.filter(QStringLiteral("Недостаточно места на диске для записи: ")).size(), 2);

    // A reading that fails is no shortage: the frame goes, and nothing is said about space.
    free = std::nullopt;
    const qsizetype lines = notes.log.size();
    // The shortage had closed the scene, so this frame opens another one.
    EXPECT_EQ(record(600, false), 1);
    EXPECT_EQ(recorder.CurrentFault(), SceneRecorder::Fault::None);
    EXPECT_EQ(notes.log.size(), lines + 1) << "only the new scene's line";
}

TEST_P(SceneRecorderTest, AWriteThatFailsIsReportedOnceAndLeavesNoPartOfTheFrame)
{
    EXPECT_EQ(record(0, false), 1);
    const QString data = recorder.Scene()->DataFileName();
    const quint64 whole = recorder.Scene()->DataSize();
    {
        // Leaves room for half a frame: the write can get 500 bytes out and then fails, so the
        // file has to be brought back to its former size. The braces lift the limit again before
        // the frame at 300 ms.
        FileSizeLimit limit(qint64(whole) + kFrameSize / 2);
        EXPECT_EQ(record(100, false), 0);
        EXPECT_EQ(record(200, false), 0);
        EXPECT_FALSE(recorder.Recording());
        EXPECT_EQ(recorder.CurrentFault(), SceneRecorder::Fault::WriteError);
        EXPECT_EQ(QFileInfo(data).size(), qint64(whole));
    }
    EXPECT_EQ(notes.log.filter(QStringLiteral("Ошибка записи в сцену ") + data).size(), 1);
    // The scene stays open through the failures, so this frame joins the first one in it. The
    // index must hold no entry for the frames at 100 and 200 ms.
    EXPECT_EQ(record(300, false), 1);
    EXPECT_EQ(recorder.CurrentFault(), SceneRecorder::Fault::None);
    recorder.CloseScene();
    EXPECT_EQ(scenesOnDisk(dir.filePath(QStringLiteral("Camera"))), (Scenes{{QStringLiteral("2024-03-11/10-00-00 (000)"), {0, 300}}}));
}

TEST_P(SceneRecorderTest, BufferedFramesWaitForAFolderThatCanBeMade)
{
    rules.motionDetection = true;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setup.recordDir = blocker.fileName();
    record(0, false);
    record(100, false);
    EXPECT_EQ(record(200, true, 200), 0);
    EXPECT_FALSE(recorder.Recording());
    EXPECT_EQ(recorder.CurrentFault(), SceneRecorder::Fault::FolderUnusable);
    EXPECT_EQ(notes.recording, std::vector<bool>({false}));
    // The motion frame is not put into the buffer, which is why the count is 2 and why 200 is
    // absent from the scene written later.
    EXPECT_EQ(buffer.Count(), 2) << "kept for the next try";

    ASSERT_TRUE(blocker.remove());
    // The two waiting frames and this one. The scene takes its name from the oldest of them, at 0
    // ms, and not from the moment the folder could be made.
    EXPECT_EQ(record(300, true, 300), 3);
    recorder.CloseScene();
    EXPECT_EQ(scenesOnDisk(blocker.fileName() + QStringLiteral("/Camera")),
              (Scenes{{QStringLiteral("2024-03-11/10-00-00 (000)"), {0, 100, 300}}}));
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Writing, SceneRecorderTest, ::testing::Values(Writing::Inline, Writing::OnWriterThread),
                         [](const testing::TestParamInfo<Writing> &info) { return writingName(info.param); });
