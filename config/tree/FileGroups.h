#pragma once

#include "tree/ConfigNode.h"

#include <QString>

#include <array>

// The five kinds of configuration file, each kept in its own folder under <exe dir>/cfg/ and shown as one
// group of the tree.
enum class FileGroupId { Cameras, Buttons, DorvantClients, Views, Screens };

struct FileGroup
{
    FileGroupId id;
    TNodeKind groupKind;
    TNodeKind fileKind;
    QString folder;        // relative to <exe dir>: "cfg/IPCams"
    QString extension;     // ".cam"
    QString defaultName;   // of a new file: "Новая камера"
    QString firstCaption;  // the group node's caption until the first count: "IP-Камеры"
    QString countCaption;  // "Камеры (%1 шт)"
    // Delete: the question (%1 is the node's caption), the failure's text and title.
    QString deleteQuestion;
    QString deleteError;
    QString deleteErrorTitle;
};

namespace FileGroups {

// In the order the tree shows them: cameras, command buttons, access-control clients, views, screens.
const std::array<FileGroup, 5> &All();
// In the order the main form scans them at start-up: cameras, buttons, views, screens, clients.
const std::array<FileGroupId, 5> &ScanOrder();

const FileGroup &Get(FileGroupId id);
// The group a group node or a file node belongs to; nullptr for the root and the settings node.
const FileGroup *OfKind(TNodeKind kind);
bool IsFileKind(TNodeKind kind);

// The group's folder: <exe dir>/cfg/<folder> found without regard to letter case, as the file system the
// configuration was written for finds it ("cfg/views" names the views' folder); the usual spelling while
// it does not exist.
QString Folder(const FileGroup &group);

// A folder below <exe dir> found without regard to letter case; the usual spelling while it does not exist.
QString ExeFolderNoCase(const QString &relative);

// Whether a listed name belongs to the group: the extension in any letter case, as the listing's mask
// matches it.
bool MatchesMask(const FileGroup &group, const QString &fileName);

// The group caption with its count: "Камеры (2 шт)".
QString CountCaption(const FileGroup &group, int count);

} // namespace FileGroups
