// The station's description as the other programs read it, and orbsen.ini's StartWatchdog read and
// written by the rules the station and the configurator share.
#include "ExeDir.h"
#include "Printers.h"
#include "StationDescription.h"
#include "StationSettings.h"
#include "TempExeDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A file that cannot be opened gives the same empty result as an empty one. Without text mode the
// \r\n line ends stay as they are, so the comparisons below are exact to the byte.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(StationDescriptionTest, TitleProcessNameAndPath)
{
    // Has to exist before the paths are asked for, as they are expected to start with its folder.
    TempExeDir exeDir;
    EXPECT_EQ(StationTitle(), QStringLiteral("KestrolVane Orbisentry"));
    EXPECT_EQ(StationProcessName(), QStringLiteral("orbsen"));
    EXPECT_EQ(StationPath(), exeDir.path() + QStringLiteral("/orbsen"));
    EXPECT_EQ(StationSettings::FileName(), exeDir.path() + QStringLiteral("/orbsen.ini"));
    const AutostartEntry autostart = StationAutostart();
    EXPECT_EQ(autostart.fileName, QStringLiteral("orbsen.desktop"));
    EXPECT_EQ(autostart.name, QStringLiteral("KestrolVane Orbisentry"));
    EXPECT_EQ(autostart.program, exeDir.path() + QStringLiteral("/orbsen"));
}

TEST(StationSettingsTest, StartWatchdogByTheIniClassBooleanRule)
{
    // A number other than zero switches it on, also when negative or written with $. A missing
    // file, section or key, an empty value and plain text all mean off. Upper and lower case do
    // not matter, but the section does.
    const struct
    {
        std::optional<QByteArray> file;  // nothing: no orbsen.ini at all
        bool on;
    } cases[] = {
        {std::nullopt, false},
        {QByteArray(""), false},
        {QByteArray("[General]\r\nOther=1\r\n"), false},
        {QByteArray("[General]\r\nStartWatchdog=0\r\n"), false},
        {QByteArray("[General]\r\nStartWatchdog=abc\r\n"), false},
        {QByteArray("[General]\r\nStartWatchdog=\r\n"), false},
        {QByteArray("[General]\r\nStartWatchdog=1\r\n"), true},
        {QByteArray("[General]\r\nStartWatchdog=2\r\n"), true},
        {QByteArray("[General]\r\nStartWatchdog=-1\r\n"), true},
        {QByteArray("[General]\r\nStartWatchdog=$10\r\n"), true},
        {QByteArray("[general]\r\nstartwatchdog=1\r\n"), true},
        {QByteArray("[Other]\r\nStartWatchdog=1\r\n"), false},
    };
    for (const auto &c : cases) {
        // A new folder for each row, so no row reads the file of the one before.
        TempExeDir exeDir;
        // Without a value no file is written, while the empty QByteArray makes an empty file; both
        // must read as off.
        if (c.file)
            exeDir.write(QStringLiteral("orbsen.ini"), *c.file);
        EXPECT_EQ(StationSettings::ReadStartWatchdog(), c.on) << c.file.value_or("(no file)").toStdString();
    }
}

TEST(StationSettingsTest, WritesOneOrZeroKeepingTheRestAndReadsItBack)
{
    TempExeDir exeDir;
    // There is no orbsen.ini yet, so the write has to create the file together with its section.
    ASSERT_TRUE(StationSettings::WriteStartWatchdog(true));
    EXPECT_TRUE(StationSettings::ReadStartWatchdog());
    EXPECT_EQ(readFile(StationSettings::FileName()), QByteArray("[General]\r\nStartWatchdog=1\r\n"));

    // The old value 7 reads as on, so the change to 0 is visible. The other key and the second
    // section must keep their text and place.
    exeDir.write(QStringLiteral("orbsen.ini"), "[General]\r\nStartWatchdog=7\r\nOther=x\r\n[More]\r\nA=1\r\n");
    ASSERT_TRUE(StationSettings::WriteStartWatchdog(false));
    EXPECT_FALSE(StationSettings::ReadStartWatchdog());
    EXPECT_EQ(readFile(StationSettings::FileName()), QByteArray("[General]\r\nStartWatchdog=0\r\nOther=x\r\n[More]\r\nA=1\r\n"));
}

TEST(StationSettingsTest, AWriteThatCannotHappenSaysSoAndLeavesNothing)
{
    TempExeDir exeDir;
    // A folder where the file should be.
    ASSERT_TRUE(QDir().mkpath(StationSettings::FileName()));
    // The result is the only sign of failure. The folder in the way is neither removed nor
    // replaced, and reading it falls back to off.
    EXPECT_FALSE(StationSettings::WriteStartWatchdog(true));
    EXPECT_FALSE(StationSettings::ReadStartWatchdog());
    EXPECT_TRUE(QFileInfo(StationSettings::FileName()).isDir());

    // An installation folder that is not there.
    qputenv("SUITE_EXE_DIR", QFile::encodeName(exeDir.filePath(QStringLiteral("missing"))));
    // The path is worked out anew at each call, so the changed variable counts at once. The write
    // fails rather than creating the missing folder.
    EXPECT_FALSE(StationSettings::WriteStartWatchdog(true));
    EXPECT_FALSE(QFileInfo::exists(exeDir.filePath(QStringLiteral("missing"))));
}

} // namespace
