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

int boundedPosition(qint64 value)
{
    return int(std::clamp<qint64>(value, -kMaxCoordinate, kMaxCoordinate));
}

int boundedSize(int value)
{
    return std::clamp(value, 1, kMaxCoordinate);
}

void paintBlack(QWidget *widget)
{
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, Qt::black);
    widget->setPalette(colours);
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
    setWindowTitle(m_screenName);
    paintBlack(this);

    m_viewBox->setObjectName(QStringLiteral("ViewBox"));
    m_viewBox->setFrameShape(QFrame::NoFrame);
    paintBlack(m_viewBox);
    paintBlack(m_viewBox->viewport());
    paintBlack(m_viewHolder);
    m_viewHolder->resize(0, 0);
    m_viewBox->setWidget(m_viewHolder);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_viewBox);

    m_switchTimer->setObjectName(QStringLiteral("SwitchTimer"));
    m_switchTimer->setInterval(m_timerInterval);
    connect(m_switchTimer, &QTimer::timeout, this, &TVideoScreen::NextView);

    connect(m_hotKeys, &GlobalHotKeys::Activated, this, &TVideoScreen::hotKeyActivated);
    connect(m_monitors, &MonitorList::Changed, this, [this] {
        if (m_active)
            UpdatePlacement();
    });
    // Enter and Space reach the screen before the focused child, which gets them all the same.
    qApp->installEventFilter(this);
    UpdatePlacement();
}

TVideoScreen::~TVideoScreen()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    m_switchTimer->stop();
    if (m_hotKeys)
        m_hotKeys->Unregister(this, kScreenHotKeyId);
    freeViews();
}

void TVideoScreen::SetScreenName(const QString &value)
{
    if (value == m_screenName)
        return;
    m_screenName = value;
    setWindowTitle(value);
}

void TVideoScreen::SetActive(bool value)
{
    if (value == m_active)
        return;
    m_active = value;
    if (value)
        createViews();
    else
        freeViews();
    UpdatePlacement();
    RegisterScreenHotKey();
    m_switchTimer->setInterval(m_timerInterval);
    if (m_timerEnable)
        m_switchTimer->start();
    else
        m_switchTimer->stop();
}

void TVideoScreen::createViews()
{
    QSize extent(0, 0);
    bool first = true;
    for (const QString &name : std::as_const(m_views)) {
        auto *view = new TView(m_viewHolder);
        // A name without a file leaves an empty default view in its place.
        const QString path = ScreenFile::ViewFilePath(name);
        if (!path.isEmpty())
            view->LoadFromFile(path);
        view->move(0, 0);
        if (!first)
            view->hide();
        first = false;
        view->SetActive(true);
        extent = extent.expandedTo(view->size());
    }
    m_viewHolder->resize(extent);
}

void TVideoScreen::freeViews()
{
    for (TView *view : ViewControls()) {
        view->SetActive(false);
        delete view;
    }
    m_viewHolder->resize(0, 0);
}

QList<TView *> TVideoScreen::ViewControls() const
{
    return m_viewHolder->findChildren<TView *>(Qt::FindDirectChildrenOnly);
}

void TVideoScreen::SetMonitorNumber(int value)
{
    if (value < 0 || value == m_monitorNumber)
        return;
    m_monitorNumber = value;
    UpdatePlacement();
}

void TVideoScreen::SetFullScreen(bool value)
{
    if (value == m_fullScreen)
        return;
    m_fullScreen = value;
    UpdatePlacement();
}

void TVideoScreen::SetWidthScreen(int value)
{
    if (value == m_widthScreen)
        return;
    m_widthScreen = value;
    UpdatePlacement();
}

void TVideoScreen::SetHeightScreen(int value)
{
    if (value == m_heightScreen)
        return;
    m_heightScreen = value;
    UpdatePlacement();
}

void TVideoScreen::SetLeftScreen(int value)
{
    if (value == m_leftScreen)
        return;
    m_leftScreen = value;
    UpdatePlacement();
}

void TVideoScreen::SetTopScreen(int value)
{
    if (value == m_topScreen)
        return;
    m_topScreen = value;
    UpdatePlacement();
}

void TVideoScreen::SetAlwaysOnTop(bool value)
{
    if (value == m_alwaysOnTop)
        return;
    m_alwaysOnTop = value;
    UpdatePlacement();
}

void TVideoScreen::SetTimerEnable(bool value)
{
    if (value == m_timerEnable)
        return;
    m_timerEnable = value;
    if (value)
        m_switchTimer->start();
    else
        m_switchTimer->stop();
}

void TVideoScreen::SetTimerInterval(int value)
{
    if (value == m_timerInterval)
        return;
    m_timerInterval = ScreenFile::BoundedTimerInterval(value);
    m_switchTimer->setInterval(m_timerInterval);
}

void TVideoScreen::SetKey(int value)
{
    const bool functionKey = value >= GlobalHotKeys::kKeyF1 && value <= GlobalHotKeys::kKeyF12;
    if (value == m_key || (value != 0 && !functionKey))
        return;
    m_key = value;
    RegisterScreenHotKey();
}

void TVideoScreen::SetShift(bool value)
{
    if (value == m_shift)
        return;
    m_shift = value;
    RegisterScreenHotKey();
}

void TVideoScreen::SetCtrl(bool value)
{
    if (value == m_ctrl)
        return;
    m_ctrl = value;
    RegisterScreenHotKey();
}

void TVideoScreen::SetAlt(bool value)
{
    if (value == m_alt)
        return;
    m_alt = value;
    RegisterScreenHotKey();
}

void TVideoScreen::UpdatePlacement()
{
    const QList<QRect> monitors = m_monitors->Monitors();
    // A monitor that is not there (a screen saved on a machine with more of them) means the primary.
    const QRect monitor = m_monitorNumber < monitors.size()
                              ? monitors.at(m_monitorNumber)
                              : monitors.value(0, QRect(0, 0, m_widthScreen, m_heightScreen));
    Qt::WindowFlags flags = Qt::Window;
    QRect bounds;
    if (m_fullScreen) {
        flags |= Qt::FramelessWindowHint;
        bounds = monitor;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                 | Qt::WindowCloseButtonHint;
        if (!m_fixedSize)
            flags |= Qt::WindowMaximizeButtonHint;
        bounds = QRect(boundedPosition(qint64(monitor.left()) + m_leftScreen), boundedPosition(qint64(monitor.top()) + m_topScreen),
                       boundedSize(m_widthScreen), boundedSize(m_heightScreen));
    }
    if (m_alwaysOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    if (flags != windowFlags()) {
        // The window system takes new flags only when the window is shown again.
        const bool wasVisible = isVisible();
        setWindowFlags(flags);
        if (wasVisible)
            show();
    }
    if (!m_fullScreen && m_fixedSize) {
        setFixedSize(bounds.size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    setGeometry(bounds);
}

void TVideoScreen::RegisterScreenHotKey()
{
    if (!m_hotKeys)
        return;
    m_hotKeys->Unregister(this, kScreenHotKeyId);
    // Only a screen that shows its views holds a key: the configurator's screens never take one.
    if (!m_active || m_key < GlobalHotKeys::kKeyF1 || m_key > GlobalHotKeys::kKeyF12)
        return;
    int modifiers = 0;
    if (m_alt)
        modifiers |= GlobalHotKeys::Alt;
    if (m_ctrl)
        modifiers |= GlobalHotKeys::Ctrl;
    if (m_shift)
        modifiers |= GlobalHotKeys::Shift;
    // A refusal (another program or screen holds the combination) leaves the screen without its key.
    m_hotKeys->Register(this, kScreenHotKeyId, m_key, modifiers);
}

void TVideoScreen::hotKeyActivated(const QObject *owner, int id)
{
    if (owner != this || id != kScreenHotKeyId)
        return;
    if (isVisible()) {
        close();
        return;
    }
    ShowScreen();
    ForceForegroundWindow(windowHandle());
}

void TVideoScreen::ShowScreen()
{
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
    const auto shown = std::find_if(views.begin(), views.end(), [](const TView *view) { return !view->isHidden(); });
    if (shown == views.end())
        return;
    const auto next = std::next(shown) == views.end() ? views.begin() : std::next(shown);
    (*shown)->hide();
    (*next)->show();
}

bool TVideoScreen::LoadFromFile(const QString &path)
{
    ScreenFile::Content content;
    if (!ScreenFile::Read(path, &content))
        return false;
    SetScreenName(content.screenName);
    SetMonitorNumber(content.monitorNumber);
    m_fullScreen = content.fullScreen;
    m_widthScreen = content.widthScreen;
    m_heightScreen = content.heightScreen;
    m_leftScreen = content.leftScreen;
    m_topScreen = content.topScreen;
    m_showOnStartUp = content.showOnStartUp;
    m_fixedSize = content.fixedSize;
    m_alwaysOnTop = content.alwaysOnTop;
    m_timerEnable = content.timerEnable;
    SetTimerInterval(content.timerInterval);
    m_enableZoom = content.enableZoom;
    m_enterSwitchViews = content.enterSwitchViews;
    m_spaceEnableAutoSwitchViews = content.spaceEnableAutoSwitchViews;
    m_key = content.key;
    m_shift = content.shift;
    m_alt = content.alt;
    m_ctrl = content.ctrl;
    m_views += content.views;
    return true;
}

bool TVideoScreen::SaveToFile(const QString &path) const
{
    ScreenFile::Content content;
    content.screenName = m_screenName;
    content.monitorNumber = m_monitorNumber;
    content.fullScreen = m_fullScreen;
    content.widthScreen = m_widthScreen;
    content.heightScreen = m_heightScreen;
    content.leftScreen = m_leftScreen;
    content.topScreen = m_topScreen;
    content.showOnStartUp = m_showOnStartUp;
    content.fixedSize = m_fixedSize;
    content.alwaysOnTop = m_alwaysOnTop;
    content.timerEnable = m_timerEnable;
    content.timerInterval = m_timerInterval;
    content.enableZoom = m_enableZoom;
    content.enterSwitchViews = m_enterSwitchViews;
    content.spaceEnableAutoSwitchViews = m_spaceEnableAutoSwitchViews;
    content.key = m_key;
    content.shift = m_shift;
    content.ctrl = m_ctrl;
    content.alt = m_alt;
    content.views = m_views;
    return ScreenFile::Write(path, content);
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
    } else if (key == Qt::Key_Space && m_spaceEnableAutoSwitchViews) {
        if (m_switchTimer->isActive())
            m_switchTimer->stop();
        else
            m_switchTimer->start();
    }
}
