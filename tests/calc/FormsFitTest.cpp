// Every caption of the calculator shows whole, on a real X server with the faces the program sets up at
// start.
#include "CpuTable.h"
#include "MainForm.h"
#include "Printers.h"
#include "TextFit.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(CalcFormsFitTest, TheWindowShowsEveryCaptionWhole)
{
    TfrmMain window(BuiltInCpuTable());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(CutTextsOnEveryTab(&window), QStringList());
}

} // namespace
