// The programs' font dialog: what goes in comes back, the fields it does not show included.
#include "FontDialog.h"

#include "Printers.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

TEST(FontDialogTest, AFontRoundTripsUnchanged)
{
    FontDialog dialog;
    for (const char *text : {"Courier New,14,,0,clYellow,1", "No Such Face Installed,9,S,1,$00123456,238",
                             "DejaVu Sans,72,BIUS,2,clWhite,0"}) {
        TextFont font;
        ApplyFontText(QString::fromLatin1(text), &font);
        dialog.SetTextFont(font);
        EXPECT_EQ(FontToText(dialog.Font()), QString::fromLatin1(text));
    }
    // A size typed out of range keeps the last good one.
    dialog.findChild<QComboBox *>(QStringLiteral("cbxFontSize"))->setCurrentText(QStringLiteral("0"));
    EXPECT_EQ(dialog.Font().size, 72);
}

TEST(FontDialogTest, ControlsSetTheFont)
{
    FontDialog dialog;
    TextFont font;
    ApplyFontText(QStringLiteral("Courier New,14,,2,clYellow,204"), &font);
    dialog.SetTextFont(font);
    dialog.findChild<QComboBox *>(QStringLiteral("cbxFontName"))->setCurrentText(QStringLiteral("DejaVu Serif"));
    dialog.findChild<QComboBox *>(QStringLiteral("cbxFontStyle"))->setCurrentIndex(1);
    dialog.findChild<QComboBox *>(QStringLiteral("cbxFontSize"))->setCurrentText(QStringLiteral("11"));
    dialog.findChild<QCheckBox *>(QStringLiteral("chbxStrikeOut"))->setChecked(true);
    auto *colours = dialog.findChild<QComboBox *>(QStringLiteral("cbxFontColor"));
    ASSERT_EQ(colours->count(), 16) << "a colour of the list adds no entry";
    colours->setCurrentIndex(colours->findText(QStringLiteral("Синий")));
    EXPECT_EQ(FontToText(dialog.Font()), "DejaVu Serif,11,IS,2,clBlue,204");
    // A colour outside the list is offered too, so confirming keeps it.
    font.color = QColor(1, 2, 3);
    dialog.SetTextFont(font);
    EXPECT_EQ(colours->count(), 17);
    EXPECT_EQ(dialog.Font().color, QColor(1, 2, 3));
}
