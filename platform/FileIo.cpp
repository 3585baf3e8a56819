/*
 * Loops over pread and pwrite until the whole block is moved, leaving the descriptor's own file
 * position untouched.
 */
#include "FileIo.h"

#include <cerrno>
#include <unistd.h>

namespace FileIo {

qint64 ReadAt(int fd, qint64 offset, char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        // After 100 of 300 bytes, the next call asks for 200 at offset + 100.
        const ssize_t n = ::pread(fd, data + done, size_t(size - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += n;
    }
    return done;
}

bool WriteAt(int fd, qint64 offset, const char *data, qint64 size, int *error)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd, data + done, size_t(size - done), off_t(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        // A write that moves nothing sets no errno and would repeat forever, so it ends here with
        // a code of its own.
        if (n == 0) {
            *error = ENOSPC;
            return false;
        }
        done += n;
    }
    *error = 0;
    return true;
}

} // namespace FileIo
