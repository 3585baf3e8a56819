/*
 * Builds the calculator's window and keeps its results in step with its inputs. The constructor
 * creates the controls with their default values, connects them, fills the archive list with one
 * row per scene and runs the first calculation. From then on a changed choice leads straight to
 * UpdateValues, and a changed number gets there through numberEdited; UpdateValues reads all
 * inputs afresh, calls CalculateRequirements and rewrites the result fields. Nothing is kept
 * between calculations except the processor table and what the controls themselves hold. The menu
 * actions and the banner are independent of this path.
 */
#include "MainForm.h"

#include "CalcAboutBox.h"
#include "CaptionRoom.h"
#include "ExeDir.h"
#include "InstallSettings.h"
#include "MessageBox.h"
#include "Opener.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A colour as the class library writes it: $00BBGGRR.
QColor fromTColor(quint32 value)
{
    // Red sits in the lowest byte, the reverse of the usual RRGGBB order: 0xF0F5EB gives red 235,
    // green 245 and blue 240.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

void setFieldColour(QWidget *field, const QColor &colour)
{
    // Works on a copy of the field's own palette, so its other colours stay as they are. Base is
    // the role that text fields paint their background with.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
}

// Returns the pointer with its own type, so a widget can be created, named and assigned in one
// expression.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *label(const QString &text, const char *name)
{
    // Created without a parent: the layout or status bar that the label is added to takes it over.
    // The other helpers below rely on the same.
    return named(new QLabel(text), name);
}

QLineEdit *readOnlyField(const char *name)
{
    auto *field = named(new QLineEdit, name);
    field->setReadOnly(true);
    setFieldColour(field, buttonFace());
    return field;
}

QComboBox *choice(const QStringList &items, int current, const char *name)
{
    auto *combo = named(new QComboBox, name);
    combo->addItems(items);
    // Set before the constructor connects any signal, so choosing the default does not start a
    // calculation.
    combo->setCurrentIndex(current);
    return combo;
}

QTreeWidget *list(const QStringList &columns, const char *name)
{
    auto *view = named(new QTreeWidget, name);
    view->setColumnCount(int(columns.size()));
    view->setHeaderLabels(columns);
    view->setRootIsDecorated(false);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->header()->setSectionsMovable(false);
    // The columns are laid out to fit; the last one takes what is left.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return view;
}

// Goes by the item's own column count, which comes from the texts it was created with, so call
// this only after all its texts are there.
void colourRow(QTreeWidgetItem *item, int row)
{
    const QBrush brush(row % 2 == 0 ? EvenRowColour() : OddRowColour());
    for (int column = 0; column < item->columnCount(); ++column)
        item->setBackground(column, brush);
}

QPixmap bannerPicture()
{
    // Drawn by the build with the program's other pictures.
    return QPixmap(QStringLiteral(":/shell/banner.png"));
}

const QString kWarningStart = QStringLiteral("ВНИМАНИЕ!!! Реальная частота кадров скорее всего не будет превышать: ");
const QString kWarningEnd = QStringLiteral(" кадров/сек");

} // namespace

QColor EvenRowColour()
{
    return fromTColor(0xF0F5EB);
}

QColor OddRowColour()
{
    return Qt::white;
}

// The order in the body matters: controls first, then the connections, then the list rows, then
// the first calculation, and the window's size last. The table is already stored by the
// initialiser list, since that first calculation needs it.
TfrmMain::TfrmMain(QVector<TCpuEntry> cpuTable, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_cpuTable(std::move(cpuTable))
{
    setObjectName(QStringLiteral("frmMain"));
    CaptionRoom::KeepWhole(this);
    setWindowTitle(QStringLiteral("KestrolVane Video Calculator"));

    auto *actExit = named(new QAction(QStringLiteral("&Выход"), this), "actExit");
    actExit->setShortcut(QKeySequence(Qt::Key_F10));
    auto *actHelp = named(new QAction(QStringLiteral("&Справка"), this), "actHelp");
    actHelp->setShortcut(QKeySequence(Qt::Key_F1));
    auto *actGoSite = named(new QAction(QStringLiteral("Сайт &программы"), this), "actGoSite");
    actGoSite->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    auto *actAbout = named(new QAction(QStringLiteral("&О программе..."), this), "actAbout");
    actAbout->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // The actions and the window's own methods are tied here, so a menu entry and its shortcut
    // take the same way.
    connect(actExit, &QAction::triggered, this, &TfrmMain::actExitExecute);
    connect(actHelp, &QAction::triggered, this, &TfrmMain::actHelpExecute);
    connect(actGoSite, &QAction::triggered, this, &TfrmMain::actGoSiteExecute);
    connect(actAbout, &QAction::triggered, this, &TfrmMain::actAboutExecute);

    QMenu *fileMenu = menuBar()->addMenu(QStringLiteral("Файл"));
    fileMenu->setObjectName(QStringLiteral("mnuFile"));
    fileMenu->addAction(actExit);
    QMenu *helpMenu = menuBar()->addMenu(QStringLiteral("Помощь"));
    helpMenu->setObjectName(QStringLiteral("mnuHelp"));
    // The help entry stays out of the menu; F1 still opens the help, so the action lives on the window.
    addAction(actHelp);
    helpMenu->addAction(actGoSite);
    helpMenu->addAction(actAbout);

    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);

    m_banner = named(new QLabel, "imgBanner");
    m_banner->setPixmap(bannerPicture());
    m_banner->setCursor(Qt::PointingHandCursor);
    // A label has no click signal, so the window watches the banner's events and eventFilter picks
    // out the click.
    m_banner->installEventFilter(this);
    column->addWidget(m_banner, 0, Qt::AlignHCenter);

    auto *grpParameters = named(new QGroupBox(QStringLiteral("Исходные данные")), "grpParameters");
    auto *inputs = new QGridLayout(grpParameters);
    // The length limit also bounds the numbers: 4 digits keep cameras to 9999 and 3 digits keep
    // frames to 999. The pattern accepts an empty text as well, which is why numberEdited has to
    // deal with one.
    const auto digitsOnly = [this](const char *name, int maxLength, const char *initial) {
        auto *edit = named(new QLineEdit(QString::fromLatin1(initial)), name);
        edit->setMaxLength(maxLength);
        // Typed and pasted text alike: digits only, so the text is always a count.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        return edit;
    };
    m_edtCamsNum = digitsOnly("edtCamsNum", 4, "1");
    m_edtFPS = digitsOnly("edtFPS", 3, "5");
    // The only format, shown for information: the field is disabled and its value is not passed to
    // the calculation.
    m_cmbxCodec = choice({QStringLiteral("MJPEG")}, 0, "cmbxCodec");
    m_cmbxCodec->setEnabled(false);
    m_cbbResolution = choice(ResolutionLabels(), kDefaultResolution, "cbbResolution");
    m_cbbQuality = choice(QualityLabels(), kDefaultQuality, "cbbQuality");
    m_cbbNetwork = choice(NetworkLabels(), kDefaultNetwork, "cbbNetwork");
    m_edtFrameSize = readOnlyField("edtFrameSize");
    const struct { const char *text; const char *name; QWidget *field; } inputRows[] = {
        {"Количество камер:", "lblCamsNum", m_edtCamsNum},     {"FPS:", "lblFPS", m_edtFPS},
        {"Формат сжатия:", "lblCodec", m_cmbxCodec},           {"Разрешение:", "lblResolution", m_cbbResolution},
        {"Качество картинки:", "lblQuality", m_cbbQuality},    {"Имеющаяся сеть:", "lblNetwork", m_cbbNetwork},
        {"Размер кадра (КБайт):", "lblFrameSize", m_edtFrameSize},
    };
    // Two label-and-field pairs a line.
    for (int i = 0; i < int(std::size(inputRows)); ++i) {
        inputs->addWidget(label(QString::fromUtf8(inputRows[i].text), inputRows[i].name), i / 2, i % 2 * 2);
        inputs->addWidget(inputRows[i].field, i / 2, i % 2 * 2 + 1);
    }
    column->addWidget(grpParameters);

    auto *pgcMain = named(new QTabWidget, "pgcMain");

    auto *tsDisk = named(new QWidget, "tsDiskAndNetwork");
    auto *disk = new QGridLayout(tsDisk);
    disk->addWidget(label(QStringLiteral("Примерное необходимое количество дискового пространства (Гбайт) для видеозаписи:"),
                          "lblHDDSpaces"),
                    0, 0, 1, 2);
    // The columns after the first follow the order of PeriodFactor, and UpdateValues fills them by
    // position. The month column is the 28-day period.
    m_lvHDDSpaces = list({QStringLiteral("Тип объекта (интенсивность движения)"), QStringLiteral("Час"),
                          QStringLiteral("День"), QStringLiteral("Неделя"), QStringLiteral("Месяц")},
                         "lvHDDSpaces");
    m_lvHDDSpaces->setColumnWidth(0, 260);
    // Stops before column 4, the last one, which gets the remaining width.
    for (int column = 1; column < 4; ++column)
        m_lvHDDSpaces->setColumnWidth(column, 80);
    disk->addWidget(m_lvHDDSpaces, 1, 0, 1, 2);
    m_edtReqBandwidth = readOnlyField("edtReqBandwidth");
    m_edtEffectiveFPS = readOnlyField("edtEffectiveFPS");
    m_edtNetworkUtilization = readOnlyField("edtNetworkUtilization");
    disk->addWidget(label(QStringLiteral("Необходимая пропускная способность сети (Кбит/с):"), "lblReqBandwidth"), 2, 0);
    disk->addWidget(m_edtReqBandwidth, 2, 1);
    disk->addWidget(label(QStringLiteral("Реальная частота кадров в расчете на камеру (Кадров/с):"), "lblEffectiveFPS"),
                    3, 0);
    disk->addWidget(m_edtEffectiveFPS, 3, 1);
    disk->addWidget(label(QStringLiteral("Загрузка сети (%):"), "lblNetworkUtilization"), 4, 0);
    disk->addWidget(m_edtNetworkUtilization, 4, 1);
    pgcMain->addTab(tsDisk, QStringLiteral("Дисковое пространство и сеть"));

    auto *tsCpu = named(new QWidget, "tsProcessorAndMemory");
    auto *cpu = new QGridLayout(tsCpu);
    // The 20 in this text repeats kMaxProcessors, so the two have to change together.
    cpu->addWidget(label(QStringLiteral("20 минимально подходящих моделей процессоров для поставленной задачи:"),
                         "lblCPU"),
                   0, 0, 1, 2);
    m_lvCPU = list({QStringLiteral("Модель и количество процессоров"), QStringLiteral("Индекс производительности")},
                   "lvCPU");
    m_lvCPU->setColumnWidth(0, 330);
    cpu->addWidget(m_lvCPU, 1, 0, 1, 2);
    m_edtRAM = readOnlyField("edtRAM");
    cpu->addWidget(label(QStringLiteral("Минимально необходимое количество оперативной памяти (Мбайт):"), "lblRAM"), 2, 0);
    cpu->addWidget(m_edtRAM, 2, 1);
    m_mmoHint = named(new QPlainTextEdit, "mmoHint");
    m_mmoHint->setReadOnly(true);
    m_mmoHint->setFixedHeight(48);
    setFieldColour(m_mmoHint, buttonFace());
    cpu->addWidget(m_mmoHint, 3, 0, 1, 2);
    pgcMain->addTab(tsCpu, QStringLiteral("Процессор и оперативная память"));
    column->addWidget(pgcMain);

    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("stbMain"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(label(QStringLiteral("Расчёт приблизительный: реальные значения зависят от камер и сцены"),
                                 "lblStatus"));

    // textChanged also reports texts set by the program, which numberEdited depends on when it
    // replaces an empty text. The initial texts were set before this point and cause no call.
    connect(m_edtCamsNum, &QLineEdit::textChanged, this, [this] { numberEdited(m_edtCamsNum); });
    connect(m_edtFPS, &QLineEdit::textChanged, this, [this] { numberEdited(m_edtFPS); });
    for (QComboBox *combo : {m_cmbxCodec, m_cbbResolution, m_cbbQuality, m_cbbNetwork})
        connect(combo, &QComboBox::currentIndexChanged, this, &TfrmMain::UpdateValues);

    // The rows must exist before UpdateValues runs, because it only writes into rows it finds and
    // adds none to this list.
    FillLV();
    UpdateValues();

    // One border that does not size: the window keeps the size its contents ask for.
    setFixedSize(sizeHint());
    // There may be no screen to ask, and then the position is left alone. The available area
    // leaves out space reserved for things such as a task bar. An 800 x 600 window in an area of
    // 1920 x 1040 at the origin goes to 959 - 399 = 560 and 519 - 299 = 220.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

// Creates one row per scene in the order of SceneLabels, which is also the row order of the
// archive results. The zeros stand only until UpdateValues writes the figures.
void TfrmMain::FillLV()
{
    m_lvHDDSpaces->clear();
    int row = 0;
    for (const QString &scene : SceneLabels()) {
        // Passing the list as parent appends the row and gives the list ownership; clear() deletes
        // such rows.
        auto *item = new QTreeWidgetItem(m_lvHDDSpaces, {scene, QStringLiteral("0"), QStringLiteral("0"),
                                                          QStringLiteral("0"), QStringLiteral("0")});
        colourRow(item, row++);
    }
}

// Keeps a number field from staying empty: deleting the whole text leaves "1" in it. A typed 0 is
// kept and calculated as no cameras or no frames.
void TfrmMain::numberEdited(QLineEdit *edit)
{
    // Setting the text calls here again, and that call recalculates.
    if (edit->text().isEmpty()) {
        edit->setText(QStringLiteral("1"));
        // Without this return the same change would be calculated twice.
        return;
    }
    UpdateValues();
}

// Recalculates everything from the current contents of the controls, whichever of them changed. If
// a number cannot be used it returns before touching any result, so the previous figures stay on
// display.
void TfrmMain::UpdateValues()
{
    CalcInputs inputs;
    bool camerasOk = false;
    bool fpsOk = false;
    inputs.cameras = m_edtCamsNum->text().toInt(&camerasOk);
    inputs.fps = m_edtFPS->text().toInt(&fpsOk);
    // The fields take digits only, so this holds unless something set a text past them.
    if (!camerasOk || !fpsOk || inputs.cameras < 0 || inputs.fps < 0)
        return;
    // A combo box with nothing selected reports -1, which CalculateRequirements clamps to the
    // first item.
    inputs.resolution = m_cbbResolution->currentIndex();
    inputs.quality = m_cbbQuality->currentIndex();
    inputs.network = m_cbbNetwork->currentIndex();
    const CalcResults r = CalculateRequirements(inputs, m_cpuTable);

    for (int i = 0; i < kSceneCount && i < m_lvHDDSpaces->topLevelItemCount(); ++i) {
        // Column 0 holds the scene's name, so period j is written to column j + 1.
        QTreeWidgetItem *item = m_lvHDDSpaces->topLevelItem(i);
        for (int j = 0; j < kPeriodCount; ++j)
            item->setText(j + 1, ArchiveCellText(r.archive[size_t(i)][size_t(j)]));
    }

    m_edtReqBandwidth->setText(QString::number(r.bandwidth));
    m_edtEffectiveFPS->setText(Rounded2Text(r.effectiveFps));
    m_edtNetworkUtilization->setText(Rounded2Text(r.networkLoad));
    // The load is capped at 100, so red means the network is full or overloaded. 64 medium VGA
    // cameras at 5 frames need exactly 102400 kbit/s: on Fast Ethernet the field turns red
    // although the full frame rate still gets through.
    setFieldColour(m_edtNetworkUtilization, r.networkLoad >= 100 ? QColor(Qt::red) : buttonFace());
    m_edtFrameSize->setText(QString::number(r.frameSize));

    // The number of matching processors varies, so this list is rebuilt each time, unlike the
    // archive rows. It stays empty when no row of the table is strong enough.
    m_lvCPU->clear();
    const QIcon icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    int row = 0;
    for (const TCpuEntry &entry : r.processors) {
        auto *item = new QTreeWidgetItem(m_lvCPU, {entry.Name, QString::number(entry.Score)});
        item->setIcon(0, icon);
        colourRow(item, row++);
    }

    // Zero means no warning. Both branches set text and colour, so a red hint does not outlive the
    // inputs that caused it. 101 VGA cameras at 5 frames make 505 VGA frames per second, and the
    // hint then names 500 / 101, shown as 4.95.
    if (r.warningFps != 0) {
        m_mmoHint->setPlainText(kWarningStart + Rounded2Text(r.warningFps) + kWarningEnd);
        setFieldColour(m_mmoHint, Qt::red);
    } else {
        m_mmoHint->clear();
        setFieldColour(m_mmoHint, buttonFace());
    }

    m_edtRAM->setText(QString::number(r.memory));
}

// Sees the banner's events before the banner does. The event type is tested before the cast,
// because only a mouse event may be read as one.
bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_banner && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        actGoSiteExecute();
        // True ends the handling of this click here; everything else goes on to the base class.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::actHelpExecute()
{
    // Looked up beside the program on each call, so a help file added while the window is open is
    // found.
    const QString help = ExePath(QStringLiteral("calc.chm"));
    if (!QFileInfo::exists(help)) {
        MessageBox::Show(this, QStringLiteral("Не найден файл справки!"), QStringLiteral("Файл не найден"),
                         MessageBox::Icon::Error, MessageBox::Buttons::Ok);
        return;
    }
    Opener::current().OpenDocument(help);
}

void TfrmMain::actAboutExecute()
{
    // Returns only when the box or its error message has been closed, as both are modal to this
    // window.
    ShowAboutForm(this);
}

void TfrmMain::actExitExecute()
{
    // Takes the same way as the title bar's close button. It does not delete the window, which
    // belongs to the holder of the pointer that StartCalc returned.
    close();
}

// Serves both the menu action and a click on the banner. With no address configured it does
// nothing and shows no message.
void TfrmMain::actGoSiteExecute()
{
    const QString address = InstallSettings::productSiteAddress();
    if (!address.isEmpty())
        Opener::current().OpenAddress(address);
}
