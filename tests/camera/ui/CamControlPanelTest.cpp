/*
 * Exercises a strip of fifteen command buttons from the outside: layout, tool tips, pictures,
 * background colour, the signal it emits and when it hides. A fresh panel is built for each test
 * on a 320 x 240 owner widget, and the expected geometry follows from that size. The index passed
 * to Button, the tag property and the code carried by OnCommand are one and the same number, so a
 * reordered button shows up in several tests. The owner starts hidden, so tests that depend on
 * visibility show it first.
 */
#include "Printers.h"
#include "ui/CamControlPanel.h"

#include <QAbstractButton>
#include <QCursor>
#include <QEvent>
#include <QImage>
#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class CamControlPanelTest : public ::testing::Test
{
protected:
    CamControlPanelTest()
    {
        owner.resize(320, 240);
        panel = new TCamControlPanel(&owner);
    }

    QWidget owner;
    TCamControlPanel *panel = nullptr;
};

TEST_F(CamControlPanelTest, FifteenButtonsWithTagsHintsAndGlyphs)
{
    const char *hints[] = {
        "Увеличить (Ctrl +)", "Уменьшить (Ctrl -)", "Поворот влево (Ctrl Стрелка влево)",
        "Поворот вверх (Ctrl Стрелка вверх)", "Центр", "Поворот вниз (Ctrl Стрелка вниз)",
        "Поворот вправо (Ctrl Стрелка вправо)", "Включить выход 1", "Включить выход 2", "Выключить выход 1",
        "Выключить выход 2", "Команда 1", "Команда 2", "Команда 3", "Команда 4",
    };
    EXPECT_EQ(panel->findChildren<QAbstractButton *>().size(), 15);
    for (int i = 0; i < 15; ++i) {
        QAbstractButton *button = panel->Button(i);
        ASSERT_NE(button, nullptr) << i;
        // The buttons are 21 pixels square and touch each other: button 14 starts at x = 294 and
        // the row ends at 315, just inside the 320-pixel owner.
        EXPECT_EQ(button->geometry(), QRect(21 * i, 0, 21, 21)) << i;
        EXPECT_EQ(button->property("tag").toInt(), i);
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(hints[i]));
        EXPECT_FALSE(button->icon().isNull()) << i;
    }
}

TEST_F(CamControlPanelTest, GlyphsAreDistinctPictures)
{
    const char *names[] = {"ZOOMINBTN", "ZOOMOUTBTN", "MOVELEFTBTN", "MOVEUPBTN", "MOVECENTERBTN", "MOVEDOWNBTN",
                           "MOVERIGHTBTN", "ENABLEOUTBTN", "DISABLEOUTBTN", "PRESET1BTN", "PRESET2BTN", "PRESET3BTN",
                           "PRESET4BTN"};
    QSet<QByteArray> pictures;
    for (const char *name : names) {
        const QPixmap glyph = TCamControlPanel::Glyph(QString::fromLatin1(name));
        ASSERT_EQ(glyph.size(), QSize(16, 16)) << name;
        const QImage image = glyph.toImage().convertToFormat(QImage::Format_ARGB32);
        // The raw pixels are the set's key, so two names that gave the same picture would fold
        // into one entry and leave the set short of 13. Converting to one format first keeps the
        // bytes comparable.
        pictures.insert(QByteArray(reinterpret_cast<const char *>(image.constBits()), image.sizeInBytes()));
    }
    EXPECT_EQ(pictures.size(), int(std::size(names)));
    EXPECT_TRUE(TCamControlPanel::Glyph(QStringLiteral("NOSUCHBTN")).isNull());
}

TEST_F(CamControlPanelTest, LiesAlongTheOwnersBottomEdge)
{
    EXPECT_EQ(panel->geometry(), QRect(0, 216, 320, 24));
    // Qt holds back the resize event of a hidden widget until it is shown, so the owner has to be
    // visible for the panel to follow the new size: 480 - 24 = 456.
    owner.show();
    owner.resize(640, 480);
    EXPECT_EQ(panel->geometry(), QRect(0, 456, 640, 24));
}

TEST_F(CamControlPanelTest, PaintsInTheButtonFaceColour)
{
    owner.show();
    const QImage picture = panel->grab().toImage();
    // x = 318 lies to the right of the last button, which ends at 315, so this pixel is the
    // panel's own background.
    EXPECT_EQ(picture.pixelColor(318, 12), panel->palette().color(QPalette::Button));
}

TEST_F(CamControlPanelTest, ButtonsGiveTheirCodes)
{
    QSignalSpy spy(panel, &TCamControlPanel::OnCommand);
    panel->Button(0)->click();
    panel->Button(6)->click();
    panel->Button(14)->click();
    ASSERT_EQ(spy.size(), 3);
    EXPECT_EQ(spy[0][0].value<TCamControlPanel *>(), panel);
    EXPECT_EQ(spy[0][1].toInt(), 0);
    EXPECT_EQ(spy[1][1].toInt(), 6);
    EXPECT_EQ(spy[2][1].toInt(), 14);
}

TEST_F(CamControlPanelTest, LeavingHidesOnlyWithTheCursorOutside)
{
    owner.show();
    panel->show();
    QEvent leave(QEvent::Leave);

    // The same Leave event is sent twice and just the cursor differs: 10 pixels below the panel's
    // top edge, then 5 above it. The panel must therefore ask for the cursor position and not
    // trust the event alone.
    QCursor::setPos(panel->mapToGlobal(QPoint(30, 10)));
    QCoreApplication::sendEvent(panel, &leave);
    EXPECT_TRUE(panel->isVisible());

    QCursor::setPos(panel->mapToGlobal(QPoint(30, -5)));
    QCoreApplication::sendEvent(panel, &leave);
    EXPECT_FALSE(panel->isVisible());
}

} // namespace
