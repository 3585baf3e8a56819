#pragma once

#include "tree/ConfigNode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class FileOps;
struct FileGroup;

// The fifteen add, delete and rename actions of the main form, in the order of the tree's pop-up menu.
enum class ConfigAction {
    AddView, DeleteView, RenameView,
    AddScreen, DeleteScreen, RenameScreen,
    AddCam, DeleteCam, RenameCam,
    AddButton, DeleteButton, RenameButton,
    AddDorvantClient, DeleteDorvantClient, RenameDorvantClient,
};
inline constexpr int kConfigActionCount = 15;

// The rules of the tree that need no window: what the status bar says, which actions a node offers,
// which name a new file is offered, what a rename does.
namespace TreeRules {

// The status bar for a node: its caption, then the captions of its ancestors in front, nearest first,
// each followed by " \ ": "Конфигуратор \ Камеры (2 шт) \ Вход \ ".
QString StatusBarText(const QString &caption, const QStringList &ancestorsNearestFirst);

// The action's object name ("AAddCam") and its menu text ("Новая камера").
QString ActionName(ConfigAction action);
QString ActionText(ConfigAction action);
// The add, delete and rename actions of a group (of a group node or its file nodes).
ConfigAction AddAction(const FileGroup &group);
ConfigAction DeleteAction(const FileGroup &group);
ConfigAction RenameAction(const FileGroup &group);

// The actions that a selected node of the kind shows (all others are hidden); nothing for a kind the
// table does not know, which leaves the actions as they are.
std::optional<QList<ConfigAction>> VisibleActions(TNodeKind kind);

// The name offered for a new file of the group: the group's default name, numbered " (1)", " (2)" on
// while a file of that name exists in the folder (letter case ignored); the default name itself when the
// folder does not exist.
QString ProposedName(const FileGroup &group, const QString &folder, FileOps &ops);

// What ending a caption edit with `typed` does to a file node.
struct RenameDecision
{
    enum Kind {
        RefuseEmpty,   // "Имя не может быть пустым!"
        Unchanged,     // the same caption: nothing happens
        RefuseExists,  // "Объект с именем \"<name>\" уже существует!"
        Move,          // move the file to newPath, caption := name
    };
    Kind kind = Unchanged;
    QString name;     // the typed text made a valid file name (not trimmed)
    QString newPath;  // for Move
};
RenameDecision DecideRename(const QString &typed, const QString &caption, const QString &path,
                            const QString &extension, FileOps &ops);

// The messages of a rename.
QString RenameExistsText(const QString &name);
extern const char *const kRenameEmptyText;
extern const char *const kRenameFailedText;
extern const char *const kRenameFailedTitle;

} // namespace TreeRules
