// Every caption of the player shows whole: the main window over a scene of full-HD-width pictures
// (its status panels hold the file and frame sizes), the rebuild window, the export and the titles
// dialogs, on a real X server with the faces the program sets up at start.
#include "AviExportForm.h"
#include "IndexForm.h"
#include "MainFormFixture.h"
#include "Printers.h"
#include "TextFit.h"
#include "TitlesSettingsForm.h"

#include <QTest>

namespace {

class PlayerFormsFitTest : public MainFormFixture
{
};

TEST_F(PlayerFormsFitTest, TheMainWindowAndItsDialogsShowEveryCaptionWhole)
{
    makeForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    std::vector<playertest::RecordedFrame> frames;
    for (int i = 0; i < 3; ++i)
        frames.emplace_back(i + 1, i * 40, QStringList{}, 1, playertest::NumberedJpeg(i + 1, 1280, 720));
    form->OpenFile(playertest::WriteScene(dir.filePath(QStringLiteral("scenes")), QStringLiteral("wide"), frames));
    ASSERT_TRUE(waitFor([&] { return form->StatusPanel(1)->text() == QStringLiteral("1280x720"); }))
        << form->StatusPanel(1)->text().toStdString();
    EXPECT_EQ(CutTextsOnEveryTab(form.get()), QStringList());

    TfrmIndex index;
    index.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&index));
    EXPECT_EQ(CutTextsOnEveryTab(&index), QStringList());

    TfrmAviExport exporter(form->Player());
    exporter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&exporter));
    EXPECT_EQ(CutTextsOnEveryTab(&exporter), QStringList());

    TfrmTitlesSettings titles;
    titles.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&titles));
    EXPECT_EQ(CutTextsOnEveryTab(&titles), QStringList());
}

} // namespace
