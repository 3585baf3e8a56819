#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <initializer_list>

// A file opened for reading and writing, shared with other readers and writers, that marks itself as in
// use for as long as it is open (a shared advisory lock). On Windows an open file cannot be deleted; here
// it can, so cleanup code in this or another process asks ConfinedTree::RemoveUnusedFile, which honours
// the mark, instead of unlinking blindly.
class SharedFile
{
public:
    SharedFile() = default;
    ~SharedFile();
    SharedFile(const SharedFile &) = delete;
    SharedFile &operator=(const SharedFile &) = delete;

    // Opens the file, creating it when missing and keeping what it holds. When cleanup removed the file
    // between our open and our lock, the file is opened afresh, so we never write into an unlinked file.
    bool Open(const QString &path);
    // Opens an existing file for reading only (nothing is created), with the same in-use mark, so a
    // reader may follow a file that another process still writes and cleanup leaves it alone meanwhile.
    bool OpenForReading(const QString &path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // False once the open file is known to be no longer the one at the path: unlinked (also with its
    // folder), or the path naming another file or nothing (the folder moved away). What cannot be told
    // (no file open, a path that cannot be looked at) counts as linked.
    bool IsLinkedAt(const QString &path) const;
    int Descriptor() const { return m_fd; }

    // Current length in bytes; -1 when it cannot be read.
    qint64 Size() const;
    // Writes all bytes at the offset; false when not every byte reached the file.
    bool WriteAt(qint64 offset, const char *data, qint64 size);
    struct Piece
    {
        const char *data;
        qint64 size;
    };
    // Writes the pieces one after another from the offset, handed to the system together.
    bool WriteAt(qint64 offset, std::initializer_list<Piece> pieces);
    // Bytes read at the offset (fewer at the end of the file); -1 on failure.
    qint64 ReadAt(qint64 offset, char *data, qint64 size) const;
    bool Truncate(qint64 size);
    // Last-access and last-write times; the file system keeps the creation time itself.
    bool SetTimes(const QDateTime &time);

    // errno of the last failure, 0 after a success.
    int LastError() const { return m_lastError; }

private:
    bool fail();
    bool openMarked(const QString &path, int flags);

    int m_fd = -1;
    int m_lastError = 0;
};
