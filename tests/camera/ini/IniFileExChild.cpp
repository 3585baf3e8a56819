// A second process for the locked INI file's tests: writes, reads, holds the lock or dies in the
// middle of a save, as the test that starts it asks.
//
//   write <file> <writer> <rounds>   store WriterValue(writer, 1..rounds) under [Data] Value, and a key
//                                    Writer<writer>Round<round> after each
//   read <file>                      read [Data] Value until [Control] Done=1; prints "reads=N distinct=D"
//   hold <file>                      take the file's lock, print "locked", wait to be killed
//   schedule <file> <rounds>         save a schedule of ScheduleItems(round) items, round 1..rounds
//   crash-save <file> <bytes>        die (file size limit) while saving a value longer than <bytes>

#include "archive/Sheduler.h"
#include "Clock.h"
#include "ini/IniFileEx.h"
#include "ini/IniTestValues.h"

#include <QLocale>

#include <csignal>
#include <cstdio>
#include <set>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kData = QStringLiteral("Data");
const QString kValue = QStringLiteral("Value");

int write(const QString &file, int writer, int rounds)
{
    TIniFileEx ini(file);
    for (int round = 1; round <= rounds; ++round) {
        ini.WriteString(kData, kValue, WriterValue(writer, round));
        // A key of its own per round: a write that another process's write undid would leave a gap.
        ini.WriteInteger(kData, QStringLiteral("Writer%1Round%2").arg(writer).arg(round), round);
    }
    return 0;
}

int read(const QString &file)
{
    // A bound, so a test that never says "done" cannot leave this process running.
    constexpr int kMaxReads = 200000;
    TIniFileEx ini(file);
    std::set<std::pair<int, int>> seen;
    int reads = 0;
    for (bool done = false; !done && reads < kMaxReads; ++reads) {
        done = ini.ReadString(QStringLiteral("Control"), QStringLiteral("Done"), {}) == QLatin1String("1");
        const QString value = ini.ReadString(kData, kValue, {});
        if (value.isEmpty())
            continue;
        int writer = 0, round = 0;
        if (!IsWholeWriterValue(value, &writer, &round)) {
            std::printf("torn read of %lld characters: %s\n", static_cast<long long>(value.size()),
                        value.left(40).toUtf8().constData());
            return 1;
        }
        seen.insert({writer, round});
    }
    std::printf("reads=%d distinct=%d\n", reads, int(seen.size()));
    return reads < kMaxReads ? 0 : 3;
}

int hold(const QString &file)
{
    TIniFileEx ini(file);
    ini.FileLock().lock();
    std::printf("locked\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

int schedule(const QString &file, int rounds)
{
    for (int round = 1; round <= rounds; ++round) {
        TSheduler sheduler(Clock::system());
        sheduler.Active = true;
        for (int item = 0; item < ScheduleItems(round); ++item)
            sheduler.Items.AddItem(1 + item % 7, jtRecord, QTime(item / 7, 0), QTime(item / 7, 30));
        sheduler.SaveToFile(file);
    }
    return 0;
}

int crashSave(const QString &file, long limitBytes)
{
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit fileSize{rlim_t(limitBytes), rlim_t(limitBytes)};
    ::setrlimit(RLIMIT_FSIZE, &fileSize);
    TIniFileEx ini(file);
    ini.WriteString(kData, kValue, QString(int(limitBytes) * 2, QLatin1Char('n')));
    return 4; // the save should not have survived the limit
}

} // namespace

int main(int argc, char **argv)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    try {
        if (mode == QLatin1String("write") && argc == 5)
            return write(file, std::atoi(argv[3]), std::atoi(argv[4]));
        if (mode == QLatin1String("read") && argc == 3)
            return read(file);
        if (mode == QLatin1String("hold") && argc == 3)
            return hold(file);
        if (mode == QLatin1String("schedule") && argc == 4)
            return schedule(file, std::atoi(argv[3]));
        if (mode == QLatin1String("crash-save") && argc == 4)
            return crashSave(file, std::atol(argv[3]));
    } catch (const Exception &e) {
        std::printf("error: %s\n", e.what());
        return 2;
    }
    std::fprintf(stderr, "usage: see the comment at the top of IniFileExChild.cpp\n");
    return 64;
}
