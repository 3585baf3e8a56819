/*
 * Builds containers from a view file or one at a time, switches them together between design and
 * live mode, and handles zooming, deletion and painting. Containers are child widgets, so Items()
 * follows the child list, while m_created keeps creation order for numbering. Changes in a
 * container travel through ItemChanged to the view's own change report once the container is
 * connected. Deletion runs from a posted event through a confirmation box to the actual delete.
 */
#include "view/View.h"

#include "design/DesignPainting.h"
#include "image/CamImage.h"
#include "MessageBox.h"
#include "RegularFile.h"
#include "util/FilesUtils.h"
#include "view/HostedControlFactory.h"
#include "view/ViewFile.h"
#include "view/ViewItem.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

namespace {

// Asks the view to delete a container (posted, so that the menu or key handler that asks has finished).
class DeleteContainerEvent : public QEvent
{
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 0x46F);

    explicit DeleteContainerEvent(TViewItem *container) : QEvent(kType), named(container != nullptr), target(container) {}

    // Separates two cases in which target is null: a named container that died before delivery,
    // where nothing is deleted, and a request without a container, which means whichever one has
    // the focus on delivery.
    const bool named;
    const QPointer<TViewItem> target;
};

} // namespace

TView::TView(QWidget *owner) : TBaseControl(owner), m_background(std::make_unique<TCamImage>()), m_factory(&HostedControlFactory::Standard())
{
    setObjectName(QStringLiteral("View"));
    m_background->SetSize(320, 240);
    setFont(DesignPainting::ViewFont());
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    SetBounds(QRect(x(), y(), 320, 240));
    SetDesignMode(true);
    if (owner)
        show();
}

TView::~TView()
{
    // Containers go first, while the view they ask about still stands.
    for (TViewItem *item : Items())
        delete item;
}

void TView::SetControlFactory(const HostedControlFactory *factory)
{
    // Only the pointer is kept, so a factory given here must outlive its use by the view.
    m_factory = factory ? factory : &HostedControlFactory::Standard();
}

void TView::SetViewName(const QString &value)
{
    if (value == m_viewName)
        return;
    m_viewName = value;
    update();
    DoChanged();
}

void TView::SetBitmapPath(const QString &value)
{
    const QString path = value.trimmed();
    // The path is stored even when no picture could be read from it, so setting the same path
    // again does not retry the load.
    if (path == m_bitmapPath)
        return;
    m_bitmapPath = path;
    // A picture that cannot be read leaves the previous one; an empty path keeps it but draws nothing.
    if (IsRegularFile(path))
        m_background->LoadFromBmpFile(path);
    DoChanged();
    update();
}

void TView::SetActive(bool value)
{
    m_active = value;
    SetDesignMode(!value);
    SetTabStop(!value);
    update();
    // One list serves both loops, so they visit the same containers even if the child order
    // changes meanwhile. All are hidden before the first one switches, and each reappears after
    // its own switch.
    const QList<TViewItem *> items = Items();
    for (TViewItem *item : items)
        item->hide();
    for (TViewItem *item : items) {
        item->SetActive(value);
        item->show();
    }
}

QList<TViewItem *> TView::Items() const
{
    // The result is a separate list, so callers may delete containers while looping over it.
    // Widgets nested deeper than the view's direct children are not searched.
    return findChildren<TViewItem *>(Qt::FindDirectChildrenOnly);
}

int TView::ContainerNumber(const TViewItem *container) const
{
    // Dead entries are skipped without being counted: with A, B and C created in that order, C is
    // 3, and becomes 2 once B is deleted.
    int number = 0;
    for (const QPointer<TViewItem> &item : m_created) {
        if (!item)
            continue;
        ++number;
        if (item == container)
            return number;
    }
    return 0;
}

TViewItem *TView::createItem()
{
    auto *item = new TViewItem(this);
    // Removing dead pointers keeps the order of the rest, so numbers stay the same. Connecting the
    // signals is left to the callers, which differ in when they want changes reported.
    std::erase_if(m_created, [](const QPointer<TViewItem> &p) { return p.isNull(); });
    m_created.emplace_back(item);
    return item;
}

TViewItem *TView::AddItem()
{
    TViewItem *item = createItem();
    connect(item, &TViewItem::OnDblClick, this, &TView::ItemDblClick);
    connect(item, &TBaseControl::OnChanged, this, &TView::ItemChanged);
    // Must follow the connections above, or the view would not hear of its new container.
    item->DoChanged();
    return item;
}

void TView::ItemChanged(TBaseControl *)
{
    DoChanged();
}

void TView::ItemDblClick(TViewItem *sender)
{
    if (!m_active || !sender || sender->parentWidget() != this)
        return;
    const auto others = [&] {
        QList<QWidget *> widgets;
        for (QObject *object : children()) {
            auto *widget = qobject_cast<QWidget *>(object);
            // Child windows such as dialogs are left out, so zooming does not hide them.
            if (widget && widget != sender && !widget->isWindow())
                widgets.append(widget);
        }
        return widgets;
    }();
    // The alignment itself records the zoom. A container at 10,20 sized 320x240 saves those bounds
    // and fills the view on the first double click; the second finds it client-aligned, shows the
    // others and puts it back at 10,20.
    if (sender->Align() == TAlign::Client) {
        for (QWidget *widget : others)
            widget->show();
        sender->SetAlign(TAlign::None);
        sender->SetBounds(sender->SavedBounds());
    } else {
        for (QWidget *widget : others)
            widget->hide();
        // Saved before aligning, because the alignment replaces the geometry needed for the way
        // back.
        sender->SetSavedBounds(sender->geometry());
        sender->SetAlign(TAlign::Client);
    }
}

bool TView::LoadFromFile(const QString &path)
{
    ViewFile::Content content;
    if (!ViewFile::Read(path, &content))
        return false;
    if (content.hasGeneral) {
        SetWidth(content.width);
        SetHeight(content.height);
        SetBitmapPath(content.bitmapPath);
    }
    // Containers are added to those already on the view. Each is connected only after its binding
    // and bounds are set, so these steps are not passed on as changes.
    for (const ViewFile::Item &read : content.items) {
        TViewItem *item = createItem();
        item->LoadBinding(read.itemName, read.itemType);
        item->SetBounds(QRect(read.left, read.top, read.width, read.height));
        connect(item, &TViewItem::OnDblClick, this, &TView::ItemDblClick);
        connect(item, &TBaseControl::OnChanged, this, &TView::ItemChanged);
    }
    m_viewName = ExtractFileNameNoExt(path);
    update();
    return true;
}

bool TView::SaveToFile(const QString &path)
{
    ViewFile::Content content;
    content.width = width();
    content.height = height();
    content.bitmapPath = m_bitmapPath;
    // Sections are written in child order, which need not match ContainerNumber.
    for (const TViewItem *item : Items()) {
        const QRect bounds = item->geometry();
        content.items.push_back({item->ItemName(), item->ItemType(), bounds.x(), bounds.y(), bounds.width(), bounds.height()});
    }
    return ViewFile::Write(path, content);
}

void TView::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Delete)
        PostDeleteContainer();
    TBaseControl::KeyDown(key, modifiers);
}

void TView::PostDeleteContainer(TViewItem *container)
{
    // The event must be on the heap, since the event queue takes ownership and deletes it after
    // delivery.
    QCoreApplication::postEvent(this, new DeleteContainerEvent(container));
}

TViewItem *TView::focusedItem() const
{
    for (TViewItem *item : Items()) {
        if (item->hasFocus())
            return item;
    }
    return nullptr;
}

bool TView::event(QEvent *event)
{
    if (event->type() != DeleteContainerEvent::kType)
        return TBaseControl::event(event);
    const auto *request = static_cast<const DeleteContainerEvent *>(event);
    deleteContainer(request->named ? request->target.data() : focusedItem());
    return true;
}

void TView::deleteContainer(TViewItem *container)
{
    if (!container || container->parentWidget() != this)
        return;
    const QPointer<TViewItem> guard(container);
    const MessageBox::Answer answer = MessageBox::Show(this, QStringLiteral("Удалить контейнер?"),
                                                       QStringLiteral("Подтверждение удаления"),
                                                       MessageBox::Icon::Question, MessageBox::Buttons::YesNo);
    // The box ran its own event loop: the container may be gone meanwhile.
    if (answer != MessageBox::Answer::Yes || !guard)
        return;
    // The focus moves to the view while the container still exists, so it does not vanish along
    // with a focused container.
    setFocus(Qt::OtherFocusReason);
    delete guard.data();
    // The containers made after it have new numbers.
    for (TViewItem *item : Items())
        item->update();
    DoChanged();
}

void TView::paintEvent(QPaintEvent *)
{
    using namespace DesignPainting;
    QPainter painter(this);
    painter.setFont(font());
    const bool drawBackground = !m_bitmapPath.isEmpty();
    if (m_active) {
        painter.fillRect(rect(), Qt::black);
        if (drawBackground)
            m_background->Draw(painter, 0, 0, width(), height());
        return;
    }
    const bool focused = hasFocus();
    const QColor color = focused ? kFocusRed : kGrey;
    painter.fillRect(rect(), palette().color(QPalette::Window));
    if (drawBackground)
        m_background->Draw(painter, 0, 0, width(), height());
    // The pattern brush paints only its diagonal lines, so the background stays visible between
    // them. The header, label and grips come later to lie on top.
    painter.fillRect(rect(), QBrush(color, Qt::FDiagPattern));
    painter.setPen(Qt::white);
    HeaderBand(painter, width(), color, BoundsText(geometry()));
    const QString label = m_viewName.isEmpty() ? QStringLiteral("View") : m_viewName;
    Label(painter, LabelBox(size(), painter.fontMetrics(), label), label, color, Qt::white);
    if (focused)
        Grips(painter, size());
}
