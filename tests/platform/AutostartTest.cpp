// Autostart as a desktop entry in the user's autostart folder: written whole, read back strictly, removed
// without touching anything a link leads to, and accepted by the desktop's own validator.
#include "Autostart.h"
#include "FaultyFileOps.h"
#include "Printers.h"
#include "ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test has a temporary settings folder of its own, set as XDG_CONFIG_HOME, so the entry is
// written there and not in the user's real autostart folder. The helpers create, link and read the
// entry directly, without the functions under test, so that a mistake in those cannot hide itself.
class AutostartTest : public ::testing::Test
{
protected:
    QString folder() const { return config.filePath(QStringLiteral("autostart")); }
    QString file() const { return config.filePath(QStringLiteral("autostart/orbsen.desktop")); }
    void put(const QByteArray &content) const
    {
        // A new settings folder has no autostart folder yet, and opening a file does not make one.
        // mkpath() also succeeds when the folder is already there, so put() can be called
        // repeatedly.
        QDir().mkpath(folder());
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    // The entry made a link to a file outside the folder with that content; the file's path.
    QString linkEntryTo(const QByteArray &content) const
    {
        const QString target = config.filePath(QStringLiteral("elsewhere.desktop"));
        QFile t(target);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method
        // has to return the path.
        EXPECT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
        t.write(content);
        QDir().mkpath(folder());
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(file()).constData()), 0);
        return target;
    }
    QByteArray read(const QString &path) const
    {
        QFile f(path);
        // The marker keeps a file that cannot be opened apart from one that is empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static bool isLink(const QString &path)
    {
        struct stat st {};
        // lstat() looks at the link itself, so a dangling link is seen too, where
        // QFileInfo::exists() follows it and says no.
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
    }
    static void validate(const QString &path)
    {
        QProcess validator;
        // Messages from either output stream then show up in the failure text below.
        validator.setProcessChannelMode(QProcess::MergedChannels);
        validator.start(QStringLiteral("desktop-file-validate"), {path});
        // This also fails when the validator could not be started, for instance because it is not
        // installed.
        ASSERT_TRUE(validator.waitForFinished(60000));
        EXPECT_EQ(validator.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(validator.exitCode(), 0) << validator.readAll().constData();
    }

    // Must stay above configHome: members are initialised in the order of declaration, and
    // configHome takes its value from config.path().
    QTemporaryDir config;
    const ScopedEnv configHome{"XDG_CONFIG_HOME", QFile::encodeName(config.path())};
    AutostartEntry entry{QStringLiteral("orbsen.desktop"), QStringLiteral("KestrolVane Orbisentry"),
                         QStringLiteral("/opt/suite/orbsen")};
};

TEST_F(AutostartTest, TheFolderIsUnderTheUsersSettingsFolder)
{
    EXPECT_EQ(AutostartFolder(), folder());
    EXPECT_EQ(AutostartFile(entry), file());
    // A relative XDG_CONFIG_HOME is ignored, as the base directory specification asks, and .config
    // under HOME is used instead. These variables override the fixture's until the end of the
    // test.
    const ScopedEnv relative("XDG_CONFIG_HOME", "relative");
    const ScopedEnv home("HOME", "/home/u");
    EXPECT_EQ(AutostartFile(entry), QStringLiteral("/home/u/.config/autostart/orbsen.desktop"));
    // Without a usable HOME there is no folder left to name. The path comes back empty, switching
    // on fails with ENOENT, and the state reads as off.
    const ScopedEnv noHome("HOME", QByteArray());
    EXPECT_EQ(AutostartFolder(), QString());
    int error = 0;
    EXPECT_FALSE(SetAutostart(entry, true, &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(IsAutostartEnabled(entry));
}

TEST_F(AutostartTest, OnWritesTheEntryTheDesktopAcceptsAndOffRemovesIt)
{
    ASSERT_TRUE(SetAutostart(entry, true));
    // The whole content is compared, so an added key or a changed order fails here. The program is
    // in quotes even though this path would not need them.
    EXPECT_EQ(read(file()), QByteArray("[Desktop Entry]\nType=Application\nName=KestrolVane Orbisentry\n"
                                       "Exec=\"/opt/suite/orbsen\"\n"));
    EXPECT_TRUE(IsAutostartEnabled(entry));
    validate(file());
    // Written again, it stays one whole entry.
    ASSERT_TRUE(SetAutostart(entry, true));
    EXPECT_TRUE(IsAutostartEnabled(entry));

    ASSERT_TRUE(SetAutostart(entry, false));
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_FALSE(IsAutostartEnabled(entry));
    // Off without an entry is no error.
    int error = -1;
    // error starts at -1, so the 0 below shows that success sets it and does not just leave it
    // alone.
    EXPECT_TRUE(SetAutostart(entry, false, &error));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(QDir(folder()).isEmpty());
}

TEST_F(AutostartTest, AwkwardProgramPathsRoundTripAndValidate)
{
    // Each path has characters with a meaning in an Exec line: the space splits arguments, quotes,
    // backslashes, dollar signs and backticks need escaping inside quotes, and % starts a field
    // code. Reading the entry back must undo exactly what writing it did.
    const char *paths[] = {
        "/opt/My Suite/orbsen",
        "/opt/a\"quote/orbsen",
        "/opt/back\\slash/orbsen",
        "/opt/$HOME/`id`/orbsen",
        "/opt/100%/%f/orbsen",
        "/opt/Наблюдение/орбсен",
        "/opt/it's (1) & <2>; ~|*?#/orbsen",
    };
    for (const char *path : paths) {
        entry.program = QString::fromUtf8(path);
        ASSERT_TRUE(SetAutostart(entry, true)) << path;
        EXPECT_TRUE(IsAutostartEnabled(entry)) << path << "\n" << read(file()).constData();
        validate(file());
        // Exactly that program: another letter case is another file.
        AutostartEntry other = entry;
        // Every path in the list has small letters, the Cyrillic one included, so the upper-case
        // form is sure to differ.
        other.program = entry.program.toUpper();
        EXPECT_FALSE(IsAutostartEnabled(other)) << path;
    }
}

TEST_F(AutostartTest, APathTheEntryCannotHoldIsRefusedAndNothingIsWritten)
{
    // A valid entry for the same program stands here first, so a refused call that still wrote or
    // removed something would change the content compared below.
    put("[Desktop Entry]\nType=Application\nName=x\nExec=/opt/suite/orbsen\n");
    const QByteArray before = read(file());
    // A line feed or carriage return would break the Exec value over two lines, and the rest could
    // be read as a key of its own.
    for (const char *path : {"/opt/line\nbreak/orbsen", "/opt/cr\rorbsen"}) {
        entry.program = QString::fromUtf8(path);
        int error = 0;
        EXPECT_FALSE(SetAutostart(entry, true, &error)) << path;
        EXPECT_EQ(error, EINVAL);
        // The refusal is already in the text: it comes back empty for such a path instead of
        // holding a damaged entry.
        EXPECT_TRUE(AutostartEntryText(entry).isEmpty());
        EXPECT_EQ(read(file()), before);
    }
    // And no folder made for it.
    ASSERT_TRUE(QDir(folder()).removeRecursively());
    EXPECT_FALSE(SetAutostart(entry, true));
    EXPECT_FALSE(QFileInfo::exists(folder()));
}

TEST_F(AutostartTest, EnabledOnlyForAWellFormedVisibleEntryOfExactlyTheProgram)
{
    // Type and Name are not needed for an entry to count as on: the Hidden=false case has neither.
    // One bad spot anywhere turns the whole entry off, even where an Exec line matches, as with
    // the bytes in Name that are not UTF-8, the second Exec, or the 70 KiB comment after a good
    // start.
    const struct {
        const char *why;
        QByteArray content;
        bool enabled;
    } cases[] = {
        {"ours", "[Desktop Entry]\nType=Application\nName=x\nExec=\"/opt/suite/orbsen\"\n", true},
        {"unquoted", "[Desktop Entry]\nType=Application\nExec=/opt/suite/orbsen\n", true},
        {"Hidden=false", "[Desktop Entry]\nExec=/opt/suite/orbsen\nHidden=false\n", true},
        {"another path", "[Desktop Entry]\nExec=/opt/other/orbsen\n", false},
        {"another letter case", "[Desktop Entry]\nExec=/opt/Suite/orbsen\n", false},
        {"quoted with an argument", "[Desktop Entry]\nExec=\"/opt/suite/orbsen\" --min\n", false},
        {"with a field code", "[Desktop Entry]\nExec=/opt/suite/orbsen %U\n", false},
        {"run through a shell", "[Desktop Entry]\nExec=sh -c /opt/suite/orbsen\n", false},
        {"Hidden=true", "[Desktop Entry]\nExec=/opt/suite/orbsen\nHidden=true\n", false},
        {"no Exec", "[Desktop Entry]\nType=Application\n", false},
        {"Exec in another group", "[Desktop Entry]\nType=Application\n[Other]\nExec=/opt/suite/orbsen\n", false},
        {"not UTF-8", "[Desktop Entry]\nName=\xcd\xe0\xe1\xeb\nExec=/opt/suite/orbsen\n", false},
        {"Exec twice", "[Desktop Entry]\nExec=/opt/suite/orbsen\nExec=/bin/false\n", false},
        {"empty", "", false},
        {"too large to be an entry", "[Desktop Entry]\nExec=/opt/suite/orbsen\n#" + QByteArray(70 * 1024, 'x') + "\n", false},
    };
    for (const auto &c : cases) {
        put(c.content);
        EXPECT_EQ(IsAutostartEnabled(entry), c.enabled) << c.why;
    }
}

TEST_F(AutostartTest, OtherKindsOfEntryReadAsOff)
{
    EXPECT_FALSE(IsAutostartEnabled(entry));  // missing

    ASSERT_TRUE(QDir().mkpath(file()));  // a folder
    EXPECT_FALSE(IsAutostartEnabled(entry));
    // Takes away just the last folder. The autostart folder made along with it stays, and the pipe
    // below needs it.
    ASSERT_TRUE(QDir().rmdir(file()));

    ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);  // a pipe: read without waiting
    // A plain blocking open of a pipe for reading waits until someone opens it for writing, which
    // nobody does here, so the test would hang.
    EXPECT_FALSE(IsAutostartEnabled(entry));
    // The name has to be free again, because symlink() fails when something already has it.
    ASSERT_EQ(::unlink(QFile::encodeName(file()).constData()), 0);

    // A link counts as what it leads to, as the desktop follows it.
    const QString target = linkEntryTo("[Desktop Entry]\nType=Application\nExec=/opt/suite/orbsen\n");
    EXPECT_TRUE(IsAutostartEnabled(entry));
    ASSERT_TRUE(QFile::remove(target));
    EXPECT_FALSE(IsAutostartEnabled(entry));  // dangling
}

TEST_F(AutostartTest, OffRemovesALinkButNeverWhatItLeadsToNorAFolder)
{
    const QString target = linkEntryTo("[Desktop Entry]\nExec=/opt/suite/orbsen\n");
    ASSERT_TRUE(SetAutostart(entry, false));
    // Checked apart from exists(), which follows links and so would also say no for a link left
    // dangling.
    EXPECT_FALSE(isLink(file()));
    EXPECT_FALSE(QFileInfo::exists(file()));
    EXPECT_EQ(read(target), QByteArray("[Desktop Entry]\nExec=/opt/suite/orbsen\n"));

    // A dangling link goes as well.
    ASSERT_EQ(::symlink("/nonexistent/orbsen.desktop", QFile::encodeName(file()).constData()), 0);
    ASSERT_TRUE(SetAutostart(entry, false));
    EXPECT_FALSE(isLink(file()));

    // A folder of that name is neither removed nor written over.
    ASSERT_TRUE(QDir().mkpath(file() + QStringLiteral("/inside")));
    for (const bool on : {false, true}) {
        int error = 0;
        EXPECT_FALSE(SetAutostart(entry, on, &error)) << on;
        // Both directions give the same reason, so a caller can tell a folder in the way from a
        // missing entry, which is no error when switching off.
        EXPECT_EQ(error, EISDIR);
        EXPECT_TRUE(QFileInfo(file() + QStringLiteral("/inside")).isDir());
    }
}

TEST_F(AutostartTest, OnReplacesALinkInsteadOfWritingThroughIt)
{
    // This text would be gone if the new entry were written through the link, so finding it
    // unchanged below proves that the link itself was replaced.
    const QString target = linkEntryTo("not ours");
    ASSERT_TRUE(SetAutostart(entry, true));
    EXPECT_FALSE(isLink(file()));
    EXPECT_TRUE(IsAutostartEnabled(entry));
    EXPECT_EQ(read(target), QByteArray("not ours"));
}

TEST_F(AutostartTest, AFailedWriteOrRemovalIsReportedAndLeavesTheEntryWhole)
{
    // The old entry names another program, so any part of the new one that got through would show
    // in the comparison.
    put("[Desktop Entry]\nExec=/opt/old/orbsen\n");
    const QByteArray before = read(file());
    {
        FaultyFileOps faults;
        faults.Fail(FileOps::Op::Replace, 1, ENOSPC);
        faults.Fail(FileOps::Op::Remove, 1, EROFS);
        int error = 0;
        EXPECT_FALSE(SetAutostart(entry, true, &error));
        EXPECT_EQ(error, ENOSPC);
        EXPECT_EQ(read(file()), before);
        EXPECT_FALSE(SetAutostart(entry, false, &error));
        EXPECT_EQ(error, EROFS);
        EXPECT_EQ(read(file()), before);
        // The log holds these two operations and no more: after the failed replacement the old
        // entry was not removed, nor was a second attempt made.
        EXPECT_EQ(faults.Log(), (QStringList{QStringLiteral("replace ") + file(), QStringLiteral("remove ") + file()}));
    }
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("orbsen.desktop")});
}

} // namespace
