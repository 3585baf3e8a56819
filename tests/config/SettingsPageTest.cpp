// The station settings page: its controls and their first state, the three stores shown with the enabling
// rules each changed box or button runs, the controls written back by the rules of "Сохранить" through the
// watchdog's own writer, and each store failing in turn. The user's autostart folder is a temporary one.
#include "Autostart.h"
#include "DesktopEntry.h"
#include "FaultyFileOps.h"
#include "PageTestSupport.h"
#include "pages/station/SettingsPage.h"
#include "ScopedEnv.h"
#include "StationDescription.h"
#include "StationSettings.h"
#include "WatchdogSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cerrno>
#include <functional>
#include <optional>

namespace {

// Tests compare whole messages with this text, so the bar and the "\n\r" must match too. The
// literal holds UTF-8, which is why its uses go through QString::fromUtf8.
const char *const kSaveFailed = "Ошибка сохранения|Не сохранить изменения!\n\r"
                                "Возможно на диске нет свободного места или диск защищен от записи";

// The controls of the page in the order it lists them.
const char *const kControls[] = {
    "chkbxAutostart", "chkbxStartWatchdog", "chkbxLog", "spnedtCheckInterval",
    "chkbxRestartProgramIfNotResponding", "spnedtProgramNotRespondingCount", "lblProgramRequests",
    "chkbxRestartCompIfNotResponding", "spnedtComputerNotRespondingCount", "lblCompRequests",
    "chkbxMaxCpuUsage", "cmbxMaxCpuUsageTarget", "lblCpuUsage", "spnedtMaxCpuUsage", "lblPercentFor",
    "spnedtMaxCpuUsageCount", "lblCpuRequests",
    "chkbxPeriodicalRestart", "cmbxPeriodicalRestartTarget", "rdbtnEveryHour", "spnedtEveryHour", "lblHours",
    "rdbtnEveryDay", "spnedtEveryDay", "lblDays", "rdbtnEveryDayOfWeek", "cmbxEveryDayOfWeek",
    "rdbtnEveryDayOfMonth", "spnedtEveryDayOfMonth", "lblDayOfMonth",
};

using PageState = QMap<QString, QString>;

// Each control as "<value>", or "off <value>" while disabled: boxes and buttons 1 or 0, numbers, the
// list's entry, a word's text.
PageState describe(const QWidget *page)
{
    // The result is keyed by control name, so two states compare equal whatever order the controls
    // were visited in, and a mismatch shows which control differs. A control that isn't found
    // leaves its key out, so the comparison with an expected state fails as well.
    PageState state;
    for (const char *name : kControls) {
        // The lookup goes by object name through the whole widget tree, so controls on a tab that
        // is not in front are found too. Renaming a control in the page means renaming it in
        // kControls and in the expected states.
        const QWidget *w = page->findChild<QWidget *>(QLatin1String(name));
        if (!w) {
            ADD_FAILURE() << "no control " << name;
            continue;
        }
        QString value;
        // QAbstractButton covers check boxes and radio buttons alike, so one branch serves both. A
        // widget that fits none of the four casts would be described by an empty value; a new kind
        // of control in kControls needs a branch of its own.
        if (auto *button = qobject_cast<const QAbstractButton *>(w))
            value = button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        else if (auto *spin = qobject_cast<const QSpinBox *>(w))
            value = QString::number(spin->value());
        else if (auto *list = qobject_cast<const QComboBox *>(w))
            value = list->currentText();
        else if (auto *label = qobject_cast<const QLabel *>(w))
            value = label->text();
        // isEnabled() gives the effective state: a control inside a disabled parent counts as
        // disabled even if nobody disabled the control itself. A disabled spin box holding 20
        // becomes "off 20", so a lost value and a wrong enabling both show up.
        state.insert(QLatin1String(name), w->isEnabled() ? value : QStringLiteral("off ") + value);
    }
    return state;
}

// What the page shows for missing files.
PageState defaultState()
{
    // The base that the tables change with with(). The interval is in seconds here but in
    // milliseconds in the file, so "10" goes with 10000. The entry "Вторник" is index 1 of a list
    // that starts with Monday at 0. The hours button is the chosen period although its group is
    // disabled.
    return {
        {"chkbxAutostart", "0"}, {"chkbxStartWatchdog", "0"}, {"chkbxLog", "1"}, {"spnedtCheckInterval", "10"},
        {"chkbxRestartProgramIfNotResponding", "0"}, {"spnedtProgramNotRespondingCount", "off 20"},
        {"lblProgramRequests", "off запросов"},
        {"chkbxRestartCompIfNotResponding", "0"}, {"spnedtComputerNotRespondingCount", "off 20"},
        {"lblCompRequests", "off запросов"},
        {"chkbxMaxCpuUsage", "0"}, {"cmbxMaxCpuUsageTarget", "off Компьютер"}, {"lblCpuUsage", "off если загрузка CPU >"},
        {"spnedtMaxCpuUsage", "off 98"}, {"lblPercentFor", "off % для"}, {"spnedtMaxCpuUsageCount", "off 20"},
        {"lblCpuRequests", "off запросов"},
        {"chkbxPeriodicalRestart", "0"}, {"cmbxPeriodicalRestartTarget", "off Компьютер"}, {"rdbtnEveryHour", "off 1"},
        {"spnedtEveryHour", "off 24"}, {"lblHours", "off часов"}, {"rdbtnEveryDay", "off 0"}, {"spnedtEveryDay", "off 1"},
        {"lblDays", "off день"}, {"rdbtnEveryDayOfWeek", "off 0"}, {"cmbxEveryDayOfWeek", "off Вторник"},
        {"rdbtnEveryDayOfMonth", "off 0"}, {"spnedtEveryDayOfMonth", "off 1"}, {"lblDayOfMonth", "off день месяца"},
    };
}

// The state comes in by value, so the caller's base stays untouched and can be reused for the next
// comparison.
PageState with(PageState state, const PageState &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // A misspelt key in a table would otherwise just add an entry that no control has. The
        // check names that key, which is easier to follow than the failed comparison after it.
        EXPECT_TRUE(state.contains(it.key())) << it.key().toStdString();
        state.insert(it.key(), it.value());
    }
    return state;
}

// The keys of a file's [setup] section in their order.
QStringList setupKeys(const QByteArray &file)
{
    // Splitting at '\n' leaves the '\r' of a CRLF line, and trimmed() takes it off: "Log=1\r"
    // gives "Log". A header line switches the collecting on or off by an exact, case-sensitive
    // match. The key ends at the first '=', so a path that has '=' in it does not disturb the
    // result.
    QStringList keys;
    bool inSetup = false;
    for (const QByteArray &line : file.split('\n')) {
        const QByteArray text = line.trimmed();
        if (text.startsWith('['))
            inSetup = text == "[setup]";
        else if (inSetup && text.contains('='))
            keys << QString::fromLatin1(text.left(text.indexOf('=')));
    }
    return keys;
}

// The fixture gives a test the station's folder from ConfigFixture and, beside it, a temporary
// configuration folder for the autostart entry. A test first lays out the files, then calls
// open(), because the page reads its stores when it is shown. After that it works the controls
// through child(), saves, and checks the files or loads them back.
class SettingsPageTest : public ConfigFixture
{
public:
    // A control of the open page (the operator's steps in the tables use it).
    template <typename Widget = QWidget>
    Widget *child(const char *name) const
    {
        // Searches the window that open() has filled, so it is of use only after open(). It is
        // public because the table steps reach it through a SettingsPageTest reference; from the
        // class that TEST_F derives, a protected member could not be used through a reference to
        // the base.
        return Child<Widget>(window.get(), QString::fromLatin1(name));
    }

protected:
    TfrmSettings *open()
    {
        // Each call makes a new page, and `page` then points at that latest one without owning it.
        // A control fetched before a second open() belongs to the earlier page and has to be
        // fetched again.
        page = ShowPage(window, new TfrmSettings, QString());
        return page;
    }
    QString entryFile() const { return configHome.filePath(QStringLiteral("autostart/orbsen.desktop")); }
    void writeEntry(const QString &program) const
    {
        // The temporary folder starts without "autostart", so it is made here; mkpath also
        // succeeds if it exists already. Truncate replaces an earlier entry completely.
        QDir().mkpath(configHome.filePath(QStringLiteral("autostart")));
        QFile file(entryFile());
        // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this
        // helper, not the test that called it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // DesktopExecArgument puts the program into the form an Exec line needs, so a folder with
        // special characters still reads back as one argument.
        file.write("[Desktop Entry]\nType=Application\nName=x\nExec=" + DesktopExecArgument(program).toUtf8() + "\n");
    }
    QByteArray entry() const
    {
        QFile file(entryFile());
        // The placeholder keeps a missing entry apart from one that exists but is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The settings the page must have written: `expected` with the station's fixed description.
    WatchdogSettings described(WatchdogSettings expected) const
    {
        // These three fields are overwritten whatever the caller put there, since saving sets them
        // regardless of what the file held. The path is built from the fixture's own folder, so
        // this helper does not suit a test that runs the station from another one.
        expected.path = path(QStringLiteral("orbsen"));
        expected.WindowName = QStringLiteral("KestrolVane Orbisentry");
        expected.ProcName = QStringLiteral("orbsen");
        return expected;
    }

    // The order of these members matters. xdgConfigHome takes its value from configHome, so
    // configHome must be declared first. Destruction runs backwards: the window goes while the
    // variable is still set, then the variable's guard, and the folder last.
    QTemporaryDir configHome;
    const ScopedEnv xdgConfigHome{"XDG_CONFIG_HOME", QFile::encodeName(configHome.path())};
    std::unique_ptr<QWidget> window;
    TfrmSettings *page = nullptr;
};

TEST_F(SettingsPageTest, ControlsAndTheirStateBeforeAnyValueIsSet)
{
    // The form is built directly and never shown, unlike with open(). That is how the test sees
    // the controls as the constructor leaves them, before any store is read.
    TfrmSettings form;
    form.resize(900, 650);
    auto *save = form.findChild<QPushButton *>(QStringLiteral("btbtnSave"));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->text(), QStringLiteral("Сохранить"));
    auto *tabs = form.findChild<QTabWidget *>(QStringLiteral("pgctrlSettings"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Основные"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Сторож"));
    EXPECT_EQ(tabs->currentIndex(), 0);

    const struct { const char *name, *text; } texts[] = {
        {"chkbxAutostart", "Запускать программу Orbisentry при старте компьютера"},
        {"chkbxStartWatchdog", "Запускать программу-сторож (WatchDog) при старте программы Orbisentry"},
        {"chkbxLog", "Протоколирование событий сторожа"},
        {"chkbxRestartProgramIfNotResponding", "Перезапускать программу если нет ответа:"},
        {"chkbxRestartCompIfNotResponding", "Перезапускать компьютер если нет ответа:"},
        {"chkbxMaxCpuUsage", "Перезапускать"},
        {"chkbxPeriodicalRestart", "Перезапускать периодически:"},
        {"rdbtnEveryHour", "Каждый"}, {"rdbtnEveryDay", "Каждый"}, {"rdbtnEveryDayOfWeek", "Каждый"},
        {"rdbtnEveryDayOfMonth", "Каждый"},
    };
    for (const auto &t : texts) {
        auto *button = form.findChild<QAbstractButton *>(QLatin1String(t.name));
        ASSERT_NE(button, nullptr) << t.name;
        EXPECT_EQ(button->text(), QString::fromUtf8(t.text)) << t.name;
    }
    QStringList words;
    // These words are searched for by text among all labels of the form, so the check does not
    // depend on the object names of those labels.
    for (const QLabel *label : form.findChildren<QLabel *>())
        words << label->text();
    for (const char *word : {"Интервал опроса:", "секунд"})
        EXPECT_TRUE(words.contains(QString::fromUtf8(word))) << word;

    // These limits explain values in the other tests: a stored 500 for the load shows as 100, day
    // 40 of the month as 31 and a count of 0 as 1. Widening a range here changes those
    // expectations too.
    const struct { const char *name; int min, max; } ranges[] = {
        {"spnedtCheckInterval", 1, 600}, {"spnedtProgramNotRespondingCount", 1, 1000},
        {"spnedtComputerNotRespondingCount", 1, 1000}, {"spnedtMaxCpuUsage", 1, 100},
        {"spnedtMaxCpuUsageCount", 1, 1000}, {"spnedtEveryHour", 1, 1000}, {"spnedtEveryDay", 1, 1000},
        {"spnedtEveryDayOfMonth", 1, 31},
    };
    for (const auto &r : ranges) {
        auto *spin = form.findChild<QSpinBox *>(QLatin1String(r.name));
        ASSERT_NE(spin, nullptr) << r.name;
        EXPECT_EQ(spin->minimum(), r.min) << r.name;
        EXPECT_EQ(spin->maximum(), r.max) << r.name;
    }
    const auto entries = [&](const char *name) {
        QStringList list;
        auto *combo = form.findChild<QComboBox *>(QLatin1String(name));
        // A missing list ends the loop at once and gives an empty result, so the comparison fails
        // with a readable message and no null pointer is followed.
        for (int i = 0; combo && i < combo->count(); ++i)
            list << combo->itemText(i);
        return list;
    };
    EXPECT_EQ(entries("cmbxMaxCpuUsageTarget"), (QStringList{"Программу", "Компьютер"}));
    EXPECT_EQ(entries("cmbxPeriodicalRestartTarget"), (QStringList{"Программу", "Компьютер"}));
    // The order is part of the file format, because EveryDayOfWeek stores the index: 0 is Monday,
    // 4 is "Пятница" and 6 is Sunday. Reordering the entries would change the meaning of files
    // already saved.
    EXPECT_EQ(entries("cmbxEveryDayOfWeek"), (QStringList{"Понедельник", "Вторник", "Среда", "Четверг", "Пятница",
                                                           "Суббота", "Воскресенье"}));

    // Nothing read yet: boxes cleared, the first period and every list's first entry, all but the log
    // box and the interval disabled.
    EXPECT_EQ(describe(&form), with(defaultState(), {
        {"spnedtCheckInterval", "1"}, {"chkbxLog", "0"}, {"spnedtProgramNotRespondingCount", "off 1"},
        {"spnedtComputerNotRespondingCount", "off 1"}, {"cmbxMaxCpuUsageTarget", "off Программу"},
        {"spnedtMaxCpuUsage", "off 1"}, {"spnedtMaxCpuUsageCount", "off 1"},
        {"cmbxPeriodicalRestartTarget", "off Программу"}, {"spnedtEveryHour", "off 1"},
        {"cmbxEveryDayOfWeek", "off Понедельник"},
    }));
    // Nothing is read or written before the page is shown.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("watchdog.ini"))));
}

// The table fixes how odd stored values are shown. 25500 ms becomes 25 s, the fraction dropped; 0
// ms becomes 1 s, the lowest value of the field. Type 7 leaves the hours button chosen, and "abc"
// for the hours leaves 24. A restart switch stored as 2 in watchdog.ini does not tick its box,
// while StartWatchdog=2 in orbsen.ini does. With both periodic switches on, the list shows the
// program.
TEST_F(SettingsPageTest, ShownFromTheThreeStoresWithTheRulesOfEachChange)
{
    const struct {
        const char *what;
        QByteArray watchdog;                // watchdog.ini's [setup] lines; empty: no file
        QByteArray station;                 // orbsen.ini; empty: no file
        // Three cases are told apart: nothing means no entry, a null QString means an entry for
        // the station's own program, whose path is filled in when the case runs, and any other
        // string is written as the program as it stands.
        std::optional<QString> entryProgram; // the autostart entry's program; nothing: no entry
        PageState changes;                  // against what missing files show
    } cases[] = {
        {"missing files", "", "", std::nullopt, {}},
        {"25500 ms, switches stored as 2, Log stored as 2",
         "CheckInterval=25500\r\nLog=2\r\nRestartProgramIfNotResponding=2\r\nPeriodicalRestartComp=2\r\n", "",
         std::nullopt, {{"spnedtCheckInterval", "25"}}},
        {"0 ms, type 7, weekday 7, numbers outside their fields",
         "CheckInterval=0\r\nLog=0\r\nPeriodicalRestartType=7\r\nEveryDayOfWeek=7\r\nProgramNotRespondingCount=0\r\n"
         "MaxCpuUsage=500\r\nEveryDayOfMonth=40\r\nEveryHour=abc\r\n",
         "", std::nullopt,
         {{"spnedtCheckInterval", "1"}, {"chkbxLog", "0"}, {"cmbxEveryDayOfWeek", "off Воскресенье"},
          {"spnedtProgramNotRespondingCount", "off 1"}, {"spnedtMaxCpuUsage", "off 100"},
          {"spnedtEveryDayOfMonth", "off 31"}}},
        {"periodic restart off with type 2: only the days field and its word",
         "PeriodicalRestartType=2\r\nEveryDay=3\r\n", "", std::nullopt,
         {{"rdbtnEveryHour", "off 0"}, {"rdbtnEveryDay", "off 1"}, {"spnedtEveryDay", "3"}, {"lblDays", "день"}}},
        {"periodic restart of the computer on the weekday: the whole group",
         "PeriodicalRestartComp=1\r\nPeriodicalRestartType=3\r\nEveryDayOfWeek=4\r\n", "", std::nullopt,
         {{"chkbxPeriodicalRestart", "1"}, {"cmbxPeriodicalRestartTarget", "Компьютер"}, {"rdbtnEveryHour", "0"},
          {"spnedtEveryHour", "24"}, {"lblHours", "часов"}, {"rdbtnEveryDay", "0"}, {"spnedtEveryDay", "1"},
          {"lblDays", "день"}, {"rdbtnEveryDayOfWeek", "1"}, {"cmbxEveryDayOfWeek", "Пятница"},
          {"rdbtnEveryDayOfMonth", "0"}, {"spnedtEveryDayOfMonth", "1"}, {"lblDayOfMonth", "день месяца"}}},
        {"periodic restart of the program every N hours: the whole group",
         "PeriodicalRestartProgram=1\r\nPeriodicalRestartComp=1\r\nEveryHour=12\r\n", "", std::nullopt,
         {{"chkbxPeriodicalRestart", "1"}, {"cmbxPeriodicalRestartTarget", "Программу"}, {"rdbtnEveryHour", "1"},
          {"spnedtEveryHour", "12"}, {"lblHours", "часов"}, {"rdbtnEveryDay", "0"}, {"spnedtEveryDay", "1"},
          {"lblDays", "день"}, {"rdbtnEveryDayOfWeek", "0"}, {"cmbxEveryDayOfWeek", "Вторник"},
          {"rdbtnEveryDayOfMonth", "0"}, {"spnedtEveryDayOfMonth", "1"}, {"lblDayOfMonth", "день месяца"}}},
        {"the three rules on",
         "RestartProgramIfNotResponding=1\r\nProgramNotRespondingCount=5\r\nRestartCompIfNotResponding=1\r\n"
         "ComputerNotRespondingCount=1000\r\nRestartProgramIfMaxCpuUsage=1\r\nMaxCpuUsage=90\r\nMaxCpuUsageCount=3\r\n",
         "", std::nullopt,
         {{"chkbxRestartProgramIfNotResponding", "1"}, {"spnedtProgramNotRespondingCount", "5"},
          {"lblProgramRequests", "запросов"}, {"chkbxRestartCompIfNotResponding", "1"},
          {"spnedtComputerNotRespondingCount", "1000"}, {"lblCompRequests", "запросов"}, {"chkbxMaxCpuUsage", "1"},
          {"cmbxMaxCpuUsageTarget", "Программу"}, {"lblCpuUsage", "если загрузка CPU >"}, {"spnedtMaxCpuUsage", "90"},
          {"lblPercentFor", "% для"}, {"spnedtMaxCpuUsageCount", "3"}, {"lblCpuRequests", "запросов"}}},
        {"the load rule for the computer", "RestartCompIfMaxCpuUsage=1\r\n", "", std::nullopt,
         {{"chkbxMaxCpuUsage", "1"}, {"cmbxMaxCpuUsageTarget", "Компьютер"}, {"lblCpuUsage", "если загрузка CPU >"},
          {"spnedtMaxCpuUsage", "98"}, {"lblPercentFor", "% для"}, {"spnedtMaxCpuUsageCount", "20"},
          {"lblCpuRequests", "запросов"}}},
        {"the station started at log-on, starting the watchdog (2 is on)", "", "[General]\r\nStartWatchdog=2\r\n",
         QString(), {{"chkbxAutostart", "1"}, {"chkbxStartWatchdog", "1"}}},
        {"StartWatchdog that is no number, an entry for another folder", "", "[General]\r\nStartWatchdog=abc\r\n",
         QStringLiteral("/opt/elsewhere/orbsen"), {}},
    };
    for (const auto &c : cases) {
        // The cases share one folder, so what the previous one left is removed first. Without
        // this, a case with an empty column would read its predecessor's file instead of a missing
        // one.
        QFile::remove(path(QStringLiteral("watchdog.ini")));
        QFile::remove(path(QStringLiteral("orbsen.ini")));
        QFile::remove(entryFile());
        if (!c.watchdog.isEmpty())
            write(QStringLiteral("watchdog.ini"), "[setup]\r\n" + c.watchdog);
        if (!c.station.isEmpty())
            write(QStringLiteral("orbsen.ini"), c.station);
        // The outer test asks whether there is an entry at all, the inner one whether it names the
        // station. isNull() is what counts here; an empty but non-null string would be written as
        // an empty program.
        if (c.entryProgram)
            writeEntry(c.entryProgram->isNull() ? path(QStringLiteral("orbsen")) : *c.entryProgram);
        open();
        EXPECT_EQ(describe(page), with(defaultState(), c.changes)) << c.what;
        // The test for the first tab runs for each case, so whatever is loaded must not bring the
        // watchdog tab to the front.
        EXPECT_EQ(child<QTabWidget>("pgctrlSettings")->currentIndex(), 0) << c.what;
    }
    // Out-of-range and unreadable values are replaced quietly: none of the cases above may show a
    // message.
    EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(SettingsPageTest, ClicksRunTheEnablingRules)
{
    // No files exist here, so the page starts from defaultState(). click() then acts as the
    // operator would, changing the box and running the rules tied to it.
    open();
    child<QCheckBox>("chkbxPeriodicalRestart")->click();
    // Ticking the box enables the whole group, the fields of the periods not chosen included. Only
    // a click on a period narrows it, which the next step shows.
    PageState group = {{"chkbxPeriodicalRestart", "1"}, {"cmbxPeriodicalRestartTarget", "Компьютер"},
                       {"rdbtnEveryHour", "1"}, {"spnedtEveryHour", "24"}, {"lblHours", "часов"}, {"rdbtnEveryDay", "0"},
                       {"spnedtEveryDay", "1"}, {"lblDays", "день"}, {"rdbtnEveryDayOfWeek", "0"},
                       {"cmbxEveryDayOfWeek", "Вторник"}, {"rdbtnEveryDayOfMonth", "0"}, {"spnedtEveryDayOfMonth", "1"},
                       {"lblDayOfMonth", "день месяца"}};
    EXPECT_EQ(describe(page), with(defaultState(), group));
    // A period leaves only its own value enabled.
    child<QRadioButton>("rdbtnEveryDayOfWeek")->click();
    group.insert("rdbtnEveryHour", "0");
    group.insert("rdbtnEveryDayOfWeek", "1");
    // The map still holds the enabled values, so putting "off " before them gives the expected
    // state: "24" becomes "off 24". The weekday list, the target list and the four buttons are
    // left out because they stay enabled.
    for (const char *name : {"spnedtEveryHour", "lblHours", "spnedtEveryDay", "lblDays", "spnedtEveryDayOfMonth", "lblDayOfMonth"})
        group.insert(QLatin1String(name), QStringLiteral("off ") + group.value(QLatin1String(name)));
    EXPECT_EQ(describe(page), with(defaultState(), group));
    // Cleared, the group goes; ticked again, all of it comes back whatever the period.
    child<QCheckBox>("chkbxPeriodicalRestart")->click();
    // The chosen period outlives the clearing of the box: the weekday button is still checked,
    // only disabled, and the hours button stays unchecked.
    EXPECT_EQ(describe(page), with(defaultState(), {{"rdbtnEveryHour", "off 0"}, {"rdbtnEveryDayOfWeek", "off 1"}}));
    child<QCheckBox>("chkbxPeriodicalRestart")->click();
    // Both controls belong to periods other than the weekday that is still chosen, so they can be
    // enabled only if ticking the box ignores the period.
    EXPECT_TRUE(child("spnedtEveryHour")->isEnabled());
    EXPECT_TRUE(child("lblDayOfMonth")->isEnabled());

    for (const char *box : {"chkbxRestartProgramIfNotResponding", "chkbxRestartCompIfNotResponding", "chkbxMaxCpuUsage"})
        child<QCheckBox>(box)->click();
    for (const char *name : {"spnedtProgramNotRespondingCount", "lblProgramRequests", "spnedtComputerNotRespondingCount",
                             "lblCompRequests", "cmbxMaxCpuUsageTarget", "lblCpuUsage", "spnedtMaxCpuUsage",
                             "lblPercentFor", "spnedtMaxCpuUsageCount", "lblCpuRequests"})
        EXPECT_TRUE(child(name)->isEnabled()) << name;
    // Clearing the load rule must take only its own six controls with it; the check after the loop
    // makes sure that the rule for the program's answers was not touched.
    child<QCheckBox>("chkbxMaxCpuUsage")->click();
    for (const char *name : {"cmbxMaxCpuUsageTarget", "lblCpuUsage", "spnedtMaxCpuUsage", "lblPercentFor",
                             "spnedtMaxCpuUsageCount", "lblCpuRequests"})
        EXPECT_FALSE(child(name)->isEnabled()) << name;
    EXPECT_TRUE(child("spnedtProgramNotRespondingCount")->isEnabled());
}

TEST_F(SettingsPageTest, AFreshFileIsTheSharedWritersFileInTheTablesOrder)
{
    open();
    // The button itself is clicked here, where other tests call btbtnSaveClick() directly, so this
    // test also covers the connection between the two.
    child<QPushButton>("btbtnSave")->click();
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('\n').toStdString();
    const QByteArray written = read(QStringLiteral("watchdog.ini"));
    // QStringList compares position by position, so a key that is added, dropped or moved fails
    // the test even if every value would still load.
    EXPECT_EQ(setupKeys(written),
              (QStringList{"Log", "path", "WindowName", "ProcName", "CheckInterval", "RestartProgramIfNotResponding",
                           "ProgramNotRespondingCount", "RestartCompIfNotResponding", "ComputerNotRespondingCount",
                           "RestartProgramIfMaxCpuUsage", "RestartCompIfMaxCpuUsage", "MaxCpuUsage", "MaxCpuUsageCount",
                           "PeriodicalRestartProgram", "PeriodicalRestartComp", "PeriodicalRestartType", "EveryHour",
                           "EveryDay", "EveryDayOfWeek", "EveryDayOfMonth"}));
    // The line breaks on both sides make this match a whole line, so neither a longer path nor a
    // key that merely ends in "path" would pass.
    EXPECT_TRUE(written.contains("\r\npath=" + QFile::encodeName(path(QStringLiteral("orbsen"))) + "\r\n"));
    // The watchdog's writer makes the same bytes of the same values.
    const QString again = path(QStringLiteral("again.ini"));
    // Saving the default settings with the fixed description through SaveSettings must give the
    // same bytes as the page did. Comparing bytes, not loaded values, also covers line ends,
    // number formats and key order.
    ASSERT_TRUE(SaveSettings(described(WatchdogSettings()), again));
    EXPECT_EQ(read(QStringLiteral("again.ini")), written);
    // orbsen.ini is created even though the box was never touched, with the cleared state written
    // out as 0. The autostart entry differs: while its box is cleared, no file appears.
    EXPECT_EQ(read(QStringLiteral("orbsen.ini")), QByteArray("[General]\r\nStartWatchdog=0\r\n"));
    EXPECT_FALSE(QFile::exists(entryFile()));
}

TEST_F(SettingsPageTest, SavedByTheRulesOfTheControls)
{
    using Operate = std::function<void(SettingsPageTest &)>;
    // Each case gives the file before, the operator's steps and the changes against default
    // settings. The steps take the fixture as a parameter, so the lambdas need no capture and can
    // stand in the table.
    const struct {
        const char *what;
        QByteArray watchdog;                                 // [setup] lines before; empty: no file
        Operate operate;                                     // what the operator does on the page
        std::function<void(WatchdogSettings &)> expect;      // against the defaults
    } cases[] = {
        {"nothing changed: the fixed description whatever the file held",
         "path=/somewhere/else\r\nWindowName=Other\r\nProcName=other\r\n", [](SettingsPageTest &) {},
         [](WatchdogSettings &) {}},
        {"25500 ms and 0 ms stored in whole seconds, type 7 as hours, weekday 7 as Sunday",
         "CheckInterval=25500\r\nPeriodicalRestartType=7\r\nEveryDayOfWeek=7\r\nEveryDay=0\r\n",
         [](SettingsPageTest &) {},
         [](WatchdogSettings &s) {
             // The page holds whole seconds, so opening and saving alone changes the file: 25500
             // is shown as 25 and written as 25000. In the same way weekday 7 comes back as 6, the
             // last entry of the list, and day count 0 as 1.
             s.CheckInterval = 25000;
             s.EveryDayOfWeek = 6;
             s.EveryDay = 1;
         }},
        {"0 ms is 1 s", "CheckInterval=0\r\n", [](SettingsPageTest &) {},
         [](WatchdogSettings &s) { s.CheckInterval = 1000; }},
        {"the load rule cleared: both switches off, the numbers as read",
         "RestartCompIfMaxCpuUsage=1\r\nMaxCpuUsage=0\r\nMaxCpuUsageCount=3000\r\n",
         [](SettingsPageTest &t) {
             // The box is still ticked when 55 is entered and is cleared afterwards. The entered
             // number must be dropped on saving.
             t.child<QSpinBox>("spnedtMaxCpuUsage")->setValue(55);
             t.child<QCheckBox>("chkbxMaxCpuUsage")->click();
         },
         [](WatchdogSettings &s) {
             // Neither 0 nor 3000 fits its field, whose ranges are 1 to 100 and 1 to 1000. Finding
             // them unchanged in the file proves that a cleared load rule writes the numbers as
             // they were read and not what the controls show.
             s.MaxCpuUsage = 0;
             s.MaxCpuUsageCount = 3000;
         }},
        {"the load rule cleared without a file: 98 and 20", "",
         [](SettingsPageTest &t) {
             // With no file there are no numbers read, so the defaults 98 and 20 take their place.
             // The rule is ticked first, 55 is entered while it is on, and clearing it again must
             // still discard the 55.
             t.child<QCheckBox>("chkbxMaxCpuUsage")->click();
             t.child<QSpinBox>("spnedtMaxCpuUsage")->setValue(55);
             t.child<QCheckBox>("chkbxMaxCpuUsage")->click();
         },
         [](WatchdogSettings &) {}},
        {"the load rule for the computer, periodic restart of the program on a day of the month",
         "RestartProgramIfMaxCpuUsage=1\r\n",
         [](SettingsPageTest &t) {
             // The file already has the load rule on for the program, so the box is not clicked;
             // moving the list to index 1 is enough. Saving must then set the computer's switch
             // and clear the program's, since the expected settings have only the former.
             t.child<QComboBox>("cmbxMaxCpuUsageTarget")->setCurrentIndex(1);
             t.child<QSpinBox>("spnedtMaxCpuUsage")->setValue(100);
             t.child<QSpinBox>("spnedtMaxCpuUsageCount")->setValue(1000);
             t.child<QCheckBox>("chkbxPeriodicalRestart")->click();
             t.child<QComboBox>("cmbxPeriodicalRestartTarget")->setCurrentIndex(0);
             t.child<QRadioButton>("rdbtnEveryDayOfMonth")->click();
             t.child<QSpinBox>("spnedtEveryDayOfMonth")->setValue(31);
         },
         [](WatchdogSettings &s) {
             s.RestartCompIfMaxCpuUsage = true;
             s.MaxCpuUsage = 100;
             s.MaxCpuUsageCount = 1000;
             s.PeriodicalRestartProgram = true;
             s.PeriodicalRestartType = 4;
             s.EveryDayOfMonth = 31;
         }},
        {"periodic restart cleared: both off, the period and every value from the controls",
         "PeriodicalRestartComp=1\r\nPeriodicalRestartType=3\r\nEveryDayOfWeek=0\r\n",
         [](SettingsPageTest &t) {
             // Periodic restart treats a cleared box differently from the load rule: the hours,
             // the days and the chosen period are taken from the controls although the rule ends
             // up off. Only the two switches are written as off.
             t.child<QSpinBox>("spnedtEveryHour")->setValue(1000);
             t.child<QRadioButton>("rdbtnEveryDay")->click();
             t.child<QSpinBox>("spnedtEveryDay")->setValue(7);
             t.child<QCheckBox>("chkbxPeriodicalRestart")->click();
         },
         [](WatchdogSettings &s) {
             s.PeriodicalRestartType = 2;
             s.EveryHour = 1000;
             s.EveryDay = 7;
             s.EveryDayOfWeek = 0;
         }},
        {"the other switches and numbers", "",
         [](SettingsPageTest &t) {
             // The log box is ticked when there is no file, so this click clears it, while the
             // clicks on the rule boxes below turn their rules on.
             t.child<QCheckBox>("chkbxLog")->click();
             t.child<QSpinBox>("spnedtCheckInterval")->setValue(600);
             t.child<QCheckBox>("chkbxRestartProgramIfNotResponding")->click();
             t.child<QSpinBox>("spnedtProgramNotRespondingCount")->setValue(1);
             t.child<QCheckBox>("chkbxRestartCompIfNotResponding")->click();
             t.child<QSpinBox>("spnedtComputerNotRespondingCount")->setValue(1000);
             t.child<QCheckBox>("chkbxMaxCpuUsage")->click();
             // The weekday list is disabled at this point because periodic restart is off. Setting
             // it in code still works, and the value must reach the file as 5.
             t.child<QComboBox>("cmbxEveryDayOfWeek")->setCurrentIndex(5);
         },
         [](WatchdogSettings &s) {
             s.Log = false;
             s.CheckInterval = 600000;
             s.RestartProgramIfNotResponding = true;
             s.ProgramNotRespondingCount = 1;
             s.RestartCompIfNotResponding = true;
             s.ComputerNotRespondingCount = 1000;
             s.RestartCompIfMaxCpuUsage = true;  // the list shows "Компьютер" when no load switch was on
             s.EveryDayOfWeek = 5;
         }},
    };
    for (const auto &c : cases) {
        // Only watchdog.ini is reset between cases. orbsen.ini stays from the previous save, which
        // does no harm because no step here touches the start flags.
        QFile::remove(path(QStringLiteral("watchdog.ini")));
        if (!c.watchdog.isEmpty())
            write(QStringLiteral("watchdog.ini"), "[setup]\r\n" + c.watchdog);
        open();
        c.operate(*this);
        EXPECT_TRUE(page->btbtnSaveClick()) << c.what;
        WatchdogSettings expected;
        c.expect(expected);
        // The file is read back through LoadSettings and compared as a whole, so a field that
        // changes without being named in the case fails as well. The raw file is added to the
        // message because the loaded values do not show how they were written.
        EXPECT_EQ(LoadSettings(), described(expected)) << c.what << "\n" << read(QStringLiteral("watchdog.ini")).constData();
    }
    EXPECT_TRUE(ui.Messages().isEmpty()) << ui.Messages().join('\n').toStdString();
}

TEST_F(SettingsPageTest, TheStartFlagsGoToTheEntryAndOrbsenIni)
{
    // The comment and the unknown key are there to show that saving changes the one value in place
    // and does not rebuild the file.
    write(QStringLiteral("orbsen.ini"), "; by hand\r\n[General]\r\nStartWatchdog=0\r\nOther=x\r\n");
    open();
    child<QCheckBox>("chkbxAutostart")->click();
    child<QCheckBox>("chkbxStartWatchdog")->click();
    ASSERT_TRUE(page->btbtnSaveClick());
    EXPECT_EQ(read(QStringLiteral("orbsen.ini")), QByteArray("; by hand\r\n[General]\r\nStartWatchdog=1\r\nOther=x\r\n"));
    EXPECT_TRUE(IsAutostartEnabled(StationAutostart()));
    // The keys come as an optional, so has_value() is asserted before they are used. The
    // comparison after it wants exactly one argument, the station's full path.
    const auto keys = DesktopEntryKeys(entry());
    ASSERT_TRUE(keys.has_value());
    EXPECT_EQ(DesktopExecArguments(keys->value(QStringLiteral("Exec"))), QStringList{path(QStringLiteral("orbsen"))});

    // An entry naming the station in other letters is no autostart of it; "Сохранить" with the box
    // cleared removes it.
    writeEntry(path(QStringLiteral("ORBSEN")));
    open();
    EXPECT_FALSE(child<QCheckBox>("chkbxAutostart")->isChecked());
    // This is the flag saved in the first half, read back by a new page. It is cleared next so
    // that the end of the test can see orbsen.ini change in the other direction too.
    EXPECT_TRUE(child<QCheckBox>("chkbxStartWatchdog")->isChecked());
    child<QCheckBox>("chkbxStartWatchdog")->click();
    ASSERT_TRUE(page->btbtnSaveClick());
    EXPECT_FALSE(QFile::exists(entryFile()));
    EXPECT_FALSE(StationSettings::ReadStartWatchdog());
}

TEST_F(SettingsPageTest, RunFromAnotherFolderItWritesThatFolder)
{
    // While this object lives, the station counts as running from its folder, but path() still
    // means the fixture's. That lets the last check prove that nothing was written to the usual
    // place.
    const TempExeDir elsewhere;
    open();
    child<QCheckBox>("chkbxAutostart")->click();
    ASSERT_TRUE(page->btbtnSaveClick());
    const WatchdogSettings written = LoadSettings(elsewhere.filePath(QStringLiteral("watchdog.ini")));
    EXPECT_EQ(written.path, elsewhere.filePath(QStringLiteral("orbsen")));
    // A missing or unreadable entry becomes an empty map and so an empty Exec value, which makes
    // the comparison fail without using an empty optional.
    EXPECT_EQ(DesktopExecArguments(DesktopEntryKeys(entry()).value_or(QMap<QString, QString>()).value(QStringLiteral("Exec"))),
              QStringList{elsewhere.filePath(QStringLiteral("orbsen"))});
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("watchdog.ini"))));
}

TEST_F(SettingsPageTest, EachShowingReadsTheStoresAgain)
{
    open();
    EXPECT_EQ(child<QSpinBox>("spnedtCheckInterval")->value(), 10);
    // The files change while the page is open. Hiding and showing the same page, with no new one
    // made, must be enough to pick up 42000 ms as 42 and the start flag as ticked.
    write(QStringLiteral("watchdog.ini"), "[setup]\r\nCheckInterval=42000\r\n");
    write(QStringLiteral("orbsen.ini"), "[General]\r\nStartWatchdog=1\r\n");
    page->hide();
    page->show();
    EXPECT_EQ(child<QSpinBox>("spnedtCheckInterval")->value(), 42);
    EXPECT_TRUE(child<QCheckBox>("chkbxStartWatchdog")->isChecked());
}

TEST_F(SettingsPageTest, EachStoreFailingInTurnIsReportedAndTheOthersAreWritten)
{
    // Replacements in the order of "Сохранить": watchdog.ini, the autostart entry, orbsen.ini.
    const struct {
        const char *what;
        FileOps::Op op;
        // Which replacement fails, counted from 1 in the order given above. Saving the stores in
        // another order would make these numbers hit the wrong file.
        int nth;
        int messages;
        bool watchdog, entry, station;  // written
    } cases[] = {
        {"watchdog.ini", FileOps::Op::Replace, 1, 1, false, true, true},
        {"the autostart entry: orbsen.ini is not written after it", FileOps::Op::Replace, 2, 1, true, false, false},
        {"orbsen.ini", FileOps::Op::Replace, 3, 1, true, true, false},
    };
    for (const auto &c : cases) {
        // The starting values differ from what the page will save, in each store: 5000 ms against
        // 30 s, flag 0 against a ticked box, no entry against one. So the checks can tell a
        // written store from one left as it was.
        write(QStringLiteral("watchdog.ini"), "[setup]\r\nCheckInterval=5000\r\n");
        write(QStringLiteral("orbsen.ini"), "[General]\r\nStartWatchdog=0\r\n");
        QFile::remove(entryFile());
        ui.ForgetRequests();
        open();
        child<QSpinBox>("spnedtCheckInterval")->setValue(30);
        child<QCheckBox>("chkbxAutostart")->click();
        child<QCheckBox>("chkbxStartWatchdog")->click();
        // The fault is set up only after the files are laid out and the page is open, so it is
        // aimed at the save. The object ends with the round, before the next one prepares its
        // files.
        FaultyFileOps faults;
        faults.Fail(c.op, c.nth, ENOSPC);
        ui.AnswerMessage(MessageBox::Answer::Ok);
        EXPECT_FALSE(page->btbtnSaveClick()) << c.what;
        EXPECT_EQ(ui.Messages(), QStringList(c.messages, QString::fromUtf8(kSaveFailed))) << c.what;
        ASSERT_FALSE(ui.Requests().empty());
        EXPECT_EQ(ui.Requests().back().icon, MessageBox::Icon::Error);
        EXPECT_EQ(ui.Requests().back().owner, page);
        // 30 s on the page is 30000 ms in the file; 5000 means the old file survived the failed
        // replacement intact.
        EXPECT_EQ(LoadSettings().CheckInterval, c.watchdog ? 30000 : 5000) << c.what;
        EXPECT_EQ(IsAutostartEnabled(StationAutostart()), c.entry) << c.what;
        EXPECT_EQ(StationSettings::ReadStartWatchdog(), c.station) << c.what;
        // The values stay on the page.
        EXPECT_EQ(child<QSpinBox>("spnedtCheckInterval")->value(), 30);
        EXPECT_TRUE(child<QCheckBox>("chkbxAutostart")->isChecked());
        EXPECT_TRUE(child<QCheckBox>("chkbxStartWatchdog")->isChecked());
    }
    EXPECT_TRUE(ui.ScriptUsed());
}

TEST_F(SettingsPageTest, StoresThatCannotBeWrittenAreReported)
{
    // Both failures are told, one message each; orbsen.ini waits for the entry.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("watchdog.ini"))));
    ASSERT_TRUE(QDir().mkpath(entryFile()));
    open();
    child<QCheckBox>("chkbxStartWatchdog")->click();
    // Two answers are prepared because both stores fail in the same save: the first failure must
    // not stop the attempt on the second.
    ui.AnswerMessage(MessageBox::Answer::Ok);
    ui.AnswerMessage(MessageBox::Answer::Ok);
    EXPECT_FALSE(page->btbtnSaveClick());
    EXPECT_EQ(ui.Messages(), QStringList(2, QString::fromUtf8(kSaveFailed)));
    EXPECT_TRUE(QFileInfo(entryFile()).isDir());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("orbsen.ini"))));

    // The removal of the entry failing is the same failure.
    ASSERT_TRUE(QDir().rmdir(entryFile()));
    ASSERT_TRUE(QDir().rmdir(path(QStringLiteral("watchdog.ini"))));
    // With a proper entry the box comes up ticked, so the click below clears it and saving has to
    // remove the file.
    writeEntry(path(QStringLiteral("orbsen")));
    ui.ForgetRequests();
    open();
    child<QCheckBox>("chkbxAutostart")->click();
    FaultyFileOps faults;
    faults.Fail(FileOps::Op::Remove, 1, EROFS);
    ui.AnswerMessage(MessageBox::Answer::Ok);
    EXPECT_FALSE(page->btbtnSaveClick());
    EXPECT_EQ(ui.Messages(), QStringList{QString::fromUtf8(kSaveFailed)});
    // The entry survives the failed removal, so the station still starts at log-on. orbsen.ini is
    // held back as after a failed write, while watchdog.ini, which comes first, is already there.
    EXPECT_TRUE(IsAutostartEnabled(StationAutostart()));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("orbsen.ini"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("watchdog.ini"))));
}

TEST_F(SettingsPageTest, AFolderTheEntryCannotNameIsRefusedAndNoEntryIsWritten)
{
    // A line break cannot stand in an entry's Exec line, which is a single line, so a program in
    // this folder has no valid entry.
    const QString folder = path(QStringLiteral("line\nbreak"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const ScopedEnv exe("SUITE_EXE_DIR", QFile::encodeName(folder));
    open();
    child<QCheckBox>("chkbxAutostart")->click();
    child<QCheckBox>("chkbxStartWatchdog")->click();
    ui.AnswerMessage(MessageBox::Answer::Ok);
    EXPECT_FALSE(page->btbtnSaveClick());
    EXPECT_EQ(ui.Messages(), QStringList{QString::fromUtf8(kSaveFailed)});
    // Not even the folder for the entry may appear, so the refusal has to come before anything is
    // created. QFileInfo::exists is true for folders as well as files.
    EXPECT_FALSE(QFileInfo::exists(configHome.filePath(QStringLiteral("autostart"))));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/orbsen.ini")));
    // The watchdog's file is written all the same.
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/watchdog.ini")));
}

} // namespace
