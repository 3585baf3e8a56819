// Captions at fixed places take the room their text needs: where they grow, when, and what is left alone.
#include "CaptionRoom.h"
#include "Printers.h"
#include "WaitFor.h"

#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Works on plain rectangles, so the alignments can be checked without a window or a font. In all
// the cases y and height stay as they were.
TEST(CaptionRoom, AWidenedPlaceGrowsAwayFromTheAlignedEdge)
{
    // Left-aligned and justified places keep x. A right-aligned one keeps its right end: 50 + 40 -
    // 60 = 30. A centred one shares the growth: 20 extra pixels move x from 50 to 40, and with 21
    // the half is rounded down, so x is 40 again. In the case held at the parent's edge, 10 + 40 -
    // 60 = -10 becomes 0 and the width is still 60, so the right end moves. A start of -5 is not
    // held: -5 + 40 - 60 = -25.
    const struct
    {
        QRect at;
        int width;
        Qt::Alignment alignment;
        QRect widened;
    } cases[] = {
        {{10, 5, 40, 13}, 30, Qt::AlignLeft, {10, 5, 40, 13}},            // wide enough: as it was
        {{10, 5, 40, 13}, 40, Qt::AlignRight, {10, 5, 40, 13}},
        {{10, 5, 40, 13}, 60, Qt::AlignLeft | Qt::AlignVCenter, {10, 5, 60, 13}},
        {{10, 5, 40, 13}, 60, Qt::AlignJustify, {10, 5, 60, 13}},
        {{50, 5, 40, 13}, 60, Qt::AlignRight | Qt::AlignVCenter, {30, 5, 60, 13}},
        {{50, 5, 40, 13}, 60, Qt::AlignHCenter, {40, 5, 60, 13}},
        {{50, 5, 40, 13}, 61, Qt::AlignCenter, {40, 5, 61, 13}},
        {{10, 5, 40, 13}, 60, Qt::AlignRight, {0, 5, 60, 13}},             // not past the parent's left edge
        {{-5, 5, 40, 13}, 60, Qt::AlignRight, {-25, 5, 60, 13}},           // already outside: moved as asked
    };
    for (const auto &c : cases)
        EXPECT_EQ(CaptionRoom::Widened(c.at, c.width, c.alignment), c.widened)
            << c.at.x() << "," << c.at.width() << " to " << c.width;
}

// Each test gets a fresh form, adds its widgets, calls KeepWhole() and shows the form, in
// differing order where a test is about widgets made later. Sizes are read once the window is
// exposed.
class CaptionRoomForm : public ::testing::Test
{
protected:
    void SetUp() override { form.resize(600, 400); }

    // ASSERT_TRUE leaves this function, not the test that called it: if the window is not exposed
    // in time, the failure is recorded and the test goes on.
    void show()
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // The form is the parent and deletes the label. The geometry is set by hand, with no layout,
    // which is the case KeepWhole() is meant to handle.
    QLabel *label(const QString &text, const QRect &at, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
    {
        auto *made = new QLabel(text, &form);
        made->setAlignment(alignment);
        made->setGeometry(at);
        return made;
    }

    // The bare width of the text, without margins, frame or check mark. It is a lower bound:
    // labels must have at least this width, check boxes and buttons more.
    static int textWidth(const QWidget *widget, const QString &text)
    {
        return widget->fontMetrics().horizontalAdvance(text);
    }

    QWidget form;
};

TEST_F(CaptionRoomForm, LabelsTakeTheirTextsWidthWhenShownAndWhenTheirTextChanges)
{
    QLabel *left = label(QStringLiteral("Перезапускать программу если нет ответа:"), {16, 80, 60, 17});
    // QRect::right() is the last pixel inside, here 300 + 5 - 1 = 304, so the label can keep it
    // only by moving x to the left as it grows.
    QLabel *right = label(QStringLiteral("% для"), {300, 80, 5, 17}, Qt::AlignRight | Qt::AlignVCenter);
    QLabel *wide = label(QStringLiteral("сек"), {16, 120, 200, 17});
    CaptionRoom::KeepWhole(&form);
    show();
    EXPECT_GE(left->width(), textWidth(left, left->text()));
    EXPECT_EQ(left->geometry().topLeft(), QPoint(16, 80));
    EXPECT_GE(right->width(), textWidth(right, right->text()));
    EXPECT_EQ(right->geometry().right(), 304) << "a right-aligned label keeps its right edge";
    EXPECT_EQ(wide->geometry(), QRect(16, 120, 200, 17)) << "room to spare is kept";

    // KeepWhole() is not called again, so the label must still be watched after the first show.
    // The width is waited for because the growth may come with a later event.
    wide->setText(QStringLiteral("Вернуть прежнее значение через: 10 секунд, при срабатывании детектора"));
    EXPECT_TRUE(waitFor([&] { return wide->width() >= textWidth(wide, wide->text()); }));
    EXPECT_EQ(wide->geometry().topLeft(), QPoint(16, 120));
}

// The check box, button and tab widget need more width. The wrapped label keeps its 150 pixels and
// gains height instead, as its text can go on to further lines. The tab widget is measured against
// the width its tab bar asks for.
TEST_F(CaptionRoomForm, ButtonsBoxesWrappedLabelsAndTabsGrowToo)
{
    auto *check = new QCheckBox(QStringLiteral("Повторять команду при удержании кнопки нажатой через"), &form);
    check->setGeometry(8, 8, 120, 17);
    auto *button = new QPushButton(QStringLiteral("Прочесть лицензионное соглашение"), &form);
    button->setGeometry(8, 40, 75, 25);
    QLabel *wrapped = label(QStringLiteral("Внимание! Программа защищена законом об авторском праве и международными "
                                           "соглашениями."),
                            {8, 80, 150, 14});
    wrapped->setWordWrap(true);
    auto *tabs = new QTabWidget(&form);
    for (const char *caption : {"Соединение", "Вид", "Параметры записи", "Детектор движения", "Предустановки"})
        tabs->addTab(new QWidget, QString::fromUtf8(caption));
    tabs->setGeometry(8, 160, 120, 100);
    CaptionRoom::KeepWhole(&form);
    show();

    EXPECT_GT(check->width(), textWidth(check, check->text()));
    EXPECT_EQ(check->height(), 17);
    EXPECT_GT(button->width(), textWidth(button, button->text()));
    EXPECT_EQ(button->pos(), QPoint(8, 40));
    EXPECT_EQ(wrapped->width(), 150) << "a wrapped label grows downwards";
    EXPECT_GE(wrapped->height(), wrapped->heightForWidth(150));
    EXPECT_GT(wrapped->height(), 14);
    EXPECT_GE(tabs->width(), tabs->tabBar()->sizeHint().width());
    EXPECT_EQ(tabs->height(), 100);
}

// Both labels hold a text wider than 40 pixels and must stay at 40: the first because a layout
// places it, the second because its window was not passed to KeepWhole(). The fixed width keeps
// the layout itself from giving the first label more room.
TEST_F(CaptionRoomForm, WidgetsALayoutPlacesAndWidgetsOfOtherFormsAreLeftAlone)
{
    auto *panel = new QWidget(&form);
    panel->setGeometry(0, 200, 300, 40);
    auto *layout = new QHBoxLayout(panel);
    auto *laidOut = new QLabel(QStringLiteral("Перезапускать компьютер если нет ответа:"));
    laidOut->setFixedWidth(40);
    layout->addWidget(laidOut);
    CaptionRoom::KeepWhole(&form);
    QWidget other;
    auto *elsewhere = new QLabel(QStringLiteral("Перезапускать компьютер если нет ответа:"), &other);
    elsewhere->setGeometry(0, 0, 40, 17);
    show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    EXPECT_EQ(laidOut->width(), 40);
    EXPECT_EQ(elsewhere->width(), 40);
}

TEST_F(CaptionRoomForm, WhatIsLeftAloneKeepsItsPlacesBelowIt)
{
    auto *design = new QWidget(&form);
    design->setGeometry(0, 0, 300, 100);
    // Called before the button exists, so the exception has to cover widgets added below this
    // parent afterwards.
    CaptionRoom::LeaveAlone(design);
    auto *button = new QPushButton(QStringLiteral("Открыть ворота на въезде"), design);
    button->setGeometry(10, 10, 40, 25);
    QLabel *beside = label(QStringLiteral("Открыть ворота на въезде"), {10, 150, 40, 17});
    CaptionRoom::KeepWhole(&form);
    show();
    EXPECT_EQ(button->geometry(), QRect(10, 10, 40, 25));
    EXPECT_GT(beside->width(), 40) << "the rest of the form is kept whole";
}

TEST_F(CaptionRoomForm, WidgetsMadeLaterBelowTheFormAreKeptToo)
{
    // The form is still empty here, so the page and its check box have to be noticed as they are
    // added.
    CaptionRoom::KeepWhole(&form);
    show();
    // A page made when the operator selects it, as the configurator makes its pages.
    auto *page = new QWidget(&form);
    page->setGeometry(0, 0, 500, 300);
    auto *box = new QCheckBox(QStringLiteral("Использовать HTTP авторизацию:"), page);
    box->setGeometry(10, 10, 30, 17);
    // A child added to a window already on screen stays hidden until it is shown itself.
    page->show();
    EXPECT_TRUE(waitFor([&] { return box->width() > textWidth(box, box->text()); }));
}

// The window starts at 100 pixels, less than its menu titles need, and must end at exactly
// MenuBarWidth(). A fixed window has equal minimum and maximum widths that hold it at 100, so both
// have to rise together. The comparison of the two proves that it is still fixed, and that the
// resizable window has not become so.
TEST(CaptionRoomWindow, AMainWindowIsAsWideAsItsMenuBarNeedsFixedOrNot)
{
    for (const bool fixed : {true, false}) {
        QMainWindow window;
        for (const char *title : {"Файл", "Правка", "Воспроизведение", "Вид", "Настройки...", "Справка"})
            window.menuBar()->addMenu(QString::fromUtf8(title));
        window.setCentralWidget(new QWidget);
        if (fixed)
            window.setFixedSize(100, 80);
        else
            window.resize(100, 80);
        CaptionRoom::KeepWhole(&window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const int needs = CaptionRoom::MenuBarWidth(window.menuBar());
        EXPECT_GT(needs, 100);
        EXPECT_EQ(window.width(), needs) << fixed;
        EXPECT_EQ(window.minimumWidth() == window.maximumWidth(), fixed);
        // Qt puts menus that do not fit behind this button. It is looked up by Qt's internal
        // object name, and a button that was not found counts as no overflow.
        const auto *extension = window.menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
        EXPECT_TRUE(!extension || !extension->isVisible()) << "every menu shows on the bar";
    }
}

} // namespace
