// mapped_file_probe SCENARIO FOLDER: what becomes of a process whose mapped file is cut short where no
// guard covers the read. Run by the mapped-file reader's tests, which read how it ended.
//   unguarded     a read past the cut outside any Guarded() call
//   sent          a SIGBUS sent to the process (raise) inside a Guarded() call
//   other-window  inside a Guarded() call over one window, a read past the cut of another window
//   chained       a SIGBUS handler installed before the reader's; a guarded cut first, then an unguarded
//                 one, which the earlier handler must get: exit code 42
// Each scenario ends the process by a signal, or (chained) with the earlier handler's exit code; a probe
// that lives on exits with 0, or 3 when a guarded cut went unnoticed.
#include "MappedFileReader.h"
#include "SharedFile.h"

#include <QFile>
#include <QString>

#include <csignal>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr qint64 kPages = 4;

qint64 pageBytes()
{
    return ::sysconf(_SC_PAGESIZE);
}

bool makeFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray(kPages * pageBytes(), 'x')) == kPages * pageBytes();
}

bool cut(const QString &path)
{
    return ::truncate(QFile::encodeName(path).constData(), 0) == 0;
}

uchar readPastTheCut(const MappedFileReader &reader)
{
    return *static_cast<const volatile uchar *>(reader.Data() + pageBytes());
}

void onBusBefore(int, siginfo_t *info, void *)
{
    ::_exit(info->si_code == BUS_ADRERR ? 42 : 43);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    // A process that dies here leaves no core file behind.
    const struct rlimit noCore {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);

    const QByteArray scenario = argv[1];
    if (scenario == "chained") {
        // Before the first window is mapped, which installs the reader's handler.
        struct sigaction before {};
        before.sa_sigaction = onBusBefore;
        before.sa_flags = SA_SIGINFO;
        sigemptyset(&before.sa_mask);
        ::sigaction(SIGBUS, &before, nullptr);
    }
    const QString pathA = QFile::decodeName(argv[2]) + QStringLiteral("/a.dat");
    const QString pathB = QFile::decodeName(argv[2]) + QStringLiteral("/b.dat");
    SharedFile fileA, fileB;
    if (!makeFile(pathA) || !makeFile(pathB) || !fileA.OpenForReading(pathA) || !fileB.OpenForReading(pathB))
        return 2;
    MappedFileReader a(fileA), b(fileB);
    if (!a.Load(0) || !b.Load(0) || !a.Mapped() || !b.Mapped())
        return 2;

    volatile uchar sink = 0;
    if (scenario == "unguarded") {
        if (!cut(pathA))
            return 2;
        sink = readPastTheCut(a);
    } else if (scenario == "sent") {
        b.Guarded([] { ::raise(SIGBUS); });
    } else if (scenario == "other-window") {
        if (!cut(pathA))
            return 2;
        b.Guarded([&] { sink = readPastTheCut(a); });
    } else if (scenario == "chained") {
        if (!cut(pathB) || b.Guarded([&] { sink = readPastTheCut(b); }))
            return 3;
        if (!cut(pathA))
            return 2;
        sink = readPastTheCut(a);
    } else {
        return 2;
    }
    return 0;
}
