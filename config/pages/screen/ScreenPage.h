#pragma once

#include "pages/FilePage.h"
#include "pages/screen/ViewLists.h"

#include <QListWidget>

#include <array>
#include <functional>

class MonitorList;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QTabWidget;

// A view list of the screen page: several views selected at once, dragged to the other list, Space
// moves the selected ones over. What a drop or Space does is the page's.
class TViewListBox final : public QListWidget
{
    Q_OBJECT

public:
    explicit TViewListBox(QWidget *parent = nullptr);

    // Whether a drag from `source` may drop here; what a drop at a point does; what Space does.
    std::function<bool(QObject *source)> AcceptsDragFrom;
    std::function<void(QObject *source, const QPoint &at)> Dropped;
    std::function<void()> SpacePressed;

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The screen page: the views a screen shows (moved between the list of all views and the screen's own),
// its switch timer, its monitor and place, its hot key and its switches. It reads the screen file when
// shown and writes it on "Сохранить"; it keeps no changed mark.
class TfrmScreenProp final : public TFilePage
{
    Q_OBJECT

public:
    static constexpr int kMonitorButtons = 8;
    static constexpr int kTopBarHeight = 41;
    // The key list's first entry: no hot key.
    static constexpr int kNoKeyIndex = 0;

    // The monitors come from `monitors` (the window system's when null).
    explicit TfrmScreenProp(MonitorList *monitors, QWidget *parent = nullptr);
    ~TfrmScreenProp() override;

    // The monitors of the page host (the configurator's main window) when there is one.
    static MonitorList *HostMonitors(const QWidget *parent);
    // The status pictures of a present and an absent monitor.
    static QPixmap MonitorPicture(bool present);

    TViewListBox *AllViews() const { return m_lstbxAllViews; }
    TViewListBox *ScreenViews() const { return m_lstbxScreenViews; }
    ViewLists::Entries Entries(const QListWidget *list) const;

    // A fresh enumeration of the monitors into the eight radio buttons.
    void UpdateMonitorsList();
    // Every view file's name into "Все виды:".
    void UpdateViewList();
    void UpdateButtonsStatus();
    // Moves the selected or all views of `source` to the other list.
    void MoveSelected(QListWidget *source);
    void MoveAll(QListWidget *source);
    // Drag and drop between the lists: only from the other list; the drop inserts at the entry under
    // `at` (a point of the target's viewport), or at the end below the last entry.
    bool ListDragOver(const QListWidget *target, const QObject *source) const;
    void ListDragDrop(QListWidget *target, QObject *source, const QPoint &at);

    // "Сохранить": true when the file was written. A field that is no whole number, or a failed
    // write, is reported.
    bool btbtnSaveClick();

    void DisplayChanged() override;

protected:
    void Load() override;

private:
    QWidget *buildViewsTab();
    QWidget *buildPositionTab();
    QWidget *buildKeysTab();
    QWidget *buildPropertiesTab();
    void setEntries(QListWidget *list, const ViewLists::Entries &entries);
    // Moves entries from the source to the other list; `move` answers the source row to select (-1: none).
    void moveFrom(QListWidget *source, const std::function<int(ViewLists::Entries &, ViewLists::Entries &)> &move);
    QListWidget *otherList(const QObject *list) const;

    MonitorList *m_monitors;
    QPushButton *m_btbtnSave;
    QTabWidget *m_pgctrlScreenProp;
    TViewListBox *m_lstbxAllViews;
    TViewListBox *m_lstbxScreenViews;
    QPushButton *m_btbtnRemoveView;
    QPushButton *m_btbtnRemoveAllViews;
    QPushButton *m_btbtnAddView;
    QPushButton *m_btbtnAddAllViews;
    QCheckBox *m_chkbxTimerEnable;
    QScrollBar *m_scrlbrTimerInterval;
    QLabel *m_lblTimerInterval;
    QButtonGroup *m_monitorGroup;
    std::array<QRadioButton *, kMonitorButtons> m_rdbtnMonitor{};
    std::array<QLabel *, kMonitorButtons> m_imgMonitor{};
    QCheckBox *m_chkbxFullScreen;
    QCheckBox *m_chkbxFixedSize;
    QCheckBox *m_chkbxAlwaysOnTop;
    QLineEdit *m_edtLeft;
    QLineEdit *m_edtTop;
    QLineEdit *m_edtWidth;
    QLineEdit *m_edtHeight;
    QComboBox *m_cmbxKey;
    QCheckBox *m_chkbxCtrl;
    QCheckBox *m_chkbxShift;
    QCheckBox *m_chkbxAlt;
    QCheckBox *m_chkbxShowOnStartUp;
    QCheckBox *m_chkbxEnterSwitchViews;
    QCheckBox *m_chkbxSpaceEnableAutoSwitchViews;
};
