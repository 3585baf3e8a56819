// The tools as a user runs them: a misuse ends with a failure and says why, it does not pass silently.
#include "archive/Scene.h"
#include "TestJpeg.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ToolRun
{
    // The value stays -1 unless the tool ends normally, so a stopped or crashed run matches none
    // of the codes 0, 1 and 2 expected below.
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a tool to its end; a tool that does not end by itself is stopped and fails the run.
ToolRun runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        // The killed process is waited for, so the QProcess is not destroyed while it still runs.
        process.waitForFinished();
        run.err = QStringLiteral("did not end");
        return run;
    }
    // The exit code means something only after a normal exit, so a crash is turned into -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // QProcess gathers both outputs while it waits, so they can be read in full once the tool has
    // ended.
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

class SceneCheckProgram : public ::testing::Test
{
protected:
    void writeScene(const QList<QByteArray> &frames)
    {
        const QString base = dir.filePath(QStringLiteral("cam/2024-05-06/07-08-09 (010)"));
        QDir().mkpath(QFileInfo(base).path());
        // The writer is destroyed on return, so the tool started afterwards does not share the
        // files with it. The frames go in unchanged, and all get the same time.
        TScene scene(base + QStringLiteral(".dat"), base + QStringLiteral(".idx"));
        for (const QByteArray &frame : frames)
            ASSERT_TRUE(scene.WriteFrame(frame, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))));
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SceneCheckProgram, FolderThatDoesNotExistFails)
{
    // The macro has to be a string literal with the path of the built tool. Exit code 2 stands for
    // a request that cannot be carried out, apart from the 1 given for damaged scenes.
    const ToolRun run = runTool(QStringLiteral(SCENECHECK_PROGRAM), {dir.filePath(QStringLiteral("no such folder"))});
    EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("no such folder"))) << run.err.toStdString();
    // The tool's own program file serves as a path that exists but is not a folder.
    const ToolRun file = runTool(QStringLiteral(SCENECHECK_PROGRAM), {QStringLiteral(SCENECHECK_PROGRAM)});
    EXPECT_EQ(file.exitCode, 2) << "a file is no record folder";
}

TEST_F(SceneCheckProgram, SceneWithBytesAfterAnEndMarkerFailsAndAWholeOnePasses)
{
    const QByteArray jpeg = MakeTestJpeg(32, 24, 1);
    writeScene({jpeg, jpeg});
    const ToolRun whole = runTool(QStringLiteral(SCENECHECK_PROGRAM), {dir.path()});
    EXPECT_EQ(whole.exitCode, 0) << whole.out.toStdString() << whole.err.toStdString();
    EXPECT_TRUE(whole.out.contains(QStringLiteral("1 scenes, 2 indexed frames, 0 not whole"))) << whole.out.toStdString();

    // The second scene uses the same names, so the whole one is removed first and the count stays
    // at one scene.
    QDir(dir.filePath(QStringLiteral("cam"))).removeRecursively();
    // The surplus is 14 bytes of boundary line with its line ends, 26 of type line, 2 for the
    // blank line and 30 of picture, together 72. It follows the second picture, hence frame 1.
    writeScene({jpeg, jpeg + "\r\n--faultcam\r\nContent-Type: image/jpeg\r\n\r\n" + jpeg.left(30), jpeg});
    const ToolRun damaged = runTool(QStringLiteral(SCENECHECK_PROGRAM), {dir.path()});
    EXPECT_EQ(damaged.exitCode, 1) << damaged.out.toStdString() << damaged.err.toStdString();
    EXPECT_TRUE(damaged.out.contains(QStringLiteral("frame 1: 72 bytes after its end marker"))) << damaged.out.toStdString();
    EXPECT_TRUE(damaged.out.contains(QStringLiteral("1 scenes, 3 indexed frames, 1 not whole"))) << damaged.out.toStdString();
}

TEST(FakecamProgram, UnknownModeIsRefused)
{
    // "Multipart" shows that the case of the letters matters, and the last entry that a mode
    // without text is not taken as a default.
    for (const QString &mode : {QStringLiteral("bogus"), QStringLiteral("Multipart"), QString()}) {
        const ToolRun run = runTool(QStringLiteral(FAKECAM_PROGRAM), {QStringLiteral("--port"), QStringLiteral("0"),
                                                                   QStringLiteral("--mode"), mode});
        EXPECT_EQ(run.exitCode, 2) << mode.toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("unknown --mode"))) << mode.toStdString() << ": " << run.err.toStdString();
    }
}

TEST(FakecamProgram, KnownModesServe)
{
    for (const QString &mode : {QStringLiteral("multipart"), QStringLiteral("multipart-nolength"),
                                QStringLiteral("single"), QStringLiteral("raw")}) {
        QProcess process;
        // Port 0 lets the system choose a free port, so runs do not collide. The check below
        // therefore stops before the port number.
        process.start(QStringLiteral(FAKECAM_PROGRAM), {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--mode"), mode});
        QByteArray out;
        // The line may arrive in pieces, so reading goes on until its end is seen. The loop also
        // ends when the process stops or stays silent for 30 seconds.
        while (!out.contains('\n') && process.waitForReadyRead(30000))
            out += process.readAllStandardOutput();
        EXPECT_TRUE(out.startsWith("fakecam: serving " + mode.toLatin1() + " on http://127.0.0.1:")) << out.toStdString();
        // The server runs until it is told to stop. It must answer the request to terminate by
        // ending with code 0.
        process.terminate();
        EXPECT_TRUE(process.waitForFinished(30000)) << mode.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << mode.toStdString();
    }
}

TEST(FaultcamProgram, TellsItsTallyWhenAsked)
{
    QProcess process;
    process.start(QStringLiteral(FAULTCAM_PROGRAM), {QStringLiteral("--cameras"), QStringLiteral("2"),
                                                     QStringLiteral("--size"), QStringLiteral("32x24"),
                                                     QStringLiteral("--frames"), QStringLiteral("2")});
    // Reads one answer, checks how it starts and returns it without the line end. Anything that
    // arrived behind the line would be swallowed with it, so each question is sent only after the
    // previous answer was read.
    const auto line = [&process](const QByteArray &start) {
        QByteArray out;
        while (!out.contains('\n') && process.waitForReadyRead(30000))
            out += process.readAllStandardOutput();
        EXPECT_TRUE(out.startsWith(start)) << out.toStdString();
        return out.trimmed();
    };
    // Both "ports: " and "tally: " are seven characters long, so mid(7) leaves just the numbers,
    // separated by spaces.
    const QList<QByteArray> ports = line("ports: ").mid(7).split(' ');
    EXPECT_EQ(ports.size(), 2);
    // Asking twice shows that the tool goes on serving requests after the first answer.
    for (int i = 0; i < 2; ++i) {
        process.write("tally\n");
        const QList<QByteArray> numbers = line("tally: ").mid(7).split(' ');
        // Two cameras with two numbers each give four.
        ASSERT_EQ(numbers.size(), 4) << "offered and the next number of each camera";
        for (const QByteArray &number : numbers) {
            // toLongLong returns 0 for text that is no number, which would pass the comparison, so
            // the flag is checked as well.
            bool ok = false;
            EXPECT_GE(number.toLongLong(&ok), 0);
            EXPECT_TRUE(ok) << number.toStdString();
        }
    }
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(30000));
    // The closing report is read after the process has ended, when all its output has arrived. It
    // must have a line for camera 1.
    EXPECT_TRUE(process.readAllStandardOutput().contains("camera 1: offered "));
}
