#pragma once

#include <QList>
#include <QString>

#include <functional>

struct FileGroup;

// One file of a group as the tree shows it.
struct ScannedFile
{
    QString caption;  // the file name without extension
    QString path;     // the full path
};

// The files of a group's folder in NTFS order: regular files whose extension is the group's (in any
// letter case), hidden entries, folders and symbolic links left out. A missing or unreadable folder, or a
// regular file in its place, gives none. `beforeEntry` runs before each listing entry is looked at;
// `accept`, when given, decides for each file whether it gets a node.
QList<ScannedFile> ScanGroup(const FileGroup &group, const QString &folder,
                             const std::function<bool(const QString &path)> &accept = {},
                             const std::function<void()> &beforeEntry = {});
