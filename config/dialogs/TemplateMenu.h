#pragma once

#include <QMetaType>
#include <QString>

#include <functional>

class QAction;
class QIcon;
class QMenu;

// What each item of a template menu carries: a folder (kind 1) or a template (kind 2) and its full path
// (a folder's without a trailing "/"). Kept in the item's data, so it goes with the item.
struct TMenuItemData
{
    static constexpr int kFolder = 1;
    static constexpr int kTemplate = 2;

    int Kind = kFolder;
    QString Path;
};
Q_DECLARE_METATYPE(TMenuItemData)

// The menus of the new-camera and new-view dialogs, built from a template folder tree.
namespace TemplateMenu {

// Folders nested deeper are not offered; a template tree has a level or two.
inline constexpr int kMaxDepth = 32;

// Empties the menu, its submenus and their records.
void Clear(QMenu *menu);

// Empties the menu, then adds the entries of `root` in NTFS order, folders as submenus to any depth (an
// empty folder as an empty submenu): "." and "..", hidden entries, entries named "IMAGES" in any letter
// case (with or without an extension), symbolic links and files whose extension is not exactly
// `extension` are left out. Captions are the names without their extension (a folder's name cut at its
// last full stop too). A chosen template calls `chosen` with its record; a folder item does nothing.
// A missing root gives an empty menu.
void Fill(QMenu *menu, const QString &root, const QString &extension, const QIcon &folderIcon,
          const QIcon &templateIcon, const std::function<void(const TMenuItemData &)> &chosen);

// The record of an item; an empty one (kind 0) for an item without.
TMenuItemData ItemData(const QAction *action);

} // namespace TemplateMenu
