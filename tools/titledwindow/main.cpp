// titled_window: a program with one window of a given title, for tests of the window test and the
// watchdog. The title is the first argument, else $TITLED_WINDOW_TITLE (so that a copy started again
// without arguments, as the watchdog starts programs, shows the same title), else "Titled Window".
// On request it stops answering or crashes, as a program in trouble does:
//   SIGUSR1  its GUI thread blocks for good (pings go unanswered; only SIGKILL ends it)
//   SIGUSR2  it aborts, leaving no core file
// It prints "shown <pid>" once its window is on the screen.
#include <QApplication>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int g_blockPipe[2] = {-1, -1};

void onBlock(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_blockPipe[1], &byte, 1);
}

void onCrash(int)
{
    std::abort();
}

} // namespace

int main(int argc, char **argv)
{
    // A crash on request leaves nothing behind in the current folder.
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    QApplication app(argc, argv);
    QString title = QStringLiteral("Titled Window");
    if (argc > 1)
        title = QString::fromLocal8Bit(argv[1]);
    else if (qEnvironmentVariableIsSet("TITLED_WINDOW_TITLE"))
        title = qEnvironmentVariable("TITLED_WINDOW_TITLE");

    if (::pipe2(g_blockPipe, O_CLOEXEC) != 0)
        return 1;
    QSocketNotifier blockRequest(g_blockPipe[0], QSocketNotifier::Read);
    QObject::connect(&blockRequest, &QSocketNotifier::activated, [] {
        std::printf("blocked\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    std::signal(SIGUSR1, onBlock);
    std::signal(SIGUSR2, onCrash);

    QLabel window(title);
    window.setWindowTitle(title);
    window.resize(320, 80);
    window.show();
    QTimer::singleShot(0, [] {
        std::printf("shown %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
        std::fflush(stdout);
    });
    return app.exec();
}
