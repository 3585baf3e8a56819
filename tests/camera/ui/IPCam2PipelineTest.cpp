// The camera control's frame pipeline, recording and one-second timer, on a fake stream thread and a
// fake clock.
#include "ui/CamControlTestSupport.h"

#include "archive/PreRecordingBuffer.h"
#include "archive/Scene.h"
#include "archive/SceneFiles.h"
#include "archive/SceneRemover.h"
#include "archive/Sheduler.h"
#include "image/MotionDetector.h"
#include "Printers.h"

#include "DelphiFormat.h"

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>

using namespace camtest;

namespace {

// Each test drives the control by hand: the clock is moved first, then a frame is delivered or
// DoTimer is called, and afterwards counters, signals, log lines and files on disk are compared.
// The clock has to move before the frame, because the frame's arrival time decides the rate
// window, the scene's file name and the time-outs. Seconds pass for the control only through
// DoTimer, so advancing the clock alone triggers nothing. The last part runs one parameterised
// test over a table of start states and schedule jobs, comparing the resulting state and the exact
// log.
constexpr int kW = 320;
constexpr int kH = 240;

// A grey picture, or the same with a bright block in its middle: the detector sees motion between them.
std::unique_ptr<TCamImage> stillPicture()
{
    // This is the size of the decoded picture. The frame size handed to deliverFrame, such as 640
    // by 480, is a separate argument and need not match it.
    return solidImage(kW, kH, QColor(100, 100, 100));
}

std::unique_ptr<TCamImage> movedPicture()
{
    auto image = stillPicture();
    for (int y = 60; y < 180; ++y) {
        // The row is looked up for each y, so the code does not depend on row order or padding. A
        // pixel takes three bytes, and equal values keep it grey.
        uchar *row = image->RowTable()[y];
        // The block covers 160 by 120 of the 320 by 240 pixels, a quarter of the picture.
        for (int x = 80; x < 240; ++x)
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 220;
    }
    return image;
}

QStringList sceneIndexes(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.idx")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    // QDirIterator promises no order, so the paths are sorted to make comparisons with a fixed
    // list repeatable.
    found.sort();
    return found;
}

class IPCam2PipelineTest : public CamControlTest
{
protected:
    QString recordDir() const { return exeDir.filePath(QStringLiteral("rec")); }
    // The control puts its own "Camera" folder below the record folder it is given, and the scenes
    // lie in day folders under that.
    QString cameraFolder() const { return exeDir.filePath(QStringLiteral("rec/Camera")); }
};

TEST_F(IPCam2PipelineTest, CountsFramesBytesAndTheFrameRate)
{
    QSignalSpy status(cam.get(), &TIPCam2::OnStatus);
    connectWithFrame();  // at 10:00:00, when the control was made: the rate window starts there
    // With the connecting frame this makes 50 frames, the last of them at 4900 ms.
    for (int i = 1; i <= 49; ++i) {
        clock.advanceMs(100);
        deliverFrame();
    }
    EXPECT_EQ(cam->Fps(), 0) << "the window is not 5 s old yet";
    clock.advanceMs(100);
    deliverFrame();  // 5000 ms after the window's start, the 51st frame of it
    // 1 + 49 + 1 = 51 frames over 5.0 s give 10.2. The frames at both ends of the window count,
    // which is why it is not a round 10.
    EXPECT_DOUBLE_EQ(cam->Fps(), 10.2);
    clock.advanceMs(100);
    deliverFrame();
    EXPECT_DOUBLE_EQ(cam->Fps(), 10.2) << "kept until the next window closes";

    EXPECT_EQ(cam->FramesCount(), 52);
    EXPECT_EQ(cam->ConnectionFrameCount(), 52);
    // All frames carry the same JPEG bytes, so the traffic is a plain multiple of its size.
    EXPECT_EQ(cam->TrafCount(), 52 * jpeg.size());
    EXPECT_EQ(cam->LastFrameSize(), jpeg.size());
    // One status signal for each frame: the spy was attached before connecting and the total still
    // equals the frame count.
    EXPECT_EQ(status.count(), 52);
    EXPECT_EQ(status.last().at(1).value<TCamStatus>(), TCamStatus::stConnected);

    // A dropped frame counts, clears the error and leaves the image time-out's start alone.
    const QDateTime lastFrame = cam->LastFrameTime();
    // An error is planted so that its clearing can be seen.
    cam->setLastError(105);
    // Without this step an updated LastFrameTime would equal the old one and the last check could
    // not tell them apart.
    clock.advanceMs(50);
    thread().CamDroppedFrame(reinterpret_cast<const uchar *>(jpeg.constData()), int(jpeg.size()));
    EXPECT_EQ(cam->FramesCount(), 53);
    EXPECT_EQ(cam->DropFramesCount(), 1);
    EXPECT_EQ(cam->ConnectionDropFramesCount(), 1);
    EXPECT_EQ(cam->TrafCount(), 53 * jpeg.size());
    EXPECT_EQ(cam->LastError(), 0);
    EXPECT_EQ(cam->LastFrameTime(), lastFrame);
}

TEST_F(IPCam2PipelineTest, TimerCountsSecondsAndSpeed)
{
    // The clock stands still in this test: both time counters go by the number of DoTimer calls,
    // not by the time of day.
    cam->DoTimer();
    EXPECT_EQ(cam->GlobalTime(), 1);
    EXPECT_EQ(cam->ConnectionTime(), 0) << "not connected";
    connectWithFrame();
    deliverFrame();
    cam->DoTimer();
    EXPECT_EQ(cam->GlobalTime(), 2);
    EXPECT_EQ(cam->ConnectionTime(), 1);
    // The speed is the bytes received since the previous tick, here the connecting frame and one
    // more. The next tick finds no new bytes and shows 0, so the count starts afresh at each tick.
    EXPECT_EQ(cam->ConnectionSpeed(), 2 * jpeg.size());
    cam->DoTimer();
    EXPECT_EQ(cam->ConnectionSpeed(), 0);
}

TEST_F(IPCam2PipelineTest, FrameSizeChangeResetsTheDetector)
{
    QSignalSpy sizeChanged(cam.get(), &TIPCam2::OnChangeFrameSize);
    connectWithFrame();
    // Signals from the first frame are dropped, so that what follows counts changes between two
    // known sizes only.
    sizeChanged.clear();
    // The same size as the connecting frame, hence no signal.
    deliverFrame(nullptr, 640, 480);
    EXPECT_EQ(sizeChanged.count(), 0);
    deliverFrame(nullptr, 1280, 720);
    EXPECT_EQ(sizeChanged.count(), 1);
    EXPECT_EQ(cam->OriginalImageWidth(), 1280);
    EXPECT_EQ(cam->OriginalImageHeight(), 720);
}

TEST_F(IPCam2PipelineTest, PictureIsTurnedAndMirroredBeforeItIsShown)
{
    // Left half red, right half blue.
    auto picture = solidImage(kW, kH, QColor(255, 0, 0));
    for (int y = 0; y < kH; ++y)
        for (int x = kW / 2; x < kW; ++x) {
            uchar *p = picture->RowTable()[y] + 3 * x;
            // The bytes lie in the order blue, green, red, so 255, 0, 0 is blue here, while the
            // QColor above with the same numbers is red.
            p[0] = 255, p[1] = 0, p[2] = 0;
        }
    QSignalSpy bitmaps(cam.get(), &TIPCam2::OnNewBitmap);
    connectWithFrame(picture.get());
    EXPECT_EQ(bitmaps.count(), 1);
    // The point (40, 120) lies in the left half, so it shows red as long as the picture is not
    // turned or mirrored.
    EXPECT_EQ(pixelAt(*cam->Bitmap(), 40, 120), QColor(255, 0, 0));

    cam->SetReflectHorizontal(true);
    deliverFrame(picture.get());
    EXPECT_EQ(pixelAt(*cam->Bitmap(), 40, 120), QColor(0, 0, 255));

    // Mirroring goes off before the turn: both together would bring the red half back to the left.
    // With the turn alone, (40, 120) shows what was at (279, 119), which is blue.
    cam->SetReflectHorizontal(false);
    cam->SetRotateAngle(180);
    deliverFrame(picture.get());
    EXPECT_EQ(pixelAt(*cam->Bitmap(), 40, 120), QColor(0, 0, 255));

    // Neither shown nor analysed: the picture is left alone.
    cam->SetLiveVideo(false);
    bitmaps.clear();
    deliverFrame(picture.get());
    EXPECT_EQ(bitmaps.count(), 0);
}

TEST_F(IPCam2PipelineTest, MotionChangesTheFramePause)
{
    cam->SetMotionDetection(true);
    cam->SetFramePause(40);
    cam->SetChangeFramePauseOnMotion(true);
    cam->SetFramePauseOnMotion(200);
    // The return time is in seconds, the pauses are the numbers passed on to the stream thread.
    cam->SetReturnFramePauseTime(2);
    QSignalSpy motion(cam.get(), &TIPCam2::OnMotionDetected);
    QSignalSpy noMotion(cam.get(), &TIPCam2::OnMotionNotDetected);
    // The test keeps both pictures and passes bare pointers, so they must outlive the deliveries
    // below.
    const auto still = stillPicture();
    const auto moved = movedPicture();
    connectWithFrame(still.get());  // fills the detector's first bank

    noMotion.clear();
    stream->calls.clear();
    deliverFrame(still.get());
    EXPECT_FALSE(cam->Motion());
    EXPECT_EQ(noMotion.count(), 1);
    EXPECT_EQ(stream->calls, QStringList{QStringLiteral("SetFramePause 40")}) << "no motion ever: the plain pause";

    stream->calls.clear();
    // This picture differs from the one before it. Delivered again further down it equals its
    // predecessor, so motion ends although the bright block is still there.
    deliverFrame(moved.get());
    EXPECT_TRUE(cam->Motion());
    EXPECT_EQ(motion.count(), 1);
    EXPECT_EQ(stream->calls, QStringList{QStringLiteral("SetFramePause 200")});

    stream->calls.clear();
    // Elapsed time is cut to whole seconds: 1999 ms counts as 1, below the return time of 2. One
    // more millisecond makes it 2 and the plain pause returns.
    clock.advanceMs(1999);
    deliverFrame(moved.get());
    EXPECT_FALSE(cam->Motion());
    EXPECT_TRUE(stream->calls.isEmpty()) << "1 whole second after the motion: the motion pause stays";
    clock.advanceMs(1);
    deliverFrame(moved.get());
    EXPECT_EQ(stream->calls, QStringList{QStringLiteral("SetFramePause 40")});
}

TEST_F(IPCam2PipelineTest, RecordsFramesIntoScenesAndCountsThem)
{
    QSignalSpy recording(cam.get(), &TIPCam2::OnRecording);
    // Connecting comes before recording is enabled, so the connecting frame is not among the
    // recorded ones.
    connectWithFrame();
    cam->SetRecordDir(recordDir());
    cam->SetEnableRecording(true);
    const QByteArray picture = scenetest::MakeJpeg(64, 48, 1);
    recording.clear();
    for (int i = 0; i < 3; ++i) {
        clock.advanceMs(100);
        deliverFrame(nullptr, 640, 480, picture);
    }
    EXPECT_TRUE(cam->Recording());
    EXPECT_EQ(cam->RecordFramesCount(), 3);
    EXPECT_EQ(cam->RecordConnectionFramesCount(), 3);
    // Two signals for each of the three frames. The first still says "not recording", and the
    // second says "recording" within the same first frame.
    ASSERT_EQ(recording.count(), 6);
    EXPECT_FALSE(recording.at(0).at(1).toBool());
    EXPECT_TRUE(recording.at(1).at(1).toBool());

    const QStringList indexes = sceneIndexes(cameraFolder());
    ASSERT_EQ(indexes.size(), 1);
    // The name is the time of the first recorded frame with its milliseconds in brackets: 10:00:00
    // plus 100 ms.
    EXPECT_EQ(indexes[0], cameraFolder() + QStringLiteral("/2024-03-11/10-00-00 (100).idx"));
    // The index is read while the scene is still open, so the records must be on disk already and
    // not held back until it is closed.
    EXPECT_EQ(scenetest::ReadIndex(indexes[0]).size(), 3u);

    cam->SetEnableRecording(false);
    deliverFrame(nullptr, 640, 480, picture);
    EXPECT_FALSE(cam->Recording());
    EXPECT_EQ(cam->RecordFramesCount(), 3);
    const QString base = cameraFolder() + QStringLiteral("/2024-03-11/10-00-00 (100)");
    const QStringList log = logTexts();
    EXPECT_TRUE(log.contains(QStringLiteral("Запись запущена")));
    EXPECT_TRUE(log.contains(QStringLiteral("Создана новая сцена ") + base + QStringLiteral(".dat")));
    // Order matters here: the scene is closed before recording is reported as stopped. The frame
    // delivered after the stop adds no line, or these two would not be the last.
    EXPECT_EQ(log.mid(log.size() - 2),
              QStringList({QStringLiteral("Сцена закрыта ") + base + QStringLiteral(".idx"), QStringLiteral("Запись остановлена")}));
}

TEST_F(IPCam2PipelineTest, AnUnusableRecordFolderIsReportedAndRecordingStartsOnceItCanBeMade)
{
    // A plain file where the record folder should be: the folder cannot be made.
    QFile blocker(exeDir.filePath(QStringLiteral("blocker")));
    // Opening for writing creates the file, and closing it leaves it in place, empty.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    connectWithFrame();
    cam->SetRecordDir(blocker.fileName());
    cam->SetEnableRecording(true);
    QSignalSpy recording(cam.get(), &TIPCam2::OnRecording);
    for (int i = 0; i < 5; ++i) {
        clock.advanceMs(100);
        deliverFrame();
    }
    EXPECT_EQ(cam->RecordFramesCount(), 0);
    EXPECT_EQ(cam->RecordConnectionFramesCount(), 0);
    EXPECT_FALSE(cam->Recording());
    EXPECT_EQ(cam->Scene(), nullptr);
    EXPECT_EQ(cam->RecordingFault(), SceneRecorder::Fault::FolderUnusable);
    for (const QList<QVariant> &args : recording)
        EXPECT_FALSE(args.at(1).toBool());
    // Five frames failed but one line was logged: the fault is reported when it begins, not for
    // each frame it costs.
    EXPECT_EQ(logTexts().filter(QStringLiteral("Папка для записи недоступна: ") + blocker.fileName()).size(), 1);
    EXPECT_TRUE(logTexts().filter(QStringLiteral("Создана новая сцена")).isEmpty());

    // The folder can be made now: the next frame is recorded without anyone's help.
    ASSERT_TRUE(blocker.remove());
    clock.advanceMs(100);
    deliverFrame();
    // Frames that came during the fault are lost rather than kept for later, so the count starts
    // at 1.
    EXPECT_EQ(cam->RecordFramesCount(), 1);
    EXPECT_TRUE(cam->Recording());
    EXPECT_EQ(cam->RecordingFault(), SceneRecorder::Fault::None);
    ASSERT_NE(cam->Scene(), nullptr);
    EXPECT_TRUE(cam->Scene()->DataFileName().startsWith(blocker.fileName() + QStringLiteral("/Camera/")));
    EXPECT_EQ(logTexts().filter(QStringLiteral("Папка для записи недоступна")).size(), 1);
}

TEST_F(IPCam2PipelineTest, ARecordFolderDeletedWhileRecordingIsReportedAndRecordingGoesOnInANewScene)
{
    connectWithFrame();
    cam->SetRecordDir(recordDir());
    cam->SetEnableRecording(true);
    const QByteArray picture = scenetest::MakeJpeg(64, 48, 1);
    for (int i = 0; i < 3; ++i) {
        clock.advanceMs(100);
        deliverFrame(nullptr, 640, 480, picture);
    }
    ASSERT_NE(cam->Scene(), nullptr);
    // The name is taken now because the control has no scene to ask once the timer has closed it.
    const QString first = cam->Scene()->IndexFileName();
    ASSERT_TRUE(QDir(cameraFolder()).removeRecursively());

    // The one-second timer finds the scene's files gone, with no frame needed.
    clock.advanceMs(1000);
    // The time is now 10:00:01.300: three frames of 100 ms and one second.
    cam->DoTimer();
    EXPECT_EQ(cam->Scene(), nullptr);
    EXPECT_FALSE(cam->Recording());
    EXPECT_EQ(cam->RecordingFault(), SceneRecorder::Fault::FolderUnusable);
    const QString folder = cameraFolder() + QStringLiteral("/2024-03-11/");
    // The report names the day folder that vanished, whereas a record folder that cannot be made
    // is reported under its own name.
    EXPECT_EQ(logTexts().filter(QStringLiteral("Папка для записи недоступна: ") + folder).size(), 1);
    EXPECT_TRUE(logTexts().contains(QStringLiteral("Сцена закрыта ") + first));

    for (int i = 0; i < 3; ++i) {
        clock.advanceMs(100);
        deliverFrame(nullptr, 640, 480, picture);
    }
    // The counter runs on across scenes and still includes the three frames whose files were
    // deleted: 3 + 3 = 6.
    EXPECT_EQ(cam->RecordFramesCount(), 6);
    EXPECT_TRUE(cam->Recording());
    EXPECT_EQ(cam->RecordingFault(), SceneRecorder::Fault::None);
    // Stopping closes the new scene before its files are read.
    cam->SetEnableRecording(false);
    const QStringList indexes = sceneIndexes(cameraFolder());
    // The new scene opens with the first frame after the loss, at 10:00:01.300 + 100 ms, which
    // gives "10-00-01 (400)".
    ASSERT_EQ(indexes, QStringList({folder + QStringLiteral("10-00-01 (400).idx")}));
    EXPECT_EQ(scenetest::ReadIndex(indexes[0]).size(), 3u);
    EXPECT_EQ(logTexts().filter(QStringLiteral("Папка для записи недоступна")).size(), 1);
}

TEST_F(IPCam2PipelineTest, AFullDiskIsReportedLikeAnUnusableFolder)
{
    // The probe stands in for the real disk and says that zero bytes are free.
    cam->SetFreeSpaceProbe([](const QString &) { return quint64(0); });
    connectWithFrame();
    cam->SetRecordDir(recordDir());
    cam->SetEnableRecording(true);
    for (int i = 0; i < 5; ++i)
        deliverFrame();
    EXPECT_EQ(cam->RecordFramesCount(), 0);
    EXPECT_EQ(cam->Scene(), nullptr);
    EXPECT_EQ(cam->RecordingFault(), SceneRecorder::Fault::NoRoom);
    EXPECT_EQ(logTexts().filter(QStringLiteral("Недостаточно места на диске для записи: ") + recordDir()).size(), 1);

    // Stopping recording ends the report; starting it again into the same full disk starts a new one.
    cam->SetEnableRecording(false);
    EXPECT_EQ(cam->RecordingFault(), SceneRecorder::Fault::None);
    cam->SetEnableRecording(true);
    deliverFrame();
    // The log was not cleared in between, so 2 is one report for each start of recording.
    EXPECT_EQ(logTexts().filter(QStringLiteral("Недостаточно места на диске для записи: ")).size(), 2);
}

TEST_F(IPCam2PipelineTest, AnUnreadableFreeSpaceRefusesNothing)
{
    // An empty optional means the free space is unknown, which must be kept apart from a known
    // zero: that one refuses the recording.
    cam->SetFreeSpaceProbe([](const QString &) { return std::optional<quint64>(); });
    // The minimum free space rule is switched on too, so that the unknown value has to pass it as
    // well.
    cam->SetUseMinDiskFreeSpace(true);
    connectWithFrame();
    cam->SetRecordDir(recordDir());
    cam->SetEnableRecording(true);
    for (int i = 0; i < 3; ++i)
        deliverFrame();
    EXPECT_EQ(cam->RecordFramesCount(), 3);
    EXPECT_EQ(cam->RecordingFault(), SceneRecorder::Fault::None);
}

TEST_F(IPCam2PipelineTest, ARelativeRecordFolderLiesBelowTheProgramFolder)
{
    connectWithFrame();
    cam->SetRecordDir(QStringLiteral("rec"));
    EXPECT_EQ(cam->RecordDir(), QStringLiteral("rec")) << "the setting keeps what was given";
    // The remover must work in the folder the scenes really go to, so it gets the resolved path
    // with a closing slash, not the relative text of the setting.
    EXPECT_EQ(cam->SceneRemover()->Folder(), cameraFolder() + QLatin1Char('/'));
    cam->SetEnableRecording(true);
    deliverFrame();
    EXPECT_EQ(cam->RecordFramesCount(), 1);
    EXPECT_EQ(sceneIndexes(cameraFolder()).size(), 1);
}

TEST_F(IPCam2PipelineTest, PreAlarmFramesStartTheSceneBeforeTheMotion)
{
    cam->SetMotionDetection(true);
    const auto still = stillPicture();
    const auto moved = movedPicture();
    connectWithFrame(still.get());
    cam->SetRecordDir(recordDir());
    cam->SetEnableRecording(true);
    for (int i = 0; i < 30; ++i) {
        clock.advanceMs(100);
        // The picture is what the detector compares, and the JPEG bytes passed beside it are what
        // gets stored.
        deliverFrame(still.get(), 640, 480, scenetest::MakeJpeg(32, 24, i));
        ASSERT_TRUE(cam->PreRecording());
    }
    // Frames came from 10:00:00.100 to 10:00:03.000. Those from 10:00:01.000 on are kept, and 21
    // frames span 20 gaps of 100 ms.
    const int buffered = cam->PreRecordingBuffer()->Count();
    EXPECT_EQ(buffered, 21) << "2 s of frames every 100 ms";
    clock.advanceMs(100);
    deliverFrame(moved.get(), 640, 480, scenetest::MakeJpeg(32, 24, 99));
    EXPECT_TRUE(cam->Motion());
    EXPECT_TRUE(cam->Recording());
    // The buffered frames count as recorded once they are written, and the motion frame follows
    // them: 21 + 1 = 22.
    EXPECT_EQ(cam->RecordFramesCount(), buffered + 1);
    const QStringList indexes = sceneIndexes(cameraFolder());
    ASSERT_EQ(indexes.size(), 1);
    // The oldest buffered frame came at 10:00:01.000, 2 s before the motion at 10:00:03.100.
    EXPECT_EQ(indexes[0], cameraFolder() + QStringLiteral("/2024-03-11/10-00-01 (000).idx"));
    const auto records = scenetest::ReadIndex(indexes[0]);
    ASSERT_EQ(records.size(), size_t(buffered + 1));
    // Frames keep their arrival times, not the moment the buffer was written out. An even 100 ms
    // through the last record also shows no gap or double frame where buffered and live frames
    // meet.
    for (size_t i = 1; i < records.size(); ++i)
        EXPECT_EQ(DayNumberToDateTime(records[i - 1].dayNumber).msecsTo(DayNumberToDateTime(records[i].dayNumber)), 100);
}

TEST_F(IPCam2PipelineTest, ImageTimeOutWithFramesComingAndStopping)
{
    cam->SetImageTimeOut(1500);
    QSignalSpy errors(cam.get(), &TIPCam2::OnError);
    cam->DoTimer();
    EXPECT_EQ(errors.count(), 0) << "not connecting";

    connectWithFrame();
    for (int second = 0; second < 3; ++second) {
        // 25 frames at 40 ms apart make one second, so each tick finds a fresh frame.
        for (int i = 0; i < 25; ++i) {
            clock.advanceMs(40);
            deliverFrame();
        }
        cam->DoTimer();
    }
    EXPECT_EQ(errors.count(), 0);

    // No frame from now on: the timer ticks every second.
    std::vector<int> errorTicks;
    for (int tick = 1; tick <= 6; ++tick) {
        clock.advanceMs(1000);
        cam->DoTimer();
        // The list is as long as the number of errors noted so far, so a new error shows as a
        // higher count. Two errors in one tick would add an extra entry at the next tick.
        if (errors.count() > int(errorTicks.size()))
            errorTicks.push_back(tick);
    }
    // At tick 1 only 1000 ms have passed, at tick 2 it is 2000, beyond 1500. The wait then starts
    // again from that error, which leads to 4 and 6.
    EXPECT_EQ(errorTicks, std::vector<int>({2, 4, 6})) << "every ImageTimeOut, rounded up to the timer period";
    EXPECT_EQ(errors.first().at(1).toInt(), 115);
    // A time-out ends the connected state but not the wish to connect, while Disconnect below ends
    // both and with them the errors.
    EXPECT_TRUE(cam->IsConnecting());
    EXPECT_FALSE(cam->IsConnected());

    cam->Disconnect();
    errors.clear();
    // Well beyond the time-out, so an error would be due if the wait were still running.
    clock.advanceMs(5000);
    cam->DoTimer();
    EXPECT_EQ(errors.count(), 0);
}

// The schedule's jobs as the timer applies them to a real control, with the lines of its log.
struct StartState
{
    const char *name;
    // The four flags are steps carried out in this order before the schedule is switched on.
    bool connect;
    // A delivered frame is what takes the control from connecting to connected.
    bool frame;
    bool record;
    bool detect;
};

// Each start state after this one adds one more step to the state before it.
const StartState kOffline{"offline", false, false, false, false};
const StartState kConnecting{"connecting", true, false, false, false};
const StartState kConnected{"connected", true, true, false, false};
const StartState kRecording{"recording", true, true, true, false};
const StartState kAlarmRecording{"alarm recording", true, true, true, true};

struct EndState
{
    // True for a connected control too, since it is compared with IsConnecting.
    bool connecting;
    // Compared with both RecordingStarted and EnableRecording, which must agree.
    bool recording;
    bool detecting;
};

struct JobCase
{
    StartState start;
    int job;
    EndState end;
    // The full log of the first tick in exact order; an empty list means the job found nothing to
    // do.
    QStringList lines;
};

// GoogleTest finds this function by the argument's type, so it must stay in the same namespace as
// JobCase. It makes a failed case readable.
void PrintTo(const JobCase &c, std::ostream *os)
{
    *os << c.start.name << ", job " << c.job;
}

class IPCam2ScheduleTest : public CamControlTest, public ::testing::WithParamInterface<JobCase>
{
};

TEST_P(IPCam2ScheduleTest, TimerAppliesTheJobOnce)
{
    const JobCase &c = GetParam();
    if (c.start.connect)
        cam->Connect();
    if (c.start.frame)
        deliverFrame();
    if (c.start.record)
        cam->StartRecording();
    if (c.start.detect)
        cam->StartMotionDetector();
    TSheduler &schedule = *cam->Sheduler();
    // The item spans the whole day on the fake clock's weekday, so the job is due whatever time
    // the clock shows.
    schedule.Items.AddItem(clock.now().date().dayOfWeek(), TJobType(c.job), QTime(0, 0), QTime(23, 59, 59));
    schedule.Active = true;
    // The steps above write log lines of their own, which must not mix with those of the job.
    clearLog();

    cam->DoTimer();
    EXPECT_EQ(cam->IsConnecting(), c.end.connecting);
    EXPECT_EQ(cam->RecordingStarted(), c.end.recording);
    EXPECT_EQ(cam->EnableRecording(), c.end.recording);
    EXPECT_EQ(cam->MotionDetection(), c.end.detecting);
    EXPECT_EQ(logTexts(), c.lines);

    clearLog();
    cam->DoTimer();
    EXPECT_EQ(logTexts(), QStringList()) << "the same job a second later does nothing";

    // An inactive schedule does nothing at all.
    schedule.Active = false;
    schedule.Items.Clear();
    // A disconnect job that is due now: were the inactive schedule obeyed, a connected case would
    // lose its connection.
    schedule.Items.AddItem(clock.now().date().dayOfWeek(), jtDisconnect, QTime(0, 0), QTime(23, 59, 59));
    cam->DoTimer();
    EXPECT_EQ(cam->IsConnecting(), c.end.connecting);
}

// These texts are compared whole with the control's log, so a change of wording there must be made
// here too.
const QString kConnect = QStringLiteral("Соединение...");
const QString kDisconnect = QStringLiteral("Соединение разорвано");
const QString kRecStart = QStringLiteral("Запись запущена");
const QString kRecStop = QStringLiteral("Запись остановлена");
const QString kMdStart = QStringLiteral("Запуск детектора движения...");
const QString kMdStop = QStringLiteral("Остановка детектора движения");

// A row reads start, job, end, log. Job 2 wants connection and recording without detection: from
// offline it connects and starts recording, from connected it just starts recording, from alarm
// recording it just stops the detector. Job 1 depends on the start: offline it connects and logs
// both stops, but a running alarm recording is left as it is. The case names are built from the
// index, since GoogleTest accepts no spaces in them.
INSTANTIATE_TEST_SUITE_P(
    Jobs, IPCam2ScheduleTest,
    ::testing::Values(JobCase{kAlarmRecording, 0, {false, false, false}, {kDisconnect, kRecStop, kMdStop}},
                      JobCase{kConnecting, 0, {false, false, false}, {kDisconnect, kRecStop, kMdStop}},
                      JobCase{kOffline, 0, {false, false, false}, {}},
                      JobCase{kOffline, 1, {true, false, false}, {kConnect, kRecStop, kMdStop}},
                      JobCase{kAlarmRecording, 1, {true, true, true}, {}},
                      JobCase{kOffline, 2, {true, true, false}, {kConnect, kRecStart}},
                      JobCase{kAlarmRecording, 2, {true, true, false}, {kMdStop}},
                      JobCase{kConnected, 2, {true, true, false}, {kRecStart}},
                      JobCase{kOffline, 3, {true, true, true}, {kConnect, kRecStart, kMdStart}},
                      JobCase{kRecording, 3, {true, true, true}, {kMdStart}},
                      JobCase{kRecording, 4, {true, true, false}, {}},
                      JobCase{kOffline, 5, {false, false, false}, {}}),
    [](const testing::TestParamInfo<JobCase> &info) { return "case" + std::to_string(info.index); });

} // namespace
