// The configurator's own font dialog: a font of the suite's files edited whole, colour and character set
// included.
#include "ConfigTestSupport.h"
#include "services/FontDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace {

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

using FontDialogTest = ConfigFixture;

TEST_F(FontDialogTest, AcceptedUnchangedItGivesBackTheSameFont)
{
    for (const int charset : {204, 0, 77}) {
        TextFont font = sampleFont();
        font.charset = charset;
        TFontDialog dialog(font);
        EXPECT_EQ(dialog.Font(), font) << charset;
        EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("cmbxCharset"))->currentText(), TFontDialog::CharsetName(charset));
    }
    EXPECT_EQ(TFontDialog::CharsetName(204), QStringLiteral("Кириллица"));
    EXPECT_EQ(TFontDialog::CharsetName(77), QStringLiteral("77"));
}

TEST_F(FontDialogTest, EveryFieldReachesTheFont)
{
    TFontDialog dialog(sampleFont());
    dialog.findChild<QComboBox *>(QStringLiteral("cmbxName"))->setEditText(QStringLiteral(" Arial "));
    dialog.findChild<QSpinBox *>(QStringLiteral("spnSize"))->setValue(20);
    dialog.findChild<QCheckBox *>(QStringLiteral("chkbxBold"))->setChecked(false);
    dialog.findChild<QCheckBox *>(QStringLiteral("chkbxItalic"))->setChecked(true);
    dialog.findChild<QCheckBox *>(QStringLiteral("chkbxUnderline"))->setChecked(true);
    dialog.findChild<QCheckBox *>(QStringLiteral("chkbxStrikeOut"))->setChecked(false);
    auto *charsets = dialog.findChild<QComboBox *>(QStringLiteral("cmbxCharset"));
    charsets->setCurrentIndex(charsets->findData(238));
    ui.AnswerColor(QColor(0x12, 0x34, 0x56));
    dialog.findChild<QPushButton *>(QStringLiteral("btnColor"))->click();
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests().front().owner, &dialog);

    TextFont expected = sampleFont();
    expected.name = QStringLiteral("Arial");
    expected.size = 20;
    expected.bold = false;
    expected.italic = true;
    expected.underline = true;
    expected.strikeOut = false;
    expected.color = QColor(0x12, 0x34, 0x56);
    expected.charset = 238;
    EXPECT_EQ(dialog.Font(), expected);
    // The sample shows the font in its colour.
    auto *sample = dialog.findChild<QLabel *>(QStringLiteral("lblSample"));
    EXPECT_EQ(sample->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));
    EXPECT_TRUE(sample->font().italic());

    // A cancelled colour dialog and an emptied name change nothing.
    ui.AnswerColor(std::nullopt);
    dialog.findChild<QPushButton *>(QStringLiteral("btnColor"))->click();
    dialog.findChild<QComboBox *>(QStringLiteral("cmbxName"))->setEditText(QStringLiteral("  "));
    TextFont kept = expected;
    kept.name = sampleFont().name;
    EXPECT_EQ(dialog.Font(), kept);
}

} // namespace
