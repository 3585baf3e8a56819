/*
 * Checks TfrmSettings as an editor of a WatchdogSettings object: opening fills the controls, OK
 * validates the texts and writes back, and Cancel leaves the object alone. Tests change the
 * fixture's settings first, call Open(), work the controls by object name, click a button and then
 * compare the same settings object. The default settings pass validation, so a test has to spoil
 * or change just what it is about. Message boxes, the file dialog and the opener are replaced by
 * fakes that are set up before the click that uses them.
 */
#include "SettingsForm.h"

#include "FakeFileDialog.h"
#include "FakeMessageBox.h"
#include "Printers.h"
#include "RecordingOpener.h"
#include "TempExeDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace {

// Finds a control by type and object name; a wrong type fails just like a wrong name. Asking for a
// base class such as QAbstractButton or QWidget lets one table cover different kinds of control.
template <typename T>
T *child(QWidget &dialog, const char *name)
{
    T *found = dialog.findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class SettingsFormTest : public ::testing::Test
{
protected:
    TempExeDir dir;
    // A real file in the temporary folder, because OK rejects a path that does not exist. It must
    // stay declared after dir and before settings, since members are initialised in this order and
    // each uses the one before.
    QString program = dir.write(QStringLiteral("bin/orbsen"), "program");
    WatchdogSettings settings = [this] {
        WatchdogSettings s;
        s.path = program;
        s.WindowName = QStringLiteral("KestrolVane Orbisentry");
        s.ProcName = QStringLiteral("orbsen");
        return s;
    }();

    // The dialog over the settings, shown as the program shows it (FormShow runs).
    std::unique_ptr<TfrmSettings> Open()
    {
        // The dialog writes to the fixture's own settings on OK, so the tests can read the result
        // there. Values meant to appear in the controls must be set before this call.
        auto dialog = std::make_unique<TfrmSettings>(settings);
        dialog->show();
        return dialog;
    }
    static QLineEdit *edit(QWidget &d, const char *name) { return child<QLineEdit>(d, name); }
    static QSpinBox *spin(QWidget &d, const char *name) { return child<QSpinBox>(d, name); }
    static QCheckBox *check(QWidget &d, const char *name) { return child<QCheckBox>(d, name); }
    static QComboBox *combo(QWidget &d, const char *name) { return child<QComboBox>(d, name); }
    static QRadioButton *radio(QWidget &d, const char *name) { return child<QRadioButton>(d, name); }
};

TEST_F(SettingsFormTest, ControlsTextsHintsAndRanges)
{
    auto dialog = Open();
    QWidget &d = *dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Настройки Watchdog"));
    EXPECT_TRUE(d.isModal());
    EXPECT_EQ(child<QGroupBox>(d, "grpSettings")->title(), QStringLiteral("Настройки"));

    struct Control
    {
        const char *name;
        QString text;
        QString hint;
    };
    const Control controls[] = {
        {"chkLog", QStringLiteral("Протоколирование событий"), QStringLiteral("Вести лог-файл работы программы Watchdog")},
        {"btbtnBrowse", QStringLiteral("Обзор..."), QStringLiteral("Выбор файла")},
        {"chkRestartProgram", QStringLiteral("Перезапускать программу если нет ответа:"), QStringLiteral("Перезапускать программу")},
        {"chkRestartComp", QStringLiteral("Перезапускать компьютер если нет ответа:"), QStringLiteral("Перезапускать компьютер")},
        {"chkMaxCpu", QStringLiteral("Перезапускать"),
         QStringLiteral("Перезапускать программу или компьютер\r\nпри определенной загрузке процессора")},
        {"chkPeriodical", QStringLiteral("Перезапускать периодически:"),
         QStringLiteral("Периодический перезапуск программы или компьютера")},
        {"rbEveryHour", QStringLiteral("Каждый"), QStringLiteral("Перезапуск каждые N часов")},
        {"rbEveryDay", QStringLiteral("Каждый"), QStringLiteral("Перезапуск каждые N дней")},
        {"rbEveryDayOfWeek", QStringLiteral("Каждый"), QStringLiteral("Перезапуск каждый день недели")},
        {"rbEveryDayOfMonth", QStringLiteral("Каждый"), QStringLiteral("Перезапуск каждый день месяца")},
        {"btnOk", QStringLiteral("ОК"), QStringLiteral("Применить параметры и закрыть окно настроек")},
        {"btnCancel", QStringLiteral("Отмена"), QStringLiteral("Отмена")},
        {"btnHelp", QStringLiteral("Справка..."), QStringLiteral("Вызвать справочную систему")},
    };
    for (const Control &c : controls) {
        // QAbstractButton is the common base of the push buttons, check boxes and radio buttons in
        // the table.
        auto *button = child<QAbstractButton>(d, c.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), c.text) << c.name;
        EXPECT_EQ(button->toolTip(), c.hint) << c.name;
    }
    // The Cyrillic letters look the same as Latin "OK" on screen. Comparing the UTF-8 bytes
    // catches a caption, or a table entry above, retyped in the other alphabet.
    EXPECT_EQ(child<QPushButton>(d, "btnOk")->text().toUtf8(), QByteArray("\xd0\x9e\xd0\x9a"));  // Cyrillic

    // These controls have no fixed caption, so the text stays empty and only the hint is compared.
    const Control fields[] = {
        {"edtPath", {}, QStringLiteral("Путь к исполняемому файлу контролируемой программы")},
        {"edtWindowName", {}, QStringLiteral("Заголовок окна контролируемой программы")},
        {"edtProcName", {}, QStringLiteral("Имя процесса контролируемой программы.")},
        {"cmbMaxCpuTarget", {}, QStringLiteral("Что перезапускать")},
        {"cmbPeriodicalTarget", {}, QStringLiteral("Что перезапускать")},
        {"cmbEveryDayOfWeek", {}, QStringLiteral("День недели")},
    };
    for (const Control &c : fields)
        EXPECT_EQ(child<QWidget>(d, c.name)->toolTip(), c.hint) << c.name;

    struct Range
    {
        const char *name;
        int minimum, maximum;
        QString hint;
    };
    // The interval is in seconds here while CheckInterval holds milliseconds: the upper bound of
    // 600 is stored as 600000.
    const Range ranges[] = {
        {"seInterval", 1, 600, QStringLiteral("Интервалы времени через которые производится проверка состояния\r\n"
                                              "контролируемой программы")},
        {"seProgramCount", 1, 1000, QStringLiteral("Количество запросов")},
        {"seCompCount", 1, 1000, QStringLiteral("Количество запросов")},
        {"seMaxCpuUsage", 1, 100, QStringLiteral("Максимальная загрузка процессора")},
        {"seMaxCpuCount", 1, 1000, QStringLiteral("Количество запросов")},
        {"seEveryHour", 1, 1000, QStringLiteral("Час")},
        {"seEveryDay", 1, 1000, QStringLiteral("День")},
        {"seEveryDayOfMonth", 1, 31, QStringLiteral("День месяца")},
    };
    for (const Range &r : ranges) {
        QSpinBox *field = spin(d, r.name);
        EXPECT_EQ(field->minimum(), r.minimum) << r.name;
        EXPECT_EQ(field->maximum(), r.maximum) << r.name;
        EXPECT_EQ(field->toolTip(), r.hint) << r.name;
    }
    // The order carries meaning: index 0 selects the program's restart flag and index 1 the
    // computer's. Swapping the items would swap what gets restarted.
    const QStringList targets{QStringLiteral("Программу"), QStringLiteral("Компьютер")};
    for (const char *name : {"cmbMaxCpuTarget", "cmbPeriodicalTarget"}) {
        QComboBox *list = combo(d, name);
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        EXPECT_EQ(items, targets) << name;
        EXPECT_FALSE(list->isEditable());
    }
    QComboBox *weekdays = combo(d, "cmbEveryDayOfWeek");
    QStringList days;
    for (int i = 0; i < weekdays->count(); ++i)
        days << weekdays->itemText(i);
    // The week starts on Monday at index 0, and EveryDayOfWeek holds this index, so 6 is Sunday.
    EXPECT_EQ(days, (QStringList{QStringLiteral("Понедельник"), QStringLiteral("Вторник"), QStringLiteral("Среда"),
                                 QStringLiteral("Четверг"), QStringLiteral("Пятница"), QStringLiteral("Суббота"),
                                 QStringLiteral("Воскресенье")}));

    // The labels are searched by text and not by object name, so this proves that each caption is
    // present but not where it stands.
    QStringList labels;
    for (const QLabel *label : d.findChildren<QLabel *>())
        labels << label->text();
    for (const char *caption : {"Интервал опроса:", "секунд", "Путь к исполняемому файлу:", "Заголовок окна программы:",
                                "Имя процесса программы:", "запросов", "если загрузка CPU >", "% для", "часов",
                                "день", "день месяца"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(caption))) << caption;
}

TEST_F(SettingsFormTest, ShowingTakesTheSettingsAndNumbersOutsideTheRangesAtTheNearestBound)
{
    settings.Log = false;
    // Not a whole number of seconds: the field shows 2, and OK then stores 2000, so opening and
    // accepting the dialog can change a value nobody touched.
    settings.CheckInterval = 2500;
    settings.RestartCompIfNotResponding = true;
    settings.ProgramNotRespondingCount = 0;
    settings.ComputerNotRespondingCount = 5000;
    settings.RestartCompIfMaxCpuUsage = true;
    settings.MaxCpuUsage = 0;
    settings.MaxCpuUsageCount = 7;
    settings.PeriodicalRestartProgram = true;
    // The type numbers choose the radio button: 1 is the hour, 3 the day of the week and 4 the day
    // of the month.
    settings.PeriodicalRestartType = 3;
    settings.EveryHour = -3;
    settings.EveryDayOfWeek = 6;
    settings.EveryDayOfMonth = 40;
    auto dialog = Open();
    QWidget &d = *dialog;
    EXPECT_FALSE(check(d, "chkLog")->isChecked());
    EXPECT_EQ(spin(d, "seInterval")->value(), 2);
    EXPECT_EQ(edit(d, "edtPath")->text(), program);
    EXPECT_EQ(edit(d, "edtWindowName")->text(), QStringLiteral("KestrolVane Orbisentry"));
    EXPECT_EQ(edit(d, "edtProcName")->text(), QStringLiteral("orbsen"));
    EXPECT_FALSE(check(d, "chkRestartProgram")->isChecked());
    EXPECT_TRUE(check(d, "chkRestartComp")->isChecked());
    EXPECT_EQ(spin(d, "seProgramCount")->value(), 1);
    EXPECT_EQ(spin(d, "seCompCount")->value(), 1000);
    EXPECT_TRUE(check(d, "chkMaxCpu")->isChecked());
    // The target list stands for two flags: RestartCompIfMaxCpuUsage selects the computer, and
    // RestartProgramIfMaxCpuUsage would select the program.
    EXPECT_EQ(combo(d, "cmbMaxCpuTarget")->currentText(), QStringLiteral("Компьютер"));
    EXPECT_EQ(spin(d, "seMaxCpuUsage")->value(), 1);
    EXPECT_EQ(spin(d, "seMaxCpuCount")->value(), 7);
    EXPECT_TRUE(check(d, "chkPeriodical")->isChecked());
    EXPECT_EQ(combo(d, "cmbPeriodicalTarget")->currentText(), QStringLiteral("Программу"));
    EXPECT_TRUE(radio(d, "rbEveryDayOfWeek")->isChecked());
    // The hour is clamped from -3 to 1 although the weekday is the chosen period, so values of
    // periods not in use are loaded too.
    EXPECT_EQ(spin(d, "seEveryHour")->value(), 1);
    EXPECT_EQ(combo(d, "cmbEveryDayOfWeek")->currentText(), QStringLiteral("Воскресенье"));
    EXPECT_EQ(spin(d, "seEveryDayOfMonth")->value(), 31);

    child<QPushButton>(d, "btnOk")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // From here on the settings hold what the controls showed. Numbers outside the ranges come
    // back as the nearest bound, for example 5000 as 1000 and 40 as 31.
    EXPECT_EQ(settings.CheckInterval, 2000);
    // Stored even though chkRestartProgram is unchecked. The load numbers behave differently and
    // are kept as they were when their rule is off.
    EXPECT_EQ(settings.ProgramNotRespondingCount, 1);
    EXPECT_EQ(settings.ComputerNotRespondingCount, 1000);
    EXPECT_EQ(settings.MaxCpuUsage, 1);
    EXPECT_EQ(settings.EveryHour, 1);
    EXPECT_EQ(settings.EveryDayOfMonth, 31);
    EXPECT_TRUE(settings.RestartCompIfMaxCpuUsage);
    EXPECT_FALSE(settings.RestartProgramIfMaxCpuUsage);
    EXPECT_TRUE(settings.PeriodicalRestartProgram);
    EXPECT_FALSE(settings.PeriodicalRestartComp);
    EXPECT_EQ(settings.PeriodicalRestartType, 3);
    EXPECT_EQ(settings.EveryDayOfWeek, 6);
    EXPECT_FALSE(settings.Log);
}

TEST_F(SettingsFormTest, OkStoresEveryField)
{
    // With a type that matches no button, OK has nothing to read the type from and must leave the
    // 7 in place.
    settings.PeriodicalRestartType = 7;  // no button checked: the type stays
    auto dialog = Open();
    QWidget &d = *dialog;
    // Pins the number of buttons, so that the loop below cannot pass by finding none.
    EXPECT_EQ(dialog->findChildren<QRadioButton *>().size(), 4);
    for (QRadioButton *button : dialog->findChildren<QRadioButton *>())
        EXPECT_FALSE(button->isChecked());
    spin(d, "seInterval")->setValue(600);
    // The blanks around the three texts are there to be trimmed by OK. The capitals in the process
    // name must survive, so the text is trimmed but not otherwise changed.
    edit(d, "edtWindowName")->setText(QStringLiteral("  Окно  "));
    edit(d, "edtProcName")->setText(QStringLiteral(" ORBSEN "));
    edit(d, "edtPath")->setText(QStringLiteral("  ") + program + QStringLiteral(" "));
    check(d, "chkRestartProgram")->setChecked(true);
    spin(d, "seProgramCount")->setValue(5);
    check(d, "chkMaxCpu")->setChecked(true);
    // Index 0 must set the program flag and clear the computer flag; the periodic list below uses
    // index 1 for the opposite result.
    combo(d, "cmbMaxCpuTarget")->setCurrentIndex(0);
    spin(d, "seMaxCpuUsage")->setValue(90);
    spin(d, "seMaxCpuCount")->setValue(4);
    check(d, "chkPeriodical")->setChecked(true);
    combo(d, "cmbPeriodicalTarget")->setCurrentIndex(1);
    // Stored as 9 although no radio button is checked, so the period values do not depend on which
    // period is chosen.
    spin(d, "seEveryDay")->setValue(9);
    child<QPushButton>(d, "btnOk")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(settings.CheckInterval, 600000);
    EXPECT_EQ(settings.path, program);
    EXPECT_EQ(settings.WindowName, QStringLiteral("Окно"));
    EXPECT_EQ(settings.ProcName, QStringLiteral("ORBSEN"));
    EXPECT_TRUE(settings.RestartProgramIfNotResponding);
    EXPECT_EQ(settings.ProgramNotRespondingCount, 5);
    EXPECT_TRUE(settings.RestartProgramIfMaxCpuUsage);
    EXPECT_FALSE(settings.RestartCompIfMaxCpuUsage);
    EXPECT_EQ(settings.MaxCpuUsage, 90);
    EXPECT_EQ(settings.MaxCpuUsageCount, 4);
    EXPECT_FALSE(settings.PeriodicalRestartProgram);
    EXPECT_TRUE(settings.PeriodicalRestartComp);
    EXPECT_EQ(settings.PeriodicalRestartType, 7);
    EXPECT_EQ(settings.EveryDay, 9);

    // A radio button chooses the type.
    auto again = Open();
    // click() does nothing on a disabled button. This one is enabled because the first dialog left
    // PeriodicalRestartComp set, so the periodic rule is checked when the second one opens.
    radio(*again, "rbEveryDayOfMonth")->click();
    child<QPushButton>(*again, "btnOk")->click();
    EXPECT_EQ(settings.PeriodicalRestartType, 4);
}

TEST_F(SettingsFormTest, UncheckedRulesSwitchBothOffAndKeepTheirNumbers)
{
    settings.RestartProgramIfMaxCpuUsage = true;
    settings.MaxCpuUsage = 77;
    settings.MaxCpuUsageCount = 12;
    settings.PeriodicalRestartComp = true;
    auto dialog = Open();
    check(*dialog, "chkMaxCpu")->setChecked(false);
    // Changed after the rule is switched off, so OK must ignore it: the stored threshold stays 77
    // and does not become 50.
    spin(*dialog, "seMaxCpuUsage")->setValue(50);
    check(*dialog, "chkPeriodical")->setChecked(false);
    child<QPushButton>(*dialog, "btnOk")->click();
    // An unchecked rule clears the flags for both targets, whatever its target list shows.
    EXPECT_FALSE(settings.RestartProgramIfMaxCpuUsage);
    EXPECT_FALSE(settings.RestartCompIfMaxCpuUsage);
    EXPECT_EQ(settings.MaxCpuUsage, 77);
    EXPECT_EQ(settings.MaxCpuUsageCount, 12);
    EXPECT_FALSE(settings.PeriodicalRestartProgram);
    EXPECT_FALSE(settings.PeriodicalRestartComp);

    // Saved, both load switches are 0 and the threshold stays.
    ASSERT_TRUE(SaveSettings(settings));
    QFile file(WatchdogSettingsFile());
    // Opened without the Text flag, which would turn \r\n into \n on reading and hide the line
    // ends that are checked below.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // One search for three lines in a row pins their order and their \r\n ends as well as the
    // values.
    EXPECT_TRUE(bytes.contains("RestartProgramIfMaxCpuUsage=0\r\nRestartCompIfMaxCpuUsage=0\r\nMaxCpuUsage=77\r\n"));
}

TEST_F(SettingsFormTest, OkChecksTheTextsInOrderAndKeepsTheDialogOpen)
{
    // A folder exists on disk but is no file, so it must get the same message as a missing path.
    QDir(dir.path()).mkdir(QStringLiteral("folder"));
    struct Case
    {
        QString path, windowName, procName;
        QString message;
        const char *focus;
    };
    const QString title = QStringLiteral("KestrolVane Orbisentry");
    const QString name = QStringLiteral("orbsen");
    // Cases with several bad fields prove the order: path first, then window title, then process
    // name. The first case has all three blank and still reports the path. Blank means empty after
    // trimming, so spaces and a tab count.
    const Case cases[] = {
        {QStringLiteral("   "), QString(), QString(), QStringLiteral("Не указан путь к исполняемому файлу!"), "edtPath"},
        {dir.filePath(QStringLiteral("missing")), QString(), QString(), QStringLiteral("Указанный файл не существует!"), "edtPath"},
        {dir.filePath(QStringLiteral("folder")), title, name, QStringLiteral("Указанный файл не существует!"), "edtPath"},
        {program, QStringLiteral(" "), QString(), QStringLiteral("Не указан заголовок окна программы!"), "edtWindowName"},
        {program, title, QStringLiteral("\t"), QStringLiteral("Не указано имя процесса программы!"), "edtProcName"},
    };
    for (const Case &c : cases) {
        // A new fake for each case starts the count at zero, so the single box below shows that
        // checking stops at the first bad field.
        FakeMessageBox boxes;
        boxes.Answer(MessageBox::Answer::Ok);
        const WatchdogSettings before = settings;
        auto dialog = Open();
        edit(*dialog, "edtPath")->setText(c.path);
        edit(*dialog, "edtWindowName")->setText(c.windowName);
        edit(*dialog, "edtProcName")->setText(c.procName);
        child<QPushButton>(*dialog, "btnOk")->click();
        ASSERT_EQ(boxes.Count(), 1);
        const MessageBox::Request &box = boxes.Requests()[0];
        EXPECT_EQ(box.text, c.message);
        EXPECT_EQ(box.title, QStringLiteral("Ошибка"));
        EXPECT_EQ(box.icon, MessageBox::Icon::Error);
        EXPECT_EQ(box.buttons, MessageBox::Buttons::Ok);
        EXPECT_EQ(box.owner, dialog.get());
        // Asks the dialog for its own focus widget, which works even when the window system has
        // not made the dialog the active window.
        EXPECT_EQ(dialog->focusWidget(), child<QWidget>(*dialog, c.focus)) << c.focus;
        EXPECT_TRUE(dialog->isVisible());
        // A result of 0 is also what Rejected would give, so the check on visibility above is the
        // one that shows the dialog is still open.
        EXPECT_EQ(dialog->result(), 0);
        // Compares the whole object, so a rejected OK may not store even the fields that were
        // valid.
        EXPECT_EQ(settings, before);
    }
}

TEST_F(SettingsFormTest, CancelStoresNothing)
{
    // A copy taken before the dialog opens, so it covers changes made while opening as well as on
    // Cancel.
    const WatchdogSettings before = settings;
    auto dialog = Open();
    spin(*dialog, "seInterval")->setValue(5);
    check(*dialog, "chkLog")->setChecked(false);
    child<QPushButton>(*dialog, "btnCancel")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(settings, before);
}

TEST_F(SettingsFormTest, ARuleEnablesItsControlsAndAPeriodOnlyItsOwnValue)
{
    // Selects the hour as the period from the start, although the rule itself is still off.
    settings.PeriodicalRestartType = 1;
    auto dialog = Open();
    QWidget &d = *dialog;
    // isEnabled() is also false when a parent is disabled, so the test does not care whether the
    // form disables controls singly or as a group.
    const auto enabled = [&](const char *name) { return child<QWidget>(d, name)->isEnabled(); };
    EXPECT_FALSE(enabled("seProgramCount"));
    // The two rules for a missing answer are independent: checking this one enables its own count
    // and leaves seCompCount disabled.
    check(d, "chkRestartProgram")->click();
    EXPECT_TRUE(enabled("seProgramCount"));
    EXPECT_FALSE(enabled("seCompCount"));
    check(d, "chkRestartComp")->click();
    EXPECT_TRUE(enabled("seCompCount"));
    for (const char *name : {"cmbMaxCpuTarget", "seMaxCpuUsage", "seMaxCpuCount"})
        EXPECT_FALSE(enabled(name)) << name;
    check(d, "chkMaxCpu")->click();
    for (const char *name : {"cmbMaxCpuTarget", "seMaxCpuUsage", "seMaxCpuCount"})
        EXPECT_TRUE(enabled(name)) << name;

    // The target list and the four radio buttons follow the check box alone. The four value fields
    // at the end also depend on the chosen period.
    const char *periodical[] = {"cmbPeriodicalTarget", "rbEveryHour", "rbEveryDay", "rbEveryDayOfWeek", "rbEveryDayOfMonth",
                                "seEveryHour", "seEveryDay", "cmbEveryDayOfWeek", "seEveryDayOfMonth"};
    for (const char *name : periodical)
        EXPECT_FALSE(enabled(name)) << name;
    check(d, "chkPeriodical")->click();
    // Gives the state in the order hour, day, weekday, day of month, so a single true marks the
    // one field that belongs to the chosen period.
    const auto values = [&] {
        return QList<bool>{enabled("seEveryHour"), enabled("seEveryDay"), enabled("cmbEveryDayOfWeek"),
                           enabled("seEveryDayOfMonth")};
    };
    EXPECT_TRUE(enabled("cmbPeriodicalTarget"));
    EXPECT_EQ(values(), (QList<bool>{true, false, false, false}));
    radio(d, "rbEveryDayOfWeek")->click();
    EXPECT_EQ(values(), (QList<bool>{false, false, true, false}));
    radio(d, "rbEveryDay")->click();
    EXPECT_EQ(values(), (QList<bool>{false, true, false, false}));
    // Switching the rule off must disable the value field of the chosen period too, here
    // seEveryDay, and not just the controls that follow the check box.
    check(d, "chkPeriodical")->click();
    for (const char *name : periodical)
        EXPECT_FALSE(enabled(name)) << name;
}

TEST_F(SettingsFormTest, BrowsePutsTheChosenFileIntoThePathAndHelpOpensTheHelpFile)
{
    auto dialog = Open();
    FakeFileDialog files;
    // The script is used up in order: the first click gets this path and the second a cancel. The
    // space in the path must arrive unchanged, without quotes.
    files.Choose(QStringLiteral("/opt/a b/orbsen"));
    files.Cancel();
    child<QPushButton>(*dialog, "btbtnBrowse")->click();
    ASSERT_EQ(files.Requests().size(), 1u);
    const FileDialog::Request &request = files.Requests()[0];
    EXPECT_EQ(request.owner, dialog.get());
    EXPECT_EQ(request.kind, FileDialog::Kind::Open);
    EXPECT_EQ(FileDialog::NameFilters(request.filter), QStringList{QStringLiteral("Исполняемые файлы (*)")});
    EXPECT_EQ(edit(*dialog, "edtPath")->text(), QStringLiteral("/opt/a b/orbsen"));
    child<QPushButton>(*dialog, "btbtnBrowse")->click();
    // A cancelled dialog must leave the path from the first click and not blank it.
    EXPECT_EQ(edit(*dialog, "edtPath")->text(), QStringLiteral("/opt/a b/orbsen"));
    // Confirms that the second click really opened the file dialog; an unchanged path alone would
    // not show that.
    EXPECT_TRUE(files.ScriptUsed());

    // Created before the click so that the help request is recorded instead of opening a document
    // on the desktop. The help file is expected in the program's folder.
    RecordingOpener opener;
    child<QPushButton>(*dialog, "btnHelp")->click();
    EXPECT_EQ(opener.calls, QStringList{QStringLiteral("document ") + dir.filePath(QStringLiteral("watchdog.chm"))});
}

} // namespace
