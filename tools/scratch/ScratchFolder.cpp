#include "ScratchFolder.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Interrupts
{
    std::mutex mutex;
    std::vector<qint64> processes;
    int pipe[2] = {-1, -1};
};

Interrupts &interrupts()
{
    static Interrupts instance;
    return instance;
}

// Only what is safe in a signal handler: hand the signal to the watcher thread.
void onSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(interrupts().pipe[1], &byte, 1);
    errno = saved;
}

bool hasEnded(qint64 pid)
{
    // Gone, or a zombie that its parent (this process) has not reaped yet.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

[[noreturn]] void endRun(int signal)
{
    Interrupts &s = interrupts();
    std::lock_guard guard(s.mutex);
    for (const auto &[signalToSend, seconds] : {std::pair{SIGTERM, 5}, std::pair{SIGKILL, 2}}) {
        for (qint64 pid : s.processes)
            if (!hasEnded(pid))
                ::kill(pid_t(pid), signalToSend);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (qint64 pid : s.processes)
            while (!hasEnded(pid) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The folders go with the program: their guard processes see it end.
    std::signal(signal, SIG_DFL);
    ::kill(::getpid(), signal);
    // Blocked after all: end anyway, with the status a shell gives a signalled program.
    ::_exit(128 + signal);
}

void watchSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Interrupts &s = interrupts();
        if (::pipe2(s.pipe, O_CLOEXEC) != 0)
            return;
        std::thread([] {
            unsigned char signal = 0;
            while (::read(interrupts().pipe[0], &signal, 1) != 1) {
            }
            endRun(signal);
        }).detach();
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &action, nullptr);
        ::sigaction(SIGTERM, &action, nullptr);
    });
}

// Removes what the folder holds, links as links, without leaving it.
void removeContents(int folder)
{
    DIR *listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return;
    }
    while (const dirent *entry = ::readdir(listing)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (::unlinkat(folder, name, 0) == 0)
            continue;
        const int sub = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            removeContents(sub);
            ::unlinkat(folder, name, AT_REMOVEDIR);
        }
    }
    ::closedir(listing);
}

// The guard: a copy of this process that waits for it to end and then removes the folder, unless it
// was told first that the folder is gone. Returns the write end of its pipe, -1 when there is none.
int startGuard(const QByteArray &folder)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return -1;
    }
    if (pid > 0) {
        ::close(pipe[0]);
        return pipe[1];
    }
    // The guard. Interrupting the run (Ctrl+C reaches the whole process group) must not stop it; the
    // program's other descriptors are not its to keep open.
    ::signal(SIGINT, SIG_IGN);
    ::signal(SIGTERM, SIG_IGN);
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd)
        ::dup2(null, fd);
    ::close_range(3, unsigned(pipe[0]) - 1, 0);
    ::close_range(unsigned(pipe[0]) + 1, ~0U, 0);
    char byte = 0;
    ssize_t n;
    while ((n = ::read(pipe[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    if (n == 0) { // the program ended without removing the folder
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0)
            removeContents(fd);
        ::rmdir(folder.constData());
    }
    ::_exit(0);
}

} // namespace

ScratchFolder::ScratchFolder(const QString &parent)
    : m_dir(parent.isEmpty() ? QString() : parent + QStringLiteral("/scratch-XXXXXX"))
{
    if (!m_dir.isValid())
        return;
    watchSignals();
    m_guard = startGuard(QFile::encodeName(m_dir.path()));
}

ScratchFolder::~ScratchFolder()
{
    m_dir.remove();
    if (m_guard >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(m_guard, "x", 1);
        ::close(m_guard);
    }
}

bool ScratchFolder::useAsRuntimeFolder()
{
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    if (!isValid() || ::mkdir(QFile::encodeName(runtime).constData(), 0700) != 0)
        return false;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    return true;
}

ScratchFolder::RunProcess::RunProcess(qint64 pid) : m_pid(pid)
{
    if (m_pid <= 0)
        return;
    watchSignals();
    Interrupts &s = interrupts();
    std::lock_guard guard(s.mutex);
    s.processes.push_back(m_pid);
}

ScratchFolder::RunProcess::~RunProcess()
{
    Interrupts &s = interrupts();
    std::lock_guard guard(s.mutex);
    s.processes.erase(std::remove(s.processes.begin(), s.processes.end(), m_pid), s.processes.end());
}

void ScratchFolder::endWithParent()
{
    const pid_t parent = ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have ended before the request was made.
    if (::getppid() != parent)
        ::raise(SIGTERM);
}
