// The programs' font dialog: what goes in comes back, the fields it does not show included.
#include "FontDialog.h"

#include "ChooseListItem.h"
#include "Printers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <gtest/gtest.h>

#include <vector>

namespace {

TextFont fontOf(const char *text)
{
    TextFont font;
    EXPECT_TRUE(ApplyFontText(QString::fromLatin1(text), &font)) << text;
    return font;
}

} // namespace

TEST(FontDialogTest, AFontRoundTripsUnchanged)
{
    FontDialog dialog;
    auto *charsets = dialog.findChild<QComboBox *>(QStringLiteral("cmbxCharset"));
    ASSERT_NE(charsets, nullptr);
    for (const char *text : {"Courier New,14,,0,clYellow,1", "No Such Face Installed,9,S,1,$00123456,238",
                             "DejaVu Sans,72,BIUS,2,clWhite,0", "Courier New,14,BS,2,clYellow,204",
                             "Courier New,14,BS,2,clYellow,77"}) {
        const TextFont font = fontOf(text);
        dialog.SetTextFont(font);
        EXPECT_EQ(FontToText(dialog.Font()), QString::fromLatin1(text));
        EXPECT_EQ(dialog.Font(), font) << text;
        EXPECT_EQ(charsets->currentText(), FontDialog::CharsetName(font.charset)) << text;
    }
    EXPECT_EQ(FontDialog::CharsetName(204), QStringLiteral("Кириллица"));
    EXPECT_EQ(FontDialog::CharsetName(77), QStringLiteral("77"));
    // A character set that is not offered stands in the list only while its font is shown.
    dialog.SetTextFont(fontOf("Courier New,14,,0,clYellow,204"));
    EXPECT_EQ(charsets->count(), FontDialog::Charsets().size());
    EXPECT_EQ(charsets->findText(QStringLiteral("77")), -1);

    // A size typed out of range keeps the last good one.
    dialog.SetTextFont(fontOf("DejaVu Sans,72,BIUS,2,clWhite,0"));
    dialog.findChild<QComboBox *>(QStringLiteral("cbxFontSize"))->setCurrentText(QStringLiteral("0"));
    EXPECT_EQ(dialog.Font().size, 72);
}

TEST(FontDialogTest, ControlsSetTheFont)
{
    FontDialog dialog;
    TextFont font = fontOf("Courier New,14,,2,clYellow,204");
    dialog.SetTextFont(font);
    dialog.findChild<QComboBox *>(QStringLiteral("cbxFontName"))->setCurrentText(QStringLiteral(" DejaVu Serif "));
    dialog.findChild<QComboBox *>(QStringLiteral("cbxFontStyle"))->setCurrentIndex(1);
    dialog.findChild<QComboBox *>(QStringLiteral("cbxFontSize"))->setCurrentText(QStringLiteral("11"));
    dialog.findChild<QCheckBox *>(QStringLiteral("chbxStrikeOut"))->setChecked(true);
    auto *charsets = dialog.findChild<QComboBox *>(QStringLiteral("cmbxCharset"));
    charsets->setCurrentIndex(charsets->findText(QStringLiteral("Центральноевропейский")));
    auto *colours = dialog.findChild<QComboBox *>(QStringLiteral("cbxFontColor"));
    ASSERT_EQ(colours->count(), 17) << "the sixteen colours and \"Другой\"; a colour of the list adds no entry";
    EXPECT_EQ(colours->itemText(16), QStringLiteral("Другой"));
    colours->setCurrentIndex(colours->findText(QStringLiteral("Синий")));
    EXPECT_EQ(FontToText(dialog.Font()), "DejaVu Serif,11,IS,2,clBlue,238");
    // The sample shows the font in its colour.
    auto *sample = dialog.findChild<QLabel *>(QStringLiteral("lblSample"));
    EXPECT_EQ(sample->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(sample->font().italic());
    EXPECT_EQ(sample->font().family(), QStringLiteral("DejaVu Serif"));

    // An emptied face keeps the font's own.
    dialog.findChild<QComboBox *>(QStringLiteral("cbxFontName"))->setCurrentText(QStringLiteral("  "));
    EXPECT_EQ(dialog.Font().name, QStringLiteral("Courier New"));

    // A colour outside the list is offered too, as "Другой", so confirming keeps it.
    font.color = QColor(1, 2, 3);
    dialog.SetTextFont(font);
    EXPECT_EQ(colours->count(), 17);
    EXPECT_EQ(colours->currentText(), QStringLiteral("Другой"));
    EXPECT_EQ(dialog.Font().color, QColor(1, 2, 3));
}

TEST(FontDialogTest, OtherColourAsksThePicker)
{
    FontDialog dialog;
    dialog.SetTextFont(fontOf("Courier New,14,,0,clYellow,204"));
    struct Request
    {
        QWidget *owner;
        QColor initial;
    };
    std::vector<Request> requests;
    std::vector<std::optional<QColor>> answers = {QColor(0x12, 0x34, 0x56), std::nullopt, QColor(255, 0, 0),
                                                  std::nullopt};
    dialog.SetColourPicker([&](QWidget *owner, const QColor &initial) -> std::optional<QColor> {
        requests.push_back({owner, initial});
        if (answers.empty()) {
            ADD_FAILURE() << "a colour asked beyond the script";
            return std::nullopt;
        }
        const std::optional<QColor> answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    });
    auto *colours = dialog.findChild<QComboBox *>(QStringLiteral("cbxFontColor"));
    auto *sample = dialog.findChild<QLabel *>(QStringLiteral("lblSample"));

    // A colour chosen there becomes the font's and "Другой" holds it.
    ChooseListItem(colours, 16);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].owner, &dialog);
    EXPECT_EQ(requests[0].initial, QColor(255, 255, 0));
    EXPECT_EQ(dialog.Font().color, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(colours->currentIndex(), 16);
    EXPECT_EQ(sample->palette().color(QPalette::WindowText), QColor(0x12, 0x34, 0x56));

    // Asked again it starts from that colour; cancelled, it changes nothing.
    ChooseListItem(colours, 16);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].initial, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(dialog.Font().color, QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(colours->currentIndex(), 16);

    // A colour of the list chosen there selects its entry.
    ChooseListItem(colours, 16);
    EXPECT_EQ(colours->currentText(), QStringLiteral("Красный"));
    EXPECT_EQ(FontToText(dialog.Font()), "Courier New,14,,0,clRed,204");

    // Cancelled from a colour of the list, the list goes back to that colour.
    ChooseListItem(colours, 16);
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(colours->currentText(), QStringLiteral("Красный"));
    EXPECT_EQ(dialog.Font().color, QColor(255, 0, 0));
    EXPECT_EQ(sample->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    // Other entries of the list ask nothing.
    ChooseListItem(colours, 0);
    EXPECT_EQ(requests.size(), 4u);
    EXPECT_EQ(dialog.Font().color, QColor(0, 0, 0));
}
