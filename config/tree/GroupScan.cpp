/*
 * Filters a folder listing down to one group's files, keeping the listing's order; the tests on
 * the entry itself come first, so accept is asked only about files that already match.
 */
#include "tree/GroupScan.h"

#include "FolderListing.h"
#include "tree/FileGroups.h"
#include "util/FilesUtils.h"

#include <QDir>

QList<ScannedFile> ScanGroup(const FileGroup &group, const QString &folder,
                             const std::function<bool(const QString &path)> &accept,
                             const std::function<void()> &beforeEntry)
{
    QList<ScannedFile> files;
    std::vector<FolderListing::Entry> entries;
    if (!FolderListing::List(folder, &entries))
        return files;
    for (const FolderListing::Entry &entry : entries) {
        // Runs for skipped entries too, so its calls follow the listing's length, not the
        // result's.
        if (beforeEntry)
            beforeEntry();
        if (entry.hidden || entry.isFolder || !FileGroups::MatchesMask(group, entry.name))
            continue;
        const QString path = QDir(folder).filePath(entry.name);
        if (accept && !accept(path))
            continue;
        files.append({ExtractFileNameNoExt(entry.name), path});
    }
    return files;
}
