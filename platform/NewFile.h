#pragma once

#include <QString>
#include <QtGlobal>

// A file written from scratch under a temporary name of its own and put in place only when whole, so a
// failed or cancelled write never leaves a half file under the real name. The temporary name is taken
// afresh: whatever lies there (a stale file, a symbolic link planted there) is removed first, and the
// file is created exclusively, never through a link. Dropped (closed and removed) unless committed.
class NewFile
{
public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    bool Create(const QString &path);
    bool IsOpen() const { return m_fd >= 0; }
    const QString &Path() const { return m_path; }
    int Descriptor() const { return m_fd; }

    // Every byte at the offset, or false.
    bool WriteAt(qint64 offset, const char *data, qint64 size);
    // Bytes read at the offset; -1 on failure.
    qint64 ReadAt(qint64 offset, char *data, qint64 size) const;
    // Flushes to the device and closes; the file stays under its temporary name.
    bool Finish();

    enum class Replace { No, Yes };
    // Renames the finished file to `target` in the same folder. Replace::No keeps an existing target (the
    // commit fails with EEXIST); Replace::Yes replaces it, a symbolic link by the file itself, so nothing
    // is written through a link.
    bool CommitAs(const QString &target, Replace replace);
    // Closes and removes the file.
    void Discard();

    // errno of the last failure; 0 after a success.
    int LastError() const { return m_lastError; }

private:
    bool fail();

    int m_fd = -1;
    QString m_path;
    bool m_exists = false;
    int m_lastError = 0;
};

// True when the path itself is a symbolic link (whatever it points to).
bool IsSymbolicLink(const QString &path);
// True when something lies under the name: a file, a folder, or a link (also one that leads nowhere).
bool PathTaken(const QString &path);
