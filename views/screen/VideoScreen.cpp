/*
 * Runs a top-level window that holds a stack of views and shows one at a time. SetActive creates
 * the views from the names in the settings or deletes them, then brings placement, hot key and
 * switch timer in line. The setters apply a changed value at once, whereas LoadFromFile stores
 * most values and leaves placement and hot key to a later call. The timer and Enter step through
 * the views, Space starts or stops the timer, and the hot key shows or hides the window. The
 * children of m_viewHolder are themselves the list of views.
 */
#include "screen/VideoScreen.h"

#include "ForceForegroundWindow.h"
#include "GlobalHotKeys.h"
#include "MonitorList.h"
#include "view/View.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// X11 window sizes and positions are 16-bit.
constexpr int kMaxCoordinate = 32767;

// Takes 64 bits so that a monitor origin plus an offset from a file cannot overflow before it is
// limited: 1920 + 40000 = 41920 becomes 32767.
int boundedPosition(qint64 value)
{
    return int(std::clamp<qint64>(value, -kMaxCoordinate, kMaxCoordinate));
}

// A zero or negative size, which a file may hold, becomes 1.
int boundedSize(int value)
{
    return std::clamp(value, 1, kMaxCoordinate);
}

// Stores a changed value; false when it was the same.
template <typename T>
bool change(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

void paintBlack(QWidget *widget)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, Qt::black);
    widget->setPalette(colours);
    // A plain child widget fills its background only with this on; the palette alone would not
    // show.
    widget->setAutoFillBackground(true);
}

} // namespace

TVideoScreen::TVideoScreen(MonitorList *monitors, GlobalHotKeys *hotKeys)
    : QWidget(nullptr, Qt::Window),
      m_monitors(monitors ? monitors : &MonitorList::System()),
      m_hotKeys(hotKeys ? hotKeys : &GlobalHotKeys::System()),
      m_viewBox(new QScrollArea(this)),
      m_viewHolder(new QWidget),
      m_switchTimer(new QTimer(this))
{
    // A new screen differs from what a file without keys gives in these.
    m_settings.screenName = QStringLiteral("Screen");
    m_settings.fixedSize = false;
    m_settings.key = GlobalHotKeys::kKeyF1;
    setWindowTitle(m_settings.screenName);
    paintBlack(this);

    m_viewBox->setObjectName(QStringLiteral("ViewBox"));
    m_viewBox->setFrameShape(QFrame::NoFrame);
    paintBlack(m_viewBox);
    paintBlack(m_viewBox->viewport());
    paintBlack(m_viewHolder);
    m_viewHolder->resize(0, 0);
    // The scroll area becomes the owner of the holder, which was created without a parent. It does
    // not resize its widget by default, so the sizes set in createViews and freeViews decide how
    // far it scrolls.
    m_viewBox->setWidget(m_viewHolder);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewBox);

    m_switchTimer->setObjectName(QStringLiteral("SwitchTimer"));
    // Only the period is set here. The timer first runs after SetActive, SetTimerEnable or the
    // Space key starts it.
    m_switchTimer->setInterval(m_settings.timerInterval);
    connect(m_switchTimer, &QTimer::timeout, this, &TVideoScreen::NextView);

    connect(m_hotKeys, &GlobalHotKeys::Activated, this, &TVideoScreen::hotKeyActivated);
    connect(m_monitors, &MonitorList::Changed, this, [this] {
        // An inactive screen can skip the change, because SetActive works out the placement again.
        if (m_active)
            UpdatePlacement();
    });
    // Enter and Space reach the screen before the focused child, which gets them all the same.
    qApp->installEventFilter(this);
    UpdatePlacement();
}

TVideoScreen::~TVideoScreen()
{
    // The application object may already be gone when a screen is destroyed late.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_switchTimer->stop();
    if (m_hotKeys)
        m_hotKeys->Unregister(this, kScreenHotKeyId);
    // Qt would delete the child views later by itself; this way each one is deactivated first.
    freeViews();
}

void TVideoScreen::SetScreenName(const QString &value)
{
    if (change(m_settings.screenName, value))
        setWindowTitle(value);
}

void TVideoScreen::SetActive(bool value)
{
    // Repeating the current value does nothing, so settings loaded into an active screen take full
    // effect once it is switched off and on again.
    if (value == m_active)
        return;
    // Must be set before the calls below, since RegisterScreenHotKey reads it to decide whether to
    // take the key or only give it up.
    m_active = value;
    if (value)
        createViews();
    else
        freeViews();
    UpdatePlacement();
    RegisterScreenHotKey();
    m_switchTimer->setInterval(m_settings.timerInterval);
    // The timer follows the setting, not the active state. On an inactive screen NextView finds no
    // views and returns.
    if (m_settings.timerEnable)
        m_switchTimer->start();
    else
        m_switchTimer->stop();
}

void TVideoScreen::createViews()
{
    QSize extent(0, 0);
    bool first = true;
    for (const QString &name : std::as_const(m_settings.views)) {
        auto *view = new TView(m_viewHolder);
        // A name without a file leaves an empty default view in its place.
        const QString path = ScreenFile::ViewFilePath(name);
        if (!path.isEmpty())
            view->LoadFromFile(path);
        view->move(0, 0);
        // Views not hidden explicitly would all appear with the window, and NextView relies on at
        // most one being unhidden.
        if (!first)
            view->hide();
        first = false;
        view->SetActive(true);
        // The holder must fit the widest and the tallest view: 640 by 480 and 800 by 400 give 800
        // by 480.
        extent = extent.expandedTo(view->size());
    }
    m_viewHolder->resize(extent);
}

void TVideoScreen::freeViews()
{
    // The loop runs over a list of its own, so deleting a view, which removes it from the holder's
    // children, does not disturb it.
    for (TView *view : ViewControls()) {
        view->SetActive(false);
        delete view;
    }
    m_viewHolder->resize(0, 0);
}

QList<TView *> TVideoScreen::ViewControls() const
{
    // Children come in order of creation, which is the order of the names in the settings. Raising
    // or lowering a view would change that order and with it the switching.
    return m_viewHolder->findChildren<TView *>(Qt::FindDirectChildrenOnly);
}

void TVideoScreen::SetMonitorNumber(int value)
{
    // UpdatePlacement checks only the upper bound before it indexes the monitor list, so a
    // negative number must not get into the settings.
    if (value < 0 || value == m_settings.monitorNumber)
        return;
    m_settings.monitorNumber = value;
    UpdatePlacement();
}

void TVideoScreen::SetFullScreen(bool value)
{
    if (change(m_settings.fullScreen, value))
        UpdatePlacement();
}

void TVideoScreen::SetWidthScreen(int value)
{
    if (change(m_settings.widthScreen, value))
        UpdatePlacement();
}

void TVideoScreen::SetHeightScreen(int value)
{
    if (change(m_settings.heightScreen, value))
        UpdatePlacement();
}

void TVideoScreen::SetLeftScreen(int value)
{
    if (change(m_settings.leftScreen, value))
        UpdatePlacement();
}

void TVideoScreen::SetTopScreen(int value)
{
    if (change(m_settings.topScreen, value))
        UpdatePlacement();
}

void TVideoScreen::SetAlwaysOnTop(bool value)
{
    if (change(m_settings.alwaysOnTop, value))
        UpdatePlacement();
}

void TVideoScreen::SetTimerEnable(bool value)
{
    if (!change(m_settings.timerEnable, value))
        return;
    if (value)
        m_switchTimer->start();
    else
        m_switchTimer->stop();
}

void TVideoScreen::SetTimerInterval(int value)
{
    if (value == m_settings.timerInterval)
        return;
    m_settings.timerInterval = ScreenFile::BoundedTimerInterval(value);
    m_switchTimer->setInterval(m_settings.timerInterval);
}

void TVideoScreen::SetKey(int value)
{
    // Accepts F1 to F12, or 0 for no key; any other value leaves the old key in force.
    // LoadFromFile bypasses this, which is why RegisterScreenHotKey checks the range again.
    const bool functionKey = value >= GlobalHotKeys::kKeyF1 && value <= GlobalHotKeys::kKeyF12;
    if (value == m_settings.key || (value != 0 && !functionKey))
        return;
    m_settings.key = value;
    RegisterScreenHotKey();
}

void TVideoScreen::SetShift(bool value)
{
    if (change(m_settings.shift, value))
        RegisterScreenHotKey();
}

void TVideoScreen::SetCtrl(bool value)
{
    if (change(m_settings.ctrl, value))
        RegisterScreenHotKey();
}

void TVideoScreen::SetAlt(bool value)
{
    if (change(m_settings.alt, value))
        RegisterScreenHotKey();
}

void TVideoScreen::UpdatePlacement()
{
    // If the list is empty, the fallback is a rectangle at 0, 0 with the width and height from the
    // settings.
    const QList<QRect> monitors = m_monitors->Monitors();
    // A monitor that is not there (a screen saved on a machine with more of them) means the primary.
    const QRect monitor = m_settings.monitorNumber < monitors.size()
                              ? monitors.at(m_settings.monitorNumber)
                              : monitors.value(0, QRect(0, 0, m_settings.widthScreen, m_settings.heightScreen));
    Qt::WindowFlags flags = Qt::Window;
    QRect bounds;
    if (m_settings.fullScreen) {
        flags |= Qt::FramelessWindowHint;
        bounds = monitor;
    } else {
        // CustomizeWindowHint turns off the default title bar hints, so the maximise button
        // appears only if it is added below.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                 | Qt::WindowCloseButtonHint;
        if (!m_settings.fixedSize)
            flags |= Qt::WindowMaximizeButtonHint;
        // The offsets count from the monitor's corner: LeftScreen 100 on a monitor that starts at
        // 1920 gives x = 2020.
        bounds = QRect(boundedPosition(qint64(monitor.left()) + m_settings.leftScreen), boundedPosition(qint64(monitor.top()) + m_settings.topScreen),
                       boundedSize(m_settings.widthScreen), boundedSize(m_settings.heightScreen));
    }
    if (m_settings.alwaysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (flags != windowFlags()) {
        // The window system takes new flags only when the window is shown again.
        const bool wasVisible = isVisible();
        setWindowFlags(flags);
        if (wasVisible)
            show();
    }
    if (!m_settings.fullScreen && m_settings.fixedSize) {
        setFixedSize(bounds.size());
    } else {
        // Lifts the limits an earlier setFixedSize may have left; otherwise setGeometry below
        // would be held to the old size.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    setGeometry(bounds);
}

void TVideoScreen::RegisterScreenHotKey()
{
    if (!m_hotKeys)
        return;
    // The old registration goes first in every case, so a changed combination, a cleared key and a
    // deactivated screen all take the same path.
    m_hotKeys->Unregister(this, kScreenHotKeyId);
    // Only a screen that shows its views holds a key: the configurator's screens never take one.
    if (!m_active || m_settings.key < GlobalHotKeys::kKeyF1 || m_settings.key > GlobalHotKeys::kKeyF12)
        return;
    int modifiers = 0;
    if (m_settings.alt)
        modifiers |= GlobalHotKeys::Alt;
    if (m_settings.ctrl)
        modifiers |= GlobalHotKeys::Ctrl;
    if (m_settings.shift)
        modifiers |= GlobalHotKeys::Shift;
    // A refusal (another program or screen holds the combination) leaves the screen without its key.
    m_hotKeys->Register(this, kScreenHotKeyId, m_settings.key, modifiers);
}

void TVideoScreen::hotKeyActivated(const QObject *owner, int id)
{
    // The signal also reaches screens that do not own the key, so each one picks out its own.
    if (owner != this || id != kScreenHotKeyId)
        return;
    if (isVisible()) {
        // Ends in closeEvent, which hides the window, so the next press takes the other branch.
        close();
        return;
    }
    ShowScreen();
    // Comes after ShowScreen because windowHandle() is null until the native window exists.
    ForceForegroundWindow(windowHandle());
}

void TVideoScreen::ShowScreen()
{
    // Showing may let the window system place the window elsewhere, so the geometry is noted
    // before and set again after.
    const QRect bounds = geometry();
    show();
    setGeometry(bounds);
    show();
}

void TVideoScreen::NextView()
{
    const QList<TView *> views = ViewControls();
    if (views.size() < 2)
        return;
    // Asks isHidden, not isVisible: while the screen itself is hidden no child counts as visible,
    // yet switching still has to find the current view.
    const auto shown = std::find_if(views.begin(), views.end(), [](const TView *view) { return !view->isHidden(); });
    if (shown == views.end())
        return;
    // Wraps round: after the last of three views comes the first.
    const auto next = std::next(shown) == views.end() ? views.begin() : std::next(shown);
    (*shown)->hide();
    (*next)->show();
}

bool TVideoScreen::LoadFromFile(const QString &path)
{
    ScreenFile::Content read;
    if (!ScreenFile::Read(path, &read))
        return false;
    SetScreenName(read.screenName);
    SetMonitorNumber(read.monitorNumber);
    // The rest is stored as read; the views are added to those listed.
    read.screenName = m_settings.screenName;
    // Keeps what the setter accepted, so a negative number from the file, which SetMonitorNumber
    // refuses, does not slip in through the assignment below.
    read.monitorNumber = m_settings.monitorNumber;
    read.views = m_settings.views + read.views;
    m_settings = read;
    // Only the period takes effect now. Placement, hot key and the timer's on or off state wait
    // for SetActive or a setter.
    m_switchTimer->setInterval(m_settings.timerInterval);
    return true;
}

bool TVideoScreen::SaveToFile(const QString &path) const
{
    return ScreenFile::Write(path, m_settings);
}

void TVideoScreen::closeEvent(QCloseEvent *event)
{
    // A screen is never closed, only hidden: its views stay live and its hot key brings it back.
    event->ignore();
    hide();
}

void TVideoScreen::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_popupMenu) {
        QWidget::contextMenuEvent(event);
        return;
    }
    m_popupMenu->popup(event->globalPos());
    event->accept();
}

bool TVideoScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application, so events of its other windows pass through here too and
    // have to be let go quickly.
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *receiver = qobject_cast<QWidget *>(watched);
    if (!receiver || receiver->window() != this)
        return false;
    // A key the focused child ignores travels on to its parents: only its first delivery counts.
    QWidget *first = focusWidget() ? focusWidget() : this;
    if (receiver == first)
        previewKey(static_cast<QKeyEvent *>(event)->key());
    return false;
}

void TVideoScreen::previewKey(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        NextView();
    } else if (key == Qt::Key_Space && m_settings.spaceEnableAutoSwitchViews) {
        // Space changes only the running timer, not the TimerEnable setting, so a pause is not
        // saved and the next activation follows the setting again.
        if (m_switchTimer->isActive())
            m_switchTimer->stop();
        else
            m_switchTimer->start();
    }
}
