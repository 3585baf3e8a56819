// The registration of the tests themselves: every test process runs with its environment (offscreen
// platform, tools folder, sanitizer options) and a runtime folder of its own that goes when it ends.
#include "Printers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

TEST(TestEnvironment, EveryVariableOfTheRegistrationArrives)
{
    EXPECT_EQ(qEnvironmentVariable("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    EXPECT_TRUE(QFileInfo(qEnvironmentVariable("SUITE_TOOLS_DIR")).isDir());
#if SUITE_SANITIZE_BUILD
    // Only sanitizer builds are registered with these options, so other builds leave the checks
    // out.
    EXPECT_TRUE(qEnvironmentVariable("ASAN_OPTIONS").contains(QStringLiteral("abort_on_error=1")));
    EXPECT_TRUE(qEnvironmentVariable("UBSAN_OPTIONS").contains(QStringLiteral("halt_on_error=1")));
#endif
}

TEST(TestEnvironment, RuntimeFolderIsPrivateToTheProcess)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // RuntimeFolderGoesWhenTheProcessEnds runs this test in a child and reads the folder from this
    // line, so the prefix must match there. The flush gets it out of the buffer at once, even if
    // the process later aborts.
    std::printf("runtime=%s\n", QFile::encodeName(runtime).constData());
    std::fflush(stdout);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(runtime).constData(), &st), 0) << runtime.toStdString();
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, mode_t(0700));
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST(TestEnvironment, RuntimeFolderGoesWhenTheProcessEnds)
{
    // The child is this same program and inherits this process's XDG_RUNTIME_DIR, so a different
    // path in its output shows that it made a folder of its own.
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=TestEnvironment.RuntimeFolderIsPrivateToTheProcess")});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    QString childRuntime;
    // mid(8) drops the eight characters of "runtime=": "runtime=/tmp/x" gives "/tmp/x".
    for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("runtime="))
            childRuntime = QFile::decodeName(line.mid(8));
    // An empty path would pass both checks below without proving anything.
    ASSERT_FALSE(childRuntime.isEmpty());
    EXPECT_NE(childRuntime, qEnvironmentVariable("XDG_RUNTIME_DIR"));
    EXPECT_FALSE(QFileInfo::exists(childRuntime));
}
