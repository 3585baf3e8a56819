// The configurator's font dialog is the suite's: a font of the suite's files comes back whole, and a colour
// outside the list is asked of the configurator's colour service.
#include "ChooseListItem.h"
#include "ConfigTestSupport.h"
#include "FontDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

namespace {

// The tests drive DesktopUiServices::ChooseFont without a user: a runner installed through
// FontDialog::SetRunner receives the dialog, finds its controls by object name, changes them, and
// returns true to accept or false to cancel. The font built here is both the input of each call
// and the base of the expected result. Colour questions go to the scripted ui of the fixture, so
// an answer has to be queued before the colour item is chosen. The result is a font on acceptance
// and nullopt on cancelling.
TextFont sampleFont()
{
    TextFont font;
    font.name = QStringLiteral("Courier New");
    font.size = 14;
    font.bold = true;
    font.strikeOut = true;
    font.pitch = FontPitch::Fixed;
    font.color = QColor(0xFF, 0xFF, 0x00);
    font.charset = 204;
    return font;
}

class FontDialogTest : public ConfigFixture
{
protected:
    // The runner is static and outlives a test, while the lambdas capture locals of the test by
    // reference. Clearing it here keeps a later dialog from calling into a finished test.
    void TearDown() override { FontDialog::SetRunner({}); }

    DesktopUiServices desktop;
};

TEST_F(FontDialogTest, AcceptedUnchangedItGivesBackTheSameFont)
{
    QWidget owner;
    FontDialog::SetRunner([&](FontDialog &dialog) {
        EXPECT_EQ(dialog.parentWidget(), &owner);
        EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("cmbxCharset"))->currentText(), QStringLiteral("Кириллица"));
        return true;
    });
    EXPECT_EQ(desktop.ChooseFont(&owner, sampleFont()), sampleFont());
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(FontDialogTest, EveryFieldReachesTheFont)
{
    FontDialog::SetRunner([&](FontDialog &dialog) {
        dialog.findChild<QComboBox *>(QStringLiteral("cbxFontName"))->setCurrentText(QStringLiteral(" Arial "));
        dialog.findChild<QComboBox *>(QStringLiteral("cbxFontSize"))->setCurrentText(QStringLiteral("20"));
        dialog.findChild<QComboBox *>(QStringLiteral("cbxFontStyle"))->setCurrentIndex(1);
        dialog.findChild<QCheckBox *>(QStringLiteral("chbxUnderline"))->setChecked(true);
        dialog.findChild<QCheckBox *>(QStringLiteral("chbxStrikeOut"))->setChecked(false);
        auto *charsets = dialog.findChild<QComboBox *>(QStringLiteral("cmbxCharset"));
        // The item is looked up by its charset number, so the test does not depend on the order of
        // the list.
        charsets->setCurrentIndex(charsets->findData(238));
        ui.AnswerColor(QColor(0x12, 0x34, 0x56));
        // Choosing item 16 asks for the colour at once, which is why the request count is already
        // 1 on the next line.
        ChooseListItem(dialog.findChild<QComboBox *>(QStringLiteral("cbxFontColor")), 16);
        EXPECT_EQ(ui.Requests().size(), 1u);
        EXPECT_EQ(ui.Requests().front().owner, &dialog);
        // The sample shows the font in its colour.
        auto *sample = dialog.findChild<QLabel *>(QStringLiteral("lblSample"));
        EXPECT_EQ(sample->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
        EXPECT_TRUE(sample->font().italic());
        return true;
    });
    TextFont expected = sampleFont();
    expected.name = QStringLiteral("Arial");
    expected.size = 20;
    expected.bold = false;
    expected.italic = true;
    expected.underline = true;
    expected.strikeOut = false;
    expected.color = QColor(0x12, 0x34, 0x56);
    expected.charset = 238;
    EXPECT_EQ(desktop.ChooseFont(nullptr, sampleFont()), expected);
    EXPECT_TRUE(ui.ScriptUsed());
}

TEST_F(FontDialogTest, CancelledColourAndCancelledDialogChangeNothing)
{
    FontDialog::SetRunner([&](FontDialog &dialog) {
        ui.AnswerColor(std::nullopt);
        auto *colours = dialog.findChild<QComboBox *>(QStringLiteral("cbxFontColor"));
        ChooseListItem(colours, 16);
        EXPECT_EQ(ui.Requests().size(), 1u);
        EXPECT_EQ(colours->currentText(), QStringLiteral("Желтый"));
        // An emptied name keeps the font's own.
        dialog.findChild<QComboBox *>(QStringLiteral("cbxFontName"))->setCurrentText(QStringLiteral("  "));
        EXPECT_EQ(dialog.Font(), sampleFont());
        return true;
    });
    EXPECT_EQ(desktop.ChooseFont(nullptr, sampleFont()), sampleFont());
    // This runner edits the size before it cancels, so nullopt shows that an edit is dropped with
    // the dialog.
    FontDialog::SetRunner([](FontDialog &dialog) {
        dialog.findChild<QComboBox *>(QStringLiteral("cbxFontSize"))->setCurrentText(QStringLiteral("30"));
        return false;
    });
    EXPECT_EQ(desktop.ChooseFont(nullptr, sampleFont()), std::nullopt);
}

} // namespace
