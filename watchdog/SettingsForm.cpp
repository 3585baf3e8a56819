/*
 * Builds the dialog in which the user edits the watchdog's settings and writes them back into the
 * caller's own object. The constructor creates the widgets, gives the check and restart controls
 * to WatchdogControls for ranges, entries and value transfer, and connects the signals. When the
 * program shows the dialog, showEvent loads the settings through FormShow. From then on the
 * widgets hold the edits, updateEnabled keeps the dependent fields in step with their checkboxes,
 * and btnOkClick alone writes back, once its checks pass. Cancel therefore leaves the caller's
 * settings as they were.
 */
#include "SettingsForm.h"

#include "CaptionRoom.h"
#include "ExeDir.h"
#include "FileDialog.h"
#include "MessageBox.h"
#include "Opener.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Hands back the same pointer with its own type, so a control can be created, named and stored in
// its member in one expression. An empty hint sets no tooltip.
template <typename T>
T *named(T *widget, const char *name, const QString &hint = QString())
{
    widget->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        widget->setToolTip(hint);
    return widget;
}

// Sets no range: until WatchdogControls::Prepare runs, the field has Qt's default of 0 to 99.
QSpinBox *numberField(const char *name, const QString &hint)
{
    return named(new QSpinBox, name, hint);
}

// The list starts empty; Prepare adds its two entries.
QComboBox *targetList(const char *name, const QString &hint)
{
    return named(new QComboBox, name, hint);
}

// A row of controls and texts side by side, left-aligned.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets)
{
    // Neither the layout nor its widgets have a parent yet. They get one when the caller adds the
    // row to the grid, so a row that is never added would leak.
    auto *layout = new QHBoxLayout;
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    // The stretch takes the spare width; without it the controls would spread over the whole row.
    layout->addStretch();
    return layout;
}

QLabel *text(const QString &caption)
{
    return new QLabel(caption);
}

} // namespace

// Keeps a reference to the settings, not a copy, so the caller's object must outlive the dialog.
// No setting is read here; the values arrive when the dialog is shown.
TfrmSettings::TfrmSettings(WatchdogSettings &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("frmSettings"));
    CaptionRoom::KeepWhole(this);
    setWindowTitle(QStringLiteral("Настройки Watchdog"));
    setModal(true);

    chkLog = named(new QCheckBox(QStringLiteral("Протоколирование событий")), "chkLog",
                   QStringLiteral("Вести лог-файл работы программы Watchdog"));
    seInterval = numberField("seInterval", QStringLiteral("Интервалы времени через которые производится проверка "
                                                          "состояния\r\nконтролируемой программы"));
    edtPath = named(new QLineEdit, "edtPath", QStringLiteral("Путь к исполняемому файлу контролируемой программы"));
    btbtnBrowse = named(new QPushButton(QStringLiteral("Обзор...")), "btbtnBrowse", QStringLiteral("Выбор файла"));
    edtWindowName = named(new QLineEdit, "edtWindowName", QStringLiteral("Заголовок окна контролируемой программы"));
    edtProcName = named(new QLineEdit, "edtProcName", QStringLiteral("Имя процесса контролируемой программы."));

    chkRestartProgram = named(new QCheckBox(QStringLiteral("Перезапускать программу если нет ответа:")),
                              "chkRestartProgram", QStringLiteral("Перезапускать программу"));
    seProgramCount = numberField("seProgramCount", QStringLiteral("Количество запросов"));
    chkRestartComp = named(new QCheckBox(QStringLiteral("Перезапускать компьютер если нет ответа:")),
                           "chkRestartComp", QStringLiteral("Перезапускать компьютер"));
    seCompCount = numberField("seCompCount", QStringLiteral("Количество запросов"));

    chkMaxCpu = named(new QCheckBox(QStringLiteral("Перезапускать")), "chkMaxCpu",
                      QStringLiteral("Перезапускать программу или компьютер\r\nпри определенной загрузке процессора"));
    cmbMaxCpuTarget = targetList("cmbMaxCpuTarget", QStringLiteral("Что перезапускать"));
    seMaxCpuUsage = numberField("seMaxCpuUsage", QStringLiteral("Максимальная загрузка процессора"));
    seMaxCpuCount = numberField("seMaxCpuCount", QStringLiteral("Количество запросов"));

    chkPeriodical = named(new QCheckBox(QStringLiteral("Перезапускать периодически:")), "chkPeriodical",
                          QStringLiteral("Периодический перезапуск программы или компьютера"));
    cmbPeriodicalTarget = targetList("cmbPeriodicalTarget", QStringLiteral("Что перезапускать"));
    rbEveryHour = named(new QRadioButton(QStringLiteral("Каждый")), "rbEveryHour",
                        QStringLiteral("Перезапуск каждые N часов"));
    seEveryHour = numberField("seEveryHour", QStringLiteral("Час"));
    rbEveryDay = named(new QRadioButton(QStringLiteral("Каждый")), "rbEveryDay",
                       QStringLiteral("Перезапуск каждые N дней"));
    seEveryDay = numberField("seEveryDay", QStringLiteral("День"));
    rbEveryDayOfWeek = named(new QRadioButton(QStringLiteral("Каждый")), "rbEveryDayOfWeek",
                             QStringLiteral("Перезапуск каждый день недели"));
    cmbEveryDayOfWeek = named(new QComboBox, "cmbEveryDayOfWeek", QStringLiteral("День недели"));
    rbEveryDayOfMonth = named(new QRadioButton(QStringLiteral("Каждый")), "rbEveryDayOfMonth",
                              QStringLiteral("Перезапуск каждый день месяца"));
    seEveryDayOfMonth = numberField("seEveryDayOfMonth", QStringLiteral("День месяца"));
    // The ids are the period types that WatchdogControls looks up and reads back: 1 hours, 2 days,
    // 3 day of the week, 4 day of the month. Changing one would make a stored type select another
    // button.
    grpPeriodicalType = new QButtonGroup(this);
    grpPeriodicalType->addButton(rbEveryHour, 1);
    grpPeriodicalType->addButton(rbEveryDay, 2);
    grpPeriodicalType->addButton(rbEveryDayOfWeek, 3);
    grpPeriodicalType->addButton(rbEveryDayOfMonth, 4);
    // The list is matched to the fields of WatchdogControls by position, so it must follow their
    // declaration order. Many neighbours are of the same type: swapping seEveryHour and seEveryDay
    // would still compile, but each would show and store the other's number.
    m_controls = {chkLog, seInterval, chkRestartProgram, seProgramCount, chkRestartComp, seCompCount,
                  chkMaxCpu, cmbMaxCpuTarget, seMaxCpuUsage, seMaxCpuCount, chkPeriodical, cmbPeriodicalTarget,
                  grpPeriodicalType, seEveryHour, seEveryDay, cmbEveryDayOfWeek, seEveryDayOfMonth};
    // Must come before any value is shown: a spin box cuts a value to its present range, and an
    // empty list cannot select an entry.
    m_controls.Prepare();

    btnOk = named(new QPushButton(QStringLiteral("ОК")), "btnOk",
                  QStringLiteral("Применить параметры и закрыть окно настроек"));
    btnCancel = named(new QPushButton(QStringLiteral("Отмена")), "btnCancel", QStringLiteral("Отмена"));
    btnHelp = named(new QPushButton(QStringLiteral("Справка...")), "btnHelp",
                    QStringLiteral("Вызвать справочную систему"));
    // Enter in a text field then works as OK.
    btnOk->setDefault(true);

    auto *group = named(new QGroupBox(QStringLiteral("Настройки")), "grpSettings");
    auto *grid = new QGridLayout(group);
    // The last item of each grid row advances the counter with line++, and the items before it use
    // line unchanged. So chkLog takes row 0, the interval's label and field share row 1, and the
    // path's label, field and button share row 2.
    int line = 0;
    grid->addWidget(chkLog, line++, 0, 1, 3);
    grid->addWidget(text(QStringLiteral("Интервал опроса:")), line, 0);
    grid->addLayout(row({seInterval, text(QStringLiteral("секунд"))}), line++, 1, 1, 2);
    grid->addWidget(text(QStringLiteral("Путь к исполняемому файлу:")), line, 0);
    grid->addWidget(edtPath, line, 1);
    grid->addWidget(btbtnBrowse, line++, 2);
    grid->addWidget(text(QStringLiteral("Заголовок окна программы:")), line, 0);
    grid->addWidget(edtWindowName, line++, 1, 1, 2);
    grid->addWidget(text(QStringLiteral("Имя процесса программы:")), line, 0);
    grid->addWidget(edtProcName, line++, 1, 1, 2);
    grid->addWidget(chkRestartProgram, line, 0);
    grid->addLayout(row({seProgramCount, text(QStringLiteral("запросов"))}), line++, 1, 1, 2);
    grid->addWidget(chkRestartComp, line, 0);
    grid->addLayout(row({seCompCount, text(QStringLiteral("запросов"))}), line++, 1, 1, 2);
    grid->addLayout(row({chkMaxCpu, cmbMaxCpuTarget, text(QStringLiteral("если загрузка CPU >")), seMaxCpuUsage,
                         text(QStringLiteral("% для")), seMaxCpuCount, text(QStringLiteral("запросов"))}),
                    line++, 0, 1, 3);
    grid->addLayout(row({chkPeriodical, cmbPeriodicalTarget}), line++, 0, 1, 3);
    grid->addLayout(row({rbEveryHour, seEveryHour, text(QStringLiteral("часов"))}), line++, 0, 1, 3);
    grid->addLayout(row({rbEveryDay, seEveryDay, text(QStringLiteral("день"))}), line++, 0, 1, 3);
    grid->addLayout(row({rbEveryDayOfWeek, cmbEveryDayOfWeek}), line++, 0, 1, 3);
    grid->addLayout(row({rbEveryDayOfMonth, seEveryDayOfMonth, text(QStringLiteral("день месяца"))}), line++, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    // Installing this layout makes the group box and the buttons children of the dialog, which
    // deletes them with itself.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    for (QCheckBox *box : {chkRestartProgram, chkRestartComp, chkMaxCpu, chkPeriodical})
        connect(box, &QCheckBox::toggled, this, &TfrmSettings::updateEnabled);
    // When the selection moves, this fires for the button that goes off and for the one that goes
    // on. The repeated call does no harm, as updateEnabled works everything out from the present
    // state.
    connect(grpPeriodicalType, &QButtonGroup::idToggled, this, &TfrmSettings::updateEnabled);
    connect(btnOk, &QPushButton::clicked, this, &TfrmSettings::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btbtnBrowse, &QPushButton::clicked, this, &TfrmSettings::btbtnBrowseClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmSettings::btnHelpClick);
    // No signal has fired yet, so the fields of the unchecked rules are disabled here.
    updateEnabled();
}

// A spontaneous event comes from the window system, for example when a minimized window is
// restored. Loading the settings again then would throw away what the user has typed.
void TfrmSettings::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        FormShow();
    QDialog::showEvent(event);
}

void TfrmSettings::FormShow()
{
    // A number outside its field's range shows as the nearest bound; a type outside 1 to 4 checks no button.
    edtPath->setText(m_settings.path);
    edtWindowName->setText(m_settings.WindowName);
    edtProcName->setText(m_settings.ProcName);
    m_controls.Show(FormValues(m_settings), WatchdogControls::OtherType::NoButton);
    // The checkboxes signal only when their state changes, so this call brings the fields in step
    // whatever has fired.
    updateEnabled();
}

// Disabling a field only blocks editing. Its value stays and is still stored on OK, so a rule
// switched off and on again keeps its numbers.
void TfrmSettings::updateEnabled()
{
    seProgramCount->setEnabled(chkRestartProgram->isChecked());
    seCompCount->setEnabled(chkRestartComp->isChecked());
    const bool maxCpu = chkMaxCpu->isChecked();
    // The casts give the list one common element type, which the loop needs to deduce it.
    for (QWidget *widget : {static_cast<QWidget *>(cmbMaxCpuTarget), static_cast<QWidget *>(seMaxCpuUsage),
                            static_cast<QWidget *>(seMaxCpuCount)})
        widget->setEnabled(maxCpu);
    const bool periodical = chkPeriodical->isChecked();
    cmbPeriodicalTarget->setEnabled(periodical);
    for (QAbstractButton *button : grpPeriodicalType->buttons())
        button->setEnabled(periodical);
    // Only the value of the chosen period can be edited.
    seEveryHour->setEnabled(periodical && rbEveryHour->isChecked());
    // With the periodic restart on and rbEveryDay selected, only seEveryDay of the four period
    // fields is enabled; with it off, none is.
    seEveryDay->setEnabled(periodical && rbEveryDay->isChecked());
    cmbEveryDayOfWeek->setEnabled(periodical && rbEveryDayOfWeek->isChecked());
    seEveryDayOfMonth->setEnabled(periodical && rbEveryDayOfMonth->isChecked());
}

// The focus moves after the message call, so the user goes on typing in the field that was
// refused.
bool TfrmSettings::refuse(const QString &message, QWidget *field)
{
    MessageBox::Show(this, message, QStringLiteral("Ошибка"), MessageBox::Icon::Error, MessageBox::Buttons::Ok);
    field->setFocus();
    return false;
}

// The checks run from the top field down and stop at the first failure, so one message appears at
// a time and the dialog stays open. The texts are trimmed first: a title of blanks alone counts as
// empty, and " app " is stored as "app".
void TfrmSettings::btnOkClick()
{
    const QString path = edtPath->text().trimmed();
    const QString windowName = edtWindowName->text().trimmed();
    const QString procName = edtProcName->text().trimmed();
    if (path.isEmpty()) {
        refuse(QStringLiteral("Не указан путь к исполняемому файлу!"), edtPath);
        return;
    }
    // A folder is refused too, and a relative path is looked up from the current directory.
    if (!QFileInfo(path).isFile()) {
        refuse(QStringLiteral("Указанный файл не существует!"), edtPath);
        return;
    }
    if (windowName.isEmpty()) {
        refuse(QStringLiteral("Не указан заголовок окна программы!"), edtWindowName);
        return;
    }
    if (procName.isEmpty()) {
        refuse(QStringLiteral("Не указано имя процесса программы!"), edtProcName);
        return;
    }

    // The caller's object changes only from here on, with all checks passed. The three texts are
    // set separately because WatchdogControls has no text fields.
    m_settings = StoreFormValues(m_settings, m_controls.Values());
    m_settings.path = path;
    m_settings.WindowName = windowName;
    m_settings.ProcName = procName;
    accept();
}

// Fills only the text field; the path reaches the settings through OK and its checks. A cancelled
// choice keeps the text that was there.
void TfrmSettings::btbtnBrowseClick()
{
    FileDialog::Request request;
    request.owner = this;
    request.kind = FileDialog::Kind::Open;
    // Programs here carry no extension; the filter names what the dialog is for.
    request.filter = QStringLiteral("Исполняемые файлы (*)|*");
    const FileDialog::Result result = FileDialog::Show(request);
    if (result.accepted && !result.fileName.isEmpty())
        edtPath->setText(result.fileName);
}

void TfrmSettings::btnHelpClick()
{
    Opener::current().OpenDocument(ExePath(QStringLiteral("watchdog.chm")));
}

// exec runs an event loop of its own, so the program's timers go on firing while the dialog is
// open, and the settings must stay alive until it returns. Cancelling or closing the window gives
// false.
bool ShowSettingsDialog(WatchdogSettings &settings, QWidget *parent)
{
    TfrmSettings dialog(settings, parent);
    return dialog.exec() == QDialog::Accepted;
}
