/*
 * Builds a two-tab settings form, fills it from the stored watchdog settings, the autostart entry
 * and the station's start-watchdog flag when it is shown, and writes all three back on
 * "Сохранить". Between loading and saving the values live in members, while the operator's edits
 * stay in the controls until the save collects them. The watchdog controls sit in one shared
 * structure, which must be filled completely before it is prepared and used to show or read
 * values. Toggle handlers keep the fields of each rule enabled or disabled to match its box or
 * period button.
 */
#include "pages/station/SettingsPage.h"

#include "Autostart.h"
#include "pages/PageControls.h"
#include "services/UiServices.h"
#include "StationDescription.h"
#include "StationSettings.h"
#include "WatchdogFormValues.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>

#include <initializer_list>

namespace {

// Takes fields and their caption labels alike, so that a caption is greyed together with the field
// it belongs to.
void enableAll(std::initializer_list<QWidget *> widgets, bool enabled)
{
    for (QWidget *widget : widgets)
        widget->setEnabled(enabled);
}

// The list is created without entries; they arrive when the constructor calls Prepare on the
// collected controls.
QComboBox *pageList(QWidget *parent, const QString &name, const QRect &at)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setGeometry(at);
    return list;
}

// All four period buttons carry the same caption, so the object name is what tells them apart; the
// field to the right of each completes the phrase.
QRadioButton *everyButton(QWidget *parent, const QString &name, const QRect &at)
{
    auto *button = new QRadioButton(QStringLiteral("Каждый"), parent);
    button->setObjectName(name);
    button->setGeometry(at);
    return button;
}

} // namespace

TfrmSettings::TfrmSettings(QWidget *parent)
    : TConfigPage(parent)
{
    setObjectName(QStringLiteral("frmSettings"));
    const PageFrame frame = SetUpPageFrame(this, QStringLiteral("btbtnSave"), QStringLiteral("Сохранить"),
                                           style()->standardIcon(QStyle::SP_DialogSaveButton),
                                           QStringLiteral("pgctrlSettings"));
    m_btbtnSave = frame.button;
    m_pgctrlSettings = frame.pages;
    // The lambda drops the clicked signal's checked argument and the save's result; a failure has
    // already been reported to the operator by then.
    connect(m_btbtnSave, &QPushButton::clicked, this, [this] { btbtnSaveClick(); });

    // Created without a parent because addTab hands the page over to the tab widget, which then
    // owns it and the controls placed on it.
    auto *general = new QWidget;
    general->setObjectName(QStringLiteral("tbshtGeneral"));
    m_pgctrlSettings->addTab(general, QStringLiteral("Основные"));
    m_chkbxAutostart = PageCheckBox(general, QStringLiteral("chkbxAutostart"),
                                    QStringLiteral("Запускать программу Orbisentry при старте компьютера"),
                                    QRect(16, 16, 500, 17));
    m_chkbxStartWatchdog = PageCheckBox(general, QStringLiteral("chkbxStartWatchdog"),
                                        QStringLiteral("Запускать программу-сторож (WatchDog) при старте программы Orbisentry"),
                                        QRect(16, 44, 500, 17));

    auto *watchdog = new QWidget;
    watchdog->setObjectName(QStringLiteral("tbshtWatchdog"));
    m_pgctrlSettings->addTab(watchdog, QStringLiteral("Сторож"));
    // A reference, not a copy: the pointers assigned through it below are the ones that FormShow,
    // the save and the toggle handlers use later.
    WatchdogControls &c = m_controls;
    // The number fields get their ranges with the lists' entries, from the controls the watchdog's dialog
    // shares (Prepare below).
    const auto number = [watchdog](const char *name, const QRect &at) {
        return PageSpinEdit(watchdog, QLatin1String(name), 0, 0, at);
    };
    c.log = PageCheckBox(watchdog, QStringLiteral("chkbxLog"), QStringLiteral("Протоколирование событий сторожа"),
                         QRect(16, 16, 400, 17));
    PageLabel(watchdog, QStringLiteral("Интервал опроса:"), QRect(16, 48, 110, 14));
    c.interval = number("spnedtCheckInterval", QRect(130, 44, 60, 21));
    // This unit label is not kept in a member, unlike those of the rules below, because the
    // interval is never disabled and so its label needs no switching.
    PageLabel(watchdog, QStringLiteral("секунд"), QRect(196, 48, 60, 14));

    c.restartProgram = PageCheckBox(watchdog, QStringLiteral("chkbxRestartProgramIfNotResponding"),
                                    QStringLiteral("Перезапускать программу если нет ответа:"), QRect(16, 80, 260, 17));
    c.programCount = number("spnedtProgramNotRespondingCount", QRect(280, 78, 60, 21));
    m_lblProgramRequests = PageLabel(watchdog, QStringLiteral("запросов"), QRect(346, 82, 60, 14),
                                     QStringLiteral("lblProgramRequests"));
    c.restartComp = PageCheckBox(watchdog, QStringLiteral("chkbxRestartCompIfNotResponding"),
                                 QStringLiteral("Перезапускать компьютер если нет ответа:"), QRect(16, 108, 260, 17));
    c.compCount = number("spnedtComputerNotRespondingCount", QRect(280, 106, 60, 21));
    m_lblCompRequests = PageLabel(watchdog, QStringLiteral("запросов"), QRect(346, 110, 60, 14),
                                  QStringLiteral("lblCompRequests"));

    // The controls of this row read as one sentence across the form: restart the chosen target if
    // the CPU load is above so many percent for so many requests. The label pieces are kept so
    // that maxCpuUsageClick can switch the whole sentence at once.
    c.cpuRule = PageCheckBox(watchdog, QStringLiteral("chkbxMaxCpuUsage"), QStringLiteral("Перезапускать"),
                             QRect(16, 140, 100, 17));
    c.cpuTarget = pageList(watchdog, QStringLiteral("cmbxMaxCpuUsageTarget"), QRect(118, 138, 90, 21));
    m_lblCpuUsage = PageLabel(watchdog, QStringLiteral("если загрузка CPU >"), QRect(214, 142, 110, 14),
                              QStringLiteral("lblCpuUsage"));
    c.maxCpuUsage = number("spnedtMaxCpuUsage", QRect(326, 138, 50, 21));
    m_lblPercentFor = PageLabel(watchdog, QStringLiteral("% для"), QRect(380, 142, 36, 14), QStringLiteral("lblPercentFor"));
    c.maxCpuUsageCount = number("spnedtMaxCpuUsageCount", QRect(418, 138, 56, 21));
    m_lblCpuRequests = PageLabel(watchdog, QStringLiteral("запросов"), QRect(478, 142, 60, 14),
                                 QStringLiteral("lblCpuRequests"));

    c.periodical = PageCheckBox(watchdog, QStringLiteral("chkbxPeriodicalRestart"),
                                QStringLiteral("Перезапускать периодически:"), QRect(16, 176, 190, 17));
    c.periodicalTarget = pageList(watchdog, QStringLiteral("cmbxPeriodicalRestartTarget"), QRect(210, 174, 90, 21));
    m_rdbtnEveryHour = everyButton(watchdog, QStringLiteral("rdbtnEveryHour"), QRect(32, 206, 70, 17));
    c.everyHour = number("spnedtEveryHour", QRect(106, 204, 60, 21));
    m_lblHours = PageLabel(watchdog, QStringLiteral("часов"), QRect(172, 208, 80, 14), QStringLiteral("lblHours"));
    m_rdbtnEveryDay = everyButton(watchdog, QStringLiteral("rdbtnEveryDay"), QRect(32, 234, 70, 17));
    c.everyDay = number("spnedtEveryDay", QRect(106, 232, 60, 21));
    m_lblDays = PageLabel(watchdog, QStringLiteral("день"), QRect(172, 236, 80, 14), QStringLiteral("lblDays"));
    m_rdbtnEveryDayOfWeek = everyButton(watchdog, QStringLiteral("rdbtnEveryDayOfWeek"), QRect(32, 262, 70, 17));
    c.everyDayOfWeek = pageList(watchdog, QStringLiteral("cmbxEveryDayOfWeek"), QRect(106, 260, 120, 21));
    m_rdbtnEveryDayOfMonth = everyButton(watchdog, QStringLiteral("rdbtnEveryDayOfMonth"), QRect(32, 290, 70, 17));
    c.everyDayOfMonth = number("spnedtEveryDayOfMonth", QRect(106, 288, 60, 21));
    m_lblDayOfMonth = PageLabel(watchdog, QStringLiteral("день месяца"), QRect(172, 292, 80, 14),
                                QStringLiteral("lblDayOfMonth"));
    // The group makes the four buttons exclude one another. Its ids 1 to 4 are the period types
    // that periodicalTypeClick switches on, so a button's id and its case there must change
    // together.
    c.periodicalType = new QButtonGroup(this);
    c.periodicalType->addButton(m_rdbtnEveryHour, 1);
    c.periodicalType->addButton(m_rdbtnEveryDay, 2);
    c.periodicalType->addButton(m_rdbtnEveryDayOfWeek, 3);
    c.periodicalType->addButton(m_rdbtnEveryDayOfMonth, 4);
    // Called only after the last control and the button group have been assigned, since it works
    // through the pointers in this structure.
    c.Prepare();

    // The form as it stands before any value is set: boxes cleared, lists on their first entry, the first
    // period selected, and everything but the log box and the interval disabled until a rule enables it.
    m_rdbtnEveryHour->setChecked(true);
    // The handlers are connected further down, so checking the hour button above runs none of them
    // and this call alone decides the starting state.
    enableAll({c.programCount, m_lblProgramRequests, c.compCount, m_lblCompRequests, c.cpuTarget, m_lblCpuUsage,
                c.maxCpuUsage, m_lblPercentFor, c.maxCpuUsageCount, m_lblCpuRequests, c.periodicalTarget,
                m_rdbtnEveryHour, m_rdbtnEveryDay, m_rdbtnEveryDayOfWeek, m_rdbtnEveryDayOfMonth, c.everyHour,
                m_lblHours, c.everyDay, m_lblDays, c.everyDayOfWeek, c.everyDayOfMonth, m_lblDayOfMonth},
               false);
    m_pgctrlSettings->setCurrentIndex(0);

    // A rule runs when its box or button changes, whether by a click or by the values shown.
    connect(c.restartProgram, &QCheckBox::toggled, this, &TfrmSettings::restartProgramClick);
    connect(c.restartComp, &QCheckBox::toggled, this, &TfrmSettings::restartCompClick);
    connect(c.cpuRule, &QCheckBox::toggled, this, &TfrmSettings::maxCpuUsageClick);
    connect(c.periodical, &QCheckBox::toggled, this, &TfrmSettings::periodicalRestartClick);
    // Changing the period emits idToggled twice, once for the button that goes off and once for
    // the one that comes on. Only the latter names the new type, so the former is ignored.
    connect(c.periodicalType, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            periodicalTypeClick(id);
    });
}

TfrmSettings::~TfrmSettings() = default;

// A show made by the program itself reloads the stored settings, which replaces any edits not yet
// saved. Spontaneous events come from the window system.
void TfrmSettings::showEvent(QShowEvent *event)
{
    // Shown again after the window was minimised, the page keeps what the operator has changed.
    if (!event->spontaneous())
        FormShow();
    TConfigPage::showEvent(event);
}

// Both loads come first because the controls are filled from the members they set. Filling them
// also fires the toggle handlers, but only for boxes and buttons whose state really changes.
void TfrmSettings::FormShow()
{
    LoadSettingsWatchDog();
    LoadSettings();
    // Numbers outside their fields show as the nearest bound; a period type outside 1 to 4 leaves the
    // selected button as it is.
    m_controls.Show(FormValues(m_watchdog), WatchdogControls::OtherType::KeepButton);
    m_chkbxAutostart->setChecked(m_autostart);
    m_chkbxStartWatchdog->setChecked(m_startWatchdog);
}

// Collects the controls into the members and then writes them. Returns true only when both writes
// succeeded; since each reports its own failure, two failures give two messages.
bool TfrmSettings::btbtnSaveClick()
{
    // Must precede the assignments below, as it replaces the whole structure and would otherwise
    // discard the station's path and names.
    m_watchdog = StoreFormValues(m_watchdog, m_controls.Values());
    // The station the watchdog supervises is always this installation's.
    m_watchdog.path = StationPath();
    m_watchdog.WindowName = StationTitle();
    m_watchdog.ProcName = StationProcessName();
    m_autostart = m_chkbxAutostart->isChecked();
    m_startWatchdog = m_chkbxStartWatchdog->isChecked();
    // The station's own settings are written even when the watchdog's could not be.
    const bool watchdogSaved = SaveSettingsWatchDog();
    const bool stationSaved = SaveSettings();
    return watchdogSaved && stationSaved;
}

void TfrmSettings::LoadSettingsWatchDog()
{
    // The leading :: is needed: inside this class the plain name finds the member LoadSettings,
    // which takes no arguments and hides the free function.
    m_watchdog = ::LoadSettings(WatchdogSettingsFile());
}

// The two values have different sources: the first is asked of the autostart entry itself, the
// second is read from the station's settings.
void TfrmSettings::LoadSettings()
{
    m_autostart = IsAutostartEnabled(StationAutostart());
    m_startWatchdog = StationSettings::ReadStartWatchdog();
}

bool TfrmSettings::SaveSettingsWatchDog()
{
    // Again the free function, here chosen over the member SaveSettings of the same name.
    if (::SaveSettings(m_watchdog, WatchdogSettingsFile()))
        return true;
    showSaveFailure();
    return false;
}

// The && stops at the first failure, so one message covers both steps. If the second step fails,
// the autostart entry has already been set and stays so.
bool TfrmSettings::SaveSettings()
{
    // The autostart entry first; orbsen.ini is not written once it failed.
    if (SetAutostart(StationAutostart(), m_autostart) && StationSettings::WriteStartWatchdog(m_startWatchdog))
        return true;
    showSaveFailure();
    return false;
}

// Shared by both save paths, so the text does not tell which of them failed.
void TfrmSettings::showSaveFailure()
{
    UiServices::current().Message(
        this, QStringLiteral("Не сохранить изменения!\n\rВозможно на диске нет свободного места или диск защищен от записи"),
        QStringLiteral("Ошибка сохранения"), MessageBox::Icon::Error);
}

// Like the other rule handlers, it changes only whether the fields can be edited; the numbers in
// them stay, so unticking and ticking the box again brings them back unchanged.
void TfrmSettings::restartProgramClick(bool checked)
{
    enableAll({m_controls.programCount, m_lblProgramRequests}, checked);
}

void TfrmSettings::restartCompClick(bool checked)
{
    enableAll({m_controls.compCount, m_lblCompRequests}, checked);
}

// Covers the target list as well as both numbers, because all of them are parts of the one
// sentence that the box switches on.
void TfrmSettings::maxCpuUsageClick(bool checked)
{
    enableAll({m_controls.cpuTarget, m_lblCpuUsage, m_controls.maxCpuUsage, m_lblPercentFor,
                m_controls.maxCpuUsageCount, m_lblCpuRequests},
               checked);
}

// The period buttons are switched here too, so while the rule is off the operator cannot choose
// another period.
void TfrmSettings::periodicalRestartClick(bool checked)
{
    enableAll({m_controls.periodicalTarget, m_rdbtnEveryHour, m_rdbtnEveryDay, m_rdbtnEveryDayOfWeek,
                m_rdbtnEveryDayOfMonth, m_controls.everyHour, m_lblHours, m_controls.everyDay, m_lblDays,
                m_controls.everyDayOfWeek, m_controls.everyDayOfMonth, m_lblDayOfMonth},
               checked);
}

// Disables the fields of all four periods first and then enables those of the chosen one, so the
// previous type need not be known. For type 2 the day count and its label remain enabled, and the
// hour, weekday and day-of-month fields are grey.
void TfrmSettings::periodicalTypeClick(int type)
{
    enableAll({m_controls.everyHour, m_lblHours, m_controls.everyDay, m_lblDays, m_controls.everyDayOfWeek,
                m_controls.everyDayOfMonth, m_lblDayOfMonth},
               false);
    switch (type) {
    case 1: enableAll({m_controls.everyHour, m_lblHours}, true); break;
    case 2: enableAll({m_controls.everyDay, m_lblDays}, true); break;
    // The weekday list has no unit label beside it, so it is enabled alone.
    case 3: enableAll({m_controls.everyDayOfWeek}, true); break;
    case 4: enableAll({m_controls.everyDayOfMonth, m_lblDayOfMonth}, true); break;
    // An id without a case leaves every period field disabled.
    default: break;
    }
}
