#pragma once

#include "IndexRebuild.h"
#include "TitlesSettingsForm.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QMimeData;
class QPrinter;
class QRadioButton;
class QScrollBar;
class QStatusBar;
class QToolBar;
class TfrmAviExport;
class TfrmIndex;
class TMJpegPlayer;
class TSettingsManager;
class TSingleRun;

// How the program sets up its main window; tests leave out what reaches beyond the window.
struct MainFormOptions
{
    // The program's settings; SettingsManager() when null.
    TSettingsManager *settings = nullptr;
    // The single-instance guard the window registers with, so a second start hands its file over.
    TSingleRun *singleRun = nullptr;
    // The first command-line argument: opened at once when not empty.
    QString firstArgument;
    // Registers the file types for the user (the program does at every start).
    bool registerFileTypes = false;
    // The program's own path for the file types; the running program's when empty.
    QString programPath;
    // Passed to every index rebuild (tests slow it down).
    IndexRebuild::Options rebuild;
    // Tests: run in place of the modal loops of the titles and export dialogs.
    TitlesDialogRun titlesDialogRun;
    std::function<void(TfrmAviExport &dialog)> exportDialogRun;
};

// The player's main window "Reelwatcher": the player control on the picture panel, the times of the
// scene and of the shown frame, the frame counter, the position bar, the six speeds, the status bar
// (file size, frame size), and every action in menus, toolbar and the picture's pop-up menu. Scenes
// are opened by the open dialog, by dropping files, from the command line and from a second start;
// a missing index can be rebuilt.
//
// While an index is rebuilt or a video exported, nothing else reaches the window: actions do nothing,
// and the last file dropped or handed over meanwhile is opened afterwards. Closing the window then ends
// the rebuild or drops the unfinished video first.
class TfrmMainForm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfrmMainForm(MainFormOptions options = {});
    ~TfrmMainForm() override;

    // Opens a scene by either of its files (see the class comment for the messages on the way).
    Q_INVOKABLE void OpenFile(const QString &fileName);
    // The control's progress: scroll bar, counter "[n/N] p%", the frame's time and size.
    void Progress(int progress, int framesCount);
    // Files dropped on the window: the first local one is opened. True when there was one.
    bool DropFiles(const QMimeData *data);

    TMJpegPlayer *Player() const { return m_player; }
    bool IsBusy() const { return m_busy > 0; }
    // The rebuild window while an index is rebuilt.
    TfrmIndex *IndexWindow() const;
    // The status bar's two panels: the file size and the frame size.
    QLabel *StatusPanel(int index) const;

    QAction *AOpen, *ACloseFile, *APlay, *APlayBack, *AStop, *ARepeat, *AShowMotion, *ASave, *ACopyToClipboard,
        *AExport, *APrintSetup, *APrint, *AExit, *AFlipHorizontal, *AFlipVertical, *ARotate0, *ARotate90,
        *ARotate180, *ARotate270, *ATitlesSettings, *AHelp, *AGoSite, *AAbout;

    QFrame *pnlScreen;
    QLabel *lblTime;
    QLabel *lblStart;
    QLabel *lblEnd;
    QLabel *lblProgress;
    QScrollBar *scrlbrProgress;
    QStatusBar *stbrMain;
    QToolBar *tbMain;
    QMenu *pmScreen;
    QList<QRadioButton *> SpeedButtons;

    // The speeds of the six buttons.
    static constexpr double kSpeeds[] = {0.5, 1, 2, 4, 8, 16};

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QAction *makeAction(const char *name, const QString &caption, const QKeySequence &shortcut, bool enabled,
                        const QString &hint, std::function<void()> handler);
    void buildActions();
    void buildMenus();
    void buildPanels();
    void setSceneActions(bool enabled);
    void setTitle(const QString &title);
    void closeScene();
    void saveFrame();
    void printFrame();
    // The printer, made at the first use; none (and the message) when nothing can be printed on.
    QPrinter *printer();
    void printSetup();
    void exportAvi();
    void titlesSettings();
    void help();
    void openDialog();
    void rebuildIndex(const QString &dataFileName);
    void enterBusy();
    void leaveBusy();
    void error(const QString &text, const QString &caption);

    MainFormOptions m_options;
    TSettingsManager &m_settings;
    TMJpegPlayer *m_player = nullptr;
    QLabel *m_panels[2] = {};
    std::unique_ptr<QPrinter> m_printer;
    int m_busy = 0;
    bool m_closing = false;
    QString m_pendingOpen;
    QPointer<TfrmIndex> m_indexWindow;
    QPointer<TfrmAviExport> m_exportDialog;
};
