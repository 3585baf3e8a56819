/*
 * Edits the file of one video screen: its views, place on the monitors, hot key and start-up
 * behaviour. Load reads the file into a temporary TVideoScreen and copies that to the controls,
 * which alone hold the edits until btbtnSaveClick lays them over a fresh read of the file and
 * writes it. The two view lists keep their entries in their items; a move or drop copies both out
 * as ViewLists::Entries, lets ViewLists change the copies and refills both. The list boxes know
 * nothing of the page and reach it through callbacks set while the views tab is built.
 */
#include "pages/screen/ScreenPage.h"

#include "DelphiFormat.h"
#include "main/MainForm.h"
#include "MonitorList.h"
#include "pages/PageControls.h"
#include "pages/SaveFailure.h"
#include "screen/ScreenFile.h"
#include "screen/VideoScreen.h"
#include "services/FieldFilters.h"
#include "services/UiServices.h"
#include "tree/FileGroups.h"
#include "tree/GroupScan.h"
#include "util/FilesUtils.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>

namespace {

// The timer limits are in seconds, as the scroll bar counts; the screen's own interval is in
// milliseconds, so Load divides by 1000 and btbtnSaveClick multiplies by it.
constexpr int kMinTimerSeconds = 10;
constexpr int kMaxTimerSeconds = 600;
constexpr int kPositionFieldLength = 5;
constexpr int kFirstFunctionKey = 112;  // F1
// Entry 0 of the list is "---", so F1 is entry 1 and 111 + 1 = 112, and F12 is entry 12 and 111 +
// 12 = 123.
constexpr int kKeyEntryOffset = 111;    // entry k of the key list is key 111 + k
constexpr int kFunctionKeys = 12;

// A view list entry's role: the view's file is missing.
constexpr int kMissingRole = Qt::UserRole + 1;

// Holds Cyrillic text, so it has to be read with fromUtf8; the fromLatin1 used for object names
// would garble it.
const char *const kMissingHint = "Файл вида не найден";

// Returns the widget with its own type, so that a control can be made, named and assigned in one
// expression.
template <typename Widget>
Widget *named(Widget *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The parent has to be the tab page itself: btbtnSaveClick finds the tab to turn to through the
// field's parentWidget().
QLineEdit *positionField(QWidget *parent, const char *name, const QString &caption, int top)
{
    PageLabel(parent, caption, QRect(300, top + 3, 100, 17));
    auto *edit = named(new QLineEdit(parent), name);
    edit->setGeometry(400, top, 60, 21);
    SetTypingFilter(edit, TypedChars::Number, kPositionFieldLength);
    return edit;
}

} // namespace

TViewListBox::TViewListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    // The page moves the entries itself; the list never removes what it dragged away.
    setDefaultDropAction(Qt::CopyAction);
}

// The base class is not called, so AcceptsDragFrom alone decides. A list whose callback is not set
// refuses every drag.
void TViewListBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (AcceptsDragFrom && AcceptsDragFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// The question is asked again on each move, because a drop is delivered only where the last move
// event was accepted.
void TViewListBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (AcceptsDragFrom && AcceptsDragFrom(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

// Handled without the base class, which would insert the dragged rows itself on top of what the
// page does.
void TViewListBox::dropEvent(QDropEvent *event)
{
    // A missing Dropped callback refuses the drop too, as accepting it would report a transfer
    // that nobody carried out.
    if (!AcceptsDragFrom || !AcceptsDragFrom(event->source()) || !Dropped) {
        event->ignore();
        return;
    }
    Dropped(event->source(), event->position().toPoint());
    // By now the callback has had its chance to refill both lists. Reporting a move instead of a
    // copy would make the source view remove its selected rows once the drag ends.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// Space without modifiers moves the selected entries and is used up here. With nothing selected,
// or with Ctrl or Shift held, it keeps the list's usual meaning.
void TViewListBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier && !selectedItems().isEmpty()
        && SpacePressed) {
        SpacePressed();
        return;
    }
    QListWidget::keyPressEvent(event);
}

// A null list stands for the system's own monitors. The page never deletes the list it is given
// and reads it again at each refresh, so the list has to outlive that use.
TfrmScreenProp::TfrmScreenProp(MonitorList *monitors, QWidget *parent)
    : TFilePage(parent)
    , m_monitors(monitors ? monitors : &MonitorList::System())
{
    setObjectName(QStringLiteral("frmScreenProp"));
    auto *top = named(new QFrame(this), "pnlTop");
    top->setFrameStyle(QFrame::Panel | QFrame::Raised);
    top->setGeometry(0, 0, 2000, kTopBarHeight);
    m_btbtnSave = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Сохранить"), top),
                        "btbtnSave");
    m_btbtnSave->setGeometry(8, 8, 100, 25);
    connect(m_btbtnSave, &QPushButton::clicked, this, [this] { btbtnSaveClick(); });

    m_pgctrlScreenProp = named(new QTabWidget(this), "pgctrlScreenProp");
    m_pgctrlScreenProp->setGeometry(8, kTopBarHeight + 8, 560, 420);
    m_pgctrlScreenProp->addTab(buildViewsTab(), QStringLiteral("Назначенные виды"));
    m_pgctrlScreenProp->addTab(buildPositionTab(), QStringLiteral("Положение"));
    m_pgctrlScreenProp->addTab(buildKeysTab(), QStringLiteral("Клавиши"));
    m_pgctrlScreenProp->addTab(buildPropertiesTab(), QStringLiteral("Свойства"));

    // Connected after the tabs are built, since the slot writes to the monitor buttons and
    // pictures that buildPositionTab creates.
    connect(m_monitors, &MonitorList::Changed, this, &TfrmScreenProp::UpdateMonitorsList);
}

TfrmScreenProp::~TfrmScreenProp() = default;

QWidget *TfrmScreenProp::buildViewsTab()
{
    auto *tab = named(new QWidget, "tbshtViews");
    PageLabel(tab, QStringLiteral("Все виды:"), QRect(8, 8, 200, 14));
    m_lstbxAllViews = named(new TViewListBox(tab), "lstbxAllViews");
    m_lstbxAllViews->setGeometry(8, 24, 220, 260);
    PageLabel(tab, QStringLiteral("Виды для этого экрана:"), QRect(300, 8, 220, 14));
    m_lstbxScreenViews = named(new TViewListBox(tab), "lstbxScreenViews");
    m_lstbxScreenViews->setGeometry(300, 24, 220, 260);
    // Both lists exist before the callbacks are set, because each callback reaches the opposite
    // list through otherList. The captured list is the target of a drop but the source of a Space
    // move.
    for (TViewListBox *list : {m_lstbxAllViews, m_lstbxScreenViews}) {
        list->AcceptsDragFrom = [this, list](QObject *source) { return ListDragOver(list, source); };
        list->Dropped = [this, list](QObject *source, const QPoint &at) { ListDragDrop(list, source, at); };
        list->SpacePressed = [this, list] { MoveSelected(list); };
        connect(list, &QListWidget::itemSelectionChanged, this, &TfrmScreenProp::UpdateButtonsStatus);
    }

    // Each row carries the address of the member that receives its button. The loop below fills
    // those members, so the connections have to come after it.
    const struct
    {
        QPushButton **button;
        const char *name;
        const char *hint;
        QStyle::StandardPixmap icon;
        int top;
    } moves[] = {
        {&m_btbtnAddView, "btbtnAddView", "Привязать вид к экрану", QStyle::SP_ArrowRight, 70},
        {&m_btbtnAddAllViews, "btbtnAddAllViews", "Привязать все виды", QStyle::SP_MediaSeekForward, 105},
        {&m_btbtnRemoveView, "btbtnRemoveView", "Отвязать вид от экрана", QStyle::SP_ArrowLeft, 170},
        {&m_btbtnRemoveAllViews, "btbtnRemoveAllViews", "Отвязать все виды", QStyle::SP_MediaSeekBackward, 205},
    };
    for (const auto &m : moves) {
        *m.button = named(new QPushButton(style()->standardIcon(m.icon), QString(), tab), m.name);
        (*m.button)->setToolTip(QString::fromUtf8(m.hint));
        (*m.button)->setGeometry(246, m.top, 36, 28);
    }
    // A move is named by the list it starts from; moveFrom finds the receiving list.
    connect(m_btbtnAddView, &QPushButton::clicked, this, [this] { MoveSelected(m_lstbxAllViews); });
    connect(m_btbtnAddAllViews, &QPushButton::clicked, this, [this] { MoveAll(m_lstbxAllViews); });
    connect(m_btbtnRemoveView, &QPushButton::clicked, this, [this] { MoveSelected(m_lstbxScreenViews); });
    connect(m_btbtnRemoveAllViews, &QPushButton::clicked, this, [this] { MoveAll(m_lstbxScreenViews); });

    m_chkbxTimerEnable = PageCheckBox(tab, QStringLiteral("chkbxTimerEnable"), QStringLiteral("Переключать виды автоматически"), QRect(8, 296, 300, 17));
    m_scrlbrTimerInterval = named(new QScrollBar(Qt::Horizontal, tab), "scrlbrTimerInterval");
    m_scrlbrTimerInterval->setGeometry(8, 322, 400, 17);
    // Setting the range lifts the bar's value from 0 to 10 before valueChanged is connected, which
    // is why the label is created with the minimum already in it.
    m_scrlbrTimerInterval->setRange(kMinTimerSeconds, kMaxTimerSeconds);
    m_lblTimerInterval = named(PageLabel(tab, QString::number(kMinTimerSeconds), QRect(416, 322, 30, 17)), "lblTimerInterval");
    m_lblTimerInterval->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PageLabel(tab, QStringLiteral("секунд"), QRect(450, 322, 60, 17));
    connect(m_scrlbrTimerInterval, &QScrollBar::valueChanged, this,
            [this](int seconds) { m_lblTimerInterval->setText(QString::number(seconds)); });
    return tab;
}

// Builds a fixed column of monitor buttons with a legend drawn from the same pictures as the
// buttons' states, so the two can't differ.
QWidget *TfrmScreenProp::buildPositionTab()
{
    auto *tab = named(new QWidget, "tbshtPosition");
    auto *group = named(new QGroupBox(QStringLiteral("Мониторы"), tab), "grpbxMonitors");
    group->setGeometry(8, 8, 270, 330);
    m_monitorGroup = new QButtonGroup(this);
    for (int k = 1; k <= kMonitorButtons; ++k) {
        // Rows are 26 pixels apart: the eighth starts at 24 + 7 * 26 = 206 and its picture ends at
        // 222, above the legend at 240. A ninth would start at 232 and run into it.
        const int y = 24 + (k - 1) * 26;
        auto *picture = new QLabel(group);
        picture->setObjectName(QStringLiteral("imgMonitor%1").arg(k));
        picture->setGeometry(12, y, 16, 16);
        m_imgMonitor[size_t(k - 1)] = picture;
        auto *radio = new QRadioButton(QStringLiteral("Монитор %1").arg(k), group);
        radio->setObjectName(QStringLiteral("rdbtnMonitor%1").arg(k));
        radio->setGeometry(34, y - 1, 220, 19);
        // The id is the number shown to the user, one more than the screen's MonitorNumber: button
        // 1 is monitor 0. Ids from 1 also keep a choice apart from the -1 that checkedId() gives
        // when no button is selected.
        m_monitorGroup->addButton(radio, k);
        m_rdbtnMonitor[size_t(k - 1)] = radio;
    }
    PageLabel(group, QStringLiteral("Состояние монитора:"), QRect(12, 240, 200, 14));
    auto *present = named(new QLabel(group), "imgMonitorPresent");
    present->setPixmap(MonitorPicture(true));
    present->setGeometry(12, 260, 16, 16);
    PageLabel(group, QStringLiteral("- Подключен "), QRect(34, 260, 200, 16));
    auto *absent = named(new QLabel(group), "imgMonitorAbsent");
    absent->setPixmap(MonitorPicture(false));
    absent->setGeometry(12, 282, 16, 16);
    PageLabel(group, QStringLiteral("- Отсутствует"), QRect(34, 282, 200, 16));

    m_chkbxFullScreen = PageCheckBox(tab, QStringLiteral("chkbxFullScreen"), QStringLiteral("Во весь экран монитора"), QRect(300, 16, 240, 17));
    m_chkbxFixedSize = PageCheckBox(tab, QStringLiteral("chkbxFixedSize"), QStringLiteral("Запретить изменение размеров"), QRect(300, 40, 240, 17));
    m_chkbxAlwaysOnTop = PageCheckBox(tab, QStringLiteral("chkbxAlwaysOnTop"), QStringLiteral("Поверх всех окон"), QRect(300, 64, 240, 17));
    m_edtLeft = positionField(tab, "edtLeft", QStringLiteral("Отступ слева:"), 100);
    m_edtTop = positionField(tab, "edtTop", QStringLiteral("Отступ сверху:"), 128);
    m_edtWidth = positionField(tab, "edtWidth", QStringLiteral("Ширина:"), 156);
    m_edtHeight = positionField(tab, "edtHeight", QStringLiteral("Высота:"), 184);
    return tab;
}

QWidget *TfrmScreenProp::buildKeysTab()
{
    auto *tab = named(new QWidget, "tbshtKeys");
    PageLabel(tab, QStringLiteral("Клавиша:"), QRect(8, 12, 80, 17));
    m_cmbxKey = named(new QComboBox(tab), "cmbxKey");
    m_cmbxKey->setGeometry(90, 8, 100, 23);
    // Has to be added first: row k is then key Fk, which the conversions in Load and
    // btbtnSaveClick rely on.
    m_cmbxKey->addItem(QStringLiteral("---"));
    for (int k = 1; k <= kFunctionKeys; ++k)
        m_cmbxKey->addItem(QStringLiteral("F%1").arg(k));
    m_chkbxCtrl = PageCheckBox(tab, QStringLiteral("chkbxCtrl"), QStringLiteral("Ctrl"), QRect(8, 44, 100, 17));
    m_chkbxShift = PageCheckBox(tab, QStringLiteral("chkbxShift"), QStringLiteral("Shift"), QRect(8, 68, 100, 17));
    m_chkbxAlt = PageCheckBox(tab, QStringLiteral("chkbxAlt"), QStringLiteral("Alt"), QRect(8, 92, 100, 17));
    return tab;
}

QWidget *TfrmScreenProp::buildPropertiesTab()
{
    auto *tab = named(new QWidget, "tbshtProperties");
    m_chkbxShowOnStartUp =
        PageCheckBox(tab, QStringLiteral("chkbxShowOnStartUp"), QStringLiteral("Показать при старте программы"), QRect(8, 12, 500, 17));
    m_chkbxEnterSwitchViews =
        PageCheckBox(tab, QStringLiteral("chkbxEnterSwitchViews"), QStringLiteral("Переключать виды нажатием Enter"), QRect(8, 36, 500, 17));
    m_chkbxSpaceEnableAutoSwitchViews =
        PageCheckBox(tab, QStringLiteral("chkbxSpaceEnableAutoSwitchViews"),
                 QStringLiteral("Пробел - включение/выключение автоматической смены видов"), QRect(8, 60, 500, 17));
    return tab;
}

// Looks up the monitor list of the main window that the parent sits in. With no parent, or inside
// some other window, it gives null, which the constructor replaces with the system list.
MonitorList *TfrmScreenProp::HostMonitors(const QWidget *parent)
{
    const auto *host = parent ? qobject_cast<const TfrmMain *>(parent->window()) : nullptr;
    return host ? host->Monitors() : nullptr;
}

QPixmap TfrmScreenProp::MonitorPicture(bool present)
{
    // A small screen: lit green while the monitor is there, dark grey when it is not.
    QPixmap picture(16, 16);
    // A new pixmap's content is undefined, so it is cleared before the outline is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(present ? QColor(0, 170, 0) : QColor(128, 128, 128));
    painter.drawRect(1, 2, 13, 9);
    painter.drawLine(8, 12, 8, 13);
    painter.drawLine(5, 14, 11, 14);
    return picture;
}

void TfrmScreenProp::DisplayChanged()
{
    UpdateMonitorsList();
}

// Button k counts as present when the list has at least k monitors: with two, buttons 1 and 2 are
// enabled and show their sizes, the others go grey. Monitors beyond the last button are not shown.
// The selection and the position fields are left alone, so this may run while the page is being
// edited.
void TfrmScreenProp::UpdateMonitorsList()
{
    const QList<QRect> monitors = m_monitors->Monitors();
    for (int k = 1; k <= kMonitorButtons; ++k) {
        QRadioButton *radio = m_rdbtnMonitor[size_t(k - 1)];
        const bool present = k <= monitors.size();
        // An absent monitor's button stays selected when it was: the screen keeps its number.
        radio->setEnabled(present);
        if (present) {
            const QRect &monitor = monitors.at(k - 1);
            radio->setText(QStringLiteral("Монитор %1 (%2x%3)").arg(k).arg(monitor.width()).arg(monitor.height()));
        } else {
            radio->setText(QStringLiteral("Монитор %1").arg(k));
        }
        m_imgMonitor[size_t(k - 1)]->setPixmap(MonitorPicture(present));
    }
}

// These entries come from files just found in the views folder, so none is marked missing.
// Refilling the list drops its selection and the result of earlier moves in it.
void TfrmScreenProp::UpdateViewList()
{
    ViewLists::Entries all;
    const FileGroup &views = FileGroups::Get(FileGroupId::Views);
    for (const ScannedFile &file : ScanGroup(views, FileGroups::Folder(views)))
        all.append({file.caption, false});
    setEntries(m_lstbxAllViews, all);
}

void TfrmScreenProp::Load()
{
    m_pgctrlScreenProp->setCurrentIndex(0);
    UpdateMonitorsList();
    UpdateViewList();

    TVideoScreen screen(m_monitors);
    screen.LoadFromFile(FileName());
    // A view whose file can't be found is marked missing but stays in the list, and saving writes
    // its name back like the others.
    ViewLists::Entries assigned;
    for (const QString &name : screen.Views())
        assigned.append({name, ScreenFile::ViewFilePath(name).isEmpty()});
    setEntries(m_lstbxScreenViews, assigned);

    m_chkbxTimerEnable->setChecked(screen.TimerEnable());
    // The scroll bar keeps the seconds within its range.
    m_scrlbrTimerInterval->setValue(screen.TimerInterval() / 1000);
    // Set by hand because valueChanged stays silent when the value does not change. The text is
    // taken from the bar, not the file: 5000 ms gives 5, the bar holds 10, and the label shows 10.
    m_lblTimerInterval->setText(QString::number(m_scrlbrTimerInterval->value()));
    // The screen counts monitors from 0, the buttons from 1.
    const int monitorButton = screen.MonitorNumber() + 1;
    if (monitorButton >= 1 && monitorButton <= kMonitorButtons) {
        m_monitorGroup->button(monitorButton)->setChecked(true);
    } else if (QAbstractButton *checked = m_monitorGroup->checkedButton()) {
        // An exclusive group does not let its checked button be cleared, so exclusivity is lifted
        // for the moment. Otherwise the button chosen for an earlier file would stay selected and
        // be saved into this one.
        m_monitorGroup->setExclusive(false);
        checked->setChecked(false);
        m_monitorGroup->setExclusive(true);
    }
    m_chkbxFullScreen->setChecked(screen.FullScreen());
    m_chkbxFixedSize->setChecked(screen.FixedSize());
    m_chkbxAlwaysOnTop->setChecked(screen.AlwaysOnTop());
    SetFieldText(m_edtLeft, QString::number(screen.LeftScreen()));
    SetFieldText(m_edtTop, QString::number(screen.TopScreen()));
    SetFieldText(m_edtWidth, QString::number(screen.WidthScreen()));
    SetFieldText(m_edtHeight, QString::number(screen.HeightScreen()));
    // No hot key (0), and any key but F1..F12, shows as "---".
    const int key = screen.Key();
    // Key 116 gives 116 - 111 = 5, the entry F5; key 13 lies outside 112..123 and gives "---".
    m_cmbxKey->setCurrentIndex(key >= kFirstFunctionKey && key < kFirstFunctionKey + kFunctionKeys ? key - kKeyEntryOffset
                                                                                                   : kNoKeyIndex);
    m_chkbxCtrl->setChecked(screen.Ctrl());
    m_chkbxShift->setChecked(screen.Shift());
    m_chkbxAlt->setChecked(screen.Alt());
    m_chkbxShowOnStartUp->setChecked(screen.ShowOnStartUp());
    m_chkbxEnterSwitchViews->setChecked(screen.EnterSwitchViews());
    m_chkbxSpaceEnableAutoSwitchViews->setChecked(screen.SpaceEnableAutoSwitchViews());
    // Called last, when both lists are filled: refilling a list that had no selection sends no
    // selection signal that would update the buttons.
    UpdateButtonsStatus();
}

// The reverse of setEntries: name and missing mark are read back from the items, in the order
// shown. An item never marked has no data under the role, which reads as false.
ViewLists::Entries TfrmScreenProp::Entries(const QListWidget *list) const
{
    ViewLists::Entries entries;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        entries.append({item->text(), item->data(kMissingRole).toBool()});
    }
    return entries;
}

// Clearing deletes the items, so item pointers and the selection taken from this list are void
// afterwards; read what you need of them first. Each new item is appended and owned by the list
// through its constructor.
void TfrmScreenProp::setEntries(QListWidget *list, const ViewLists::Entries &entries)
{
    list->clear();
    for (const ViewLists::Entry &entry : entries) {
        auto *item = new QListWidgetItem(entry.name, list);
        if (entry.missing) {
            item->setData(kMissingRole, true);
            item->setForeground(Qt::gray);
            item->setToolTip(QString::fromUtf8(kMissingHint));
        }
    }
}

// Also tells whether a list belongs to this page: anything else gives null, on which moveFrom does
// nothing and ListDragOver refuses.
QListWidget *TfrmScreenProp::otherList(const QObject *list) const
{
    if (list == m_lstbxAllViews)
        return m_lstbxScreenViews;
    if (list == m_lstbxScreenViews)
        return m_lstbxAllViews;
    return nullptr;
}

namespace {

// Walks the list from the top, so the rows come in ascending order whatever order they were
// selected in.
QList<int> selectedRows(const QListWidget *list)
{
    QList<int> rows;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            rows.append(row);
    }
    return rows;
}

} // namespace

// The selected rows are read inside the callback, which moveFrom runs before it refills the lists
// and so loses the selection. The returned number is the row to select next in the source.
void TfrmScreenProp::MoveSelected(QListWidget *source)
{
    moveFrom(source, [&](ViewLists::Entries &from, ViewLists::Entries &to) {
        return ViewLists::MoveSelected(from, selectedRows(source), to);
    });
}

void TfrmScreenProp::MoveAll(QListWidget *source)
{
    moveFrom(source, [](ViewLists::Entries &from, ViewLists::Entries &to) {
        ViewLists::MoveAll(from, to);
        // Tells moveFrom to select no row afterwards.
        return -1;
    });
}

// The shared frame of both moves: copy the entries out, let the callback change the copies, then
// refill both lists. The callback returns the source row to select, or a negative number for none.
void TfrmScreenProp::moveFrom(QListWidget *source, const std::function<int(ViewLists::Entries &, ViewLists::Entries &)> &move)
{
    QListWidget *target = otherList(source);
    if (!target)
        return;
    ViewLists::Entries from = Entries(source);
    ViewLists::Entries to = Entries(target);
    const int select = move(from, to);
    setEntries(source, from);
    setEntries(target, to);
    // Focus stays on the list the entries left. Together with the row selected below, this lets
    // repeated presses of Space move one entry after another.
    source->setFocus();
    if (select >= 0)
        source->setCurrentRow(select, QItemSelectionModel::ClearAndSelect);
    UpdateButtonsStatus();
}

// Accepts a drag only from the opposite list, so dragging within one list does not reorder it. The
// test for a null source matters when the target is no list of this page: otherList then gives
// null, and the two nulls would compare equal.
bool TfrmScreenProp::ListDragOver(const QListWidget *target, const QObject *source) const
{
    return source && otherList(target) == source;
}

void TfrmScreenProp::ListDragDrop(QListWidget *target, QObject *source, const QPoint &at)
{
    if (!ListDragOver(target, source))
        return;
    QListWidget *from = otherList(target);
    const QListWidgetItem *under = target->itemAt(at);
    // A drop below the last entry hits no item and goes to the end. The row is worked out now,
    // because the refill below deletes the item under the pointer.
    const int row = under ? target->row(under) : target->count();
    ViewLists::Entries sourceEntries = Entries(from);
    ViewLists::Entries targetEntries = Entries(target);
    // Takes the selection while the source list still has it; setEntries clears it.
    ViewLists::Drop(sourceEntries, selectedRows(from), targetEntries, row);
    setEntries(from, sourceEntries);
    setEntries(target, targetEntries);
    UpdateButtonsStatus();
}

// Goes by whether a list has entries, not by whether some are selected, so both buttons of a
// direction switch together.
void TfrmScreenProp::UpdateButtonsStatus()
{
    const bool assigned = m_lstbxScreenViews->count() > 0;
    const bool available = m_lstbxAllViews->count() > 0;
    m_btbtnRemoveView->setEnabled(assigned);
    m_btbtnRemoveAllViews->setEnabled(assigned);
    m_btbtnAddView->setEnabled(available);
    m_btbtnAddAllViews->setEnabled(available);
}

bool TfrmScreenProp::btbtnSaveClick()
{
    // Every field is converted before anything is written.
    QLineEdit *const fields[] = {m_edtLeft, m_edtTop, m_edtWidth, m_edtHeight};
    // Filled in the order of the fields above: left, top, width, height. The setters further down
    // pick the values by these positions.
    int values[4] = {};
    for (size_t i = 0; i < std::size(fields); ++i) {
        if (!TryStrToInt(fields[i]->text(), &values[i])) {
            UiServices::current().Message(this, QStringLiteral("\"%1\" не является целым числом").arg(fields[i]->text()),
                                          QStringLiteral("Ошибка"), MessageBox::Icon::Error);
            // The tab is turned to before the focus is set, since the field may sit on a hidden
            // tab when the save button is pressed.
            m_pgctrlScreenProp->setCurrentWidget(fields[i]->parentWidget());
            fields[i]->setFocus();
            return false;
        }
    }

    // The screen starts from the file, so the values no control shows (EnableZoom) stay as they are.
    TVideoScreen screen(m_monitors);
    screen.LoadFromFile(FileName());
    // The assigned views replace the file's list as a whole, in the order shown.
    QStringList views;
    for (const ViewLists::Entry &entry : Entries(m_lstbxScreenViews))
        views.append(entry.name);
    screen.SetViews(views);
    screen.SetTimerEnable(m_chkbxTimerEnable->isChecked());
    screen.SetTimerInterval(m_scrlbrTimerInterval->value() * 1000);
    // Without a selected button (a number beyond the eight) the screen keeps the file's number.
    if (const int button = m_monitorGroup->checkedId(); button >= 1)
        screen.SetMonitorNumber(button - 1);
    // The screen's name has no field on the page; it is taken from the file's name at each save.
    screen.SetScreenName(ExtractFileNameNoExt(FileName()));
    screen.SetFullScreen(m_chkbxFullScreen->isChecked());
    screen.SetLeftScreen(values[0]);
    screen.SetTopScreen(values[1]);
    screen.SetWidthScreen(values[2]);
    screen.SetHeightScreen(values[3]);
    const int entry = m_cmbxKey->currentIndex();
    // Entry 5 (F5) gives 5 + 111 = 116; "---" gives 0, meaning no hot key.
    screen.SetKey(entry > kNoKeyIndex ? entry + kKeyEntryOffset : 0);
    screen.SetCtrl(m_chkbxCtrl->isChecked());
    screen.SetShift(m_chkbxShift->isChecked());
    screen.SetAlt(m_chkbxAlt->isChecked());
    screen.SetAlwaysOnTop(m_chkbxAlwaysOnTop->isChecked());
    screen.SetFixedSize(m_chkbxFixedSize->isChecked());
    screen.SetShowOnStartUp(m_chkbxShowOnStartUp->isChecked());
    screen.SetEnterSwitchViews(m_chkbxEnterSwitchViews->isChecked());
    screen.SetSpaceEnableAutoSwitchViews(m_chkbxSpaceEnableAutoSwitchViews->isChecked());
    if (screen.SaveToFile(FileName()))
        return true;
    // The controls are left as they are, so the user can try again without entering the values
    // anew.
    ShowSaveFailure(this);
    return false;
}
