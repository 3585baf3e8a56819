#pragma once

#include <QtGlobal>

// Positional reads and writes on an open file descriptor that carry on after interruptions and short
// transfers; the files of this platform layer read and write through them.
namespace FileIo {

// Bytes read at the offset (fewer only at the end of the file); -1 on failure, with errno set.
qint64 ReadAt(int fd, qint64 offset, char *data, qint64 size);
// Every byte at the offset; false with the errno-style code in *error (ENOSPC when the file system took
// nothing more).
bool WriteAt(int fd, qint64 offset, const char *data, qint64 size, int *error);

} // namespace FileIo
