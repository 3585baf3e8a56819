// The hidden main form: its window, menu and actions, the screens it loads from cfg/Screens, the tray
// icon and what goes when it goes.
#include "StationTestSupport.h"

#include "screen/VideoScreen.h"
#include "SingleRun.h"
#include "StationDescription.h"
#include "WaitFor.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// Tests hand these numbers to WriteScreen as a screen's hot key and later compare them with what
// the fake hot key registry recorded, so both sides must use the same constant.
constexpr int kF5 = 116;
constexpr int kF6 = 117;

// The form is built by MakeForm on the fakes that Services() hands out, and tests then read those
// fakes to see what the form did. Building does not run FormCreate, so a test that needs the
// screens or the tray icon has to call it, after writing its screen files.
class MainForm : public StationTest
{
protected:
    // The single-run object is asked first and then moved into the form, so the form owns the
    // claim and releases it when destroyed. Two forms from here must not overlap within a test.
    std::unique_ptr<TfrmMain> MakeForm()
    {
        auto singleRun = std::make_unique<TSingleRun>(QStringLiteral("Orbisentry"));
        // False means that no earlier instance holds the name. A claim left behind by another form
        // would show up here.
        EXPECT_FALSE(singleRun->ActivatePrevInstance(0, QString()));
        return std::make_unique<TfrmMain>(std::move(singleRun), Services());
    }

    // Keeps the order of Screens(), so comparing the result with a list checks the loading order
    // as well as which screens were taken.
    static QStringList Names(const TfrmMain &form)
    {
        QStringList names;
        for (const TVideoScreen *screen : form.Screens())
            names << screen->ScreenName();
        return names;
    }
};

} // namespace

TEST_F(MainForm, AHiddenTitledWindowWithTheMenuAndActions)
{
    auto form = MakeForm();
    EXPECT_EQ(form->objectName(), QStringLiteral("frmMain"));
    EXPECT_EQ(form->windowTitle(), StationTitle());
    EXPECT_EQ(form->size(), QSize(249, 72));
    // Integer division drops the half pixel: 1671 / 2 gives 835 across and 1008 / 2 gives 504
    // down.
    EXPECT_EQ(form->pos(), QPoint((1920 - 249) / 2, (1080 - 72) / 2)) << "centred on the primary monitor";
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_FALSE(form->isVisible());
    ASSERT_NE(form->windowHandle(), nullptr) << "the native window exists while the form stays hidden";
    // A QWindow can exist without a platform window behind it. A non-null handle() shows that the
    // platform window was created too, without the form being shown.
    EXPECT_NE(form->windowHandle()->handle(), nullptr);
    EXPECT_EQ(form->windowHandle()->title(), StationTitle());

    ASSERT_EQ(form->pmnMain()->actions(), (QList<QAction *>{form->pmniAbout(), form->pmniExit()}));
    EXPECT_EQ(form->pmnMain()->objectName(), QStringLiteral("pmnMain"));
    EXPECT_EQ(form->pmniAbout()->objectName(), QStringLiteral("pmniAbout"));
    EXPECT_EQ(form->pmniAbout()->text(), QStringLiteral("О программе ..."));
    EXPECT_EQ(form->pmniExit()->objectName(), QStringLiteral("pmniExit"));
    EXPECT_EQ(form->pmniExit()->text(), QStringLiteral("Выход из программы"));
    EXPECT_EQ(form->AExit()->objectName(), QStringLiteral("AExit"));
    EXPECT_EQ(form->AExit()->text(), QStringLiteral("Выход из программы"));
    EXPECT_EQ(form->AAbout()->objectName(), QStringLiteral("AAbout"));

    // The form asks for the exit by a signal and stays alive, so one spy can count through the
    // whole sequence: About leaves 0, the menu's exit makes 1, Esc makes 2 and Return adds
    // nothing.
    QSignalSpy exit(form.get(), &TfrmMain::ExitRequested);
    form->pmniAbout()->trigger();
    EXPECT_EQ(aboutShown, 1);
    EXPECT_EQ(exit.size(), 0);
    form->pmniExit()->trigger();
    EXPECT_EQ(exit.size(), 1);
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_EQ(exit.size(), 2) << "Esc runs AExit";
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(exit.size(), 2);
}

TEST_F(MainForm, LoadsTheStartUpScreensInNtfsOrderAndFreesTheOthers)
{
    // Spelt in other letter case than the form asks for.
    WriteScreen(QStringLiteral("CFG/screens/Вход.sc"), QStringLiteral("Вход"), true);
    WriteScreen(QStringLiteral("CFG/screens/a.sc"), QStringLiteral("a"), true, kF5);
    WriteScreen(QStringLiteral("CFG/screens/Z.sc"), QStringLiteral("Z"), true);
    WriteScreen(QStringLiteral("CFG/screens/_z.sc"), QStringLiteral("_z"), true);
    // The extension is matched without regard to case, so this file is expected among the loaded
    // ones.
    WriteScreen(QStringLiteral("CFG/screens/B.SC"), QStringLiteral("B"), true);
    // Not shown at start: freed, so its hot key is never taken.
    WriteScreen(QStringLiteral("CFG/screens/off.sc"), QStringLiteral("off"), false, kF6);
    // Not taken: a hidden one, a folder, a link, other extensions.
    WriteScreen(QStringLiteral("CFG/screens/.hidden.sc"), QStringLiteral("hidden"), true);
    // The folder's own name ends in .sc, so this checks both that a folder is not read as a screen
    // and that its contents are not searched.
    WriteScreen(QStringLiteral("CFG/screens/x.sc/inner.sc"), QStringLiteral("inner"), true);
    // The target lies outside the screens folder, so the name "linked" could get into the list
    // only by following the link.
    const QString elsewhere = WriteScreen(QStringLiteral("other/linked.sc"), QStringLiteral("linked"), true);
    ASSERT_TRUE(QFile::link(elsewhere, exeDir.filePath(QStringLiteral("CFG/screens/link.sc"))));
    // Near misses: .scx begins with the right extension and .sc.txt contains it, so a match by
    // prefix or substring would wrongly take them.
    WriteScreen(QStringLiteral("CFG/screens/a.scx"), QStringLiteral("scx"), true);
    WriteScreen(QStringLiteral("CFG/screens/a.sc.txt"), QStringLiteral("txt"), true);
    // Damaged: read with the reader's defaults (full screen) as far as it goes.
    exeDir.write(QStringLiteral("CFG/screens/damaged.sc"),
                 QByteArray("[General]\r\nScreenName=damaged\r\n[Position]\r\nShowOnStartUp=1\r\nWidthScreen=abc\r\n\0\xff\xfe[[", 80));

    auto form = MakeForm();
    form->FormCreate();
    // The order fits comparing names in upper case: "_" (0x5F) comes after "Z" (0x5A), so _z
    // follows Z. Comparing in lower case would put "_" before "a" (0x61), and comparing the raw
    // characters would put B and Z ahead of a.
    EXPECT_EQ(Names(*form), (QStringList{"a", "B", "damaged", "Z", "_z", "Вход"}));
    for (const TVideoScreen *screen : form->Screens()) {
        EXPECT_TRUE(screen->Active()) << screen->ScreenName().toStdString();
        EXPECT_TRUE(screen->isVisible()) << screen->ScreenName().toStdString();
        EXPECT_EQ(screen->PopupMenu(), form->pmnMain()) << "the tray menu is every screen's context menu";
        // A missing view leaves the empty default one; the damaged file lists none.
        EXPECT_EQ(screen->ViewControls().size(), screen->ScreenName() == "damaged" ? 0 : 1) << screen->ScreenName().toStdString();
    }
    // Index 1 is B, whose size comes from the file WriteScreen made; index 2 is the damaged one,
    // whose width "abc" is not a number.
    EXPECT_EQ(form->Screens().at(1)->geometry().size(), QSize(320, 200));
    EXPECT_EQ(form->Screens().at(2)->geometry(), QRect(0, 0, 1920, 1080)) << "the damaged file's defaults: full screen";
    // Stops the test on a wrong count, because front() on an empty container is undefined. The one
    // entry belongs to a.sc.
    ASSERT_EQ(hotKeys.Registrations().size(), 1u);
    EXPECT_EQ(hotKeys.Registrations().front().owner, form->Screens().front());
    // Looks at the history instead of the present state: a key taken while off.sc was loaded and
    // released when it was freed would be missing from Registrations() but still appear here.
    EXPECT_EQ(hotKeys.EverGrabbed(), (std::vector<std::pair<int, int>>{{kF5, GlobalHotKeys::Ctrl}}))
        << "the screen that is not shown never held its key";

    // Closed by the operator, a screen is only hidden and stays the station's.
    form->Screens().front()->close();
    EXPECT_FALSE(form->Screens().front()->isVisible());
    EXPECT_EQ(form->Screens().size(), 6u);

    // The screens go with the form, and their hot keys with them.
    QList<QPointer<TVideoScreen>> screens;
    // QPointer turns null when its object is destroyed, so the screens can be checked after the
    // form is gone, where plain pointers would dangle.
    for (TVideoScreen *screen : form->Screens())
        screens << screen;
    form.reset();
    for (const auto &screen : screens)
        EXPECT_TRUE(screen.isNull());
    EXPECT_TRUE(hotKeys.Registrations().empty());
}

TEST_F(MainForm, PendingEventsRunBeforeEachEntryAndAFileGoneByThenLeavesNothing)
{
    WriteScreen(QStringLiteral("cfg/Screens/1.sc"), QStringLiteral("one"), true);
    const QString second = WriteScreen(QStringLiteral("cfg/Screens/2.sc"), QStringLiteral("two"), true);
    WriteScreen(QStringLiteral("cfg/Screens/3.sc"), QStringLiteral("three"), true);
    auto form = MakeForm();
    // Runs before the first entry is read, after the folder was listed.
    QTimer::singleShot(0, [&] { ASSERT_TRUE(QFile::remove(second)); });
    // Called directly, without FormCreate. Nothing else in the test runs the event loop before
    // this, so the removal happens inside the call: 2.sc is already listed but cannot be opened,
    // and it must be skipped without ending the loop before 3.sc.
    form->LoadScreens(TfrmMain::ScreensFolder());
    EXPECT_EQ(Names(*form), (QStringList{"one", "three"}));
}

TEST_F(MainForm, WithoutAFolderOfScreensTheFormRunsWithItsTrayIcon)
{
    const struct
    {
        const char *what;
        std::function<void(const TempExeDir &)> make;
    } cases[] = {
        {"no cfg", [](const TempExeDir &) {}},
        {"cfg is a file", [](const TempExeDir &dir) { dir.write(QStringLiteral("cfg"), "x"); }},
        {"Screens is a file", [](const TempExeDir &dir) { dir.write(QStringLiteral("cfg/Screens"), "x"); }},
        {"Screens is empty", [](const TempExeDir &dir) { QDir().mkpath(dir.filePath(QStringLiteral("cfg/Screens"))); }},
    };
    for (const auto &c : cases) {
        // A fresh folder per case keeps a plain file named cfg from blocking the cfg/Screens of a
        // later one.
        TempExeDir dir;
        c.make(dir);
        // Declared before the form, which holds a pointer to it: locals are destroyed in reverse
        // order, so the form goes while the tray still exists.
        FakeTrayIcon ownTray;
        auto singleRun = std::make_unique<TSingleRun>(QStringLiteral("Orbisentry"));
        MainFormServices services = Services();
        services.tray = &ownTray;
        TfrmMain form(std::move(singleRun), services);
        form.FormCreate();
        EXPECT_TRUE(form.Screens().empty()) << c.what;
        EXPECT_TRUE(ownTray.IsAdded()) << c.what;
    }
}

TEST_F(MainForm, EitherButtonReleasedOnTheTrayIconPopsTheMenuAtTheCursor)
{
    auto form = MakeForm();
    form->FormCreate();
    ASSERT_TRUE(tray.IsAdded());
    EXPECT_EQ(tray.Tip(), QStringLiteral("KestrolVane® Orbisentry"));
    // QIcon has no equality operator; copies of one icon share a cache key, which makes the keys
    // comparable.
    EXPECT_EQ(tray.Icon().cacheKey(), form->windowIcon().cacheKey());

    // Each button gets its own cursor position, so a menu that merely reopened at its previous
    // place would fail on the second pass.
    for (const TrayIcon::Button button : {TrayIcon::Button::Left, TrayIcon::Button::Right}) {
        // Where the offscreen platform's 800 x 600 screen has room for the whole menu.
        const QPoint cursor = button == TrayIcon::Button::Left ? QPoint(100, 150) : QPoint(300, 200);
        QCursor::setPos(cursor);
        ASSERT_EQ(QCursor::pos(), cursor);
        tray.Release(button);
        ASSERT_TRUE(waitFor([&] { return form->pmnMain()->isVisible(); }));
        EXPECT_EQ(form->pmnMain()->pos(), cursor);
        // Without hiding it, the next wait would be satisfied by the menu still open from this
        // pass.
        form->pmnMain()->hide();
    }
    // Choosing from it.
    tray.Release(TrayIcon::Button::Right);
    ASSERT_TRUE(waitFor([&] { return form->pmnMain()->isVisible(); }));
    QSignalSpy exit(form.get(), &TfrmMain::ExitRequested);
    form->pmniExit()->trigger();
    // Triggering the action from code does not close the menu as a click would, so it is hidden by
    // hand.
    form->pmnMain()->hide();
    EXPECT_EQ(exit.size(), 1);

    // The form takes its icon and its single-instance claim with it.
    form.reset();
    // The tray belongs to the fixture and outlives the form, so it can still be asked.
    EXPECT_FALSE(tray.IsAdded());
    TSingleRun next(QStringLiteral("Orbisentry"));
    EXPECT_FALSE(next.ActivatePrevInstance(0, QString())) << "no first instance is left";
}

TEST_F(MainForm, WithoutANotificationAreaNoIconAndTheScreensStillShow)
{
    WriteScreen(QStringLiteral("cfg/Screens/1.sc"), QStringLiteral("one"), true);
    FakeTrayIcon none(false);
    auto singleRun = std::make_unique<TSingleRun>(QStringLiteral("Orbisentry"));
    MainFormServices services = Services();
    services.tray = &none;
    TfrmMain form(std::move(singleRun), services);
    form.FormCreate();
    EXPECT_FALSE(none.IsAdded());
    ASSERT_EQ(form.Screens().size(), 1u);
    EXPECT_TRUE(form.Screens().front()->isVisible());

    // The desktop's own tray: the offscreen platform has none.
    MainFormServices system = Services();
    // A null tray makes the form use the system's own one, reached below through Tray().
    system.tray = nullptr;
    // The first form is still alive here, so this one runs beside it under a different name.
    TfrmMain withSystemTray(std::make_unique<TSingleRun>(QStringLiteral("Other")), system);
    withSystemTray.FormCreate();
    EXPECT_FALSE(withSystemTray.Tray()->IsAvailable());
    EXPECT_FALSE(withSystemTray.Tray()->IsAdded());
}
