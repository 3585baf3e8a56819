// Every caption of the shared forms shows whole: the about box as each program fills it and the font
// dialog, on a real X server with the faces the programs set up at start.
#include "AboutBox.h"
#include "FontDialog.h"
#include "Printers.h"
#include "TempExeDir.h"
#include "TextFit.h"
#include "VersionBlock.h"
#include "VersionInfo.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SharedFormsFitTest, TheAboutBoxOfEveryProgramShowsItsCaptionsWhole)
{
    TempExeDir exeDir;
    // The programs' own names and notices, as their builds write them.
    const struct
    {
        const char *product;
        const char *copyright;
    } programs[] = {
        {"KestrolVane Orbisentry", "© KestrolVane. Все права защищены."},
        {"KestrolVane® Orbisentry Configurator", "© KestrolVane, 2024"},
        {"Kestrol Vane Reelwatcher", "© Kestrol Vane"},
        {"Kestrol Vane Watchdog", "© KestrolVane. Все права защищены."},
        {"KestrolVane Видео Калькулятор", "© KestrolVane. Все права защищены."},
    };
    for (const auto &program : programs) {
        VersionBlockContent content;
        content.major = 3;
        content.build = 1024;
        content.fileFlags = VS_FF_PRERELEASE | VS_FF_DEBUG;
        content.strings = {{QStringLiteral("ProductName"), QString::fromUtf8(program.product)},
                           {QStringLiteral("LegalCopyright"), QString::fromUtf8(program.copyright)}};
        TfrmAboutBox box(TVersionInfo::FromBlock(BuildVersionBlock(content)), AboutSystemFacts::current());
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        EXPECT_EQ(CutTextsOnEveryTab(&box), QStringList()) << program.product;
    }
}

TEST(SharedFormsFitTest, TheFontDialogShowsItsCaptionsWhole)
{
    FontDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(CutTextsOnEveryTab(&dialog), QStringList());
}

} // namespace
