// The desktop opener for documents and folders: what it hands the desktop's opener (xdg-open, found
// along PATH) through the launcher, and that the program really starts with it.
#include "FakeLauncher.h"
#include "FakeXdgOpen.h"
#include "Opener.h"
#include "Printers.h"
#include "ScopedEnv.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A fake desktop opener on the PATH and a folder of the test's own.
class DesktopOpenerTest : public ::testing::Test
{
protected:
    // A new folder below the test's own.
    QString Folder(const QString &name)
    {
        // The name may hold separators, since mkpath makes each missing parent too. The check is
        // an EXPECT because an ASSERT returns without a value and cannot stand in a method that
        // returns a QString.
        const QString folder = root.filePath(name);
        EXPECT_TRUE(root.isValid() && QDir().mkpath(folder));
        return folder;
    }

    FakeXdgOpen xdgOpen;
    QTemporaryDir root;
};

TEST_F(DesktopOpenerTest, DocumentsAndFoldersGoToTheDesktopsOpenerAsOneAbsolutePath)
{
    // The spaces, the Cyrillic letters and the semicolon in these two names show that a path
    // travels as one argument. If it went through a shell, "справка; rm -rf.chm" would fall apart
    // into two commands.
    const QString folder = Folder(QStringLiteral("Журнал с пробелом"));
    const QString file = root.filePath(QStringLiteral("справка; rm -rf.chm"));
    QFile document(file);
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.close();
    ASSERT_TRUE(QFile::link(folder, root.filePath(QStringLiteral("link to folder"))));
    // A relative path counts from the current folder.
    const QString current = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back after the loop for the
    // tests that follow.
    ASSERT_TRUE(QDir::setCurrent(root.path()));

    // Each row is one call and the exact argument list it must lead to. The relative row expects
    // the same absolute path as the first one, while the link row expects the link's own path, not
    // its target.
    const struct
    {
        const char *what;
        std::function<void(Opener &)> open;
        QStringList arguments;  // empty: nothing is started
    } cases[] = {
        {"a folder", [&](Opener &o) { o.OpenFolder(folder); }, {folder}},
        {"a relative folder", [](Opener &o) { o.OpenFolder(QStringLiteral("Журнал с пробелом")); }, {folder}},
        {"a link to a folder", [&](Opener &o) { o.OpenFolder(root.filePath(QStringLiteral("link to folder"))); },
         {root.filePath(QStringLiteral("link to folder"))}},
        {"a file is no folder", [&](Opener &o) { o.OpenFolder(file); }, {}},
        {"a missing folder", [&](Opener &o) { o.OpenFolder(root.filePath(QStringLiteral("missing"))); }, {}},
        {"no folder", [](Opener &o) { o.OpenFolder(QString()); }, {}},
        {"a document", [&](Opener &o) { o.OpenDocument(file); }, {file}},
        {"a folder is no document", [&](Opener &o) { o.OpenDocument(folder); }, {}},
        {"a missing document", [&](Opener &o) { o.OpenDocument(root.filePath(QStringLiteral("missing.rtf"))); }, {}},
    };
    // Launcher and opener are new for each row, so a start recorded by one row cannot count for
    // the next.
    for (const auto &c : cases) {
        FakeLauncher launcher;
        DesktopOpener opener(launcher);
        c.open(opener);
        if (c.arguments.isEmpty()) {
            EXPECT_TRUE(launcher.starts.isEmpty()) << c.what;
            continue;
        }
        // This must be an ASSERT, because the lines below read element 0.
        ASSERT_EQ(launcher.starts.size(), 1) << c.what;
        EXPECT_EQ(launcher.starts[0].program, xdgOpen.Program()) << c.what;
        EXPECT_EQ(launcher.starts[0].arguments, c.arguments) << c.what;
    }
    ASSERT_TRUE(QDir::setCurrent(current));
}

TEST_F(DesktopOpenerTest, WithoutTheDesktopsOpenerNothingStarts)
{
    // PATH now names only a new, empty folder, so no opener can be found. The folder to open does
    // exist, which leaves the missing program as the only reason for no start.
    ScopedEnv path("PATH", QFile::encodeName(Folder(QStringLiteral("bin"))));
    FakeLauncher launcher;
    DesktopOpener opener(launcher);
    opener.OpenFolder(root.path());
    EXPECT_TRUE(launcher.starts.isEmpty());
}

TEST_F(DesktopOpenerTest, TheDesktopsOpenerReallyStartsWithTheFolder)
{
    const QString folder = Folder(QStringLiteral("WatchdogLog"));
    // Built without a fake launcher, so this one starts a real process.
    DesktopOpener opener;
    opener.OpenFolder(folder);
    // The started program runs on its own, so its arguments are read only after it has reported
    // that it ran.
    ASSERT_TRUE(waitFor([&] { return xdgOpen.Ran(); }));
    EXPECT_EQ(xdgOpen.Arguments(), QStringList{folder});
}

} // namespace
