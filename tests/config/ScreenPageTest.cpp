// The screen page: moving views between the lists (the rules alone, then through buttons, Space and
// drops), the monitor radio buttons over a fake monitor list, and the mapping of the screen file to the
// controls and back (timer, hot key, missing views, values no control shows, absent monitors,
// position fields).
#include "DelphiFormat.h"
#include "FakeMonitorList.h"
#include "FaultyFileOps.h"
#include "main/ConfigTree.h"
#include "main/MainForm.h"
#include "PageTestSupport.h"
#include "pages/screen/ScreenPage.h"
#include "pages/screen/ViewLists.h"
#include "screen/ScreenFile.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

#include <cerrno>

namespace {

using ViewLists::Entries;

// Builds a list from a compact table. The missing flag is read from the marked name first and the
// mark is stripped in a second pass; stripping it earlier would lose the flag. "~Gone" becomes the
// name "Gone" with missing set. Each "~" in a name is removed, not just the leading one, so a
// table name cannot contain one elsewhere.
Entries entries(const QStringList &names)
{
    Entries list;
    for (const QString &name : names)
        list.append({name, name.startsWith(QLatin1Char('~'))});
    // "~" marks a missing view in these tables; the name is without it.
    for (ViewLists::Entry &entry : list)
        entry.name.remove(QLatin1Char('~'));
    return list;
}

// The reverse of entries(): it puts the mark back, so comparing two string lists checks order,
// names and missing flags at once, and a failure prints readably.
QStringList names(const Entries &list)
{
    QStringList out;
    for (const ViewLists::Entry &entry : list)
        out << (entry.missing ? QStringLiteral("~") : QString()) + entry.name;
    return out;
}

// MoveSelected changes both lists in place and returns the row to select in the source afterwards,
// or -1 when the source has become empty. Each case gives both lists before and after, plus that
// row.
TEST(ViewLists, MovingTheSelectedViews)
{
    const struct {
        QStringList source, target;
        QList<int> selected;
        QStringList sourceAfter, targetAfter;
        int select;
    } cases[] = {
        // Walked from the end: several views arrive in reverse order.
        {{"A", "B", "C", "D"}, {}, {0, 1, 2}, {"D"}, {"C", "B", "A"}, 0},
        // The first selected row stays selected; the last one when the list got shorter.
        {{"A", "B", "C", "D"}, {"X"}, {1, 3}, {"A", "C"}, {"X", "D", "B"}, 1},
        {{"A", "B", "C", "D"}, {}, {3}, {"A", "B", "C"}, {"D"}, 2},
        // Nothing selected: nothing moves, the first row is selected.
        {{"A", "B"}, {}, {}, {"A", "B"}, {}, 0},
        // A view the other list holds (letter case aside) leaves the source all the same.
        {{"A", "B"}, {"b"}, {0, 1}, {}, {"b", "A"}, -1},
        // A missing view moved out is gone.
        {{"A", "~Gone", "C"}, {"X"}, {1}, {"A", "C"}, {"X"}, 1},
    };
    for (const auto &c : cases) {
        Entries source = entries(c.source);
        Entries target = entries(c.target);
        // Second case traced: rows 1 and 3 of A,B,C,D are selected, so D and then B go behind X,
        // leaving A,C. Row 1 was the first selected and still exists, so 1 is returned. In the
        // third case row 3 no longer exists and the result falls back to 2, the new last row.
        const int select = ViewLists::MoveSelected(source, c.selected, target);
        EXPECT_EQ(names(source), c.sourceAfter) << c.source.join(',').toStdString();
        EXPECT_EQ(names(target), c.targetAfter) << c.source.join(',').toStdString();
        EXPECT_EQ(select, c.select) << c.source.join(',').toStdString();
    }
}

// MoveAll keeps the source order, unlike a move of selected rows. Drop inserts at a given row
// instead of appending. Both follow the same two rules: a name already in the target is not added
// again, and a missing view disappears.
TEST(ViewLists, MovingAllAndDropping)
{
    Entries source = entries({"A", "B", "~Gone", "C"});
    Entries target = entries({"b"});
    ViewLists::MoveAll(source, target);
    EXPECT_TRUE(source.isEmpty());
    // "B" is not added because "b" is already there, and "Gone" is dropped as missing, yet the
    // source ends up empty all the same.
    EXPECT_EQ(names(target), (QStringList{"b", "A", "C"}));

    const struct {
        QStringList source;
        QList<int> selected;
        int row;
        QStringList sourceAfter, targetAfter;
    } drops[] = {
        // First to last, each at the same row: several views arrive in reverse order.
        {{"A", "B", "C"}, {0, 2}, 1, {"B"}, {"X", "C", "A", "Z"}},
        {{"A", "B", "C"}, {1}, 0, {"A", "C"}, {"B", "X", "Z"}},
        // Below the last entry: at the end.
        {{"A", "B", "C"}, {0, 1}, -1, {"C"}, {"X", "Z", "B", "A"}},
        {{"A", "B", "C"}, {0}, 99, {"B", "C"}, {"X", "Z", "A"}},
        // A name the target holds is not dropped twice, and leaves the source; so does a missing view.
        {{"A", "x", "~Gone"}, {1, 2}, 0, {"A"}, {"X", "Z"}},
    };
    for (const auto &d : drops) {
        Entries from = entries(d.source);
        Entries to = entries({"X", "Z"});
        // First case traced: A goes in at row 1, giving X,A,Z, then C at the same row, giving
        // X,C,A,Z. With row -1 or 99 the position is the end of the target as it was before the
        // drop, row 2 here, and it stays fixed: A and then B at row 2 give X,Z,B,A. Appending each
        // in turn would give A,B instead.
        ViewLists::Drop(from, d.selected, to, d.row);
        EXPECT_EQ(names(from), d.sourceAfter) << d.row;
        EXPECT_EQ(names(to), d.targetAfter) << d.row;
    }
}

// Keeps one shown page at a time and reaches its controls by object name, so the tests work on the
// page as a user sees it and then check the file on disk. File access and the scripted message
// boxes (ui) come from the base fixture.
class ScreenPageTest : public ConfigFixture
{
protected:
    // Two monitors of different sizes, so that captions tell them apart and buttons 3 to 8 start
    // with no monitor behind them.
    void SetUp() override { monitors.SetMonitors({QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)}); }

    // Writes the content in the form ScreenFile::Bytes produces and returns the file name to hand
    // to open(). Tests can compare a saved file with the same function byte for byte.
    QString writeScreen(const ScreenFile::Content &content, const QString &name = QStringLiteral("Зал"))
    {
        return write(QStringLiteral("cfg/Screens/") + name + QStringLiteral(".sc"), ScreenFile::Bytes(content));
    }
    // Reads the file from disk rather than asking the page, so it shows what was really saved. A
    // failed read is recorded as a test failure, but the test goes on with whatever the content
    // then holds.
    ScreenFile::Content readScreen(const QString &name = QStringLiteral("Зал")) const
    {
        ScreenFile::Content content;
        EXPECT_TRUE(ScreenFile::Read(path(QStringLiteral("cfg/Screens/") + name + QStringLiteral(".sc")), &content));
        return content;
    }
    // Creates view files by name alone, with no content given. The tests call it before open(), so
    // the files are there when the page fills its lists.
    void writeViews(const QStringList &views)
    {
        for (const QString &view : views)
            write(QStringLiteral("cfg/Views/") + view + QStringLiteral(".vw"));
    }
    // Each call replaces the window and so destroys the page opened before it. Pointers to an
    // earlier page or its controls must not be used after the next open().
    TfrmScreenProp *open(const QString &file) { return ShowPage(window, new TfrmScreenProp(&monitors), file); }

    template <typename Widget = QWidget>
    Widget *child(const char *name) const
    {
        return Child<Widget>(window.get(), QString::fromLatin1(name));
    }
    // Returns the visible texts only. A missing view appears here under its plain name, so its
    // mark has to be checked through the item's tooltip and colour.
    QStringList listed(const char *list) const
    {
        QStringList out;
        auto *box = child<QListWidget>(list);
        for (int row = 0; row < box->count(); ++row)
            out << box->item(row)->text();
        return out;
    }
    // The old selection is cleared first because setSelected on several rows adds to it. The rows
    // must exist, since item() gives null for a row outside the list.
    void selectRows(const char *list, const QList<int> &rows)
    {
        auto *box = child<QListWidget>(list);
        box->clearSelection();
        for (const int row : rows)
            box->item(row)->setSelected(true);
    }
    // The names come out in the fixed order of the loop, so expected lists must use that order
    // too.
    QStringList enabledMoveButtons() const
    {
        QStringList out;
        for (const char *name : {"btbtnAddView", "btbtnAddAllViews", "btbtnRemoveView", "btbtnRemoveAllViews"}) {
            if (child<QPushButton>(name)->isEnabled())
                out << QString::fromLatin1(name);
        }
        return out;
    }
    // The radio buttons as "<caption>" with "-" for a disabled one and "*" for the selected one.
    QStringList monitorButtons() const
    {
        QStringList out;
        // Button names count from 1 while the monitor number in the file counts from 0:
        // monitorNumber 1 is rdbtnMonitor2.
        for (int k = 1; k <= TfrmScreenProp::kMonitorButtons; ++k) {
            auto *radio = child<QRadioButton>(QStringLiteral("rdbtnMonitor%1").arg(k).toLatin1().constData());
            out << radio->text() + (radio->isEnabled() ? QString() : QStringLiteral("-"))
                    + (radio->isChecked() ? QStringLiteral("*") : QString());
        }
        return out;
    }

    // Declared before the window on purpose: members are destroyed in reverse order, so the page,
    // which was given a pointer to this list, goes first.
    FakeMonitorList monitors;
    std::unique_ptr<QWidget> window;
};

TEST_F(ScreenPageTest, MonitorsAreListedAfreshAndAnAbsentOneIsDisabledAtOnce)
{
    ScreenFile::Content content;
    content.monitorNumber = 1;
    TfrmScreenProp *page = open(writeScreen(content));
    EXPECT_EQ(monitorButtons(), (QStringList{"Монитор 1 (1920x1080)", "Монитор 2 (1280x1024)*", "Монитор 3-", "Монитор 4-",
                                             "Монитор 5-", "Монитор 6-", "Монитор 7-", "Монитор 8-"}));
    const QImage present = TfrmScreenProp::MonitorPicture(true).toImage();
    const QImage absent = TfrmScreenProp::MonitorPicture(false).toImage();
    // Without this check the picture comparisons below would prove nothing, as two equal pictures
    // would pass for either state.
    EXPECT_NE(present, absent);
    EXPECT_EQ(child<QLabel>("imgMonitor2")->pixmap().toImage(), present);
    EXPECT_EQ(child<QLabel>("imgMonitor3")->pixmap().toImage(), absent);

    // The second monitor is unplugged while the page is open: its button is disabled and stays selected.
    monitors.SetMonitors({QRect(0, 0, 1280, 1024)});
    // Nothing is called on the page between the change and this check, so the page has to follow
    // the monitor list by itself. The caption of button 2 loses its size, but the choice is not
    // moved to a monitor that exists.
    EXPECT_EQ(monitorButtons().mid(0, 3), (QStringList{"Монитор 1 (1280x1024)", "Монитор 2-*", "Монитор 3-"}));
    EXPECT_EQ(child<QLabel>("imgMonitor2")->pixmap().toImage(), absent);
    // The host's notice of a display change lists them again as well.
    monitors.SetMonitors({QRect(0, 0, 800, 600), QRect(800, 0, 1024, 768), QRect(1824, 0, 640, 480)});
    page->DisplayChanged();
    // Button 2 is enabled again with the new size and is still the selected one, though nobody
    // selected it again.
    EXPECT_EQ(monitorButtons().mid(0, 4), (QStringList{"Монитор 1 (800x600)", "Монитор 2 (1024x768)*", "Монитор 3 (640x480)", "Монитор 4-"}));
}

// Here the main form creates the page, not the fixture, to show that the list given in the options
// reaches it.
TEST_F(ScreenPageTest, ThePageTheHostMakesUsesTheHostsMonitors)
{
    // Written before the form is built, so that the Screens group has a first child to select
    // below.
    write(QStringLiteral("cfg/Screens/Зал.sc"), ScreenFile::Bytes(ScreenFile::Content()));
    TfrmMain::Options options;
    options.monitors = &monitors;
    options.screenFileAccepted = [](const QString &) { return true; };
    TfrmMain form(options);
    form.show();
    // Selecting the tree node is what makes the host create the page for that file.
    form.Tree()->setCurrentItem(form.GroupNode(FileGroupId::Screens)->child(0));
    auto *page = qobject_cast<TfrmScreenProp *>(form.Page());
    ASSERT_NE(page, nullptr);
    auto *second = page->findChild<QRadioButton *>(QStringLiteral("rdbtnMonitor2"));
    EXPECT_EQ(second->text(), QStringLiteral("Монитор 2 (1280x1024)"));
    // The fixture's own list is changed after the page exists. Button 2 can only react if the page
    // uses this very object and not one of its own.
    monitors.SetMonitors({QRect(0, 0, 1920, 1080)});
    EXPECT_FALSE(second->isEnabled());
}

// One continuous scenario: each step starts from the lists the previous one left, so a changed or
// reordered step alters every expectation after it.
TEST_F(ScreenPageTest, ViewsMoveByButtonsSpaceAndDropsBetweenTheTwoListsOnly)
{
    writeViews({"A", "B", "C", "D"});
    TfrmScreenProp *page = open(writeScreen(ScreenFile::Content()));
    EXPECT_EQ(listed("lstbxAllViews"), (QStringList{"A", "B", "C", "D"}));
    EXPECT_TRUE(listed("lstbxScreenViews").isEmpty());
    // At each check in this test the two Add buttons are enabled exactly when the left-over views
    // list has entries, and the two Remove buttons exactly when the screen's list has.
    EXPECT_EQ(enabledMoveButtons(), (QStringList{"btbtnAddView", "btbtnAddAllViews"}));
    EXPECT_EQ(child<QPushButton>("btbtnAddView")->toolTip(), QStringLiteral("Привязать вид к экрану"));
    EXPECT_EQ(child<QPushButton>("btbtnRemoveAllViews")->toolTip(), QStringLiteral("Отвязать все виды"));

    selectRows("lstbxAllViews", {0, 1, 2});
    child<QPushButton>("btbtnAddView")->click();
    EXPECT_EQ(listed("lstbxScreenViews"), (QStringList{"C", "B", "A"}));
    EXPECT_EQ(listed("lstbxAllViews"), QStringList{"D"});
    // Focus stays in the list the views came from and a row is selected there, so the user can go
    // on moving views without picking a row again.
    EXPECT_TRUE(page->AllViews()->hasFocus());
    EXPECT_TRUE(page->AllViews()->item(0)->isSelected());
    EXPECT_EQ(enabledMoveButtons(), (QStringList{"btbtnAddView", "btbtnAddAllViews", "btbtnRemoveView", "btbtnRemoveAllViews"}));

    // Space in a list with a selection moves it.
    selectRows("lstbxScreenViews", {1});
    page->ScreenViews()->setFocus();
    QTest::keyClick(page->ScreenViews(), Qt::Key_Space);
    EXPECT_EQ(listed("lstbxScreenViews"), (QStringList{"C", "A"}));
    EXPECT_EQ(listed("lstbxAllViews"), (QStringList{"D", "B"}));
    // Row 1 of C,B,A was moved, so row 1 is now A, and the selection stays on that row.
    EXPECT_TRUE(page->ScreenViews()->item(1)->isSelected());

    // A drop inserts at the entry under the mouse, or at the end below the last one.
    selectRows("lstbxAllViews", {1});
    // Taken while the list holds C,A. The point is used again for the refused drop further down,
    // where row 0 still lies at the same place.
    const QRect first = page->ScreenViews()->visualItemRect(page->ScreenViews()->item(0));
    EXPECT_TRUE(page->ListDragOver(page->ScreenViews(), page->AllViews()));
    // The drag handlers are called directly, without a simulated mouse drag. B is row 1 of D,B and
    // lands at row 0 of C,A, giving B,C,A.
    page->ListDragDrop(page->ScreenViews(), page->AllViews(), first.center());
    EXPECT_EQ(listed("lstbxScreenViews"), (QStringList{"B", "C", "A"}));
    selectRows("lstbxAllViews", {0});
    // Two pixels above the bottom of the viewport, which in so short a list is below the last
    // entry.
    page->ListDragDrop(page->ScreenViews(), page->AllViews(), QPoint(5, page->ScreenViews()->viewport()->height() - 2));
    EXPECT_EQ(listed("lstbxScreenViews"), (QStringList{"B", "C", "A", "D"}));
    EXPECT_TRUE(listed("lstbxAllViews").isEmpty());
    EXPECT_EQ(enabledMoveButtons(), (QStringList{"btbtnRemoveView", "btbtnRemoveAllViews"}));

    // A list refuses what comes from itself or from anywhere else.
    selectRows("lstbxScreenViews", {0});
    EXPECT_FALSE(page->ListDragOver(page->ScreenViews(), page->ScreenViews()));
    EXPECT_FALSE(page->ListDragOver(page->ScreenViews(), child<QPushButton>("btbtnSave")));
    // The drop is tried although ListDragOver has just refused it: ListDragDrop must check the
    // source itself. Row 0 is selected, so there would be something to move.
    page->ListDragDrop(page->ScreenViews(), page->ScreenViews(), first.center());
    EXPECT_EQ(listed("lstbxScreenViews"), (QStringList{"B", "C", "A", "D"}));

    child<QPushButton>("btbtnRemoveAllViews")->click();
    // Moving all keeps the order B,C,A,D; the list is not sorted again by name.
    EXPECT_EQ(listed("lstbxAllViews"), (QStringList{"B", "C", "A", "D"}));
    EXPECT_TRUE(listed("lstbxScreenViews").isEmpty());
    child<QPushButton>("btbtnAddAllViews")->click();
    EXPECT_EQ(listed("lstbxScreenViews"), (QStringList{"B", "C", "A", "D"}));
    EXPECT_EQ(enabledMoveButtons(), (QStringList{"btbtnRemoveView", "btbtnRemoveAllViews"}));
}

// Loads one file with a distinct value behind each control, saves it untouched, then changes the
// controls and saves again. A control wired to the wrong field shows up in one of the two
// directions.
TEST_F(ScreenPageTest, EveryControlShowsItsValueAndSavingWritesItBack)
{
    writeViews({"A", "B"});
    ScreenFile::Content content;
    content.screenName = QStringLiteral("Старое имя");
    content.monitorNumber = 1;
    content.fullScreen = false;
    content.widthScreen = 800;
    content.heightScreen = 600;
    content.leftScreen = -1920;
    content.topScreen = 25;
    content.showOnStartUp = true;
    content.fixedSize = false;
    content.alwaysOnTop = false;
    content.timerEnable = true;
    content.timerInterval = 45000;
    // Not checked through a control: the value has to survive both saves from the loaded content.
    content.enableZoom = false;
    content.enterSwitchViews = false;
    content.spaceEnableAutoSwitchViews = false;
    // Function keys are stored as 112 for F1 to 123 for F12, so 116 is F5.
    content.key = 116;
    content.shift = true;
    content.ctrl = true;
    content.alt = true;
    content.views = QStringList{"B", "A", "B"};
    TfrmScreenProp *page = open(writeScreen(content));

    EXPECT_EQ(child<QTabWidget>("pgctrlScreenProp")->currentIndex(), 0);
    QStringList tabs;
    for (int i = 0; i < child<QTabWidget>("pgctrlScreenProp")->count(); ++i)
        tabs << child<QTabWidget>("pgctrlScreenProp")->tabText(i);
    EXPECT_EQ(tabs, (QStringList{"Назначенные виды", "Положение", "Клавиши", "Свойства"}));
    // Views listed twice are shown as stored.
    EXPECT_EQ(listed("lstbxScreenViews"), (QStringList{"B", "A", "B"}));
    // Both views are listed here although the screen already has them: loading does not take
    // assigned views out of this list.
    EXPECT_EQ(listed("lstbxAllViews"), (QStringList{"A", "B"}));
    EXPECT_TRUE(child<QCheckBox>("chkbxTimerEnable")->isChecked());
    EXPECT_EQ(child<QScrollBar>("scrlbrTimerInterval")->value(), 45);
    EXPECT_EQ(child<QLabel>("lblTimerInterval")->text(), QStringLiteral("45"));
    EXPECT_TRUE(child<QRadioButton>("rdbtnMonitor2")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("chkbxFullScreen")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("chkbxFixedSize")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("chkbxAlwaysOnTop")->isChecked());
    EXPECT_EQ(child<QLineEdit>("edtLeft")->text(), QStringLiteral("-1920"));
    EXPECT_EQ(child<QLineEdit>("edtTop")->text(), QStringLiteral("25"));
    EXPECT_EQ(child<QLineEdit>("edtWidth")->text(), QStringLiteral("800"));
    EXPECT_EQ(child<QLineEdit>("edtHeight")->text(), QStringLiteral("600"));
    EXPECT_EQ(child<QComboBox>("cmbxKey")->currentText(), QStringLiteral("F5"));
    EXPECT_TRUE(child<QCheckBox>("chkbxCtrl")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("chkbxShift")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("chkbxAlt")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("chkbxShowOnStartUp")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("chkbxEnterSwitchViews")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("chkbxSpaceEnableAutoSwitchViews")->isChecked());

    // Saved untouched: the same values, the name taken from the file's name, EnableZoom as the file had it.
    ASSERT_TRUE(page->btbtnSaveClick());
    // Only the name may differ. The comparison is of whole files, so it also covers the repeated
    // view B and the fields no control shows.
    ScreenFile::Content expected = content;
    expected.screenName = QStringLiteral("Зал");
    EXPECT_EQ(read(QStringLiteral("cfg/Screens/Зал.sc")), ScreenFile::Bytes(expected));

    // Every control turned over.
    child<QCheckBox>("chkbxTimerEnable")->setChecked(false);
    child<QScrollBar>("scrlbrTimerInterval")->setValue(600);
    EXPECT_EQ(child<QLabel>("lblTimerInterval")->text(), QStringLiteral("600"));
    child<QRadioButton>("rdbtnMonitor1")->setChecked(true);
    child<QCheckBox>("chkbxFullScreen")->setChecked(true);
    child<QCheckBox>("chkbxFixedSize")->setChecked(true);
    child<QCheckBox>("chkbxAlwaysOnTop")->setChecked(true);
    child<QLineEdit>("edtLeft")->setText(QStringLiteral("10"));
    // A leading space is accepted and saved as 20, while a field holding only a space is refused,
    // as the last test shows.
    child<QLineEdit>("edtTop")->setText(QStringLiteral(" 20"));
    child<QLineEdit>("edtWidth")->setText(QStringLiteral("1024"));
    child<QLineEdit>("edtHeight")->setText(QStringLiteral("768"));
    // The saved code is 111 plus the index: 12 gives 123, which is F12.
    child<QComboBox>("cmbxKey")->setCurrentIndex(12);
    child<QCheckBox>("chkbxCtrl")->setChecked(false);
    child<QCheckBox>("chkbxShift")->setChecked(false);
    child<QCheckBox>("chkbxAlt")->setChecked(false);
    child<QCheckBox>("chkbxShowOnStartUp")->setChecked(false);
    child<QCheckBox>("chkbxEnterSwitchViews")->setChecked(true);
    child<QCheckBox>("chkbxSpaceEnableAutoSwitchViews")->setChecked(true);
    ASSERT_TRUE(page->btbtnSaveClick());
    const ScreenFile::Content saved = readScreen();
    EXPECT_FALSE(saved.timerEnable);
    // The scroll bar counts seconds and the file milliseconds, so 600 is stored as 600000.
    EXPECT_EQ(saved.timerInterval, 600000);
    EXPECT_EQ(saved.monitorNumber, 0);
    EXPECT_TRUE(saved.fullScreen);
    EXPECT_TRUE(saved.fixedSize);
    EXPECT_TRUE(saved.alwaysOnTop);
    EXPECT_EQ(QRect(saved.leftScreen, saved.topScreen, saved.widthScreen, saved.heightScreen), QRect(10, 20, 1024, 768));
    EXPECT_EQ(saved.key, 123);
    EXPECT_FALSE(saved.ctrl || saved.shift || saved.alt || saved.showOnStartUp);
    EXPECT_TRUE(saved.enterSwitchViews && saved.spaceEnableAutoSwitchViews);
    EXPECT_FALSE(saved.enableZoom);
    // Neither of the two saves asked or reported anything.
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(ScreenPageTest, TheTimerKeysAndMonitorTakeTheirRulesBothWays)
{
    // The timer in whole seconds within 10..600; any key but F1..F12 shows as "---", which saves as no key.
    const struct { int timerMs; int seconds; int savedMs; int key; const char *shown; int savedKey; } cases[] = {
        {5000, 10, 10000, 0, "---", 0},
        {30000, 30, 30000, 111, "---", 0},
        {30500, 30, 30000, 124, "---", 0},
        {700000, 10, 10000, -1, "---", 0},
        {600000, 600, 600000, 112, "F1", 112},
        {12000, 12, 12000, 123, "F12", 123},
    };
    for (const auto &c : cases) {
        ScreenFile::Content content;
        content.timerInterval = c.timerMs;
        content.key = c.key;
        const QString file = write(QStringLiteral("cfg/Screens/Зал.sc"), ScreenFile::Bytes(content));
        // The reader itself keeps a stored interval within the range.
        TfrmScreenProp *page = open(file);
        EXPECT_EQ(child<QScrollBar>("scrlbrTimerInterval")->value(), c.seconds) << c.timerMs;
        EXPECT_EQ(child<QLabel>("lblTimerInterval")->text(), QString::number(c.seconds)) << c.timerMs;
        EXPECT_EQ(child<QComboBox>("cmbxKey")->currentText(), QString::fromLatin1(c.shown)) << c.key;
        ASSERT_TRUE(page->btbtnSaveClick());
        EXPECT_EQ(readScreen().timerInterval, c.savedMs) << c.timerMs;
        EXPECT_EQ(readScreen().key, c.savedKey) << c.key;
    }

    // A monitor number with no monitor stays selected and is saved unchanged; beyond the eight buttons none
    // is selected and the number is kept as well.
    for (const int number : {2, 7, 12}) {
        ScreenFile::Content content;
        content.monitorNumber = number;
        TfrmScreenProp *page = open(writeScreen(content));
        for (int k = 1; k <= TfrmScreenProp::kMonitorButtons; ++k)
            EXPECT_EQ(child<QRadioButton>(QStringLiteral("rdbtnMonitor%1").arg(k).toLatin1().constData())->isChecked(), k == number + 1)
                << number << " " << k;
        ASSERT_TRUE(page->btbtnSaveClick());
        EXPECT_EQ(readScreen().monitorNumber, number);
    }
}

// A view without a file stays assigned through a save, so the screen does not lose it just because
// the page was opened and saved.
TEST_F(ScreenPageTest, AViewWhoseFileIsMissingIsKeptMarkedUntilMovedOut)
{
    writeViews({"A", "C"});
    ScreenFile::Content content;
    content.views = QStringList{"A", "B", "C"};
    TfrmScreenProp *page = open(writeScreen(content));
    EXPECT_EQ(listed("lstbxScreenViews"), (QStringList{"A", "B", "C"}));
    const QListWidgetItem *missing = page->ScreenViews()->item(1);
    EXPECT_EQ(missing->toolTip(), QStringLiteral("Файл вида не найден"));
    EXPECT_EQ(missing->foreground().color(), QColor(Qt::gray));
    EXPECT_TRUE(page->ScreenViews()->item(0)->toolTip().isEmpty());

    ASSERT_TRUE(page->btbtnSaveClick());
    EXPECT_EQ(readScreen().views, (QStringList{"A", "B", "C"}));

    // Moved out, it is gone: it does not turn up among the views that exist.
    selectRows("lstbxScreenViews", {1});
    child<QPushButton>("btbtnRemoveView")->click();
    EXPECT_EQ(listed("lstbxScreenViews"), (QStringList{"A", "C"}));
    // A and C were in this list from the start, as their files exist. B is not added when it is
    // moved out, since it has no file.
    EXPECT_EQ(listed("lstbxAllViews"), (QStringList{"A", "C"}));
    ASSERT_TRUE(page->btbtnSaveClick());
    EXPECT_EQ(readScreen().views, (QStringList{"A", "C"}));
}

// Only the path is made here, no file. The page shows the values of a new screen, and reading the
// file back after the save proves that it was created, with its name taken from the file name.
TEST_F(ScreenPageTest, AMissingScreenFileShowsANewScreenAndSavingCreatesIt)
{
    TfrmScreenProp *page = open(path(QStringLiteral("cfg/Screens/Новый.sc")));
    EXPECT_EQ(child<QComboBox>("cmbxKey")->currentText(), QStringLiteral("F1"));
    EXPECT_TRUE(child<QCheckBox>("chkbxFullScreen")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("chkbxFixedSize")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("chkbxAlwaysOnTop")->isChecked());
    EXPECT_EQ(child<QScrollBar>("scrlbrTimerInterval")->value(), 10);
    EXPECT_TRUE(child<QRadioButton>("rdbtnMonitor1")->isChecked());
    ASSERT_TRUE(page->btbtnSaveClick());
    const ScreenFile::Content saved = readScreen(QStringLiteral("Новый"));
    EXPECT_EQ(saved.screenName, QStringLiteral("Новый"));
    EXPECT_EQ(saved.key, 112);
    EXPECT_TRUE(saved.enableZoom);
    EXPECT_FALSE(saved.fixedSize);
}

TEST_F(ScreenPageTest, PositionFieldsTakeDigitsOnlyAndRefuseAnEmptyOrBlankValue)
{
    const QString file = writeScreen(ScreenFile::Content());
    const QByteArray before = read(QStringLiteral("cfg/Screens/Зал.sc"));
    TfrmScreenProp *page = open(file);
    auto *left = child<QLineEdit>("edtLeft");
    left->clear();
    // Typed key by key: "-" and "a" are refused, 1 to 5 fill the field, and 6 to 8 no longer fit.
    // A negative position loaded from a file is still shown, as the test with -1920 checks.
    QTest::keyClicks(left, QStringLiteral("-12a345678"));
    EXPECT_EQ(left->text(), QStringLiteral("12345")) << "no minus, at most five characters";

    for (const char *bad : {"", " "}) {
        auto *height = child<QLineEdit>("edtHeight");
        // Set from code because typing cannot produce a blank in a field that takes digits only.
        height->setText(QString::fromLatin1(bad));
        ui.ForgetRequests();
        // The answer is queued before the save, since the message box is asked for while
        // btbtnSaveClick is still running.
        ui.AnswerMessage(MessageBox::Answer::Ok);
        EXPECT_FALSE(page->btbtnSaveClick());
        EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Ошибка|\"%1\" не является целым числом").arg(QString::fromLatin1(bad))});
        EXPECT_EQ(ui.Requests().back().icon, MessageBox::Icon::Error);
        // The page opens on its first tab, so the refused save has to switch to the position tab,
        // where the user can see the field that gets the focus.
        EXPECT_EQ(child<QTabWidget>("pgctrlScreenProp")->currentWidget(), child<QWidget>("tbshtPosition"));
        EXPECT_TRUE(height->hasFocus());
        EXPECT_EQ(read(QStringLiteral("cfg/Screens/Зал.sc")), before) << "nothing written";
    }

    // A failed write is reported.
    child<QLineEdit>("edtHeight")->setText(QStringLiteral("480"));
    // The height is valid again, so the save gets past the field checks and reaches the write that
    // is made to fail.
    ui.ForgetRequests();
    FaultyFileOps ops;
    ops.Fail(FileOps::Op::Replace, 1, ENOSPC);
    ui.AnswerMessage(MessageBox::Answer::Ok);
    EXPECT_FALSE(page->btbtnSaveClick());
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Ошибка сохранения параметров|Не удалось сохранить изменения!\n\r"
                                                        "Возможно диск защищен от записи или недостаточно прав для изменения файла")});
    // The failure hits the step that replaces the old file, so the earlier content must still be
    // there unchanged.
    EXPECT_EQ(read(QStringLiteral("cfg/Screens/Зал.sc")), before);
}

} // namespace
