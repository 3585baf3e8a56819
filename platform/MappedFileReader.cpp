#include "MappedFileReader.h"

#include "SharedFile.h"

#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <mutex>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A window that a Guarded() call on this thread watches over, and where that call goes on after a cut.
struct GuardFrame
{
    const uchar *begin;
    const uchar *end;
    GuardFrame *outer;
    sigjmp_buf resume;
};

// The innermost guarded window of the thread. A plain pointer with a constant start, so the signal
// handler reads it without any lazy set-up of thread-local storage.
thread_local GuardFrame *t_innermost = nullptr;

// What SIGBUS did before our handler came: what any SIGBUS that is none of ours is handed to.
struct sigaction g_previous {};

// A SIGBUS raised by the kernel for a read at si_addr (a page past the file's end, an I/O error behind
// the page, a memory failure), as opposed to one sent by a process, whose si_addr means nothing.
bool isReadFault(const siginfo_t *info)
{
    return info->si_code == BUS_ADRERR || info->si_code == BUS_OBJERR || info->si_code == BUS_MCEERR_AR;
}

void passOn(int signal, siginfo_t *info, void *context)
{
    if (g_previous.sa_flags & SA_SIGINFO) {
        g_previous.sa_sigaction(signal, info, context);
        return;
    }
    if (g_previous.sa_handler == SIG_IGN && !isReadFault(info))
        return;
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(signal);
        return;
    }
    // The default effect: the process ends by this signal. Raised again with the default in place, it is
    // delivered as soon as the handler returns (a read fault that nothing handles is fatal even when
    // ignored, as the kernel has it).
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

void onBus(int signal, siginfo_t *info, void *context)
{
    if (isReadFault(info)) {
        const auto *address = static_cast<const uchar *>(info->si_addr);
        for (GuardFrame *frame = t_innermost; frame; frame = frame->outer) {
            if (address >= frame->begin && address < frame->end) {
                t_innermost = frame->outer;
                siglongjmp(frame->resume, 1);
            }
        }
    }
    const int savedErrno = errno;
    passOn(signal, info, context);
    errno = savedErrno;
}

// Once per process, the first time a window is mapped.
void installHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction ours {};
        ours.sa_sigaction = onBus;
        ours.sa_flags = SA_SIGINFO;
        sigemptyset(&ours.sa_mask);
        // The previous disposition is read before ours takes its place, so a SIGBUS that arrives in
        // between still finds it.
        ::sigaction(SIGBUS, nullptr, &g_previous);
        ::sigaction(SIGBUS, &ours, nullptr);
    });
}

qint64 pageBytes()
{
    static const qint64 bytes = qMax<qint64>(::sysconf(_SC_PAGESIZE), 1);
    return bytes;
}

} // namespace

MappedFileReader::MappedFileReader(const SharedFile &file, qint64 windowBytes)
    : m_file(file), m_windowBytes(qMax<qint64>(windowBytes, 0))
{
}

MappedFileReader::~MappedFileReader()
{
    unmap();
}

void MappedFileReader::unmap()
{
    if (m_map) {
        ::munmap(m_map, size_t(m_mapBytes));
        m_map = nullptr;
        m_mapBytes = 0;
    }
}

bool MappedFileReader::Load(qint64 offset)
{
    unmap();
    m_data = nullptr;
    m_size = 0;
    m_atEnd = false;
    if (offset < 0 || m_file.Descriptor() < 0) {
        m_lastError = offset < 0 ? EINVAL : EBADF;
        return false;
    }
    struct stat st {};
    if (::fstat(m_file.Descriptor(), &st) != 0) {
        m_lastError = errno;
        return false;
    }
    const qint64 fileBytes = qint64(st.st_size);
    if (m_windowBytes > 0 && offset < fileBytes) {
        installHandler();
        const qint64 start = offset - offset % pageBytes();
        const qint64 end = fileBytes - offset > m_windowBytes ? offset + m_windowBytes : fileBytes;
        void *map = ::mmap(nullptr, size_t(end - start), PROT_READ, MAP_SHARED, m_file.Descriptor(), off_t(start));
        if (map != MAP_FAILED) {
            // The window is read once from front to back: read ahead, and pages behind may go.
            ::madvise(map, size_t(end - start), MADV_SEQUENTIAL);
            m_map = static_cast<uchar *>(map);
            m_mapBytes = end - start;
            m_data = m_map + (offset - start);
            m_size = end - offset;
            m_atEnd = end >= fileBytes;
            m_lastError = 0;
            return true;
        }
        // A file system that maps no files, or no room in the address space: read from now on.
        m_windowBytes = 0;
    }
    m_buffer.resize(size_t(kReadBytes));
    const qint64 n = m_file.ReadAt(offset, reinterpret_cast<char *>(m_buffer.data()), kReadBytes);
    if (n < 0) {
        m_lastError = errno ? errno : EIO;
        return false;
    }
    m_data = m_buffer.data();
    m_size = n;
    m_atEnd = n < kReadBytes;
    m_lastError = 0;
    return true;
}

bool MappedFileReader::guardedCall(void (*fn)(void *), void *callable)
{
    if (!m_map) {
        fn(callable);
        return true;
    }
    GuardFrame frame;
    frame.begin = m_map;
    frame.end = m_map + m_mapBytes;
    frame.outer = t_innermost;
    // The signal mask is not saved here (that costs a system call per call); after a jump SIGBUS is
    // unblocked by hand, since it stays blocked while its handler runs and the handler never returned.
    if (sigsetjmp(frame.resume, 0) != 0) {
        sigset_t bus;
        sigemptyset(&bus);
        sigaddset(&bus, SIGBUS);
        ::pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
        m_lastError = EIO;
        return false;
    }
    t_innermost = &frame;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    fn(callable);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_innermost = frame.outer;
    return true;
}
