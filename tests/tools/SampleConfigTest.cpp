// The sample installation read back with the suite's own readers: camera files of fake cameras, the
// grid view, the start-up screen, an orbsen.ini without StartWatchdog; recording on or off; bad requests.
#include "Cp1251.h"
#include "IniFiles.h"
#include "Printers.h"
#include "SampleConfig.h"
#include "screen/ScreenFile.h"
#include "view/ViewFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The bytes are decoded as Cp1251, so the Cyrillic names compare as text. A file that cannot be
// opened gives a null string, with no failure raised here.
QString readCp1251(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? fromCp1251(file.readAll()) : QString();
}

TEST(SampleConfigTest, WritesCamerasAGridViewAndAStartUpScreen)
{
    QTemporaryDir dir;
    SampleConfig config;
    config.folder = dir.path();
    // The port list decides how many cameras there are. No column count is set here, so the shape
    // of the grid is the writer's own choice.
    config.ports = {4001, 4002, 4003, 4004, 4005};
    config.containerSize = QSize(320, 240);
    QString error;
    ASSERT_TRUE(WriteSampleConfig(config, &error)) << error.toStdString();

    const QDir root(dir.path());
    ViewFile::Content view;
    ASSERT_TRUE(ViewFile::Read(root.filePath("cfg/Views/Образец.vw"), &view));
    // Five cameras: three to a row.
    EXPECT_EQ(view.width, 960);
    // Five cameras at three to a row need two rows: 3 * 320 = 960 wide and 2 * 240 = 480 high.
    EXPECT_EQ(view.height, 480);
    // This has to stop the test on a mismatch, because the loop below indexes items 0 to 4.
    ASSERT_EQ(view.items.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const ViewFile::Item &item = view.items[size_t(i)];
        EXPECT_EQ(item.itemName, root.filePath(QStringLiteral("cfg/IPCams/Камера %1.cam").arg(i + 1)));
        EXPECT_EQ(item.itemType, QStringLiteral("Camera"));
        // Cameras fill a row from the left before the next row starts: i = 4 gives column 4 % 3 =
        // 1 and row 4 / 3 = 1, so its corner is (320, 240).
        EXPECT_EQ(QRect(item.left, item.top, item.width, item.height), QRect(i % 3 * 320, i / 3 * 240, 320, 240));
        // SampleGrid must give the same places as the written file, or a caller that lays out by
        // it would disagree with the view.
        EXPECT_EQ(QRect(item.left, item.top, item.width, item.height), SampleGrid(config).at(i));
        // The camera file is opened by the name stored in the view, so the reference itself is
        // shown to lead to a real file.
        IniFile cam(item.itemName);
        EXPECT_EQ(cam.ReadString("Connection", "Host", ""), QStringLiteral("127.0.0.1"));
        EXPECT_EQ(cam.ReadInteger("Connection", "Port", 0), 4001 + i);
        // The default of -1 differs from the expected 0, so a missing key fails instead of passing
        // as "off".
        EXPECT_EQ(cam.ReadInteger("Recording", "EnableRecording", -1), 0);
        EXPECT_EQ(cam.ReadInteger("MotionDetector", "MotionDetection", -1), 0);
    }

    ScreenFile::Content screen;
    ASSERT_TRUE(ScreenFile::Read(root.filePath("cfg/Screens/Образец.sc"), &screen));
    EXPECT_EQ(screen.screenName, QStringLiteral("Образец"));
    EXPECT_TRUE(screen.showOnStartUp);
    EXPECT_FALSE(screen.fullScreen);
    EXPECT_FALSE(screen.alwaysOnTop);
    EXPECT_EQ(screen.key, 0);
    // The window starts at (40, 40) and takes the size of the whole grid, 960 by 480.
    EXPECT_EQ(QRect(screen.leftScreen, screen.topScreen, screen.widthScreen, screen.heightScreen), QRect(40, 40, 960, 480));
    EXPECT_EQ(screen.views, QStringList{QStringLiteral("Образец")});

    IniFile station(root.filePath("orbsen.ini"));
    // A missing file would also have no such value, so the next check makes sure that orbsen.ini
    // was really written.
    EXPECT_FALSE(station.ValueExists("General", "StartWatchdog"));
    EXPECT_TRUE(QFileInfo::exists(root.filePath("orbsen.ini")));
}

TEST(SampleConfigTest, RecordingIntoTheSampleFolderAndAFullScreenGridOfColumns)
{
    QTemporaryDir dir;
    SampleConfig config;
    config.folder = dir.path();
    // The ports 5000 to 5015 make sixteen cameras, which fill four rows at four columns.
    for (quint16 port = 5000; port < 5016; ++port)
        config.ports.append(port);
    config.columns = 4;
    config.containerSize = QSize(480, 270);
    config.fullScreen = true;
    config.recording = true;
    QString error;
    ASSERT_TRUE(WriteSampleConfig(config, &error)) << error.toStdString();

    const QDir root(dir.path());
    // File names count from 1, so camera 16 is the item at index 15.
    IniFile cam(root.filePath(QStringLiteral("cfg/IPCams/Камера 16.cam")));
    EXPECT_EQ(cam.ReadInteger("Recording", "EnableRecording", -1), 1);
    EXPECT_EQ(cam.ReadString("Recording", "RecordDir", ""), root.filePath("storage"));
    ScreenFile::Content screen;
    ASSERT_TRUE(ScreenFile::Read(root.filePath("cfg/Screens/Образец.sc"), &screen));
    EXPECT_TRUE(screen.fullScreen);
    ViewFile::Content view;
    ASSERT_TRUE(ViewFile::Read(root.filePath("cfg/Views/Образец.vw"), &view));
    // The view is 4 * 480 = 1920 wide and 4 * 270 = 1080 high.
    EXPECT_EQ(QSize(view.width, view.height), QSize(1920, 1080));
    // Item 15 lies in column 3 and row 3, so its corner is (3 * 480, 3 * 270) = (1440, 810).
    EXPECT_EQ(QRect(view.items[15].left, view.items[15].top, view.items[15].width, view.items[15].height),
              QRect(1440, 810, 480, 270));

    // Written again with another port: the camera file follows, the rest is the same.
    const QString viewBefore = readCp1251(root.filePath("cfg/Views/Образец.vw"));
    // Only the first camera's port changes. The view names files and places but no ports, so its
    // text must come out identical.
    config.ports[0] = 6000;
    ASSERT_TRUE(WriteSampleConfig(config, &error));
    EXPECT_EQ(IniFile(root.filePath(QStringLiteral("cfg/IPCams/Камера 1.cam"))).ReadInteger("Connection", "Port", 0), 6000);
    EXPECT_EQ(readCp1251(root.filePath("cfg/Views/Образец.vw")), viewBefore);
}

TEST(SampleConfigTest, RefusesWhatItCannotWrite)
{
    QTemporaryDir dir;
    // The config is taken by value, so the folder filled in here does not reach the caller's
    // object. The result is true when the writer refused.
    const auto refused = [&](SampleConfig config) {
        // The test is isNull and not isEmpty, so a case can set an empty folder of its own and
        // keep it.
        if (config.folder.isNull())
            config.folder = dir.path();
        QString error;
        const bool written = WriteSampleConfig(config, &error);
        // A refusal must carry an error text. An unexpected success passes this line and is caught
        // by the caller's EXPECT_TRUE.
        EXPECT_FALSE(error.isEmpty() && !written);
        return !written;
    };
    SampleConfig none;
    EXPECT_TRUE(refused(none)) << "no cameras";
    SampleConfig zero;
    zero.ports = {0};
    EXPECT_TRUE(refused(zero));
    SampleConfig tiny;
    tiny.ports = {4000};
    tiny.containerSize = QSize(8, 240);
    EXPECT_TRUE(refused(tiny));
    SampleConfig huge;
    // Ten cameras in one row of ten columns come to 10 * 4096 = 40960 pixels, though each
    // container is acceptable in height.
    huge.ports = {4000, 4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009};
    huge.columns = 10;
    huge.containerSize = QSize(4096, 100);
    EXPECT_TRUE(refused(huge)) << "wider than a window can be";
    SampleConfig noFolder;
    noFolder.folder = QString("");
    noFolder.ports = {4000};
    EXPECT_TRUE(refused(noFolder));
    SampleConfig notCp1251;
    notCp1251.folder = dir.filePath(QStringLiteral("日本"));
    notCp1251.ports = {4000};
    EXPECT_TRUE(refused(notCp1251)) << "a view file could not name the camera files";
    SampleConfig blocked;
    blocked.folder = dir.filePath("blocked");
    blocked.ports = {4000};
    // The file must exist before the request is made, so that the name of the wanted folder is
    // already taken.
    QFile file(dir.filePath("blocked"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(refused(blocked)) << "the folder is a file";
    // All the refusals share this temporary folder, so this check comes last and covers them
    // together. Only directories are listed, so the plain file "blocked" does not count.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) << "nothing made";
}

} // namespace
