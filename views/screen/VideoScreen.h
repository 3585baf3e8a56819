#pragma once

#include "screen/ScreenFile.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class GlobalHotKeys;
class MonitorList;
class QScrollArea;
class QTimer;
class TView;

// A screen: a top-level window of its own (its own taskbar entry) that shows the views of one screen
// file on one monitor, one view at a time, covering the monitor or as a window of a given size and
// offset. The views switch by a timer and by Enter; Space starts and stops the timer; a system-wide hot
// key hides the screen and brings it back to the front. The station shows screens; the configurator
// only reads and writes their files through them.
class TVideoScreen : public QWidget
{
    Q_OBJECT

public:
    // The identifier the screen's hot key is registered under.
    static constexpr int kScreenHotKeyId = 100;

    // Monitors and hot keys come from the window system unless given (tests give fakes).
    explicit TVideoScreen(MonitorList *monitors = nullptr, GlobalHotKeys *hotKeys = nullptr);
    ~TVideoScreen() override;

    // Name and window caption.
    const QString &ScreenName() const { return m_settings.screenName; }
    void SetScreenName(const QString &value);

    // Views made and live. Switching on makes one view per name, the first shown; switching off frees
    // them. Either way the window is placed again, the hot key registered again and the timer set.
    bool Active() const { return m_active; }
    void SetActive(bool value);

    // Any number from 0 is kept (negative ones are ignored); while no such monitor exists the screen
    // is placed on the primary one.
    int MonitorNumber() const { return m_settings.monitorNumber; }
    void SetMonitorNumber(int value);
    bool FullScreen() const { return m_settings.fullScreen; }
    void SetFullScreen(bool value);
    int WidthScreen() const { return m_settings.widthScreen; }
    void SetWidthScreen(int value);
    int HeightScreen() const { return m_settings.heightScreen; }
    void SetHeightScreen(int value);
    // Offsets from the monitor's left and top edges.
    int LeftScreen() const { return m_settings.leftScreen; }
    void SetLeftScreen(int value);
    int TopScreen() const { return m_settings.topScreen; }
    void SetTopScreen(int value);
    bool AlwaysOnTop() const { return m_settings.alwaysOnTop; }
    void SetAlwaysOnTop(bool value);
    // A fixed-size window without maximise button instead of a sizeable frame (not full screen).
    bool FixedSize() const { return m_settings.fixedSize; }
    void SetFixedSize(bool value) { m_settings.fixedSize = value; }
    // The station shows the screen when it starts.
    bool ShowOnStartUp() const { return m_settings.showOnStartUp; }
    void SetShowOnStartUp(bool value) { m_settings.showOnStartUp = value; }

    bool TimerEnable() const { return m_settings.timerEnable; }
    void SetTimerEnable(bool value);
    // Milliseconds between two switches, 10000..600000; any other value becomes 10000.
    int TimerInterval() const { return m_settings.timerInterval; }
    void SetTimerInterval(int value);

    // The hot key's virtual key: 0 for none, 112..123 for F1..F12. The setter ignores every other
    // value; a file may hold any, which then registers nothing.
    int Key() const { return m_settings.key; }
    void SetKey(int value);
    bool Shift() const { return m_settings.shift; }
    void SetShift(bool value);
    bool Ctrl() const { return m_settings.ctrl; }
    void SetCtrl(bool value);
    bool Alt() const { return m_settings.alt; }
    void SetAlt(bool value);

    // Stored and written back; the screen always switches on Enter and a view always zooms.
    bool EnableZoom() const { return m_settings.enableZoom; }
    void SetEnableZoom(bool value) { m_settings.enableZoom = value; }
    bool EnterSwitchViews() const { return m_settings.enterSwitchViews; }
    void SetEnterSwitchViews(bool value) { m_settings.enterSwitchViews = value; }
    // Space starts and stops the switch timer.
    bool SpaceEnableAutoSwitchViews() const { return m_settings.spaceEnableAutoSwitchViews; }
    void SetSpaceEnableAutoSwitchViews(bool value) { m_settings.spaceEnableAutoSwitchViews = value; }

    // View names in showing order; each stands for cfg/Views/<name>.vw.
    const QStringList &Views() const { return m_settings.views; }
    void SetViews(const QStringList &names) { m_settings.views = names; }

    // The window's context menu (not owned); none by default.
    QMenu *PopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(QMenu *menu) { m_popupMenu = menu; }

    // Reads a screen file; false when there is none (the screen is then unchanged). The views are added
    // to those already listed. Nothing is placed, registered or started here.
    bool LoadFromFile(const QString &path);
    // Writes the screen file in one step, creating missing folders; false when that fails (the previous
    // file is then left whole).
    bool SaveToFile(const QString &path) const;

    // Hides the shown view and shows the next one, the first after the last; nothing with fewer than two.
    void NextView();
    // Shows the window where it was.
    void ShowScreen();

    // Places the window on its monitor with the frame its settings ask for.
    void UpdatePlacement();
    // Drops the hot key and, while the screen is active and has one, registers it again.
    void RegisterScreenHotKey();

    QScrollArea *ViewBox() const { return m_viewBox; }
    QTimer *SwitchTimer() const { return m_switchTimer; }
    // The live views in showing order.
    QList<TView *> ViewControls() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void hotKeyActivated(const QObject *owner, int id);
    void previewKey(int key);
    void createViews();
    void freeViews();

    MonitorList *const m_monitors;
    const QPointer<GlobalHotKeys> m_hotKeys;
    QScrollArea *m_viewBox;
    QWidget *m_viewHolder;
    QTimer *m_switchTimer;
    QPointer<QMenu> m_popupMenu;

    // The values a screen file holds.
    ScreenFile::Content m_settings;
    bool m_active = false;
};
