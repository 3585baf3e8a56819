// The camera control reading and writing its camera file whole: its own sections through the setters,
// then the detector's keys and the schedule's section.
#include "ui/IPCam2.h"

#include "archive/PreRecordingBuffer.h"
#include "archive/Sheduler.h"
#include "control/CamFile.h"
#include "control/CamFileSettings.h"
#include "Cp1251.h"
#include "Exceptions.h"
#include "FaultyFileOps.h"
#include "ThreadIds.h"
#include "FakeClock.h"
#include "image/MotionDetector.h"
#include "ini/IniFileEx.h"
#include "Printers.h"
#include "TempExeDir.h"
#include "ui/FakeCamStream.h"
#include "util/StringUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The stream log is shared by all the controls that one test makes, so its counters add up across
// them. Controls are locals of the test body and are gone before the clock and the folder they
// work on.
class IPCam2FileTest : public ::testing::Test
{
protected:
    std::unique_ptr<TIPCam2> makeCam() { return std::make_unique<TIPCam2>(nullptr, clock, FakeCamStream::Factory(stream)); }

    // Puts a camera file below the temporary folder in Windows-1251, the encoding that fileText
    // decodes again. The file name matters, because a load takes the camera's name from it.
    QString write(const QString &name, const QString &text) { return exeDir.write(QStringLiteral("cfg/IPCams/") + name, toCp1251(text)); }

    // A file that cannot be opened reads as an empty string, so a comparison with expected text
    // fails instead of the helper.
    QString fileText(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? fromCp1251(f.readAll()) : QString();
    }

    QStringList logTexts(const QString &camName)
    {
        QStringList texts;
        // The date in the path is fixed and has to match the day the fake clock stands at. The
        // text after the first " - " is kept, which drops the time but leaves later dashes in the
        // message alone.
        for (const QString &line : fileText(exeDir.filePath(QStringLiteral("Log/%1/2024-03-11.log").arg(camName))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            texts << line.section(QStringLiteral(" - "), 1);
        return texts;
    }

    TempExeDir exeDir;
    FakeClock clock;
    std::shared_ptr<FakeCamStream::Log> stream = std::make_shared<FakeCamStream::Log>();
};

} // namespace

// Loading a path with no file behind it must return before any side effect: the connection attempt
// goes on, and the camera is not renamed to "none" after the path.
TEST_F(IPCam2FileTest, AMissingFileChangesNothing)
{
    auto cam = makeCam();
    cam->SetHost(QStringLiteral("10.0.0.1"));
    cam->Connect();
    cam->LoadFromFile(exeDir.filePath(QStringLiteral("cfg/IPCams/none.cam")));
    EXPECT_EQ(cam->Host(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(cam->CamName(), QStringLiteral("Camera"));
    EXPECT_TRUE(cam->IsConnecting());
}

TEST_F(IPCam2FileTest, LoadingDisconnectsAndDoesNotConnect)
{
    const QString path = write(QStringLiteral("Gate.cam"), QStringLiteral("[Connection]\r\nHost=10.0.0.2\r\n"));
    auto cam = makeCam();
    cam->Connect();
    cam->LoadFromFile(path);
    // The log counts creations and living threads separately: one created and none alive means
    // that the load ended the running thread and started no second one, although Host was changed.
    EXPECT_EQ(stream->created, 1) << "no reconnect while the keys are applied";
    EXPECT_EQ(stream->alive, 0);
    EXPECT_FALSE(cam->IsConnecting());
    EXPECT_EQ(cam->Host(), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(cam->CamName(), QStringLiteral("Gate"));
}

// The log shows the order in which the load applies its keys. Logging and the camera's name must
// take effect before recording starts, or the first line would be missing from the log of "Rec".
// Three starts and two stops mean that recording is restarted twice after it was switched on and
// is left running at the end.
TEST_F(IPCam2FileTest, EnabledRecordingRestartsWhileTheFolderKeysAreApplied)
{
    const QString path = write(QStringLiteral("Rec.cam"),
                               QStringLiteral("[General]\r\nLogging=1\r\n[Recording]\r\nEnableRecording=1\r\nRecordDir=/srv/video\r\n"));
    auto cam = makeCam();
    cam->LoadFromFile(path);
    EXPECT_TRUE(cam->EnableRecording());
    EXPECT_TRUE(cam->RecordingStarted());
    EXPECT_EQ(logTexts(QStringLiteral("Rec")), (QStringList{
                                                   QStringLiteral("Запись запущена"),
                                                   QStringLiteral("Запись остановлена"),
                                                   QStringLiteral("Запись запущена"),
                                                   QStringLiteral("Запись остановлена"),
                                                   QStringLiteral("Запись запущена"),
                                               }));
}

// The exception cuts the load at a known point. RecordEveryFrame is applied before
// MinDiskFreeSpace and keeps its 2, while MaxSceneAge comes later and stays at 7 instead of 3. The
// detector's section stands first in the file and is still not applied, so the order is that of
// the reading code, not of the file. Nothing is rolled back.
TEST_F(IPCam2FileTest, ABadBigNumberStopsTheLoadBeforeDetectorAndSchedule)
{
    const QString path = write(QStringLiteral("Bad.cam"),
                               QStringLiteral("[MotionDetector]\r\nColumns=10\r\n"
                                              "[Recording]\r\nRecordEveryFrame=2\r\nMinDiskFreeSpace=abc\r\nMaxSceneAge=3\r\n"
                                              "[Sheduler]\r\nActive=1\r\nJob0=1 0:00:00 23:59:59 2\r\n"));
    auto cam = makeCam();
    EXPECT_THROW(cam->LoadFromFile(path), EConvertError);
    EXPECT_EQ(cam->CamName(), QStringLiteral("Bad"));
    EXPECT_EQ(cam->RecordEveryFrame(), 2);
    EXPECT_EQ(cam->MaxSceneAge(), 7);
    EXPECT_NE(cam->MotionDetector()->Columns(), 10);
    EXPECT_FALSE(cam->Sheduler()->Active);
    EXPECT_EQ(cam->Sheduler()->Items.Count(), 0);
}

TEST_F(IPCam2FileTest, DetectorAndScheduleFollowTheControlsSections)
{
    // The "new folder" part does not exist yet, so this save also has to create the folder.
    const QString path = exeDir.filePath(QStringLiteral("cfg/IPCams/new folder/Door.cam"));
    auto cam = makeCam();
    cam->SetMotionDetection(true);
    cam->MotionDetector()->SetColumns(16);
    cam->Sheduler()->Active = true;
    cam->Sheduler()->Items.AddItem(2, jtRecord, QTime(8, 0), QTime(18, 0));
    cam->SaveToFile(path);
    // These flags were not set by the test: the save turns them on, since the passwords go into
    // the file encrypted.
    EXPECT_TRUE(cam->PasswordCrypt());
    EXPECT_TRUE(cam->ProxyPasswordCrypt());

    const QString text = fileText(path);
    QStringList sections;
    // With (?m) the ^ matches at the start of each line, so this gathers the section headers in
    // file order and skips brackets inside values.
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("(?m)^\\[(\\w+)\\]")).globalMatch(text))
        sections << m.captured(1);
    EXPECT_EQ(sections, (QStringList{"General", "Connection", "Video", "Control", "Position", "Titles", "MotionDetector", "Recording", "Sheduler"}));
    // Takes the text between this header and the next opening bracket, that is, the body of one
    // section.
    const QString detector = text.section(QStringLiteral("[MotionDetector]\r\n"), 1).section(QStringLiteral("["), 0, 0);
    QStringList keys;
    for (const QString &line : detector.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        keys << line.section(QLatin1Char('='), 0, 0);
    // Two writers share this section. The control puts in its four motion keys first, and the
    // detector's own keys, beginning with Columns, are appended behind them.
    EXPECT_EQ(keys.mid(0, 5), (QStringList{"MotionDetection", "ChangeFramePauseOnMotion", "FramePauseOnMotion", "ReturnFramePauseTime", "Columns"}));

    auto loaded = makeCam();
    loaded->LoadFromFile(path);
    EXPECT_TRUE(loaded->MotionDetection());
    EXPECT_EQ(loaded->MotionDetector()->Columns(), 16);
    EXPECT_TRUE(loaded->Sheduler()->Active);
    ASSERT_EQ(loaded->Sheduler()->Items.Count(), 1);
    EXPECT_EQ(loaded->Sheduler()->Items.GetItem(0).Job, jtRecord);
}

TEST_F(IPCam2FileTest, ControlOnlyValuesRoundTrip)
{
    const QString path = exeDir.filePath(QStringLiteral("cfg/IPCams/Yard.cam"));
    auto cam = makeCam();
    cam->SetBounds(QRect(10, 20, 640, 480));
    cam->SetPreAlarmRecordingTime(7000);
    cam->SetPreAlarmMaxBufferSize(4194304);
    cam->SetPassword(QStringLiteral("Пароль"));
    cam->SetTitlesServerPass(QStringLiteral("tp"));
    cam->SaveToFile(path);
    // Comparing with a second call of EncryptPassword works because equal input gives equal
    // output. It also shows that the plain password is not what lands in the file.
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("Connection"), QStringLiteral("Password"), QString()), TIPCam2::EncryptPassword(QStringLiteral("Пароль")));

    auto loaded = makeCam();
    loaded->LoadFromFile(path);
    EXPECT_EQ(loaded->Bounds(), QRect(10, 20, 640, 480));
    EXPECT_EQ(loaded->PreAlarmRecordingTime(), 7000);
    EXPECT_EQ(loaded->PreAlarmMaxBufferSize(), 4194304);
    EXPECT_EQ(loaded->Password(), QStringLiteral("Пароль"));
    EXPECT_EQ(loaded->TitlesServerPass(), QStringLiteral("tp"));
    // The space inside the password must survive the way there and back.
    EXPECT_EQ(TIPCam2::DecryptPassword(TIPCam2::EncryptPassword(QStringLiteral("x y"))), QStringLiteral("x y"));
}

namespace {

// Counts the files renamed into a folder (the last step of every save) by name.
class Renames
{
public:
    // The watch sees renames from this moment on, so the object has to exist before the save it is
    // to count. The descriptor is non-blocking, which lets into() finish when nothing is queued.
    explicit Renames(const QString &folder)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Both ends of a rename: the system merges identical events that follow each other.
        ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_FROM | IN_MOVED_TO);
    }
    ~Renames() { ::close(m_fd); }
    Renames(const Renames &) = delete;
    Renames &operator=(const Renames &) = delete;

    bool isValid() const { return m_fd >= 0; }
    // The renames onto the name since the last call.
    int into(const QString &name)
    {
        // Reading takes the events off the queue, so a second call starts again from zero. Events
        // for other names are consumed as well and are not counted.
        int count = 0;
        // The buffer is aligned for the event header because the records are read in place through
        // a cast.
        alignas(inotify_event) char buffer[64 * 1024];
        ssize_t n;
        // An empty queue makes the non-blocking read return -1, which ends the loop like any other
        // result that is not positive.
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (const char *p = buffer; p < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(p);
                // The departing half of each rename is watched too but not counted, so one
                // replacement adds one.
                if ((event->mask & IN_MOVED_TO) && event->len > 0 && QFile::decodeName(event->name) == name)
                    ++count;
                // Records vary in length: a fixed header is followed by len bytes of name with its
                // padding. Stepping by the header size alone would land inside the name.
                p += sizeof(inotify_event) + event->len;
            }
        }
        return count;
    }

private:
    int m_fd;
};

// Fills a control with values that touch each section's writer. Two controls set up by this
// function must give identical files, so nothing in it may depend on time or on earlier calls.
void configure(TIPCam2 &cam)
{
    cam.SetHost(QStringLiteral("192.168.0.20"));
    cam.SetPassword(QStringLiteral("Пароль"));
    cam.SetProxyPassword(QStringLiteral("proxy"));
    cam.SetTitlesServerPass(QStringLiteral("tp"));
    cam.SetCaption(QStringLiteral("Касса"));
    cam.SetBounds(QRect(10, 20, 640, 480));
    // Long enough for two chunks and their companion keys, with line breaks.
    QString description;
    // One line has 24 characters, so the loop stops after 2917 rounds with 70008. That is enough
    // for a second chunk key and too little for a third, which the save test relies on.
    while (description.size() < 70000)
        description += QStringLiteral("Строка описания камеры\r\n");
    // The no-break space at the very end would be lost if reading or writing trimmed the last
    // chunk.
    cam.SetCamDescription(description + QStringLiteral("\u00A0"));
    cam.SetMotionDetection(true);
    cam.MotionDetector()->SetColumns(16);
    cam.MotionDetector()->SetThreshold(2.5);
    cam.MotionDetector()->SetMask(QStringLiteral("mask.bmp"));
    cam.Sheduler()->Active = true;
    cam.Sheduler()->Items.AddItem(2, jtRecord, QTime(8, 0), QTime(18, 0));
    cam.Sheduler()->Items.AddItem(6, jtAlarmRecord, QTime(0, 0), QTime(23, 59, 59));
}

} // namespace

// Saves the same settings in two ways, key by key and in one go, and demands equal bytes. The
// key-by-key file is the reference, so the single replacement may change how often the disk is
// written but not what is written.
TEST_F(IPCam2FileTest, ASaveIsOneReplacementWithTheBytesOfTheKeyByKeyWrites)
{
    // The second file holds what a rewrite could damage or leave behind: comments, an indented
    // header, unknown keys and sections, a description in three chunks and three jobs, where the
    // new settings need two of each.
    const struct { const char *name; const char *before; } cases[] = {
        {"NoFile", nullptr},
        {"HandWrittenFile",
         "; kept as it stands\r\n  [General]   ; the camera\r\nDescription=old\r\nDescription__$Count=3\r\n"
         "Description__$Hash=0\r\nDescription__$Line2=b\r\nDescription__$Line3=c\r\nOwnKey=1\r\n\r\n"
         "[Extra]\r\nKeep=\xA0yes\xA0\r\n[Sheduler]\r\nActive=0\r\nJob0=1 0:00:00 1:00:00 2\r\nJob1=3 0:00:00 1:00:00 2\r\n"
         "Job2=4 0:00:00 1:00:00 2\r\n[MotionDetector]\r\nColumns=8\r\nOther=x\r\n[Recording]\r\nRecordDir=/srv/video\r\n"},
    };
    // The same file name in two folders: the camera's name, written into the file, comes from it.
    const QString keysFolder = exeDir.filePath(QStringLiteral("keys"));
    const QString wholeFolder = exeDir.filePath(QStringLiteral("whole"));
    ASSERT_TRUE(QDir().mkpath(keysFolder) && QDir().mkpath(wholeFolder));
    for (const auto &c : cases) {
        const QString name = QStringLiteral("%1.cam").arg(QLatin1String(c.name));
        const QString keyByKey = QDir(keysFolder).filePath(name);
        const QString whole = QDir(wholeFolder).filePath(name);
        if (c.before) {
            exeDir.write(QStringLiteral("keys/") + name, QByteArray(c.before));
            exeDir.write(QStringLiteral("whole/") + name, QByteArray(c.before));
        }
        // The watches are set after the starting files are in place and anew for each case, so the
        // counts below belong to the saves alone.
        Renames keyRenames(keysFolder), wholeRenames(wholeFolder);
        ASSERT_TRUE(keyRenames.isValid() && wholeRenames.isValid());

        // As the camera file was saved before: every key a replacement of the file of its own.
        auto first = makeCam();
        configure(*first);
        {
            // The inner scope ends this object before the detector and the schedule open the same
            // path for their own writes.
            TIniFileEx ini(keyByKey);
            CamFile::WriteSettings(ini, *first);
        }
        first->MotionDetector()->SaveToFile(keyByKey);
        first->Sheduler()->SaveToFile(keyByKey);
        EXPECT_GT(keyRenames.into(name), 100) << c.name;

        auto second = makeCam();
        configure(*second);
        second->SaveToFile(whole);
        // Exactly one rename means that a reader of the folder sees either the old file or the
        // finished new one, never a state between two keys.
        EXPECT_EQ(wholeRenames.into(name), 1) << c.name;

        QFile a(keyByKey), b(whole);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        const QByteArray expected = a.readAll();
        EXPECT_EQ(b.readAll(), expected) << c.name;
        EXPECT_TRUE(expected.contains("Description__$Line2=")) << c.name;
        // The hand-written file had a third chunk. If it stayed, the shorter new description would
        // have a stale tail behind it.
        EXPECT_FALSE(expected.contains("Description__$Line3=")) << c.name;
        // The Job keys must follow Active directly, with no old key in between.
        EXPECT_TRUE(expected.contains("[Sheduler]\r\nActive=1\r\nJob0=")) << c.name;

        auto loaded = makeCam();
        loaded->LoadFromFile(whole);
        EXPECT_EQ(loaded->CamDescription(), second->CamDescription()) << c.name;
        EXPECT_TRUE(loaded->CamDescription().endsWith(QStringLiteral("камеры\r\n\u00A0"))) << c.name;
        EXPECT_EQ(loaded->MotionDetector()->Columns(), 16) << c.name;
        EXPECT_EQ(loaded->Sheduler()->Items.Count(), 2) << c.name;
    }
}

// A rename needs write permission on the folder, not on the file it replaces, so the refusal
// expected here has to come from the file's own read-only mode. Both the text and the folder
// listing must be as before, with no extra file next to the old one.
TEST_F(IPCam2FileTest, AFileThatCannotBeWrittenIsLeftWholeAndTheSaveRaises)
{
    const QString path = write(QStringLiteral("ReadOnly.cam"), QStringLiteral("[General]\r\nCamDescription=before\r\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    auto cam = makeCam();
    configure(*cam);
    EXPECT_THROW(cam->SaveToFile(path), EIniFileException);
    EXPECT_EQ(fileText(path), QStringLiteral("[General]\r\nCamDescription=before\r\n"));
    EXPECT_EQ(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{QStringLiteral("ReadOnly.cam")});
}

namespace {


// A disk that takes every replacement and keeps none of it.
class LosingFileOps final : public FileOps
{
public:
    // The object installs itself as the current file layer for as long as it lives, and the
    // destructor takes it out again. Keep it in a narrow scope, since saves made meanwhile do not
    // reach the disk.
    LosingFileOps() { FileOps::setCurrent(this); }
    ~LosingFileOps() override { FileOps::setCurrent(nullptr); }
    bool ExistsNoCase(const QString &folder, const QString &name, QString *found) override { return SystemFileOps::instance().ExistsNoCase(folder, name, found); }
    bool MoveNoReplace(const QString &from, const QString &to, int *error) override { return SystemFileOps::instance().MoveNoReplace(from, to, error); }
    bool Remove(const QString &path, int *error) override { return SystemFileOps::instance().Remove(path, error); }
    // Reports success with error 0 and drops the bytes. The other operations go to the real disk,
    // so a caller that looks at the file afterwards finds the old content, which is the one sign
    // of the loss.
    bool Replace(const QString &, const QByteArray &, int *error) override
    {
        if (error)
            *error = 0;
        return true;
    }
    bool CreateExclusive(const QString &path, const QByteArray &bytes, int *error) override { return SystemFileOps::instance().CreateExclusive(path, bytes, error); }
};

} // namespace

// The configurator's camera file object runs the control's own load and save: the same file comes out,
// byte for byte, and no thread, window or record folder comes into being.
TEST_F(IPCam2FileTest, TheCameraFileObjectReadsAndWritesAsTheControlDoes)
{
    const QString source = exeDir.filePath(QStringLiteral("cfg/IPCams/Касса.cam"));
    const QString recordDir = exeDir.filePath(QStringLiteral("records"));
    {
        // This control writes the source file and is destroyed before the comparison, so the later
        // objects know the settings from the file alone.
        auto cam = makeCam();
        configure(*cam);
        cam->SetRecordDir(recordDir);
        cam->SetPreAlarmRecordingTime(7000);
        cam->SaveToFile(source);
    }
    // Two folders with one file name: the camera's name comes from the file name and is written
    // into the file, so different names would already make the bytes differ.
    ASSERT_TRUE(QDir().mkpath(exeDir.filePath(QStringLiteral("control"))) && QDir().mkpath(exeDir.filePath(QStringLiteral("object"))));
    const QString byControl = exeDir.filePath(QStringLiteral("control/Касса.cam"));
    const QString byObject = exeDir.filePath(QStringLiteral("object/Касса.cam"));
    {
        auto cam = makeCam();
        cam->LoadFromFile(source);
        cam->SaveToFile(byControl);
    }

    // Taken after the controls above are gone, so a thread that appears from here on can be blamed
    // on the settings object.
    const QSet<QString> threadsBefore = LiveThreadIds();
    TCamFileSettings object;
    object.LoadFromFile(source);
    EXPECT_EQ(object.PreAlarmRecordingTime(), 7000);
    EXPECT_EQ(object.Bounds(), QRect(10, 20, 640, 480));
    EXPECT_EQ(object.MotionDetector().Columns(), 16);
    EXPECT_EQ(object.Sheduler().Items.Count(), 2);
    object.SaveToFile(byObject);
    EXPECT_TRUE(ThreadsStartedSince(threadsBefore).isEmpty());
    // The folder is named in the file but must not be created by reading or writing it.
    EXPECT_FALSE(QFileInfo::exists(recordDir));

    QFile a(byControl), b(byObject);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), a.readAll());

    // The limits go through the pre-alarm buffer's setters, with their bounds.
    object.SetPreAlarmRecordingTime(500);
    object.SetPreAlarmMaxBufferSize(TPreRecordingBuffer::kMaxMaxSize + 1);
    // Values out of range are refused, not clamped: 500 leaves the 7000 from the file, and one
    // above the maximum leaves the default, which the source file never changed.
    EXPECT_EQ(object.PreAlarmRecordingTime(), 7000);
    EXPECT_EQ(object.PreAlarmMaxBufferSize(), TPreRecordingBuffer::kDefaultMaxSize);
}

TEST_F(IPCam2FileTest, TheCameraFileObjectRaisesForEveryWriteThatDidNotReachTheDisk)
{
    const QString path = write(QStringLiteral("Gate.cam"), QStringLiteral("[General]\r\nCamDescription=before\r\n"));
    TCamFileSettings object;
    object.LoadFromFile(path);
    object.SetHost(QStringLiteral("10.1.1.1"));
    {
        FaultyFileOps faulty;
        // The first replacement fails with a full disk. A count of one afterwards proves that the
        // save gave up at once and passed the failure on.
        faulty.Fail(FileOps::Op::Replace, 1, ENOSPC);
        EXPECT_THROW(object.SaveToFile(path), EIniFileException);
        EXPECT_EQ(faulty.Count(FileOps::Op::Replace), 1) << "a full disk is not retried";
    }
    EXPECT_EQ(fileText(path), QStringLiteral("[General]\r\nCamDescription=before\r\n"));
    {
        LosingFileOps losing;
        // Here the replacement claims success, so the exception can come just from checking what
        // is really on the disk.
        EXPECT_THROW(object.SaveToFile(path), EIniFileException);
    }
    EXPECT_EQ(fileText(path), QStringLiteral("[General]\r\nCamDescription=before\r\n"));

    // A regular file where the folder should be.
    exeDir.write(QStringLiteral("blocked"), "x");
    EXPECT_THROW(object.SaveToFile(exeDir.filePath(QStringLiteral("blocked/Gate.cam"))), EIniFileException);

    // After three failed saves the object still holds the new host, and the same call now
    // succeeds. A failure must therefore not consume or reset the settings.
    object.SaveToFile(path);
    TCamFileSettings loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(loaded.Host(), QStringLiteral("10.1.1.1"));
}
