// Every caption of the watchdog shows whole: the main window with its menu bar and the settings dialog
// on each of its tabs, on a real X server with the faces the program sets up at start.
#include "MainForm.h"
#include "SettingsForm.h"

#include "Printers.h"
#include "TempExeDir.h"
#include "TextFit.h"
#include "WatchdogTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(WatchdogFormsFitTest, TheMainWindowShowsEveryMenuAndCaptionWhole)
{
    TempExeDir dir;
    WatchdogWorld world;
    MainFormOptions options;
    options.trayAvailable = false;
    options.settingsDialog = [](WatchdogSettings &, QWidget *) { return false; };
    options.aboutBox = [] {};
    options.quit = [] {};
    TfrmMain form(world.Services(), options);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(CutTextsOnEveryTab(&form), QStringList());
}

TEST(WatchdogFormsFitTest, TheSettingsDialogShowsEveryCaptionWhole)
{
    TempExeDir dir;
    WatchdogSettings settings = StationSettings();
    TfrmSettings dialog(settings);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(CutTextsOnEveryTab(&dialog), QStringList());
}

} // namespace
