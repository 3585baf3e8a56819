/*
 * Lets an operator bind a container to a file and then runs the control that file describes.
 * BuildContextMenu scans folders beside the program and stores a kind and path in each action;
 * MenuItemClick reads them back and sets the name and type, which repaint the container and report
 * the change through DoChanged. SetActive switches between design and live mode and creates or
 * deletes the hosted control, taking the factory from the parent view when there is one. Painting,
 * the context menu and hosting all depend on the same m_active and m_itemName.
 */
#include "view/ViewItem.h"

#include "design/DesignPainting.h"
#include "ExeDir.h"
#include "FolderListing.h"
#include "RegularFile.h"
#include "util/FilesUtils.h"
#include "view/HostedControlFactory.h"
#include "view/View.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QPainter>

namespace {

QString menuCaption(const QString &text)
{
    // The menu shows names as they are; "&" would otherwise mark an accelerator.
    QString caption = text;
    return caption.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The extension as written, from the last full stop of the name.
QString extensionOf(const QString &name)
{
    // "hall.north.cam" gives ".cam"; a name without a full stop gives an empty string, which
    // matches none of the menu's extensions.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

TViewItem::TViewItem(QWidget *owner) : TBaseControl(owner)
{
    setObjectName(QStringLiteral("ViewItem"));
    setFont(DesignPainting::ViewFont());
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    SetBounds(QRect(0, 0, 320, 240));
    // Taken after SetBounds, so the saved rectangle starts out as the default one rather than
    // empty.
    m_savedBounds = geometry();
    SetDesignMode(true);
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("ContainerMenu"));
    // QMenu passes triggered up from its sub-menus, so this one connection also serves the files
    // listed in nested folders.
    connect(m_menu, &QMenu::triggered, this, &TViewItem::MenuItemClick);
    show();
}

TViewItem::~TViewItem()
{
    SetActive(false);
}

void TViewItem::SetItemName(const QString &value)
{
    // An unchanged name neither repaints nor reports a change, so choosing the same file again
    // does not count as an edit.
    if (value == m_itemName)
        return;
    m_itemName = value;
    update();
    DoChanged();
}

void TViewItem::SetItemType(const QString &value)
{
    if (value == m_itemType)
        return;
    m_itemType = value;
    update();
    DoChanged();
}

void TViewItem::LoadBinding(const QString &itemName, const QString &itemType)
{
    m_itemName = itemName;
    m_itemType = itemType;
    update();
}

bool TViewItem::BoundFileExists() const
{
    // An empty or relative name fails the first test, so the current directory never decides which
    // file is meant. SetActive and paintEvent both ask here and so share one idea of a missing
    // file.
    return QDir::isAbsolutePath(m_itemName) && IsRegularFile(m_itemName);
}

const HostedControlFactory &TViewItem::controlFactory() const
{
    // The cast gives nullptr for no parent as well as for a parent that is not a view; both cases
    // fall back to the standard factory.
    if (auto *view = qobject_cast<TView *>(parentWidget()))
        return view->ControlFactory();
    return HostedControlFactory::Standard();
}

void TViewItem::SetActive(bool value)
{
    // Repeated calls stop here; otherwise a second SetActive(true) would create another control
    // and lose track of the first.
    if (value == m_active)
        return;
    m_active = value;
    SetDesignMode(!value);
    SetTabStop(!value);
    if (value) {
        // A menu still open from design mode would let the operator rebind or delete a container
        // that is already live.
        m_menu->hide();
        // With no usable file nothing is created and m_hosted stays null; paintEvent then explains
        // the black area if a name is set.
        if (BoundFileExists())
            m_hosted = controlFactory().Create(m_itemType, *this, m_itemName);
    } else {
        // m_hosted is a QPointer, so if the control has already been destroyed elsewhere this
        // deletes nullptr, which does nothing.
        delete m_hosted.data();
        m_hosted = nullptr;
    }
    update();
}

int TViewItem::Number() const
{
    auto *view = qobject_cast<TView *>(parentWidget());
    return view ? view->ContainerNumber(this) : 0;
}

void TViewItem::DblClick()
{
    emit OnDblClick(this);
}

QAction *TViewItem::addItem(QMenu *menu, const QString &caption, quint8 kind, const QString &path)
{
    // For a separator the caption is ignored. Other captions are escaped here, so callers pass
    // plain names.
    QAction *action = kind == TContainerMenuData::Separator ? menu->addSeparator() : menu->addAction(menuCaption(caption));
    action->setData(QVariant::fromValue(TContainerMenuData{kind, path}));
    return action;
}

// Fills one menu level and calls itself for each visible sub-folder. The root stays fixed while
// the relative part grows: relative "Hall" and entry "a.cam" give "Hall/a.cam", and the stored
// path is the root followed by that.
void TViewItem::addFileMenuItems(QMenu *menu, const QString &root, const QString &relative, int depth)
{
    std::vector<FolderListing::Entry> entries;
    if (!FolderListing::List(root, relative, &entries))
        return;
    for (const FolderListing::Entry &entry : entries) {
        if (entry.hidden)
            continue;
        const QString childRelative = relative.isEmpty() ? entry.name : relative + QLatin1Char('/') + entry.name;
        const QString path = root + QLatin1Char('/') + childRelative;
        const QString caption = ExtractFileNameNoExt(entry.name);
        if (entry.isFolder) {
            // The group's own folder is listed at depth 1, so a folder found at depth 15 still
            // gets a sub-menu and one found at depth 16 is skipped. This also bounds the
            // recursion.
            if (depth >= kMaxMenuDepth)
                continue;
            QMenu *sub = menu->addMenu(menuCaption(caption));
            sub->menuAction()->setData(QVariant::fromValue(TContainerMenuData{TContainerMenuData::Folder, path}));
            addFileMenuItems(sub, root, childRelative, depth + 1);
            continue;
        }
        // The extensions are compared as written: ".CAM" is not offered.
        const QString extension = extensionOf(entry.name);
        // The extension alone decides the kind, not the group being filled: a ".btn" file under
        // the cameras folder is offered as a button. Files with other extensions are left out.
        if (extension == QLatin1String(".cam"))
            addItem(menu, caption, TContainerMenuData::CameraFile, path);
        else if (extension == QLatin1String(".btn"))
            addItem(menu, caption, TContainerMenuData::ButtonFile, path);
        else if (extension == QLatin1String(".id"))
            addItem(menu, caption, TContainerMenuData::ClientFile, path);
    }
}

void TViewItem::addFolderGroup(const QString &caption, const QString &folder)
{
    QMenu *sub = m_menu->addMenu(caption);
    sub->menuAction()->setData(QVariant::fromValue(TContainerMenuData{TContainerMenuData::Folder, QString()}));
    // The folder is looked up without regard to case; a missing one, or a file in its place, gives an
    // empty sub-menu.
    const QString root = FolderListing::FindPathNoCase(ExeDir(), folder);
    if (!root.isEmpty())
        addFileMenuItems(sub, root, QString(), 1);
    // Added even when the group is empty, so the delete item at the end is always set apart from
    // the groups.
    addItem(m_menu, QString(), TContainerMenuData::Separator);
}

void TViewItem::BuildContextMenu()
{
    // Rebuilding on each request lets the menu follow the folders' present contents. Only direct
    // child menus are deleted below, because deeper ones are destroyed with their parents and must
    // not be deleted twice.
    m_menu->clear();
    // Sub-menus made by addMenu are children of the menu; clear() leaves them behind.
    for (QMenu *old : m_menu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        delete old;
    if (!m_itemName.isEmpty()) {
        addItem(m_menu, QStringLiteral("Отвязать ") + ExtractFileNameNoExt(m_itemName), TContainerMenuData::Unbind);
        addItem(m_menu, QString(), TContainerMenuData::Separator);
    }
    addFolderGroup(QStringLiteral("Камеры"), QStringLiteral("cfg/IPCams"));
    addFolderGroup(QStringLiteral("Кнопки"), QStringLiteral("cfg/CommandButtons"));
    addFolderGroup(QStringLiteral("Клиенты Dorvant"), QStringLiteral("cfg/Dorvant"));
    addItem(m_menu, QStringLiteral("Удалить контейнер"), TContainerMenuData::DeleteContainer);
}

void TViewItem::MenuItemClick(QAction *item)
{
    // An action without data yields a default TContainerMenuData, whose kind is Separator, and so
    // ends in the default branch.
    const auto data = item->data().value<TContainerMenuData>();
    switch (data.kind) {
    case TContainerMenuData::CameraFile:
        // Name and type are set by separate calls, each reporting its own change, so a listener
        // told of the new name can still see the old type.
        SetItemName(data.path);
        SetItemType(QStringLiteral("Camera"));
        break;
    case TContainerMenuData::ButtonFile:
        SetItemName(data.path);
        SetItemType(QStringLiteral("Button"));
        break;
    case TContainerMenuData::ClientFile:
        SetItemName(data.path);
        SetItemType(QStringLiteral("DorvantClient"));
        break;
    case TContainerMenuData::Unbind:
        // Only the name is cleared. The type word stays until another file is chosen.
        SetItemName(QString());
        break;
    case TContainerMenuData::DeleteContainer:
        // The container does not delete itself here: its own menu, a child of it, is still sending
        // the signal. Without a view the choice has no effect.
        if (auto *view = qobject_cast<TView *>(parentWidget()))
            view->PostDeleteContainer(this);
        break;
    default:
        break;
    }
    update();
}

void TViewItem::contextMenuEvent(QContextMenuEvent *event)
{
    // A live container has no menu of its own: the request goes on to its parents, so that a right click
    // on a camera opens the screen's menu (the station's, with its exit), as a click beside it does.
    if (m_active) {
        event->ignore();
        return;
    }
    event->accept();
    BuildContextMenu();
    // popup() returns at once, so the menu has to outlive this handler; the choice arrives later
    // in MenuItemClick.
    m_menu->popup(event->globalPos());
}

void TViewItem::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Accepted before the test below, so a double click over a child does not travel on to the
    // view either.
    event->accept();
    // A double click that a hosted control left unhandled passes on to us; the control forwards its
    // own double clicks itself, so only a bare part of the container counts here.
    if (childAt(event->position().toPoint()))
        return;
    DblClick();
}

void TViewItem::paintEvent(QPaintEvent *)
{
    using namespace DesignPainting;
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetrics metrics = painter.fontMetrics();
    if (m_active) {
        painter.fillRect(rect(), Qt::black);
        // An unbound live container stays plain black; the message is only for a name whose file
        // is missing.
        if (!m_itemName.isEmpty() && !BoundFileExists()) {
            const QString text = QStringLiteral("Файл не найден!");
            Label(painter, LabelBox(size(), metrics, text), text, Qt::black, Qt::white);
        }
        return;
    }
    const bool focused = hasFocus();
    const QColor color = focused ? kFocusRed : kBlue;
    // The cross pattern paints only its lines, so the background has to be filled first.
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.fillRect(rect(), QBrush(color, Qt::CrossPattern));
    painter.setPen(Qt::white);
    HeaderBand(painter, width(), color, BoundsText(geometry()), QStringLiteral("Контейнер №%1").arg(Number()));
    const QString label = m_itemName.isEmpty() ? QStringLiteral("Пусто") : ExtractFileNameNoExt(m_itemName);
    Label(painter, LabelBox(size(), metrics, label), label, color, Qt::white);
    if (focused)
        Grips(painter, size());
}
