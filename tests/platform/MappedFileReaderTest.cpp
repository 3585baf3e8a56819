// The mapped-file reader: windows of a file's bytes, mapped or read, and the guard that turns a file cut
// short under a mapping into an error instead of the end of the process.
#include "MappedFileReader.h"
#include "Printers.h"
#include "SharedFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstring>
#include <latch>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const qint64 kPage = ::sysconf(_SC_PAGESIZE);

// Bytes that tell their places apart.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) % 251);
    return bytes;
}

bool cutByThread(const QString &path, qint64 size)
{
    bool done = false;
    std::thread([&] { done = ::truncate(QFile::encodeName(path).constData(), off_t(size)) == 0; }).join();
    return done;
}

bool cutByProcess(const QString &path, qint64 size)
{
    return QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QString::number(size), path}) == 0;
}

bool sigbusBlocked()
{
    sigset_t mask;
    ::pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGBUS) == 1;
}

class MappedFileReaderTest : public ::testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(content) == content.size()) << path.toStdString();
        return path;
    }

    // Reads the window byte by byte inside a guarded call; `afterFirstPage` runs once the first page
    // was read. *stoppedAt: the offset in the window of the read that met a cut (or the window's size).
    static bool readAll(MappedFileReader &reader, const std::function<void()> &afterFirstPage, qint64 *stoppedAt,
                        QByteArray *bytes = nullptr)
    {
        volatile qint64 at = 0;
        if (bytes)
            bytes->fill(0, reader.Size());
        char *into = bytes ? bytes->data() : nullptr;
        const bool whole = reader.Guarded([&] {
            for (qint64 i = 0; i < reader.Size(); ++i) {
                if (i == kPage && afterFirstPage)
                    afterFirstPage();
                at = i;
                const uchar byte = reader.Data()[i];
                if (into)
                    into[i] = char(byte);
            }
            at = reader.Size();
        });
        *stoppedAt = at;
        return whole;
    }

    QTemporaryDir dir;
};

TEST_F(MappedFileReaderTest, WindowsHoldTheFilesBytesFromAnyOffset)
{
    const QByteArray content = pattern(3 * kPage + 100);
    const qint64 size = content.size();
    SharedFile file;
    ASSERT_TRUE(file.OpenForReading(write(QStringLiteral("data"), content)));
    // Whole windows, windows of one page, and reads only (windows of kReadBytes).
    for (const qint64 windowBytes : {MappedFileReader::kWindowBytes, kPage, qint64(0)}) {
        MappedFileReader reader(file, windowBytes);
        const qint64 most = windowBytes > 0 ? windowBytes : MappedFileReader::kReadBytes;
        for (const qint64 offset : {qint64(0), qint64(1), kPage - 1, kPage, 2 * kPage + 50, size - 1, size, size + 10}) {
            SCOPED_TRACE(testing::Message() << "window " << windowBytes << ", offset " << offset);
            ASSERT_TRUE(reader.Load(offset));
            const qint64 expected = qBound<qint64>(0, size - offset, most);
            EXPECT_EQ(reader.Size(), expected);
            EXPECT_EQ(reader.Mapped(), windowBytes > 0 && expected > 0);
            EXPECT_EQ(reader.AtEnd(), offset + expected >= size);
            qint64 stoppedAt = -1;
            QByteArray bytes;
            EXPECT_TRUE(readAll(reader, {}, &stoppedAt, &bytes));
            EXPECT_EQ(bytes, content.mid(offset, expected));
        }
    }
    MappedFileReader reader(file);
    EXPECT_FALSE(reader.Load(-1));
    EXPECT_EQ(reader.LastError(), EINVAL);
}

TEST_F(MappedFileReaderTest, AFileThatCannotBeMappedIsRead)
{
    // A kernel attribute: a regular file that no mapping can show.
    const QString path = QStringLiteral("/sys/devices/system/cpu/online");
    QFile plain(path);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    const QByteArray content = plain.readAll();
    ASSERT_FALSE(content.isEmpty());
    SharedFile file;
    ASSERT_TRUE(file.OpenForReading(path));
    MappedFileReader reader(file);
    ASSERT_TRUE(reader.Load(0));
    EXPECT_FALSE(reader.Mapped());
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(reader.Data()), reader.Size()), content);
}

TEST_F(MappedFileReaderTest, AFileCutShortUnderTheWindowIsAnErrorAndTheProcessGoesOn)
{
    const qint64 pages = 16;
    const struct
    {
        const char *by;
        bool (*cut)(const QString &, qint64);
        qint64 cutAt;
    } cases[] = {
        {"thread", cutByThread, 0},
        {"thread", cutByThread, 5 * kPage + 17},
        {"thread", cutByThread, 9 * kPage},
        {"process", cutByProcess, 0},
        {"process", cutByProcess, 3 * kPage + 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "cut by " << c.by << " at " << c.cutAt);
        const QString path = write(QStringLiteral("cut"), pattern(pages * kPage));
        SharedFile file;
        ASSERT_TRUE(file.OpenForReading(path));
        MappedFileReader reader(file);
        ASSERT_TRUE(reader.Load(0));
        ASSERT_TRUE(reader.Mapped());
        bool cut = false;
        qint64 stoppedAt = -1;
        EXPECT_FALSE(readAll(reader, [&] { cut = c.cut(path, c.cutAt); }, &stoppedAt));
        EXPECT_TRUE(cut);
        EXPECT_EQ(reader.LastError(), EIO);
        // The page that holds the new end stays readable; the first one wholly past it is where it stopped.
        EXPECT_EQ(stoppedAt, qMax(kPage, (c.cutAt + kPage - 1) / kPage * kPage));
        EXPECT_FALSE(sigbusBlocked());

        // The file as it is now reads whole.
        ASSERT_TRUE(reader.Load(0));
        EXPECT_EQ(reader.Size(), c.cutAt);
        EXPECT_TRUE(readAll(reader, {}, &stoppedAt));
        EXPECT_EQ(stoppedAt, c.cutAt);
    }
}

TEST_F(MappedFileReaderTest, EveryThreadGuardsItsOwnWindow)
{
    // Four threads inside guarded calls at once; two of them have their files cut and must be the only
    // ones that notice.
    constexpr int kThreads = 4;
    const qint64 size = 8 * kPage;
    const QByteArray content = pattern(size);
    std::array<QString, kThreads> paths;
    for (int t = 0; t < kThreads; ++t)
        paths[t] = write(QStringLiteral("thread%1").arg(t), content);
    std::latch inside(kThreads), cut(kThreads);
    std::array<bool, kThreads> whole{};
    std::array<qint64, kThreads> stoppedAt{};
    std::array<QByteArray, kThreads> bytes;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            SharedFile file;
            if (!file.OpenForReading(paths[t]))
                return;
            MappedFileReader reader(file);
            if (!reader.Load(0))
                return;
            whole[t] = readAll(
                reader,
                [&] {
                    inside.arrive_and_wait();
                    if (t % 2 == 0)
                        ::truncate(QFile::encodeName(paths[t]).constData(), off_t(2 * kPage + 10));
                    cut.arrive_and_wait();
                },
                &stoppedAt[t], &bytes[t]);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(testing::Message() << "thread " << t);
        if (t % 2 == 0) {
            EXPECT_FALSE(whole[t]);
            EXPECT_EQ(stoppedAt[t], 3 * kPage);
        } else {
            EXPECT_TRUE(whole[t]);
            EXPECT_EQ(bytes[t], content);
        }
    }
}

TEST_F(MappedFileReaderTest, NestedGuardsEachCatchTheirOwnWindowsCut)
{
    const QByteArray content = pattern(4 * kPage);
    const QString pathA = write(QStringLiteral("a"), content);
    const QString pathB = write(QStringLiteral("b"), content);
    SharedFile fileA, fileB;
    ASSERT_TRUE(fileA.OpenForReading(pathA));
    ASSERT_TRUE(fileB.OpenForReading(pathB));
    MappedFileReader a(fileA), b(fileB);
    ASSERT_TRUE(a.Load(0));
    ASSERT_TRUE(b.Load(0));

    // B cut inside B's guard inside A's: B's call fails, A's goes on to its end.
    bool innerWhole = true;
    qint64 sum = 0;
    const bool outerWhole = a.Guarded([&] {
        innerWhole = b.Guarded([&] {
            cutByThread(pathB, 0);
            sum += b.Data()[kPage];
        });
        for (qint64 i = 0; i < a.Size(); ++i)
            sum += a.Data()[i];
    });
    EXPECT_FALSE(innerWhole);
    EXPECT_TRUE(outerWhole);
    EXPECT_GT(sum, 0);

    // A cut, read inside B's guard inside A's: A's call fails, B's is left where it was.
    write(QStringLiteral("b"), content);
    ASSERT_TRUE(b.Load(0));
    bool innerEnded = false;
    const bool outerWholeAgain = a.Guarded([&] {
        b.Guarded([&] {
            cutByThread(pathA, 0);
            sum += a.Data()[kPage];
        });
        innerEnded = true;
    });
    EXPECT_FALSE(outerWholeAgain);
    EXPECT_FALSE(innerEnded);

    // Nothing of the abandoned call is left behind: a guard on B alone still catches B's cut.
    EXPECT_FALSE(b.Guarded([&] {
        cutByThread(pathB, 0);
        sum += b.Data()[kPage];
    }));
    EXPECT_FALSE(sigbusBlocked());
}

struct Ending
{
    int signal = 0;     // the signal that ended the process, or 0
    int exitCode = -1;  // its exit code when it ended by itself
    QByteArray errors;
};

Ending runProbe(const char *scenario, const QString &folder)
{
    Ending ending;
    const QByteArray errorFile = QFile::encodeName(folder + QStringLiteral("/probe.err"));
    const QByteArray folderName = QFile::encodeName(folder);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char *argv[] = {const_cast<char *>(MAPPED_FILE_PROBE), const_cast<char *>(scenario),
                    const_cast<char *>(folderName.constData()), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, MAPPED_FILE_PROBE, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return ending;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        ending.signal = WTERMSIG(status);
    else if (WIFEXITED(status))
        ending.exitCode = WEXITSTATUS(status);
    QFile errors(QFile::decodeName(errorFile));
    if (errors.open(QIODevice::ReadOnly))
        ending.errors = errors.readAll();
    return ending;
}

TEST_F(MappedFileReaderTest, AnyOtherSigbusTakesItsCourse)
{
    // Outside a guard, sent by a process, or at another window's address: the handler that was there
    // before gets it. In a plain build that is the default, and the process dies of SIGBUS; under
    // AddressSanitizer it is the sanitizer's, which reports the fault and aborts.
    for (const char *scenario : {"unguarded", "sent", "other-window"}) {
        SCOPED_TRACE(scenario);
        const Ending ending = runProbe(scenario, dir.path());
#if SUITE_SANITIZE_BUILD
        EXPECT_EQ(ending.signal, SIGABRT) << ending.exitCode;
        EXPECT_TRUE(ending.errors.contains("AddressSanitizer: BUS")) << ending.errors.constData();
#else
        EXPECT_EQ(ending.signal, SIGBUS) << ending.exitCode << ending.errors.constData();
#endif
    }
    // A handler installed before the reader's: the guard still works, and the unguarded cut reaches it.
    const Ending chained = runProbe("chained", dir.path());
    EXPECT_EQ(chained.signal, 0);
    EXPECT_EQ(chained.exitCode, 42) << chained.errors.constData();
}

} // namespace
