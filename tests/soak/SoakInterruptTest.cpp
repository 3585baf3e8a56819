// A soak interrupted by SIGINT or SIGTERM takes its temporary folder, and its controls' process, with it.
#include "Printers.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Processes whose command line names the folder: the soak's controls' process is started with it.
int processesNaming(const QString &folder)
{
    int found = 0;
    const QByteArray needle = QFile::encodeName(folder);
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray state = stat.readAll();
        const bool zombie = state.mid(state.lastIndexOf(')') + 2, 1) == "Z";
        if (!zombie && cmdline.readAll().contains(needle))
            ++found;
    }
    return found;
}

class SoakInterrupt : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST_P(SoakInterrupt, RemovesTheTemporaryFolderAndEndsTheControls)
{
    QProcess soak;
    soak.setProcessChannelMode(QProcess::SeparateChannels);
    soak.start(QStringLiteral(CAMERA_SOAK), {"--cameras", "1", "--seconds", "600", "--fault-gap", "100000"});
    ASSERT_TRUE(soak.waitForStarted(30000));
    QString folder;
    QByteArray output;
    // Should the soak fail to clean up, the test does, after its checks.
    const auto cleanUp = qScopeGuard([&] {
        if (!folder.isEmpty())
            QDir(folder).removeRecursively();
    });
    ASSERT_TRUE(waitFor([&] {
        output += soak.readAllStandardOutput();
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(" s, in (.+)\n")).match(QString::fromLocal8Bit(output));
        folder = m.hasMatch() ? m.captured(1) : QString();
        return !folder.isEmpty() || soak.state() == QProcess::NotRunning;
    }, 60000)) << output.toStdString();
    ASSERT_FALSE(folder.isEmpty()) << output.toStdString();
    // The controls are recording: their process is up and writing into the folder.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("storage"))); }, 60000));
    ASSERT_EQ(processesNaming(folder), 1) << "the controls' process";

    ::kill(pid_t(soak.processId()), GetParam());
    ASSERT_TRUE(soak.waitForFinished(60000));
    EXPECT_EQ(soak.exitStatus(), QProcess::CrashExit) << "ended as the signal ends a program";
    EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(folder); })) << folder.toStdString();
    EXPECT_TRUE(waitFor([&] { return processesNaming(folder) == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Signals, SoakInterrupt, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::string(info.param == SIGINT ? "Sigint" : "Sigterm");
                         });
