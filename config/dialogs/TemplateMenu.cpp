/*
 * Turns a folder tree into a menu tree: each call of addEntries lists one folder, adds its
 * templates as actions and calls itself for the subfolders' menus. Fill clears first, so refilling
 * the same menu does not double its items. Items carry a TMenuItemData, which ItemData reads back
 * and a chosen template passes to the caller's function.
 */
#include "dialogs/TemplateMenu.h"

#include "FolderListing.h"
#include "util/FilesUtils.h"

#include <QAction>
#include <QDir>
#include <QIcon>
#include <QMenu>

namespace TemplateMenu {

namespace {

// The caption shown as it is: "&" would otherwise become a keyboard accelerator.
QString caption(const QString &name)
{
    QString text = ExtractFileNameNoExt(name);
    // "R&D.ini" becomes "R&&D", which the menu shows as "R&D".
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return text;
}

bool isImagesEntry(const QString &name)
{
    return name.toUpper() == QLatin1String("IMAGES") || ExtractFileNameNoExt(name).toUpper() == QLatin1String("IMAGES");
}

void addEntries(QMenu *menu, const QString &folder, int depth, const QString &extension, const QIcon &folderIcon,
                const QIcon &templateIcon, const std::function<void(const TMenuItemData &)> &chosen)
{
    std::vector<FolderListing::Entry> entries;
    // The root has depth 0, so the call for depth 33 returns at once and the submenu its caller
    // has just added stays empty, as it does when the listing fails.
    if (depth > kMaxDepth || !FolderListing::List(folder, &entries))
        return;
    for (const FolderListing::Entry &entry : entries) {
        if (entry.hidden || isImagesEntry(entry.name))
            continue;
        if (!entry.isFolder && !entry.name.endsWith(extension, Qt::CaseSensitive))
            continue;
        const QString path = QDir(folder).filePath(entry.name);
        if (entry.isFolder) {
            QMenu *sub = menu->addMenu(folderIcon, caption(entry.name));
            sub->menuAction()->setData(QVariant::fromValue(TMenuItemData{TMenuItemData::kFolder, path}));
            addEntries(sub, path, depth + 1, extension, folderIcon, templateIcon, chosen);
        } else {
            QAction *item = menu->addAction(templateIcon, caption(entry.name));
            const TMenuItemData data{TMenuItemData::kTemplate, path};
            item->setData(QVariant::fromValue(data));
            // The lambda copies chosen and data because it runs long after this call; with menu as
            // context the connection ends with the menu.
            QObject::connect(item, &QAction::triggered, menu, [chosen, data] { chosen(data); });
        }
    }
}

} // namespace

void Clear(QMenu *menu)
{
    // Submenus are children of their parent menu: clearing the actions leaves them, so they go too.
    QList<QMenu *> submenus;
    for (QAction *action : menu->actions()) {
        if (QMenu *sub = action->menu())
            submenus.append(sub);
    }
    menu->clear();
    // Deeper submenus are children of these and go with them, so one level is enough.
    qDeleteAll(submenus);
}

void Fill(QMenu *menu, const QString &root, const QString &extension, const QIcon &folderIcon,
          const QIcon &templateIcon, const std::function<void(const TMenuItemData &)> &chosen)
{
    Clear(menu);
    addEntries(menu, root, 0, extension, folderIcon, templateIcon, chosen);
}

TMenuItemData ItemData(const QAction *action)
{
    // A null action gives an invalid QVariant and so kind 0, neither folder nor template.
    const QVariant data = action ? action->data() : QVariant();
    return data.canConvert<TMenuItemData>() ? data.value<TMenuItemData>() : TMenuItemData{0, QString()};
}

} // namespace TemplateMenu
