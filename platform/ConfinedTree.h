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

struct Entry
{
    QString name;
    bool isFolder = false;
    quint64 size = 0;  // bytes, for files
};

// The sub-folders and regular files of root/relative; symbolic links and special files are left out.
// False when the folder cannot be opened (it does not exist, or a part of the path is a link).
bool ListFolder(const QString &root, const QString &relative, std::vector<Entry> *entries);

// Unlinks the regular file root/relative unless a SharedFile holds it open (in any process). False when
// it is missing, in use, not a regular file, reached through a link, or cannot be removed.
bool RemoveUnusedFile(const QString &root, const QString &relative);

// True while a SharedFile (of any process) holds the regular file root/relative open.
bool FileInUse(const QString &root, const QString &relative);

// Removes the folder root/relative when it is empty (the root itself for an empty relative path).
bool RemoveEmptyFolder(const QString &root, const QString &relative);

} // namespace ConfinedTree
