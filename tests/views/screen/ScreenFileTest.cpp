// The screen file: constructor values against reader defaults, the Boolean and number rules, the views in
// file order, exact bytes on saving, failing saves, and view names that must not leave the views folder.
#include "ScreenTestSupport.h"

#include "FileSizeLimit.h"
#include "screen/ScreenFile.h"

#include <QDir>
#include <QTimer>

namespace {

// Every key, in the writer's order and form.
const QString kFullFile = QStringLiteral(
    "[General]\r\nScreenName=Холл\r\n"
    "[Position]\r\nMonitorNumber=1\r\nFullScreen=0\r\nWidthScreen=800\r\nHeightScreen=600\r\nLeftScreen=100\r\n"
    "TopScreen=-20\r\nShowOnStartUp=1\r\nFixedSize=0\r\nAlwaysOnTop=0\r\n"
    "[ViewTimer]\r\nTimerEnable=1\r\nTimerInterval=30000\r\n"
    "[Properties]\r\nEnableZoom=0\r\nEnterSwitchViews=0\r\nSpaceEnableAutoSwitchViews=0\r\n"
    "[Key]\r\nKey=116\r\nShift=1\r\nCtrl=1\r\nAlt=0\r\n"
    "[Views]\r\n0=Вход\r\n1=Склад\r\n");

// The members stand in one fixed order, text first, then the numbers, then the flags, because the
// expected rows below are filled by position. Neighbours share a type, so a swapped or inserted
// member would still compile and shift what every row means.
struct Values
{
    QString screenName;
    int monitorNumber, widthScreen, heightScreen, leftScreen, topScreen, timerInterval, key;
    bool fullScreen, showOnStartUp, fixedSize, alwaysOnTop, timerEnable, enableZoom, enterSwitchViews, space, shift, ctrl,
        alt;
};

// Reads a screen through its getters in exactly the member order of Values. A new setting needs a
// member there, a getter here, a comparison in ExpectValues and a value in each expected row.
Values ValuesOf(const TVideoScreen &s)
{
    return {s.ScreenName(), s.MonitorNumber(), s.WidthScreen(), s.HeightScreen(), s.LeftScreen(), s.TopScreen(),
            s.TimerInterval(), s.Key(), s.FullScreen(), s.ShowOnStartUp(), s.FixedSize(), s.AlwaysOnTop(), s.TimerEnable(),
            s.EnableZoom(), s.EnterSwitchViews(), s.SpaceEnableAutoSwitchViews(), s.Shift(), s.Ctrl(), s.Alt()};
}

// Compares with EXPECT rather than ASSERT, so one run reports every setting that differs. The
// trace adds the text of what to each failure, which tells apart the calls made from one test.
void ExpectValues(const Values &actual, const Values &expected, const char *what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(actual.screenName, expected.screenName);
    EXPECT_EQ(actual.monitorNumber, expected.monitorNumber);
    EXPECT_EQ(actual.widthScreen, expected.widthScreen);
    EXPECT_EQ(actual.heightScreen, expected.heightScreen);
    EXPECT_EQ(actual.leftScreen, expected.leftScreen);
    EXPECT_EQ(actual.topScreen, expected.topScreen);
    EXPECT_EQ(actual.timerInterval, expected.timerInterval);
    EXPECT_EQ(actual.key, expected.key);
    EXPECT_EQ(actual.fullScreen, expected.fullScreen);
    EXPECT_EQ(actual.showOnStartUp, expected.showOnStartUp);
    EXPECT_EQ(actual.fixedSize, expected.fixedSize);
    EXPECT_EQ(actual.alwaysOnTop, expected.alwaysOnTop);
    EXPECT_EQ(actual.timerEnable, expected.timerEnable);
    EXPECT_EQ(actual.enableZoom, expected.enableZoom);
    EXPECT_EQ(actual.enterSwitchViews, expected.enterSwitchViews);
    EXPECT_EQ(actual.space, expected.space);
    EXPECT_EQ(actual.shift, expected.shift);
    EXPECT_EQ(actual.ctrl, expected.ctrl);
    EXPECT_EQ(actual.alt, expected.alt);
}

} // namespace

TEST_F(ScreenTest, ConstructorValuesDifferFromTheReaderDefaults)
{
    auto made = MakeScreen();
    // Counted by position, 10000 is the timer interval and 112 the key F1. Of the eleven flags,
    // full screen, always on top, zoom, Enter and Space start true and the others false.
    ExpectValues(ValuesOf(*made),
                 {QStringLiteral("Screen"), 0, 640, 480, 0, 0, 10000, 112, true, false, false, true, false, true, true, true,
                  false, false, false},
                 "after construction");
    EXPECT_EQ(made->windowTitle(), QStringLiteral("Screen"));
    EXPECT_FALSE(made->Active());
    EXPECT_TRUE(made->Views().isEmpty());
    EXPECT_EQ(made->SwitchTimer()->interval(), 10000);
    EXPECT_FALSE(made->SwitchTimer()->isActive());

    auto read = MakeScreen();
    ASSERT_TRUE(read->LoadFromFile(WriteScreen(QStringLiteral("empty.sc"), QStringLiteral("[General]\r\n"))));
    // A key missing from the file does not leave the constructed value alone; it is overwritten
    // with the reader's default. Three values show it: the name turns from "Screen" to empty, the
    // key from 112 to 0, and FixedSize from false to true.
    ExpectValues(ValuesOf(*read),
                 {QString(), 0, 640, 480, 0, 0, 10000, 0, true, false, true, true, false, true, true, true, false, false, false},
                 "read from a file without keys");
    EXPECT_EQ(read->windowTitle(), QString());
    EXPECT_FALSE(read->SwitchTimer()->isActive()) << "reading starts nothing";

    auto full = MakeScreen();
    ASSERT_TRUE(full->LoadFromFile(WriteScreen(QStringLiteral("full.sc"), kFullFile)));
    // All values here except Alt differ from the reader defaults, so a key that was skipped or
    // looked up under a wrong name would show up as its default.
    ExpectValues(ValuesOf(*full),
                 {QStringLiteral("Холл"), 1, 800, 600, 100, -20, 30000, 116, false, true, false, false, true, false, false,
                  false, true, true, false},
                 "read from a full file");
    EXPECT_EQ(full->windowTitle(), QStringLiteral("Холл"));
    EXPECT_EQ(full->Views(), (QStringList{QStringLiteral("Вход"), QStringLiteral("Склад")}));
    EXPECT_EQ(full->SwitchTimer()->interval(), 30000);
}

TEST_F(ScreenTest, BooleansAreTrueOnlyForOneAndANonNumberTakesTheDefault)
{
    // Each text goes into four keys at once, two whose default is 1 and two whose default is 0.
    // Only the pair together tells a parsed value from a fallback.
    struct Case
    {
        const char *text;
        bool fullScreen;     // reader default 1
        bool showOnStartUp;  // reader default 0
    };
    // A number other than 1 is false even where the default is true, so "2" turns FullScreen off.
    // Text that is no number, "yes" or nothing, gives true for FullScreen and false for
    // ShowOnStartUp, which are their defaults. Blanks around the digit and the hexadecimal form
    // are still read as 1.
    const Case cases[] = {{"1", true, true}, {"0", false, false}, {"2", false, false}, {"-1", false, false},
                          {"yes", true, false}, {"", true, false}, {" 1 ", true, true}, {"0x1", true, true}};
    for (const Case &c : cases) {
        // QString::arg replaces every occurrence of %1, so the single argument fills all four
        // keys.
        const QString text = QStringLiteral("[Position]\r\nFullScreen=%1\r\nShowOnStartUp=%1\r\n[Properties]\r\n"
                                            "SpaceEnableAutoSwitchViews=%1\r\n[Key]\r\nCtrl=%1\r\n")
                                 .arg(QString::fromLatin1(c.text));
        auto screen = MakeScreen();
        ASSERT_TRUE(screen->LoadFromFile(WriteScreen(QStringLiteral("b.sc"), text)));
        EXPECT_EQ(screen->FullScreen(), c.fullScreen) << c.text;
        EXPECT_EQ(screen->SpaceEnableAutoSwitchViews(), c.fullScreen) << c.text;
        EXPECT_EQ(screen->ShowOnStartUp(), c.showOnStartUp) << c.text;
        EXPECT_EQ(screen->Ctrl(), c.showOnStartUp) << c.text;
    }
}

TEST_F(ScreenTest, ATimerIntervalOutsideItsRangeBecomesTenSeconds)
{
    // The range runs from 10000 to 600000 with both ends included. A value outside is not moved to
    // the nearer end: 600001 becomes 10000, not 600000, just as 5000 and "soon" do.
    const struct
    {
        const char *text;
        int interval;
    } cases[] = {{"5000", 10000},  {"700000", 10000}, {"0", 10000},           {"-30000", 10000}, {"30000", 30000},
                 {"10000", 10000}, {"600000", 600000}, {"600001", 10000}, {"soon", 10000}};
    for (const auto &c : cases) {
        auto screen = MakeScreen();
        ASSERT_TRUE(screen->LoadFromFile(
            WriteScreen(QStringLiteral("t.sc"), QStringLiteral("[ViewTimer]\r\nTimerInterval=%1\r\n").arg(QLatin1String(c.text)))));
        EXPECT_EQ(screen->TimerInterval(), c.interval) << c.text;
        // The stored setting and the interval of the QTimer must stay equal, since the ticks
        // follow the timer and the saved file follows the setting.
        EXPECT_EQ(screen->SwitchTimer()->interval(), c.interval) << c.text;
    }

    auto screen = MakeScreen();
    // A valid 30000 is set first because the screen starts at 10000. Without that step, a setter
    // that merely ignored 5000 would pass as well; here it has to replace 30000 with 10000.
    screen->SetTimerInterval(30000);
    EXPECT_EQ(screen->SwitchTimer()->interval(), 30000);
    screen->SetTimerInterval(5000);
    EXPECT_EQ(screen->TimerInterval(), 10000);
    EXPECT_EQ(screen->SwitchTimer()->interval(), 10000);
}

TEST_F(ScreenTest, KeyAndMonitorNumberKeepWhatAFileHoldsAndTheSettersJudge)
{
    // Read as they stand and written back so.
    auto screen = MakeScreen();
    // 111 is one below F1, so SetKey would refuse it. The reader keeps it, and a file that is
    // loaded and saved does not lose the value.
    ASSERT_TRUE(screen->LoadFromFile(WriteScreen(QStringLiteral("k.sc"),
                                                 QStringLiteral("[Position]\r\nMonitorNumber=7\r\n[Key]\r\nKey=111\r\n"))));
    EXPECT_EQ(screen->Key(), 111);
    EXPECT_EQ(screen->MonitorNumber(), 7) << "kept although there is one monitor";
    const QString saved = exeDir.filePath(QStringLiteral("cfg/Screens/k2.sc"));
    ASSERT_TRUE(screen->SaveToFile(saved));
    EXPECT_TRUE(Read(saved).contains("MonitorNumber=7\r\n"));
    EXPECT_TRUE(Read(saved).contains("Key=111\r\n"));

    // The same screen is loaded again on purpose. The 7 from the first file has to survive the -1
    // in the second, while the key has no such rule and changes from 111 to -1.
    ASSERT_TRUE(screen->LoadFromFile(WriteScreen(QStringLiteral("m.sc"),
                                                 QStringLiteral("[Position]\r\nMonitorNumber=-1\r\n[Key]\r\nKey=-1\r\n"))));
    EXPECT_EQ(screen->MonitorNumber(), 7) << "a negative monitor is ignored, also when read";
    EXPECT_EQ(screen->Key(), -1);

    // The setters: F1..F12 or 0 for the key, any monitor from 0.
    screen->SetKey(120);
    // 111 and 124 lie directly outside F1 to F12, which are 112 to 123. A refused value leaves the
    // last accepted one, 120, in place and does not reset it to 0.
    for (int ignored : {111, 124, -1, 65})
        screen->SetKey(ignored);
    EXPECT_EQ(screen->Key(), 120);
    screen->SetKey(0);
    EXPECT_EQ(screen->Key(), 0);
    // The 7 checked next still comes from the first load, so neither the -1 in the file nor this
    // -3 has touched it.
    screen->SetMonitorNumber(-3);
    EXPECT_EQ(screen->MonitorNumber(), 7);
    screen->SetMonitorNumber(2);
    EXPECT_EQ(screen->MonitorNumber(), 2);
}

TEST_F(ScreenTest, ViewsComeInFileOrderAndASecondLoadListsThemTwice)
{
    // The numbers are out of order, one name appears twice and the last value is empty. None of
    // this makes the reader sort, merge or drop an entry.
    const QString path = WriteScreen(QStringLiteral("v.sc"), QStringLiteral("[Views]\r\n2=Третий\r\n0=Первый\r\n1=Второй\r\n"
                                                                           "3=Первый\r\n4=\r\n"));
    auto screen = MakeScreen();
    ASSERT_TRUE(screen->LoadFromFile(path));
    const QStringList once{QStringLiteral("Третий"), QStringLiteral("Первый"), QStringLiteral("Второй"),
                           QStringLiteral("Первый"), QString()};
    EXPECT_EQ(screen->Views(), once);
    ASSERT_TRUE(screen->LoadFromFile(path));
    // Loading appends to the list of views while single settings are overwritten, so five names
    // become ten. Code that loads into a used screen has to reckon with the names already there.
    EXPECT_EQ(screen->Views(), once + once);

    // The writer numbers them anew, in list order.
    const QString saved = exeDir.filePath(QStringLiteral("saved.sc"));
    // SetViews replaces the list: the ten names are gone and just these two are saved. The view
    // that was read under number 2 is written as 0, because the number is its place in the list.
    screen->SetViews({QStringLiteral("Третий"), QStringLiteral("Первый")});
    ASSERT_TRUE(screen->SaveToFile(saved));
    EXPECT_TRUE(Read(saved).endsWith(toCp1251(QStringLiteral("[Views]\r\n0=Третий\r\n1=Первый\r\n"))));
}

TEST_F(ScreenTest, SavingALoadedFileGivesTheSameBytes)
{
    auto screen = MakeScreen();
    ASSERT_TRUE(screen->LoadFromFile(WriteScreen(QStringLiteral("Холл.sc"), kFullFile)));
    const QString saved = exeDir.filePath(QStringLiteral("elsewhere/new/Холл.sc"));
    ASSERT_TRUE(screen->SaveToFile(saved)) << "missing folders are made";
    // The comparison covers the whole file, so the order of sections and keys, the line ends and
    // the Windows-1251 encoding all count. A change in the writer has to be matched in kFullFile.
    EXPECT_EQ(Read(saved), toCp1251(kFullFile));

    // A new screen writes every key too, in the same order.
    auto fresh = MakeScreen();
    // This goes over the longer file saved above, so the exact comparison also shows that nothing
    // of the old content remains. With no views in the list, the [Views] section is left out
    // altogether.
    ASSERT_TRUE(fresh->SaveToFile(saved));
    EXPECT_EQ(Read(saved), QByteArray("[General]\r\nScreenName=Screen\r\n"
                                      "[Position]\r\nMonitorNumber=0\r\nFullScreen=1\r\nWidthScreen=640\r\nHeightScreen=480\r\n"
                                      "LeftScreen=0\r\nTopScreen=0\r\nShowOnStartUp=0\r\nFixedSize=0\r\nAlwaysOnTop=1\r\n"
                                      "[ViewTimer]\r\nTimerEnable=0\r\nTimerInterval=10000\r\n"
                                      "[Properties]\r\nEnableZoom=1\r\nEnterSwitchViews=1\r\nSpaceEnableAutoSwitchViews=1\r\n"
                                      "[Key]\r\nKey=112\r\nShift=0\r\nCtrl=0\r\nAlt=0\r\n"));
}

TEST_F(ScreenTest, AFailedSaveReturnsFalseAndKeepsThePreviousFile)
{
    auto screen = MakeScreen();
    // The 300 letters alone take more than the 200 bytes allowed further down, so that write
    // cannot fit, whatever the other keys add.
    screen->SetViews({QString(300, QLatin1Char('x'))});

    // The screens folder is a regular file: it cannot be made.
    const QString blocked = exeDir.write(QStringLiteral("cfg/Screens"), "not a folder");
    EXPECT_FALSE(screen->SaveToFile(exeDir.filePath(QStringLiteral("cfg/Screens/a.sc"))));
    EXPECT_EQ(Read(blocked), QByteArray("not a folder"));

    // The write itself fails half-way.
    const QByteArray previous = "[General]\r\nScreenName=old\r\n";
    const QString path = exeDir.write(QStringLiteral("other/a.sc"), previous);
    // Starts as true so that only a false returned by SaveToFile can satisfy the check after the
    // block.
    bool saved = true;
    {
        // The limit object lives only in this block. Reading the file back, listing the folder and
        // printing failures happen after it has been destroyed.
        FileSizeLimit limit(200);
        ASSERT_TRUE(limit.IsValid());
        saved = screen->SaveToFile(path);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(Read(path), previous) << "the previous file stays whole";
    // The folder must hold exactly this one name, so a partly written helper file beside it would
    // fail the comparison.
    EXPECT_EQ(QDir(exeDir.filePath(QStringLiteral("other"))).entryList(QDir::Files), QStringList{QStringLiteral("a.sc")})
        << "no temporary file is left behind";
}

TEST_F(ScreenTest, AMissingOrUnreadableFileChangesNothing)
{
    auto screen = MakeScreen();
    // A list that is not empty shows both possible slips: a failed load that clears the views and
    // one that adds to them.
    screen->SetViews({QStringLiteral("A")});
    EXPECT_FALSE(screen->LoadFromFile(exeDir.filePath(QStringLiteral("cfg/Screens/none.sc"))));
    // A folder with the name of a screen file exists but cannot be read as one, so a mere check
    // that the path exists would not be enough.
    ASSERT_TRUE(QDir().mkpath(exeDir.filePath(QStringLiteral("cfg/Screens/folder.sc"))));
    EXPECT_FALSE(screen->LoadFromFile(exeDir.filePath(QStringLiteral("cfg/Screens/folder.sc"))));
    // The name is still the constructed one. Had the reader applied its defaults before noticing
    // the failure, it would be empty.
    EXPECT_EQ(screen->ScreenName(), QStringLiteral("Screen"));
    EXPECT_EQ(screen->Views(), QStringList{QStringLiteral("A")});
}

TEST_F(ScreenTest, AViewNameNamesAFileInTheViewsFolderOnly)
{
    const QString hall = WriteView(QStringLiteral("cfg/views/Холл.VW"), 400, 300);
    // These files really exist, so the empty answers for "../outside" and "sub/inner" come from
    // the rule on names and not from a file that is absent.
    WriteView(QStringLiteral("cfg/outside.vw"), 400, 300);
    WriteView(QStringLiteral("cfg/views/sub/inner.vw"), 400, 300);
    // This is the name ".." followed by ".vw". The file is there, and the name is still refused.
    WriteView(QStringLiteral("cfg/views/...vw"), 400, 300);
    EXPECT_EQ(ScreenFile::ViewFilePath(QStringLiteral("Холл")), hall);
    // The path returned has the spelling found on disk, with its capital letter and the extension
    // VW, not the spelling asked for.
    EXPECT_EQ(ScreenFile::ViewFilePath(QStringLiteral("холл")), hall) << "without regard to case";
    // Both kinds of slash are refused, as is a control character. "sub" has no slash but is only a
    // folder, and an empty name gives an empty path as well.
    for (const QString &name : {QStringLiteral("../outside"), QStringLiteral("..\\outside"), QStringLiteral("sub/inner"),
                                QStringLiteral(".."), QStringLiteral("."), QStringLiteral("Хо\x01лл"), QString(),
                                QStringLiteral("нет такого"), QStringLiteral("sub")})
        EXPECT_EQ(ScreenFile::ViewFilePath(name), QString()) << name.toStdString();
}
