#pragma once

#include "ConfinedTree.h"

#include <QString>

#include <vector>

// Folder listings as the suite's programs expect them from the file system they were written for: entries
// in the order NTFS keeps them (names upper-cased and compared code unit by code unit), hidden entries
// told apart (a name beginning with "."), and names looked up without regard to letter case. Built on
// ConfinedTree, so symbolic links and special files never appear and are never followed.
namespace FolderListing {

struct Entry
{
    QString name;
    bool isFolder = false;
    bool hidden = false;
    quint64 size = 0;  // bytes, for files
};

// A name that the listing counts as hidden.
bool IsHidden(const QString &name);

// NTFS order: true when a sorts before b. Names that differ only in letter case (possible here, never
// on NTFS) are ordered by their own code units, so the order stays total.
bool NtfsLess(const QString &a, const QString &b);

// The sub-folders and regular files of root/relative (ConfinedTree's rules for relative paths) in NTFS
// order. False when the folder cannot be opened.
bool List(const QString &root, const QString &relative, std::vector<Entry> *entries);
// The same for a folder given by its own path.
bool List(const QString &folder, std::vector<Entry> *entries);

// The full path of the folder's entry (sub-folder or regular file) named name without regard to case:
// the exact spelling when it exists, else the first match in NTFS order. Empty when there is none or the
// name is empty, ".", ".." or holds a "/".
QString FindEntryNoCase(const QString &folder, const QString &name);

// FindEntryNoCase part by part along a relative path ("cfg/Views"); empty when a part is missing.
QString FindPathNoCase(const QString &root, const QString &relative);

} // namespace FolderListing
