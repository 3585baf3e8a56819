#pragma once

#include <QtGlobal>

#include <type_traits>
#include <vector>

class SharedFile;

// Reads a regular file front to back without copying its bytes where it can: the window from an offset
// on is a read-only shared mapping of the file, up to windowBytes long. Where the file cannot be mapped,
// the window is read into a buffer of the reader's own instead, kReadBytes at a time.
//
// A mapping has a hazard that reading has not: when another program shortens the file meanwhile (a
// recorder still writing, a cleanup pass), touching a mapped page past the new end raises SIGBUS, which
// ends the process. So the window's bytes are touched only inside Guarded(): a SIGBUS there at an address
// of a window that this thread guards leaves the function at that access, and Guarded() returns false,
// an ordinary error the caller handles as the file's end. Any other SIGBUS takes its course as before: a
// handler that was installed before this reader's gets it, else the process ends. Guarded() calls may
// nest, and every thread guards its own windows.
class MappedFileReader
{
public:
    static constexpr qint64 kWindowBytes = qint64(256) << 20;
    static constexpr qint64 kReadBytes = 64 * 1024;

    // windowBytes: how much of the file one mapped window holds at most; 0 never maps (reads only).
    explicit MappedFileReader(const SharedFile &file, qint64 windowBytes = kWindowBytes);
    ~MappedFileReader();
    MappedFileReader(const MappedFileReader &) = delete;
    MappedFileReader &operator=(const MappedFileReader &) = delete;

    // Makes the file's bytes from `offset` on the window; an empty window at the end of the file. False
    // when the file cannot be read (LastError()).
    bool Load(qint64 offset);
    const uchar *Data() const { return m_data; }
    qint64 Size() const { return m_size; }
    // Whether the window reaches the end of the file as it was when loaded.
    bool AtEnd() const { return m_atEnd; }
    // Whether the window is a mapping of the file (else a copy).
    bool Mapped() const { return m_map != nullptr; }
    // errno of the last failure, 0 after a success.
    int LastError() const { return m_lastError; }

    // Runs fn(), which may read the window's bytes. False (LastError() EIO) when the file proved shorter
    // than the window while fn ran: fn was left at the read that met the cut, without unwinding its
    // frames, so at each read of the window it may hold nothing that needs a destructor or an unlock.
    template <typename Fn>
    bool Guarded(Fn &&fn)
    {
        using Callable = std::remove_reference_t<Fn>;
        return guardedCall([](void *callable) { (*static_cast<Callable *>(callable))(); },
                           const_cast<void *>(static_cast<const void *>(&fn)));
    }

private:
    bool guardedCall(void (*fn)(void *), void *callable);
    void unmap();

    const SharedFile &m_file;
    qint64 m_windowBytes;
    uchar *m_map = nullptr;
    qint64 m_mapBytes = 0;
    std::vector<uchar> m_buffer;
    const uchar *m_data = nullptr;
    qint64 m_size = 0;
    bool m_atEnd = false;
    int m_lastError = 0;
};
