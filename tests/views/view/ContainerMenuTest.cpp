// A container's context menu over a generated configuration tree.
#include "view/ViewItem.h"

#include "TempExeDir.h"
#include "view/View.h"
#include "view/ViewTestSupport.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>

namespace {

// Fills a throwaway configuration tree, has one container turn it into a context menu, and
// compares the resulting actions with what is expected. The files go in first, through touch and
// link, since the menu is built from the folders as they stand when BuildContextMenu or a context
// menu event runs. The tests then read the menu back through outline, which flattens it into text,
// or find, which picks out a single action.
class ContainerMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = MakeActiveHost();
        view = new TView(host.get());
        item = view->AddItem();
    }

    QString touch(const QString &relative) { return exeDir.write(relative, QByteArray()); }

    void link(const QString &target, const QString &relative)
    {
        // A failed ASSERT leaves just this helper; the calling test goes on with the failure
        // recorded. The folder that is to hold the link must already exist, so touch a file in it
        // first.
        ASSERT_TRUE(QFile::link(target, exeDir.filePath(relative))) << relative.toStdString();
    }

    // The menu as the operator sees it: one line per item, sub-menus indented, separators as "-".
    static QStringList outline(const QMenu *menu, const QString &indent = QString())
    {
        QStringList lines;
        for (QAction *action : menu->actions()) {
            const auto data = action->data().value<TContainerMenuData>();
            if (action->isSeparator()) {
                lines << indent + QStringLiteral("-");
                continue;
            }
            lines << indent + QStringLiteral("%1 [%2]").arg(action->text()).arg(data.kind);
            if (action->menu())
                lines << outline(action->menu(), indent + QStringLiteral("  "));
        }
        return lines;
    }

    // Depth-first search for a leaf entry by its full path. An action that opens a sub-menu is
    // searched but not returned itself, and null means that nothing matched.
    QAction *find(const QMenu *menu, const QString &path)
    {
        for (QAction *action : menu->actions()) {
            if (action->data().value<TContainerMenuData>().path == path && !action->menu())
                return action;
            if (action->menu()) {
                if (QAction *found = find(action->menu(), path))
                    return found;
            }
        }
        return nullptr;
    }

    TempExeDir exeDir;
    std::unique_ptr<QWidget> host;
    TView *view = nullptr;
    TViewItem *item = nullptr;
};

} // namespace

TEST_F(ContainerMenuTest, ListsTheThreeFoldersInNtfsOrder)
{
    // The folders spelt in other case than the code names them.
    touch(QStringLiteral("cfg/ipcams/B.cam"));
    touch(QStringLiteral("cfg/ipcams/a.cam"));
    // The order ignores case as if names were upper-cased: a, B, Z and then _x, because '_' (0x5F)
    // comes after 'Z' (0x5A). Compared in lower case, '_' would come before 'a' (0x61).
    touch(QStringLiteral("cfg/ipcams/_x.cam"));
    touch(QStringLiteral("cfg/ipcams/Z.btn"));
    // Not in the expected menu: the suffix match is case-sensitive, as with gate.ID below.
    touch(QStringLiteral("cfg/ipcams/c.CAM"));
    touch(QStringLiteral("cfg/ipcams/.hidden.cam"));
    touch(QStringLiteral("cfg/ipcams/notes.txt"));
    // Shown as Sub, since the text is cut at the dot, while the path in the data keeps the full
    // folder name.
    touch(QStringLiteral("cfg/ipcams/Sub.Folder/inner.cam"));
    touch(QStringLiteral("cfg/ipcams/.hid/h.cam"));
    touch(QStringLiteral("cfg/ipcams/Empty/readme"));
    touch(QStringLiteral("outside/o.cam"));
    // Links are left out, be it to a folder or a file. This one points back at its own parent, so
    // following it would nest the menu into itself.
    link(exeDir.filePath(QStringLiteral("cfg/ipcams")), QStringLiteral("cfg/ipcams/loop"));
    link(exeDir.filePath(QStringLiteral("outside")), QStringLiteral("cfg/ipcams/out"));
    link(exeDir.filePath(QStringLiteral("cfg/ipcams/a.cam")), QStringLiteral("cfg/ipcams/link.cam"));
    touch(QStringLiteral("cfg/COMMANDBUTTONS/open door.btn"));
    touch(QStringLiteral("cfg/COMMANDBUTTONS/A&B.btn"));
    touch(QStringLiteral("cfg/dorvant/Проходная.id"));
    touch(QStringLiteral("cfg/dorvant/gate.ID"));

    QContextMenuEvent popup(QContextMenuEvent::Mouse, QPoint(5, 5), item->mapToGlobal(QPoint(5, 5)));
    // sendEvent returns once the handler has run, so the menu must be open, without blocking, by
    // the next lines.
    QApplication::sendEvent(item, &popup);
    QMenu *menu = item->ContextMenu();
    ASSERT_TRUE(menu->isVisible());
    menu->hide();
    EXPECT_EQ(outline(menu), (QStringList{
                                  "Камеры [1]",
                                  "  a [2]",
                                  "  B [2]",
                                  "  Empty [1]",
                                  "  Sub [1]",
                                  "    inner [2]",
                                  "  Z [5]",
                                  "  _x [2]",
                                  "-",
                                  "Кнопки [1]",
                                  "  A&&B [5]",
                                  "  open door [5]",
                                  "-",
                                  "Клиенты Dorvant [1]",
                                  "  Проходная [6]",
                                  "-",
                                  "Удалить контейнер [4]",
                              }));
    const QString inner = exeDir.filePath(QStringLiteral("cfg/ipcams/Sub.Folder/inner.cam"));
    ASSERT_NE(find(menu, inner), nullptr) << "items carry the full path";
}

TEST_F(ContainerMenuTest, ChoicesBindAndUnbindWithOneChangeEach)
{
    const QString camera = touch(QStringLiteral("cfg/IPCams/Вход.cam"));
    const QString other = touch(QStringLiteral("cfg/IPCams/Выход.cam"));
    // A button file inside the camera folder still binds as Button: the type follows the file, not
    // the folder.
    const QString button = touch(QStringLiteral("cfg/IPCams/Открыть.btn"));
    const QString client = touch(QStringLiteral("cfg/Dorvant/Пост.id"));
    QSignalSpy changed(item, &TBaseControl::OnChanged);
    struct Step
    {
        QString path;  // empty: unbind
        QString name;
        QString type;
        // Name and type are reported separately. The container starts as Camera, so the button
        // changes both (2), going from camera to other changes just the name (1), and unbinding
        // clears the name but keeps DorvantClient (1). The counts therefore depend on the order of
        // the steps.
        int changes;
    } const steps[] = {
        {button, button, "Button", 2},
        {camera, camera, "Camera", 2},
        {other, other, "Camera", 1},
        {client, client, "DorvantClient", 2},
        {"", "", "DorvantClient", 1},
    };
    for (const Step &step : steps) {
        // Rebuilt in every step because the first entry depends on the current binding; look
        // actions up after the rebuild, not before.
        item->BuildContextMenu();
        QMenu *menu = item->ContextMenu();
        QAction *action = nullptr;
        if (step.path.isEmpty()) {
            action = menu->actions().first();
            EXPECT_EQ(action->text(), QStringLiteral("Отвязать Пост"));
            EXPECT_EQ(action->data().value<TContainerMenuData>().kind, TContainerMenuData::Unbind);
        } else {
            action = find(menu, step.path);
        }
        ASSERT_NE(action, nullptr) << step.path.toStdString();
        changed.clear();
        action->trigger();
        EXPECT_EQ(item->ItemName(), step.name);
        EXPECT_EQ(item->ItemType(), step.type);
        EXPECT_EQ(changed.count(), step.changes) << step.path.toStdString();
    }
    item->BuildContextMenu();
    EXPECT_EQ(item->ContextMenu()->actions().first()->text(), QStringLiteral("Камеры")) << "nothing to unbind";
}

TEST_F(ContainerMenuTest, MissingFoldersOrFilesInTheirPlaceGiveEmptySubMenus)
{
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            touch(QStringLiteral("cfg/IPCams"));
            touch(QStringLiteral("cfg/CommandButtons"));
            touch(QStringLiteral("cfg/Dorvant"));
        }
        // The same container builds its menu in both rounds, so entries left over from the first
        // would make the second outline longer.
        item->BuildContextMenu();
        EXPECT_EQ(outline(item->ContextMenu()),
                  (QStringList{"Камеры [1]", "-", "Кнопки [1]", "-", "Клиенты Dorvant [1]", "-", "Удалить контейнер [4]"}))
            << round;
    }
}

TEST_F(ContainerMenuTest, DeepFoldersAreCutOff)
{
    QString relative = QStringLiteral("cfg/IPCams");
    for (int depth = 0; depth < TViewItem::kMaxMenuDepth + 5; ++depth)
        relative += QStringLiteral("/d");
    touch(relative + QStringLiteral("/deep.cam"));
    item->BuildContextMenu();
    int levels = 0;
    QMenu *menu = item->ContextMenu()->actions().first()->menu();
    // Counts the nested menus that have entries. With a limit of 3, for example, the camera menu
    // and the first d each list a folder and the third menu is empty, which gives 2, one less than
    // the limit.
    while (menu && !menu->actions().isEmpty()) {
        menu = menu->actions().first()->menu();
        ++levels;
    }
    EXPECT_EQ(levels, TViewItem::kMaxMenuDepth - 1);
}
