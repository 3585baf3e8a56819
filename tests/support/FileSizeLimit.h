#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, a file in this process cannot grow beyond the given size: a write past it fails
// half-way (EFBIG) instead of raising SIGXFSZ. It makes a save fail also for root, whom file modes do
// not stop.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        m_valid = ::getrlimit(RLIMIT_FSIZE, &m_oldLimit) == 0;
        rlimit small = m_oldLimit;
        small.rlim_cur = bytes;
        m_valid = m_valid && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_oldLimit);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // The limit is in force.
    bool IsValid() const { return m_valid; }

private:
    rlimit m_oldLimit{};
    void (*m_oldHandler)(int) = SIG_DFL;
    bool m_valid = false;
};
