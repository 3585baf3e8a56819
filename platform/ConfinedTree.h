#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// Listing and removal inside one folder tree that can never reach outside it: below the root, every
// folder is entered without following symbolic links, so a link (or a folder swapped for a link while we
// work) cannot lead the caller elsewhere. The root itself may be reached through links; the owner chose it.
//
// Relative paths use "/" between their parts; an empty relative path names the root. A relative path with
// an empty, "." or ".." part is refused.
namespace ConfinedTree {

// One entry's name, which cannot lead elsewhere: not empty, "." or "..", and without a "/".
bool IsPlainName(const QString &name);

struct Entry
{
    QString name;
    bool isFolder = false;
    quint64 size = 0;  // bytes, for files
};

// The sub-folders and regular files of root/relative; symbolic links and special files are left out.
// False when the folder cannot be opened (it does not exist, or a part of the path is a link).
bool ListFolder(const QString &root, const QString &relative, std::vector<Entry> *entries);

// A folder of the tree held open while a walk lists it and then its sub-folders, each opened from its
// parent without following links, or while the files of one folder are looked at one after another: the
// walk opens every folder once instead of walking down from the root for each. It only reads; what
// removes still goes by the path from the root.
class OpenFolder
{
public:
    OpenFolder() = default;
    ~OpenFolder();
    OpenFolder(const OpenFolder &) = delete;
    OpenFolder &operator=(const OpenFolder &) = delete;
    OpenFolder(OpenFolder &&other) noexcept;
    OpenFolder &operator=(OpenFolder &&other) noexcept;

    // The root itself (which may be reached through links).
    static OpenFolder Root(const QString &root);
    // root/relative, entered from the root; not open where ListFolder would fail.
    static OpenFolder At(const QString &root, const QString &relative);
    // A sub-folder of this one; not open when it is missing, a link or no folder.
    OpenFolder Sub(const QString &name) const;
    bool IsOpen() const { return m_fd >= 0; }

    // As the FileInUse below, for the regular file `name` of this folder.
    bool FileInUse(const QString &name) const;

    // As ListFolder. False when the folder is not open or cannot be read.
    bool List(std::vector<Entry> *entries);
    // True when the last listing found anything at all (links and special files too) and nothing was
    // added to or taken from the folder since, by anyone: the folder cannot be empty. False when that
    // cannot be told.
    bool HeldEntriesWhenListed() const;

private:
    explicit OpenFolder(int fd) : m_fd(fd) {}

    int m_fd = -1;
    bool m_listedSome = false;
    qint64 m_listedChangeNs = -1;
};

// Unlinks the regular file root/relative unless a SharedFile holds it open (in any process). False when
// it is missing, in use, not a regular file, reached through a link, or cannot be removed.
bool RemoveUnusedFile(const QString &root, const QString &relative);

// True while a SharedFile (of any process) holds the regular file root/relative open.
bool FileInUse(const QString &root, const QString &relative);

// Removes the folder root/relative when it is empty (the root itself for an empty relative path).
bool RemoveEmptyFolder(const QString &root, const QString &relative);

} // namespace ConfinedTree
