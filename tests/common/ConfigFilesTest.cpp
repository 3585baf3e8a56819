// Every reader of an INI-form configuration file the suite has (camera, view, screen, button, access
// client, station, watchdog, player, installation and registry settings), given what is no usable
// configuration file: a FIFO that no one writes, a link to a device that never ends, a file one byte over
// the bound and one of 100 MB. Each returns at once with what it reads from an empty or a missing file
// (its own rule for a file it cannot read), and a camera
// file is read once for all its keys. Every writer of one makes a new file as the user's umask allows
// and keeps the permissions of a file it rewrites.
#include "archive/Sheduler.h"
#include "button/ButtonFile.h"
#include "control/CamFileSettings.h"
#include "dorvant/ProtectionPost.h"
#include "image/MotionDetector.h"
#include "InstallSettings.h"
#include "Printers.h"
#include "RegistryStore.h"
#include "screen/ScreenFile.h"
#include "SettingsManager.h"
#include "StationSettings.h"
#include "TempExeDir.h"
#include "view/ViewFile.h"
#include "WatchdogSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The most a configuration file may hold.
constexpr qint64 kBound = 1024 * 1024;

struct Reader
{
    const char *name;
    // Where the program looks for the file, below the stand-in program folder.
    const char *fileName;
    // A file whose every value differs from what an empty file gives.
    QByteArray content;
    // What the reader made of the file, as text.
    std::function<QString(const QString &path)> read;
};

QString joined(const QVariantList &values)
{
    QStringList texts;
    for (const QVariant &value : values)
        texts << value.toString();
    return texts.join(QLatin1Char('|'));
}

std::vector<Reader> readers()
{
    return {
        {"camera", "door.cam",
         "[Connection]\r\nHost=10.1.2.3\r\nPort=8081\r\n[MotionDetector]\r\nColumns=16\r\n[Sheduler]\r\nActive=1\r\n",
         [](const QString &path) {
             TCamFileSettings cam;
             QString raised;
             try {
                 cam.LoadFromFile(path);
             } catch (const std::exception &) {
                 raised = QStringLiteral("raised");
             }
             return joined({cam.Host(), cam.Port(), cam.MotionDetector().Columns(), cam.Sheduler().Active,
                            cam.Sheduler().Items.Count(), raised});
         }},
        {"view", "hall.vw", "[general]\r\nwidth=640\r\nheight=480\r\n[1]\r\nItemName=door\r\n",
         [](const QString &path) {
             ViewFile::Content content;
             ViewFile::Read(path, &content);
             return joined({content.width, content.height, int(content.items.size())});
         }},
        {"screen", "main.sc", "[General]\r\nScreenName=Hall\r\n[Position]\r\nMonitorNumber=1\r\nWidthScreen=800\r\n",
         [](const QString &path) {
             ScreenFile::Content content;
             ScreenFile::Read(path, &content);
             return joined({content.screenName, content.monitorNumber, content.widthScreen});
         }},
        {"button", "open.btn", "[General]\r\nCaption=Open\r\nWidth=99\r\n",
         [](const QString &path) {
             TButtonSettings settings = TButtonSettings::Initial();
             ButtonFile::Read(path, &settings);
             return joined({settings.Caption, settings.Width});
         }},
        {"access client", "post.id", "[Connection]\r\nServerHost=10.9.8.7\r\nServerPort=7001\r\nControlPointID=12\r\n",
         [](const QString &path) {
             TProtectionPost post;
             post.LoadFromFile(path);
             return joined({post.ServerHost(), post.ServerPort(), post.ControlPointID()});
         }},
        {"station", "orbsen.ini", "[General]\r\nStartWatchdog=1\r\n",
         [](const QString &) { return joined({StationSettings::ReadStartWatchdog()}); }},
        {"watchdog", "watchdog.ini", "[setup]\r\nCheckInterval=30000\r\nWindowName=other\r\n",
         [](const QString &path) {
             const WatchdogSettings settings = LoadSettings(path);
             return joined({settings.CheckInterval, settings.WindowName});
         }},
        {"player", "player.ini", "[Titles]\r\nShowTitles=0\r\nTitlesRect=[1,2,3,4]\r\n",
         [](const QString &path) {
             TSettingsManager settings(path);
             const EdgeRect &r = settings.TitlesRect;
             return joined({settings.ShowTitles, r.left, r.top, r.right, r.bottom});
         }},
        {"installation", "installation.ini", "[VKTP]\r\nUserName=operator\r\n",
         [](const QString &) { return InstallSettings::vktpUserName(); }},
        {"registry", "registry.ini", "[Software\\Suite]\r\nLevel=dword:00000005\r\n",
         [](const QString &path) {
             return joined({RegistryStore(path).ReadDword(QStringLiteral("Software\\Suite"), QStringLiteral("Level"))
                                .value_or(0)});
         }},
    };
}

// Ends the whole test program when a read does not come back within the bound: a reader that blocks on
// a FIFO or reads a device without end would otherwise hang it, or take all the memory there is. The
// test's folder goes first, as no destructor runs then.
class HangGuard
{
public:
    HangGuard(std::string what, QString folder)
        : m_what(std::move(what)), m_folder(std::move(folder)), m_thread([this] { watch(); })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

private:
    void watch()
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_done; })) {
            std::fprintf(stderr, "%s did not return within 20 s\n", m_what.c_str());
            QDir(m_folder).removeRecursively();
            std::_Exit(1);
        }
    }

    std::string m_what;
    QString m_folder;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::thread m_thread;
};

QString readGuarded(const Reader &reader, const QString &path, const char *what)
{
    HangGuard guard(std::string(reader.name) + " reading " + what, QFileInfo(path).path());
    return reader.read(path);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

class ConfigFiles : public ::testing::Test
{
protected:
    // The reader's view of the file made by `make` is what it reads from an empty or a missing file.
    void ExpectReadAsUnreadable(const char *what, const std::function<bool(const Reader &, const QString &path)> &make)
    {
        for (const Reader &reader : readers()) {
            SCOPED_TRACE(reader.name);
            const QString path = exeDir.filePath(QString::fromLatin1(reader.fileName));
            const QString missing = readGuarded(reader, path, "a missing file");
            QFile::remove(path); // the player writes its settings back
            ASSERT_TRUE(writeFile(path, QByteArray()));
            const QString empty = readGuarded(reader, path, "an empty file");
            ASSERT_TRUE(writeFile(path, reader.content));
            const QString own = readGuarded(reader, path, "its own file");
            ASSERT_NE(own, empty) << "the file's values must tell";
            ASSERT_NE(own, missing) << "the file's values must tell";
            ASSERT_TRUE(QFile::remove(path));

            ASSERT_TRUE(make(reader, path));
            const QString read = readGuarded(reader, path, what);
            EXPECT_TRUE(read == empty || read == missing) << what << ": " << read.toStdString() << ", not "
                                                          << empty.toStdString() << " or " << missing.toStdString();
            QFile::remove(path);
        }
    }

    TempExeDir exeDir;
};

TEST_F(ConfigFiles, AFifoReadsAsAFileThatCannotBeRead)
{
    ExpectReadAsUnreadable("a FIFO", [](const Reader &, const QString &path) {
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    });
}

TEST_F(ConfigFiles, ALinkToADeviceReadsAsAFileThatCannotBeRead)
{
    ExpectReadAsUnreadable("a link to /dev/zero", [](const Reader &, const QString &path) {
        return QFile::link(QStringLiteral("/dev/zero"), path);
    });
    // A reader that writes its file back (the player does, at its end) has not replaced the device.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/zero", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(ConfigFiles, AFileOneByteOverTheBoundReadsAsAFileThatCannotBeRead)
{
    ExpectReadAsUnreadable("a file of 1 MiB + 1 bytes", [](const Reader &reader, const QString &path) {
        QByteArray bytes = reader.content + ";";
        bytes += QByteArray(kBound + 1 - bytes.size() - 2, 'x') + "\r\n";
        return bytes.size() == kBound + 1 && writeFile(path, bytes);
    });
}

TEST_F(ConfigFiles, AFileOf100MBReadsAsAFileThatCannotBeRead)
{
    ExpectReadAsUnreadable("a file of 100 MB", [](const Reader &reader, const QString &path) {
        // The keys first, then a hole up to 100 MB: no disk space is taken.
        return writeFile(path, reader.content) && ::truncate(QFile::encodeName(path).constData(), 100 << 20) == 0;
    });
}

TEST_F(ConfigFiles, AFileAtTheBoundIsStillRead)
{
    for (const Reader &reader : readers()) {
        SCOPED_TRACE(reader.name);
        const QString path = exeDir.filePath(QString::fromLatin1(reader.fileName));
        ASSERT_TRUE(writeFile(path, reader.content));
        const QString whole = readGuarded(reader, path, "its own file");
        QByteArray bytes = reader.content + ";";
        bytes += QByteArray(kBound - bytes.size() - 2, 'x') + "\r\n";
        ASSERT_TRUE(writeFile(path, bytes));
        EXPECT_EQ(readGuarded(reader, path, "a file of 1 MiB"), whole);
        QFile::remove(path);
    }
}

// Bytes this process has read through the system so far.
qint64 bytesReadSoFar()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

TEST_F(ConfigFiles, ACameraFileIsReadOnceForAllItsKeys)
{
    // A file at the bound, so that every extra read of it would show plainly.
    const QString path = exeDir.filePath(QStringLiteral("door.cam"));
    QByteArray bytes = "[Connection]\r\nHost=10.1.2.3\r\n[Sheduler]\r\nActive=1\r\n;";
    bytes += QByteArray(kBound - bytes.size() - 2, 'x') + "\r\n";
    ASSERT_TRUE(writeFile(path, bytes));

    TCamFileSettings cam;
    const qint64 before = bytesReadSoFar();
    ASSERT_GE(before, 0);
    ASSERT_TRUE(cam.LoadFromFile(path));
    const qint64 read = bytesReadSoFar() - before;
    EXPECT_EQ(cam.Host(), QStringLiteral("10.1.2.3"));
    EXPECT_TRUE(cam.Sheduler().Active);
    EXPECT_GE(read, bytes.size());
    EXPECT_LT(read, 2 * bytes.size()) << "the camera file was read " << double(read) / double(bytes.size()) << " times";
}

struct Writer
{
    const char *name;
    const char *fileName;
    std::function<bool(const QString &path)> write;
};

std::vector<Writer> writers()
{
    return {
        {"camera", "door.cam",
         [](const QString &path) {
             TCamFileSettings cam;
             cam.SetPassword(QStringLiteral("secret"));
             cam.SaveToFile(path);
             return true;
         }},
        {"view", "hall.vw", [](const QString &path) { return ViewFile::Write(path, ViewFile::Content()); }},
        {"screen", "main.sc", [](const QString &path) { return ScreenFile::Write(path, ScreenFile::Content()); }},
        {"button", "open.btn", [](const QString &path) { return ButtonFile::Write(path, TButtonSettings::Initial()); }},
        {"access client", "post.id", [](const QString &path) { return TProtectionPost().SaveToFile(path); }},
        {"station", "orbsen.ini", [](const QString &) { return StationSettings::WriteStartWatchdog(true); }},
        {"watchdog", "watchdog.ini", [](const QString &path) { return SaveSettings(WatchdogSettings(), path); }},
        {"player", "player.ini", [](const QString &path) { return TSettingsManager(path).Save(); }},
    };
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(-1);
}

class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_previous(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_previous); }

private:
    mode_t m_previous;
};

TEST_F(ConfigFiles, EveryWriterMakesANewFileAsTheUmaskAllowsAndKeepsTheModeOfAnOldOne)
{
    for (const mode_t mask : {mode_t(077), mode_t(022), mode_t(027)}) {
        const ScopedUmask umask(mask);
        for (const Writer &writer : writers()) {
            SCOPED_TRACE(std::string(writer.name) + ", umask 0" + QByteArray::number(mask, 8).toStdString());
            const QString path = exeDir.filePath(QString::fromLatin1(writer.fileName));
            QFile::remove(path);
            ASSERT_TRUE(writer.write(path));
            EXPECT_EQ(modeOf(path), mode_t(0666 & ~mask));

            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
            ASSERT_TRUE(writer.write(path));
            EXPECT_EQ(modeOf(path), mode_t(0640)) << "a rewritten file keeps its mode";
            QFile::remove(path);
        }
    }
}

} // namespace
