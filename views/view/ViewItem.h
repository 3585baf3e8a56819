#pragma once

#include "design/BaseControl.h"

#include <QMetaType>
#include <QPointer>
#include <QString>

class QAction;
class QMenu;
class HostedControlFactory;

// What one item of a container's context menu stands for.
struct TContainerMenuData
{
    enum Kind : quint8 {
        Separator = 0,
        Folder = 1,  // a group heading or a sub-folder
        CameraFile = 2,
        Unbind = 3,
        DeleteContainer = 4,
        ButtonFile = 5,
        ClientFile = 6,
    };
    quint8 kind = Separator;
    QString path;  // full path of the file or folder; empty for the others
};
Q_DECLARE_METATYPE(TContainerMenuData)

// An item container of a view: bound by full path and type word to a camera, command-button or
// access-client file. In design mode a hatched rectangle the operator moves, sizes, binds through its
// context menu and deletes; in live mode it hosts the control its file describes.
class TViewItem : public TBaseControl
{
    Q_OBJECT

public:
    // Sub-folders deeper than this below a menu folder are not offered.
    static constexpr int kMaxMenuDepth = 16;

    // The owner (the view) becomes the parent.
    explicit TViewItem(QWidget *owner);
    // Leaves live mode first, so a hosted camera stops its threads while the container still stands.
    ~TViewItem() override;

    const QString &ItemName() const { return m_itemName; }
    void SetItemName(const QString &value);
    const QString &ItemType() const { return m_itemType; }
    void SetItemType(const QString &value);
    // Both at once, without change notifications: the view file's reader.
    void LoadBinding(const QString &itemName, const QString &itemType);

    bool Active() const { return m_active; }
    void SetActive(bool value);

    // The rectangle before the container was zoomed.
    const QRect &SavedBounds() const { return m_savedBounds; }
    void SetSavedBounds(const QRect &bounds) { m_savedBounds = bounds; }

    // The control hosted while live; nullptr when none.
    QWidget *HostedControl() const { return m_hosted; }

    // ItemName names an existing regular file by its full path. Anything else (a folder, a FIFO, a
    // device, a relative or Windows path) counts as missing: nothing is opened.
    bool BoundFileExists() const;

    // Position among the containers the view owns, in creation order, from 1; 0 without a view.
    int Number() const;

    // The context menu, built anew (design mode only) by BuildContextMenu, which the popup calls.
    QMenu *ContextMenu() const { return m_menu; }
    void BuildContextMenu();
    // What choosing a menu item does.
    void MenuItemClick(QAction *item);

    // Raises OnDblClick with the container as sender (a hosted camera's double click comes here).
    void DblClick();

signals:
    void OnDblClick(TViewItem *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    const HostedControlFactory &controlFactory() const;
    QAction *addItem(QMenu *menu, const QString &caption, quint8 kind, const QString &path = QString());
    void addFileMenuItems(QMenu *menu, const QString &root, const QString &relative, int depth);
    void addFolderGroup(const QString &caption, const QString &folder);

    QString m_itemName;
    QString m_itemType = QStringLiteral("Camera");
    bool m_active = false;
    QRect m_savedBounds;
    QPointer<QWidget> m_hosted;
    QMenu *m_menu = nullptr;
};
