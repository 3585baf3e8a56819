/*
 * Runs Xvfb as a child process and learns its display number through a pipe. Start() forks, the
 * child becomes Xvfb, and the parent reads up to the line end before it builds the object that
 * owns the process; the destructor ends and reaps it. StartFromEnvironment() picks the screen
 * sizes, calls Start() and sets the environment variables, so it has to run before anything reads
 * them.
 */
#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace {

// Xvfb starts in well under a second; the bound only ends a run that would otherwise hang.
constexpr int kStartTimeoutMs = 30000;

void reap(pid_t pid)
{
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

std::unique_ptr<XvfbServer> XvfbServer::Start(const std::vector<std::string> &screenSizes, std::string *error)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        *error = "pipe failed";
        return nullptr;
    }
    // The write end's number goes on the command line, so the child has to keep that descriptor
    // open across exec.
    std::vector<std::string> args{"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-noreset"};
    for (size_t i = 0; i < screenSizes.size(); ++i) {
        args.push_back("-screen");
        args.push_back(std::to_string(i));
        args.push_back(screenSizes[i] + "x24");
    }
    std::vector<char *> argv;
    // These pointers lead into the strings of args, which must not change until exec. They are
    // built before the fork because allocating is not async-signal-safe.
    for (std::string &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        *error = "fork failed";
        return nullptr;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // A parent that died before prctl took effect would never trigger the signal; a changed
        // parent id shows that case.
        if (getppid() != parent)
            _exit(127);
        fcntl(fds[1], F_SETFD, 0);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execvp("Xvfb", argv.data());
        _exit(127);
    }
    // With this copy closed, a child that exits early ends the pipe, and the read below fails at
    // once instead of after the timeout.
    close(fds[1]);

    // Xvfb writes its display number and a line end once it takes connections.
    std::string number;
    bool done = false;
    while (!done) {
        pollfd ready{fds[0], POLLIN, 0};
        const int polled = poll(&ready, 1, kStartTimeoutMs);
        if (polled < 0 && errno == EINTR)
            continue;
        char c;
        if (polled <= 0 || read(fds[0], &c, 1) != 1)
            break;
        if (c == '\n')
            done = true;
        else
            number += c;
    }
    close(fds[0]);
    if (!done || number.empty()) {
        kill(pid, SIGTERM);
        reap(pid);
        *error = "Xvfb did not start (is the xvfb package installed?)";
        return nullptr;
    }
    return std::unique_ptr<XvfbServer>(new XvfbServer(pid, std::atoi(number.c_str())));
}

XvfbServer::~XvfbServer()
{
    kill(m_pid, SIGTERM);
    reap(m_pid);
}

std::unique_ptr<XvfbServer> XvfbServer::StartFromEnvironment(std::string *error)
{
    std::vector<std::string> sizes;
    const char *listed = std::getenv("SUITE_TEST_XVFB");
    std::stringstream list(listed ? listed : "");
    // Empty entries are dropped, so "1280x1024,,1024x768" gives two screens.
    for (std::string size; std::getline(list, size, ',');) {
        if (!size.empty())
            sizes.push_back(size);
    }
    if (sizes.empty())
        sizes.push_back("1280x1024");
    std::unique_ptr<XvfbServer> server = Start(sizes, error);
    if (server) {
        setenv("DISPLAY", server->DisplayName().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    return server;
}
