/*
 * Builds the player's main window around one TMJpegPlayer and turns menu, tool bar, position bar,
 * drop and command-line requests into calls on it. Control runs from a QAction or event to a
 * handler and on to the player; the player answers through OnProgress, and Progress brings the
 * bar, the labels and the status panels up to date. OpenFile is the one way in for a scene,
 * whatever named the file. The counter m_busy covers an index rebuild and an AVI export: while it
 * is above 0 actions do nothing, a file to open is put aside in m_pendingOpen, and closing the
 * window first ends the work under way.
 */
#include "MainForm.h"

#include "AboutBox.h"
#include "AviExportForm.h"
#include "CaptionRoom.h"
#include "DelphiFormat.h"
#include "DropFiles.h"
#include "ExeDir.h"
#include "FileDialog.h"
#include "FileTypes.h"
#include "IndexForm.h"
#include "image/CamImage.h"
#include "InstallSettings.h"
#include "MessageBox.h"
#include "MJpegPlayer.h"
#include "NewFile.h"
#include "Opener.h"
#include "PlayerTexts.h"
#include "PrinterAccess.h"
#include "PrintLayout.h"
#include "SceneReader.h"
#include "SettingsManager.h"
#include "SingleRun.h"
#include "util/FilesUtils.h"
#include "VistaFuncs.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The size the window starts with. The constructor applies it before centring the window, since
// the centring uses half of the current size.
constexpr int kClientWidth = 330;
constexpr int kClientHeight = 404;

// The scene's file extension as the program accepts it: exactly ".dat" or ".idx".
bool hasSceneExtension(const QString &fileName)
{
    // Only the last path component is searched, so a dot in a directory name does not count:
    // "/a.dat/scene" gives "scene" and is refused. Without a slash lastIndexOf gives -1 and mid(0)
    // keeps the whole name. The comparison is case-sensitive, so "scene.DAT" is refused, as is
    // "scene.dat.bak", whose extension is ".bak".
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QStringView extension = QStringView(name).mid(dot);
    return extension == QLatin1String(".dat") || extension == QLatin1String(".idx");
}

// An invalid time, which is what the player reports without a scene or for a frame of unknown
// time, becomes the closed-state text and never reaches the formatter.
QString timeText(const QString &format, const QDateTime &time)
{
    return time.isValid() ? FormatDateTime(format, time) : Text(PlayerText::ClosedTime);
}

// The position bar's look, but a left click on either side of the handle moves it there at once (as
// the middle button does everywhere) rather than a page towards it.
class SeekBarStyle final : public QProxyStyle
{
public:
    // A widget does not take ownership of a style given to setStyle, so the style is made a child
    // of its owner and is freed with it.
    explicit SeekBarStyle(QObject *owner) { setParent(owner); }

    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_ScrollBar_LeftClickAbsolutePosition)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QLabel *label(QWidget *parent, const QString &name, const QString &text, const QString &hint)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setToolTip(hint);
    return l;
}

} // namespace

// The settings are taken from m_options, because the parameter has already been moved from by
// then. Members are initialised in the order of their declaration, so m_options has to stay
// declared before m_settings.
TfrmMainForm::TfrmMainForm(MainFormOptions options)
    : m_options(std::move(options)), m_settings(m_options.settings ? *m_options.settings : SettingsManager())
{
    setObjectName(QStringLiteral("frmMainForm"));
    CaptionRoom::KeepWhole(this);
    if (m_options.singleRun)
        m_options.singleRun->Register(this);
    if (m_options.registerFileTypes) {
        const QString program = m_options.programPath.isEmpty() ? QCoreApplication::applicationFilePath()
                                                                : m_options.programPath;
        FileTypes::Register(program);
    }
    SetIconTitleFont(this);
    setWindowTitle(Text(PlayerText::MainCaption));
    // The order matters: buildMenus puts the finished actions into the menus and connects to
    // m_player, which buildPanels creates. The action handlers use m_player too, but only once
    // they are triggered.
    buildActions();
    buildPanels();
    buildMenus();

    // The title settings and the OnProgress connection are in place before a file from the command
    // line is opened, so its first frame already gets the right titles and reaches the labels.
    m_player->SetShowTitles(m_settings.ShowTitles);
    m_player->SetTitlesFont(m_settings.TitlesFont);
    m_player->SetTitlesRect(m_settings.TitlesRect);
    connect(m_player, &TMJpegPlayer::OnProgress, this, [this](TMJpegPlayer *, int n, int count) { Progress(n, count); });
    setAcceptDrops(true);

    resize(kClientWidth, kClientHeight);
    // The window's middle is put on the middle of the usable screen area. With a size of 330 x 404
    // rect().center() is (164, 201), so a screen centre of (960, 540) places the window at (796,
    // 339). Without a primary screen the position is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Last, since OpenFile needs the player, the labels and the actions. It can show a message or
    // ask its question while the constructor is still running.
    if (!m_options.firstArgument.isEmpty())
        OpenFile(m_options.firstArgument);
}

TfrmMainForm::~TfrmMainForm()
{
    // Takes back the registration made in the constructor before the pointer to this window
    // becomes invalid.
    if (m_options.singleRun)
        m_options.singleRun->Unregister();
}

// Creates an action owned by the window. An empty hint falls back to the caption, for the tool tip
// and the status line alike.
QAction *TfrmMainForm::makeAction(const char *name, const QString &caption, const QKeySequence &shortcut, bool enabled,
                                  const QString &hint, std::function<void()> handler)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(shortcut);
    action->setEnabled(enabled);
    action->setToolTip(hint.isEmpty() ? caption : hint);
    action->setStatusTip(hint.isEmpty() ? caption : hint);
    // The busy test is made when the action is triggered, so the actions keep their enabled look
    // during a rebuild or an export but their handlers are not run. That includes AExit; the
    // window's own close button still gets through to closeEvent.
    connect(action, &QAction::triggered, this, [this, handler = std::move(handler)] {
        if (m_busy == 0)
            handler();
    });
    // The window holds the action as well, so its shortcut does not depend on the action being in
    // a menu or the tool bar.
    addAction(action);
    return action;
}

// Actions that need a scene start disabled and are switched by setSceneActions. Handlers read
// checkable actions through the members at trigger time, since a member is assigned only after
// makeAction has returned.
void TfrmMainForm::buildActions()
{
    const QKeySequence none;
    AOpen = makeAction("AOpen", QStringLiteral("Открыть файл"), QKeySequence(Qt::CTRL | Qt::Key_O), true, {},
                       [this] { openDialog(); });
    ACloseFile = makeAction("ACloseFile", QStringLiteral("Закрыть"), QKeySequence(Qt::CTRL | Qt::Key_X), true, {},
                            [this] { closeScene(); });
    APlay = makeAction("APlay", QStringLiteral("Воспроизведение вперед"), QKeySequence(Qt::CTRL | Qt::Key_F), false,
                       QStringLiteral("Начать воспроизведение"), [this] {
                           // Only the sign of the speed changes: a Step of -4 becomes 4. Play does
                           // nothing while a thread exists, but SetStep passes the new speed to
                           // that thread, so this also turns round a playback that is running
                           // backwards.
                           m_player->SetStep(qAbs(m_player->Step()));
                           m_player->Play();
                       });
    APlayBack = makeAction("APlayBack", QStringLiteral("Воспроизведение назад"), QKeySequence(Qt::CTRL | Qt::Key_B),
                           false, {}, [this] {
                               // The counterpart of APlay: the speed keeps its size and becomes
                               // negative, also for a playback already under way.
                               m_player->SetStep(-qAbs(m_player->Step()));
                               m_player->Play();
                           });
    AStop = makeAction("AStop", QStringLiteral("Стоп"), QKeySequence(Qt::CTRL | Qt::Key_Q), false,
                       QStringLiteral("Остановить воспроизведение"), [this] { m_player->Stop(); });
    // Qt changes the check mark before it emits triggered, so isChecked() is already the new state
    // here and in the other checkable actions.
    ARepeat = makeAction("ARepeat", QStringLiteral("Повторять"), QKeySequence(Qt::CTRL | Qt::Key_R), false, {},
                         [this] { m_player->SetRepeatAfterPlay(ARepeat->isChecked()); });
    ARepeat->setCheckable(true);
    AShowMotion = makeAction("AShowMotion", QStringLiteral("Детектор движения"), QKeySequence(Qt::CTRL | Qt::Key_M),
                             false, {}, [this] { m_player->SetShowMotion(AShowMotion->isChecked()); });
    AShowMotion->setCheckable(true);
    ASave = makeAction("ASave", QStringLiteral("Сохранить изображение"), QKeySequence(Qt::CTRL | Qt::Key_S), false, {},
                       [this] { saveFrame(); });
    ACopyToClipboard = makeAction("ACopyToClipboard", QStringLiteral("Копировать"), QKeySequence(Qt::CTRL | Qt::Key_C),
                                  false, QStringLiteral("Копировать в буфер обмена"),
                                  [this] { m_player->Bitmap()->CopyToClipboard(); });
    AExport = makeAction("AExport", QStringLiteral("Экспорт в AVI ..."), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_R),
                         false, QStringLiteral("Сохранить в AVI"), [this] { exportAvi(); });
    APrintSetup = makeAction("APrintSetup", QStringLiteral("Настройка печати"), none, false, {}, [this] { printSetup(); });
    APrint = makeAction("APrint", QStringLiteral("Печать"), QKeySequence(Qt::CTRL | Qt::Key_P), false, {},
                        [this] { printFrame(); });
    AExit = makeAction("AExit", QStringLiteral("Выход"), QKeySequence(Qt::ALT | Qt::Key_X), true, {}, [this] { close(); });
    AFlipHorizontal = makeAction("AFlipHorizontal", QStringLiteral("Отразить по горизонтали"), none, true, {}, [this] {
        // The player's setter only stores the flag. Without the update() the picture would stay as
        // it is until something else repaints it, such as the next frame.
        m_player->SetFlipHorizontal(AFlipHorizontal->isChecked());
        m_player->update();
    });
    AFlipHorizontal->setCheckable(true);
    AFlipVertical = makeAction("AFlipVertical", QStringLiteral("Отразить по вертикали"), none, true, {}, [this] {
        m_player->SetFlipVertical(AFlipVertical->isChecked());
        m_player->update();
    });
    AFlipVertical->setCheckable(true);
    // Makes one handler per angle. The angle is captured by value because the handlers outlive
    // this function.
    const auto rotate = [this](int angle) {
        return [this, angle] {
            m_player->SetRotateAngle(angle);
            m_player->update();
        };
    };
    ARotate0 = makeAction("ARotate0", QStringLiteral("Исходное положение"), none, true, {}, rotate(0));
    ARotate90 = makeAction("ARotate90", QStringLiteral("Повернуть на 90 гр."), none, true, {}, rotate(90));
    ARotate180 = makeAction("ARotate180", QStringLiteral("Повернуть на 180 гр."), none, true, {}, rotate(180));
    ARotate270 = makeAction("ARotate270", QStringLiteral("Повернуть на 270 гр."), none, true, {}, rotate(270));
    // An action group is exclusive by default, so checking one angle unchecks the others.
    auto *rotations = new QActionGroup(this);
    for (QAction *action : {ARotate0, ARotate90, ARotate180, ARotate270}) {
        action->setCheckable(true);
        rotations->addAction(action);
    }
    // Agrees with the player's initial angle of 0. setChecked does not emit triggered, so no
    // handler runs here.
    ARotate0->setChecked(true);
    ATitlesSettings = makeAction("ATitlesSettings", QStringLiteral("Настройки титров..."), none, true, {},
                                 [this] { titlesSettings(); });
    AHelp = makeAction("AHelp", QStringLiteral("Помощь..."), QKeySequence(Qt::Key_F1), true, {}, [this] { help(); });
    AGoSite = makeAction("AGoSite", QStringLiteral("Сайт программы..."), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S),
                         true, {}, [] { Opener::current().OpenAddress(InstallSettings::productSiteAddress()); });
    AAbout = makeAction("AAbout", QStringLiteral("О Программе..."), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A), true,
                        {}, [] { ShowAboutBox(); });
}

// The same QAction objects go into the menus, the tool bar and the picture's popup menu, so
// enabling or checking an action once changes it in all of these places.
void TfrmMainForm::buildMenus()
{
    QMenuBar *bar = menuBar();
    QMenu *file = bar->addMenu(QStringLiteral("Файл"));
    file->setObjectName(QStringLiteral("mnFile"));
    file->addActions({AOpen, ACloseFile});
    file->addSeparator();
    file->addActions({ASave, AExport});
    file->addSeparator();
    file->addActions({APrintSetup, APrint});
    file->addSeparator();
    file->addAction(AExit);
    QMenu *edit = bar->addMenu(QStringLiteral("Правка"));
    edit->setObjectName(QStringLiteral("mnEdit"));
    edit->addAction(ACopyToClipboard);
    QMenu *play = bar->addMenu(QStringLiteral("Воспроизведение"));
    play->setObjectName(QStringLiteral("mnPlay"));
    play->addActions({APlay, APlayBack, AStop, ARepeat});
    QMenu *view = bar->addMenu(QStringLiteral("Вид"));
    view->setObjectName(QStringLiteral("mnView"));
    view->addAction(AShowMotion);
    QMenu *flip = view->addMenu(QStringLiteral("Отразить"));
    flip->setObjectName(QStringLiteral("mnFlip"));
    flip->addActions({AFlipHorizontal, AFlipVertical});
    QMenu *turn = view->addMenu(QStringLiteral("Повернуть"));
    turn->setObjectName(QStringLiteral("mnRotate"));
    turn->addActions({ARotate0, ARotate90, ARotate180, ARotate270});
    view->addAction(ATitlesSettings);
    QMenu *helpMenu = bar->addMenu(QStringLiteral("Справка"));
    helpMenu->setObjectName(QStringLiteral("mnHelp"));
    helpMenu->addActions({AHelp, AGoSite, AAbout});

    tbMain = addToolBar(QStringLiteral("tbMain"));
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);
    tbMain->addAction(AOpen);
    tbMain->addSeparator();
    tbMain->addActions({APlayBack, AStop, APlay});
    tbMain->addSeparator();
    tbMain->addActions({ARepeat, AShowMotion, ASave, ACopyToClipboard, AExport, APrint});

    pmScreen = new QMenu(this);
    pmScreen->setObjectName(QStringLiteral("pmScreen"));
    pmScreen->addActions({APlay, APlayBack, AStop, ARepeat, AShowMotion});
    // With this policy the player emits a signal for a right click instead of handling it. The
    // position comes in the player's own coordinates, while popup wants screen coordinates, hence
    // the mapping.
    m_player->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_player, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmScreen->popup(m_player->mapToGlobal(at)); });
}

// Creates the player and the controls around it. The objects are children of the window or of its
// panels, so Qt frees them and the members are plain pointers to them.
void TfrmMainForm::buildPanels()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlMain"));
    pnlScreen = new QFrame(central);
    pnlScreen->setObjectName(QStringLiteral("pnlScreen"));
    pnlScreen->setFrameShape(QFrame::StyledPanel);
    // The layout cannot squeeze the screen panel below the player's default size of 320 x 240.
    pnlScreen->setMinimumSize(TMJpegPlayer::kDefaultWidth, TMJpegPlayer::kDefaultHeight);
    m_player = new TMJpegPlayer(pnlScreen);
    m_player->setObjectName(QStringLiteral("Player"));
    auto *screenLayout = new QVBoxLayout(pnlScreen);
    screenLayout->setContentsMargins(0, 0, 0, 0);
    screenLayout->addWidget(m_player);

    const QString startTime = Text(PlayerText::StartTime);
    lblStart = label(central, QStringLiteral("lblStart"), startTime, QStringLiteral("Время начала записи"));
    lblEnd = label(central, QStringLiteral("lblEnd"), startTime, QStringLiteral("Время окончания записи"));
    lblTime = label(central, QStringLiteral("lblTime"), startTime, QStringLiteral("Дата и время записи текущего кадра"));
    lblProgress = label(central, QStringLiteral("lblProgress"), Text(PlayerText::StartProgress),
                        QStringLiteral("Номер текущего кадра / Всего кадров"));
    scrlbrProgress = new QScrollBar(Qt::Horizontal, central);
    scrlbrProgress->setObjectName(QStringLiteral("scrlbrProgress"));
    scrlbrProgress->setToolTip(QStringLiteral("Шкала воспроизведения"));
    // Enabled while a scene is open. It seeks as the bar of any player does: a click puts the position
    // where it points, a drag follows the mouse, the keys step while the bar has the focus; also during
    // playback, which goes on from there.
    scrlbrProgress->setEnabled(false);
    scrlbrProgress->setRange(0, 0);
    scrlbrProgress->setFocusPolicy(Qt::StrongFocus);
    // Right and Page Up go forwards, as the bar runs from the first frame at the left to the last.
    scrlbrProgress->setInvertedControls(false);
    scrlbrProgress->setStyle(new SeekBarStyle(scrlbrProgress));
    // actionTriggered comes from the user's moves, when sliderPosition() is already the new place
    // but value() is still the old one. Progress moves the handle through setValue, which does not
    // emit it, so a frame being shown never causes a seek. With valueChanged instead, each played
    // frame would seek.
    connect(scrlbrProgress, &QAbstractSlider::actionTriggered, this,
            [this](int) { m_player->Seek(scrlbrProgress->sliderPosition()); });

    auto *speeds = new QHBoxLayout;
    const QStringList captions = {QStringLiteral("x 0,5"), QStringLiteral("x 1"), QStringLiteral("x 2"),
                                  QStringLiteral("x 4"), QStringLiteral("x 8"), QStringLiteral("x 16")};
    const QStringList hints = {QStringLiteral("0.5"), QStringLiteral("1"), QStringLiteral("2"),
                               QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QRadioButton(captions[i], central);
        button->setObjectName(QStringLiteral("rbtnSpeed%1").arg(i));
        button->setToolTip(QStringLiteral("Скорость воспроизведения ") + hints[i]);
        // captions, hints and kSpeeds are read with the same index, so an entry added to or moved
        // in one of them has to be added or moved in the others.
        const double speed = kSpeeds[i];
        // A change of speed keeps the direction: with a Step of -1 a click on "x 4" sets -4.
        connect(button, &QRadioButton::clicked, this, [this, speed] {
            m_player->SetStep(m_player->Step() < 0 ? -speed : speed);
        });
        speeds->addWidget(button);
        SpeedButtons << button;
    }
    // "x 1" matches the player's initial Step of 1.0. The handlers listen to clicked, which
    // setChecked does not emit, so the player is not called.
    SpeedButtons[1]->setChecked(true);

    auto *times = new QGridLayout;
    times->addWidget(lblStart, 0, 0);
    times->addWidget(lblEnd, 0, 1, Qt::AlignRight);
    times->addWidget(lblTime, 1, 0);
    times->addWidget(lblProgress, 1, 1, Qt::AlignRight);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 0);
    // The stretch of 1 gives the picture the height gained when the window grows; the rows below
    // keep theirs.
    layout->addWidget(pnlScreen, 1);
    layout->addLayout(times);
    layout->addWidget(scrlbrProgress);
    layout->addLayout(speeds);
    setCentralWidget(central);

    stbrMain = statusBar();
    stbrMain->setObjectName(QStringLiteral("stbrMain"));
    stbrMain->setSizeGripEnabled(false);
    const int widths[] = {150, 50};
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new QLabel(stbrMain);
        m_panels[i]->setObjectName(QStringLiteral("stbrMainPanel%1").arg(i));
        // At least the panel's width, and wider for a text it cannot hold ("1920x1080").
        m_panels[i]->setMinimumWidth(widths[i]);
        stbrMain->addWidget(m_panels[i]);
    }
}

// Points at a window on the stack of rebuildIndex while a rebuild runs, so a caller must not keep
// it beyond that.
TfrmIndex *TfrmMainForm::IndexWindow() const
{
    return m_indexWindow;
}

// Panel 0 shows the data file's size and panel 1 the picture's dimensions; any other index gives
// null.
QLabel *TfrmMainForm::StatusPanel(int index) const
{
    return index >= 0 && index < 2 ? m_panels[index] : nullptr;
}

// Called with true once a scene has been opened and with false when it is closed. ACloseFile is
// not in the list and stays enabled.
void TfrmMainForm::setSceneActions(bool enabled)
{
    for (QAction *action : {APlay, APlayBack, AStop, ARepeat, AShowMotion, ASave, ACopyToClipboard, AExport, APrint,
                            APrintSetup})
        action->setEnabled(enabled);
}

void TfrmMainForm::setTitle(const QString &title)
{
    setWindowTitle(title);
    // The program's title (the caption of its plain messages) follows the scene. It is kept as the
    // application's name: a display name would be appended to the caption of every window.
    QCoreApplication::setApplicationName(title);
}

void TfrmMainForm::error(const QString &text, const QString &caption)
{
    MessageBox::Show(this, text, caption, MessageBox::Icon::Error, MessageBox::Buttons::Ok);
}

// A counter rather than a flag, so that pieces of work can nest. Each call needs its leaveBusy, or
// the actions and OpenFile would stay blocked.
void TfrmMainForm::enterBusy()
{
    ++m_busy;
}

// Only the call that brings the counter to 0 goes on to the waiting file: from 2 to 1 nothing
// happens. Once closing has begun the waiting file is not opened.
void TfrmMainForm::leaveBusy()
{
    if (--m_busy > 0 || m_closing || m_pendingOpen.isEmpty())
        return;
    // The last file that arrived meanwhile, once the current work has been wound up.
    const QString next = std::exchange(m_pendingOpen, QString());
    // Queued, because a rebuild is started from inside OpenFile: the running call finishes its own
    // scene first, and the waiting file is opened from the event loop after it. The method is
    // found by its name, so renaming OpenFile means changing this string too.
    QMetaObject::invokeMethod(this, "OpenFile", Qt::QueuedConnection, Q_ARG(QString, next));
}

// Checks the extension, then the index, then the data file, and only then lets the player replace
// its scene. The labels, the title and the actions change after the player has succeeded, so each
// early return leaves the window showing the scene it had.
void TfrmMainForm::OpenFile(const QString &fileName)
{
    if (m_busy > 0) {
        // Only one name is kept: of several files arriving during the work, the last one wins.
        m_pendingOpen = fileName;
        return;
    }
    if (m_closing)
        return;
    if (!hasSceneExtension(fileName)) {
        error(Text(PlayerText::InvalidFormat), Text(PlayerText::ErrorCaption));
        return;
    }
    const ScenePair pair = SceneFilePair(fileName);
    if (!PathTaken(pair.indexFileName)) {
        if (MessageBox::Show(this, Text(PlayerText::IndexMissing), Text(PlayerText::ErrorCaption),
                             MessageBox::Icon::Question, MessageBox::Buttons::YesNo)
            != MessageBox::Answer::Yes)
            return;
        // No result comes back. If the rebuild left no index, OpenableFrames gives 0 further down
        // and the CannotOpen message follows.
        rebuildIndex(pair.dataFileName);
        // The window may have been closed during the rebuild; no scene is opened in it then.
        if (m_closing)
            return;
    }
    if (!PathTaken(pair.dataFileName)) {
        error(Text(PlayerText::DataMissing), Text(PlayerText::ErrorCaption));
        return;
    }
    // A pair that cannot be opened leaves the open scene as it was: the control closes it only for one
    // that takes its place.
    if (TMJpegPlayer::OpenableFrames(pair.dataFileName) < 1 || !m_player->Open(pair.dataFileName)) {
        error(Text(PlayerText::CannotOpen), Text(PlayerText::ErrorCaption));
        return;
    }
    SceneRecord first, last;
    const QString recordFormat = Text(PlayerText::RecordTimeFormat);
    // Index records count from 0 while frames count from 1, so a scene of 250 frames has its start
    // time in record 0 and its end time in record 249. A record that cannot be read shows the
    // closed-state text without undoing the opening.
    lblStart->setText(m_player->ReadIndexRecord(0, &first) ? timeText(recordFormat, SceneRecordTime(first.dayNumber))
                                                           : Text(PlayerText::ClosedTime));
    lblEnd->setText(m_player->ReadIndexRecord(m_player->NumFrames() - 1, &last)
                        ? timeText(recordFormat, SceneRecordTime(last.dayNumber))
                        : Text(PlayerText::ClosedTime));
    setTitle(QFileInfo(pair.dataFileName).fileName());
    m_panels[0]->setText(Text(PlayerText::TotalSize) + FormatByteSize(QFileInfo(pair.dataFileName).size()));
    // The bar's range, the frame's time and the picture size need no setting here: Open emitted
    // OnProgress, and Progress has filled them in.
    setSceneActions(true);
    scrlbrProgress->setEnabled(true);
}

// Runs the rebuild in a window that lives on this function's stack. The busy state surrounds it,
// and m_indexWindow lets closeEvent cancel it in the meantime.
void TfrmMainForm::rebuildIndex(const QString &dataFileName)
{
    enterBusy();
    TfrmIndex window(this);
    m_indexWindow = &window;
    window.RebuildIndex(dataFileName, m_options.rebuild);
    // Cleared before the window goes out of scope, so closeEvent cannot reach a destroyed object.
    m_indexWindow = nullptr;
    leaveBusy();
}

// Called through OnProgress for each shown frame and each accepted change of position, and also
// when the player opens or closes a scene.
void TfrmMainForm::Progress(int progress, int framesCount)
{
    if (framesCount < 1) {
        scrlbrProgress->setRange(0, 0);
        scrlbrProgress->setValue(0);
        lblProgress->setText(Text(PlayerText::StartProgress));
    } else {
        // The range comes before the value, because setValue clamps to the range in force and a
        // longer scene would be cut to the length of the one before.
        scrlbrProgress->setRange(1, framesCount);
        // A page is a tenth of the scene: 25 frames of 250. For fewer than 10 frames the division
        // gives 0, and the lower bound makes it 1.
        scrlbrProgress->setPageStep(qMax(1, framesCount / 10));
        // The handle stays under the mouse while it is dragged; the frames shown meanwhile catch up.
        if (!scrlbrProgress->isSliderDown())
            scrlbrProgress->setValue(qBound(1, progress, framesCount));
        // Divided as double, since an integer division would give 0 up to the last frame. Frame 50
        // of 200 gives 25, shown as "[50/200] 25%".
        const qint64 percent = RoundHalfEven(double(progress) / framesCount * 100.0);
        lblProgress->setText(QStringLiteral("[%1/%2] %3%").arg(progress).arg(framesCount).arg(percent));
    }
    // The time belongs to the frame last shown. During playback a seek reports its new position at
    // once, so the time catches up when the thread hands over that frame.
    lblTime->setText(timeText(Text(PlayerText::FrameTimeFormat), m_player->LastFrameTime()));
    m_panels[1]->setText(QStringLiteral("%1x%2").arg(m_player->Bitmap()->Width()).arg(m_player->Bitmap()->Height()));
}

void TfrmMainForm::closeScene()
{
    // Close comes first: it emits OnProgress with 1 of 1, which makes Progress write "[1/1] 100%"
    // into the label. The closed-state texts below have to overwrite that.
    m_player->Close();
    const QString closed = Text(PlayerText::ClosedTime);
    lblTime->setText(closed);
    lblStart->setText(closed);
    lblEnd->setText(closed);
    lblProgress->setText(Text(PlayerText::ClosedProgress));
    setTitle(Text(PlayerText::ClosedCaption));
    setSceneActions(false);
    scrlbrProgress->setEnabled(false);
}

void TfrmMainForm::openDialog()
{
    FileDialog::Request request;
    request.owner = this;
    request.kind = FileDialog::Kind::Open;
    request.filter = Text(PlayerText::OpenFilter);
    const FileDialog::Result result = FileDialog::Show(request);
    if (result.accepted)
        OpenFile(result.fileName);
}

void TfrmMainForm::saveFrame()
{
    // Taken before the dialog opens; the suggested file name is made from it.
    const QDateTime time = m_player->LastFrameTime();
    FileDialog::Request request;
    request.owner = this;
    request.kind = FileDialog::Kind::Save;
    request.filter = Text(PlayerText::SaveFilter);
    request.defaultExtension = QStringLiteral("bmp");
    // An unknown frame time gives the class library's day 0.
    request.fileName = FormatDateTime(Text(PlayerText::SaveNameFormat),
                                      time.isValid() ? time : QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    const FileDialog::Result result = FileDialog::Show(request);
    if (!result.accepted || result.fileName.isEmpty())
        return;
    // The chosen filter decides the format, not the extension typed: filter 0 is BMP, any other is
    // JPEG.
    const bool bmp = result.filterIndex == 0;
    const QString chosen = result.fileName;
    const qsizetype slash = chosen.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    // The extension is replaced by the format's own: "/a/shot.jpg" saved as BMP becomes
    // "/a/shot.bmp". A dot before the last slash belongs to a directory, so "/a.b/shot" keeps its
    // whole name and becomes "/a.b/shot.bmp".
    const QString stem = dot > slash ? chosen.left(dot) : chosen;
    const QString target = stem + (bmp ? QStringLiteral(".bmp") : QStringLiteral(".jpg"));
    // Nothing is written through a symbolic link in the picture's place.
    const bool saved = !IsSymbolicLink(target)
        && (bmp ? m_player->Bitmap()->SaveToBitmapFile(target) : m_player->Bitmap()->SaveToJpegFile(target, 100));
    if (!saved)
        error(Text(bmp ? PlayerText::BmpSaveFailed : PlayerText::JpegSaveFailed), Text(PlayerText::ErrorCaption));
}

// Gives the shared printer, or null after telling the user that there is none, so callers just
// stop on null. The window keeps the ownership.
QPrinter *TfrmMainForm::printer()
{
    if (!PrinterAccess::current().HasPrinter()) {
        error(Text(PlayerText::NoPrinter), Text(PlayerText::ErrorCaption));
        return nullptr;
    }
    // One printer for the program's run, so the set-up chosen is the one printed with.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return m_printer.get();
}

void TfrmMainForm::printSetup()
{
    if (QPrinter *target = printer())
        PrinterAccess::current().PageSetupDialog(*target, this);
}

void TfrmMainForm::printFrame()
{
    // Stopped before the dialog, so that the frame printed is the one that was on screen when the
    // command was given.
    m_player->Stop();
    QPrinter *device = printer();
    if (!device || !PrinterAccess::current().PrintDialog(*device, this))
        return;
    // The bitmap holds the decoded frame with its titles and motion outlines. Rotation, mirroring
    // and zoom are applied only when the player paints, so they do not appear on paper.
    const QImage picture = m_player->Bitmap()->ToQImage();
    QPainter painter;
    if (picture.isNull() || !painter.begin(device)) {
        error(Text(PlayerText::NoPrinter), Text(PlayerText::ErrorCaption));
        return;
    }
    // Only the size of the printable area is used, moved to (0, 0), because the painter's origin
    // on the printer is already the corner of that area.
    const QRect page(QPoint(0, 0), device->pageLayout().paintRectPixels(device->resolution()).size());
    const QRect target = PrintTargetRect(picture.size(), device->logicalDpiX(), device->logicalDpiY(),
                                         logicalDpiX(), logicalDpiY(), page);
    painter.drawImage(target, picture);
    // Ended by hand rather than by the destructor, because only the return value tells whether the
    // print job was completed.
    if (!painter.end())
        error(Text(PlayerText::NoPrinter), Text(PlayerText::ErrorCaption));
}

void TfrmMainForm::exportAvi()
{
    FileDialog::Request request;
    request.owner = this;
    request.kind = FileDialog::Kind::Save;
    request.filter = Text(PlayerText::AviFilter);
    request.defaultExtension = QStringLiteral("avi");
    request.fileName = Text(PlayerText::AviDefaultName);
    const FileDialog::Result result = FileDialog::Show(request);
    if (!result.accepted || result.fileName.isEmpty())
        return;
    // The busy state covers the whole life of the dialog, which works on m_player: no action can
    // close or replace the scene underneath it.
    enterBusy();
    {
        TfrmAviExport dialog(m_player, this);
        // Lets closeEvent reject the dialog while it runs. The inner block destroys the dialog
        // before leaveBusy can schedule a waiting file.
        m_exportDialog = &dialog;
        dialog.SetTarget(QFileInfo(result.fileName).absoluteFilePath());
        // A function given in the options runs the dialog in place of exec().
        if (m_options.exportDialogRun)
            m_options.exportDialogRun(dialog);
        else
            dialog.exec();
        m_exportDialog = nullptr;
    }
    leaveBusy();
}

// When the settings dialog returns false, nothing is saved and the player keeps what it has.
void TfrmMainForm::titlesSettings()
{
    if (!ShowTitlesSettings(m_settings, this, m_options.titlesDialogRun))
        return;
    // The file is written with retries; one that still cannot be written is reported as the program
    // reports any failure of its own, and the settings take effect for this run all the same.
    QString failure;
    if (!m_settings.Save(&failure))
        MessageBox::Show(this, failure, QCoreApplication::applicationName(), MessageBox::Icon::Error,
                         MessageBox::Buttons::Ok);
    // These setters only store the values. Titles are drawn into the bitmap when a frame is shown,
    // so the new settings appear from the next shown frame.
    m_player->SetShowTitles(m_settings.ShowTitles);
    m_player->SetTitlesFont(m_settings.TitlesFont);
    m_player->SetTitlesRect(m_settings.TitlesRect);
}

void TfrmMainForm::help()
{
    const QString file = ExePath(QStringLiteral("player.chm"));
    if (!QFileInfo(file).isFile()) {
        error(Text(PlayerText::HelpMissing), Text(PlayerText::HelpMissingCaption));
        return;
    }
    Opener::current().OpenDocument(file);
}

// Takes file names delivered as a DropFilesEvent. Only the first is opened, and an empty list is
// still counted as handled.
bool TfrmMainForm::event(QEvent *event)
{
    if (event->type() == DropFilesEvent::eventType()) {
        const QStringList &names = static_cast<DropFilesEvent *>(event)->names();
        if (!names.isEmpty())
            OpenFile(names.constFirst());
        return true;
    }
    return QMainWindow::event(event);
}

void TfrmMainForm::closeEvent(QCloseEvent *event)
{
    if (m_busy > 0) {
        // The work under way ends first: a rebuild leaves no index, an unfinished video is dropped.
        m_closing = true;
        // Both pointers lead to objects on the stacks of rebuildIndex and exportAvi, which are
        // still running below this call. They are only told to end here; their owners destroy them
        // on the way back, and m_closing keeps OpenFile from going on afterwards.
        if (m_indexWindow)
            m_indexWindow->Cancel();
        if (m_exportDialog)
            m_exportDialog->reject();
    }
    m_player->Stop();
    event->accept();
}

// Accepts whatever carries URLs; whether one of them is a local file is decided at the drop.
void TfrmMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmMainForm::dropEvent(QDropEvent *event)
{
    if (DropFiles(event->mimeData()))
        event->acceptProposedAction();
}

// Opens the first local file and ignores the rest; URLs that are not local are passed over. True
// means that a file was handed to OpenFile, which may still refuse it or put it aside while busy.
bool TfrmMainForm::DropFiles(const QMimeData *data)
{
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile()) {
            OpenFile(url.toLocalFile());
            return true;
        }
    }
    return false;
}

void TfrmMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // The font set in the constructor is applied again when the application's font changes at run
    // time.
    if (event->type() == QEvent::ApplicationFontChange)
        SetIconTitleFont(this);
}
