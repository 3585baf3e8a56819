/*
 * Drives the calculator's window through its fields, lists, menus and keys, and reads the results
 * back from its widgets. Each CalcWindow test gets a fresh TfrmMain with the built-in processor
 * table, and widgets are found by object name, so renaming one breaks the tests that use it. A
 * changed field or choice recalculates at once, so results can be read on the next line. Tests of
 * painting, typing and key shortcuts show the window first; the others work on it hidden.
 */
#include "MainForm.h"

#include "CpuTable.h"
#include "FakeMessageBox.h"
#include "Printers.h"
#include "TempExeDir.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CalcWindow : public ::testing::Test
{
protected:
    void SetUp() override { window = std::make_unique<TfrmMain>(BuiltInCpuTable()); }

    // Looks the widget up by type and object name. A failed lookup is reported but does not end
    // the test, because ASSERT_NE needs a function returning void; the pointer then comes back
    // null.
    template <typename T = QWidget>
    T *child(const char *name) const
    {
        T *widget = window->findChild<T *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString text(const char *name) const { return child<QLineEdit>(name)->text(); }
    QColor fieldColour(const char *name) const { return child(name)->palette().color(QPalette::Base); }
    // An index past the end gives an empty list, as topLevelItem returns null there, so the
    // comparison fails instead of the test crashing.
    QStringList row(const char *list, int index) const
    {
        QStringList texts;
        const QTreeWidgetItem *item = child<QTreeWidget>(list)->topLevelItem(index);
        for (int column = 0; item && column < item->columnCount(); ++column)
            texts << item->text(column);
        return texts;
    }
    // Puts the text in directly, without key presses, so the filtering of typed keys is not tested
    // this way.
    void set(const char *edit, const QString &value) const { child<QLineEdit>(edit)->setText(value); }
    void choose(const char *combo, int index) const { child<QComboBox>(combo)->setCurrentIndex(index); }

    std::unique_ptr<TfrmMain> window;
};

QStringList u8(std::initializer_list<const char *> texts)
{
    QStringList result;
    for (const char *text : texts)
        result << QString::fromUtf8(text);
    return result;
}

// Rows count from 0, so the first row has this colour.
const QColor kEvenRow(0xEB, 0xF5, 0xF0);
const QColor kRed(255, 0, 0);

} // namespace

// The figures are those of one VGA camera at 5 fps: 40 x 5 x 3600 = 720000 an hour, shown as 0,72.
// Each row takes its percentage of that, and longer periods come from the unrounded figure: 2 % is
// 0.0144 an hour, shown as 0,01, but 0.0144 x 24 = 0.3456 gives 0,35 a day, not 0,24.
TEST_F(CalcWindow, DefaultsOnARussianLocale)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("KestrolVane Video Calculator"));
    EXPECT_EQ(text("edtCamsNum"), QStringLiteral("1"));
    EXPECT_EQ(text("edtFPS"), QStringLiteral("5"));
    EXPECT_EQ(child<QComboBox>("cmbxCodec")->currentText(), QStringLiteral("MJPEG"));
    EXPECT_FALSE(child<QComboBox>("cmbxCodec")->isEnabled());
    EXPECT_EQ(child<QComboBox>("cbbResolution")->currentText(), QStringLiteral("640x480 px [VGA]"));
    EXPECT_EQ(child<QComboBox>("cbbQuality")->currentText(), QStringLiteral("Среднее"));
    EXPECT_EQ(child<QComboBox>("cbbNetwork")->currentText(), QStringLiteral("100 Мбит/с (Fast Ethernet)"));

    auto *hdd = child<QTreeWidget>("lvHDDSpaces");
    EXPECT_EQ(hdd->headerItem()->text(0), QStringLiteral("Тип объекта (интенсивность движения)"));
    ASSERT_EQ(hdd->topLevelItemCount(), 7);
    EXPECT_EQ(row("lvHDDSpaces", 0), u8({"Серверная комната (1%)", "0,01", "0,17", "1,21", "4,84"}));
    EXPECT_EQ(row("lvHDDSpaces", 1), u8({"Подъезд дома (2%)", "0,01", "0,35", "2,42", "9,68"}));
    EXPECT_EQ(row("lvHDDSpaces", 2), u8({"Склад (5%)", "0,04", "0,86", "6,05", "24,19"}));
    EXPECT_EQ(row("lvHDDSpaces", 3), u8({"Парковка (10%)", "0,07", "1,73", "12,1", "48,38"}));
    EXPECT_EQ(row("lvHDDSpaces", 4), u8({"Магазин (30%)", "0,22", "5,18", "36,29", "145,15"}));
    EXPECT_EQ(row("lvHDDSpaces", 5), u8({"Автозаправка (60%)", "0,43", "10,37", "72,58", "290,3"}));
    EXPECT_EQ(row("lvHDDSpaces", 6), u8({"Постоянная запись (100%)", "0,72", "17,28", "120,96", "483,84"}));

    EXPECT_EQ(text("edtFrameSize"), QStringLiteral("40"));
    EXPECT_EQ(text("edtReqBandwidth"), QStringLiteral("1600"));
    EXPECT_EQ(text("edtEffectiveFPS"), QStringLiteral("5"));
    EXPECT_EQ(text("edtNetworkUtilization"), QStringLiteral("1,56"));
    // Only "not red" is asked, as the ordinary background depends on style and palette.
    EXPECT_NE(fieldColour("edtNetworkUtilization"), kRed);
    EXPECT_EQ(text("edtRAM"), QStringLiteral("523"));
    EXPECT_EQ(child<QPlainTextEdit>("mmoHint")->toPlainText(), QString());
    EXPECT_NE(fieldColour("mmoHint"), kRed);

    auto *cpu = child<QTreeWidget>("lvCPU");
    ASSERT_EQ(cpu->topLevelItemCount(), 8);
    EXPECT_EQ(row("lvCPU", 0), u8({"Intel Pentium M 1.00GHz", "108"}));
    EXPECT_EQ(row("lvCPU", 7), u8({"(8-Way) Six-Core AMD Opteron 8435", "22745"}));
    EXPECT_FALSE(cpu->topLevelItem(0)->icon(0).isNull());
}

// The colour is checked in the item data and again in a grabbed picture, since a style or delegate
// could paint something other than the item asks for.
TEST_F(CalcWindow, RowsAlternateColours)
{
    for (const char *name : {"lvHDDSpaces", "lvCPU"}) {
        auto *list = child<QTreeWidget>(name);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            for (int column = 0; column < list->columnCount(); ++column) {
                EXPECT_EQ(list->topLevelItem(i)->background(column).color(), i % 2 == 0 ? kEvenRow : QColor(Qt::white))
                    << name << " row " << i << " column " << column;
            }
        }
    }

    // As painted: a spot right of the first row's caption and of the second's.
    auto *hdd = child<QTreeWidget>("lvHDDSpaces");
    window->show();
    const QImage picture = hdd->viewport()->grab().toImage();
    // Close to the right edge of the first column, past the caption, so that no letter is hit; the
    // height comes from the row's own rectangle.
    const int x = hdd->columnWidth(0) - 4;
    EXPECT_EQ(picture.pixelColor(x, hdd->visualItemRect(hdd->topLevelItem(0)).center().y()), kEvenRow);
    EXPECT_EQ(picture.pixelColor(x, hdd->visualItemRect(hdd->topLevelItem(1)).center().y()), QColor(Qt::white));
}

TEST_F(CalcWindow, NumberFieldsTakeDigitsOnly)
{
    auto *cameras = child<QLineEdit>("edtCamsNum");
    auto *fps = child<QLineEdit>("edtFPS");
    // Four and three digits hold the inputs to 9999 cameras and 999 fps.
    EXPECT_EQ(cameras->maxLength(), 4);
    EXPECT_EQ(fps->maxLength(), 3);

    window->show();
    cameras->setFocus();
    // Puts the cursor behind the text with nothing selected, so the 0 typed later turns 1 into 10.
    cameras->end(false);
    QTest::keyClicks(cameras, QStringLiteral("a -"));
    EXPECT_EQ(cameras->text(), QStringLiteral("1"));
    QTest::keyClicks(cameras, QStringLiteral("0"));
    EXPECT_EQ(cameras->text(), QStringLiteral("10"));
    EXPECT_EQ(text("edtReqBandwidth"), QStringLiteral("16000"));

    // Pasted text is held to the same rule: the whole paste is refused.
    for (const char *pasted : {"12a", "-1", " 5", "5 ", "\xD9\xA3"}) {
        // Selecting everything makes room, so a refusal cannot come from the length limit.
        cameras->selectAll();
        QApplication::clipboard()->setText(QString::fromUtf8(pasted));
        cameras->paste();
        EXPECT_EQ(cameras->text(), QStringLiteral("10")) << pasted;
    }
    cameras->selectAll();
    // Zeros are digits, so the text stays as pasted and counts as 0 cameras.
    QApplication::clipboard()->setText(QStringLiteral("0000"));
    cameras->paste();
    EXPECT_EQ(cameras->text(), QStringLiteral("0000"));
    EXPECT_EQ(text("edtReqBandwidth"), QStringLiteral("0"));
    EXPECT_EQ(text("edtRAM"), QStringLiteral("512"));
    EXPECT_EQ(row("lvHDDSpaces", 6), u8({"Постоянная запись (100%)", "< 0.01", "< 0.01", "< 0.01", "< 0.01"}));

    // Deleting the whole text puts "1" back and recalculates.
    cameras->selectAll();
    QTest::keyClick(cameras, Qt::Key_Backspace);
    EXPECT_EQ(cameras->text(), QStringLiteral("1"));
    EXPECT_EQ(text("edtReqBandwidth"), QStringLiteral("1600"));

    fps->setFocus();
    fps->selectAll();
    // The refused x must leave the selection alone, so that 2 replaces the old 5: 40 x 8 x 25 =
    // 8000.
    QTest::keyClicks(fps, QStringLiteral("x25"));
    EXPECT_EQ(fps->text(), QStringLiteral("25"));
    EXPECT_EQ(text("edtReqBandwidth"), QStringLiteral("8000"));
    fps->selectAll();
    QTest::keyClick(fps, Qt::Key_Delete);
    EXPECT_EQ(fps->text(), QStringLiteral("1"));
    EXPECT_EQ(text("edtReqBandwidth"), QStringLiteral("320"));
}

// Warning text and colour must come and go together. 167 x 3 = 501 VGA frames is just over 500 and
// gives 3 x 500 / 501 = 2,99; 100 x 5 = 500 is not over it and clears both.
TEST_F(CalcWindow, WarningAndNetworkLoadColours)
{
    set("edtCamsNum", QStringLiteral("167"));
    set("edtFPS", QStringLiteral("3"));
    EXPECT_EQ(child<QPlainTextEdit>("mmoHint")->toPlainText(),
              QStringLiteral("ВНИМАНИЕ!!! Реальная частота кадров скорее всего не будет превышать: 2,99 кадров/сек"));
    EXPECT_EQ(fieldColour("mmoHint"), kRed);
    EXPECT_EQ(text("edtRAM"), QStringLiteral("2273"));

    set("edtCamsNum", QStringLiteral("100"));
    set("edtFPS", QStringLiteral("5"));
    EXPECT_EQ(child<QPlainTextEdit>("mmoHint")->toPlainText(), QString());
    EXPECT_NE(fieldColour("mmoHint"), kRed);
    EXPECT_EQ(text("edtRAM"), QStringLiteral("1587"));

    set("edtCamsNum", QStringLiteral("20"));
    set("edtFPS", QStringLiteral("25"));
    choose("cbbResolution", 9);
    choose("cbbQuality", 2);
    choose("cbbNetwork", 0);
    EXPECT_EQ(text("edtNetworkUtilization"), QStringLiteral("49,97"));
    EXPECT_NE(fieldColour("edtNetworkUtilization"), kRed);
    EXPECT_EQ(text("edtFrameSize"), QStringLiteral("1310"));
    // 8201 VGA frames are beyond the strongest built-in row, which reaches 4331, so the list stays
    // empty instead of offering the nearest one.
    EXPECT_EQ(child<QTreeWidget>("lvCPU")->topLevelItemCount(), 0);
    EXPECT_EQ(child<QPlainTextEdit>("mmoHint")->toPlainText(),
              QStringLiteral("ВНИМАНИЕ!!! Реальная частота кадров скорее всего не будет превышать: 1,52 кадров/сек"));

    // The link now carries 1048576 against a need of 5240000, so the load of about 500 % is held
    // at 100 and the 25 fps fall to 5.0027. The required bandwidth is still shown in full.
    choose("cbbNetwork", 1);
    EXPECT_EQ(text("edtNetworkUtilization"), QStringLiteral("100"));
    EXPECT_EQ(fieldColour("edtNetworkUtilization"), kRed);
    EXPECT_EQ(text("edtEffectiveFPS"), QStringLiteral("5"));
    EXPECT_EQ(text("edtReqBandwidth"), QStringLiteral("5240000"));

    choose("cbbNetwork", 0);
    EXPECT_NE(fieldColour("edtNetworkUtilization"), kRed);
}

TEST_F(CalcWindow, MenusAndShortcuts)
{
    const QList<QAction *> menus = window->menuBar()->actions();
    // The menus are indexed below, so a wrong count must end the test here.
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("Файл"));
    EXPECT_EQ(menus[1]->text(), QStringLiteral("Помощь"));
    QStringList fileEntries, helpEntries;
    for (QAction *a : menus[0]->menu()->actions())
        fileEntries << a->text();
    for (QAction *a : menus[1]->menu()->actions())
        helpEntries << a->text();
    EXPECT_EQ(fileEntries, QStringList{QStringLiteral("&Выход")});
    EXPECT_EQ(helpEntries, (QStringList{QStringLiteral("Сайт &программы"), QStringLiteral("&О программе...")}));

    const struct { const char *action; QKeySequence keys; } shortcuts[] = {
        {"actExit", QKeySequence(Qt::Key_F10)},
        {"actHelp", QKeySequence(Qt::Key_F1)},
        {"actGoSite", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"actAbout", QKeySequence(Qt::CTRL | Qt::Key_A)},
    };
    for (const auto &s : shortcuts)
        EXPECT_EQ(child<QAction>(s.action)->shortcut(), s.keys) << s.action;
    // The help action has no entry in either menu, so it is looked up by name.
    EXPECT_EQ(child<QAction>("actHelp")->text(), QStringLiteral("&Справка"));
}

// The temporary directory holds no help file, so F1 leads to the error box. The answer is queued
// before the key press because the box is asked for while the key is handled.
TEST_F(CalcWindow, MissingHelpFileIsReported)
{
    TempExeDir exeDir;
    FakeMessageBox boxes;
    boxes.Answer(MessageBox::Answer::Ok);
    window->show();
    // Qt does not fire the shortcuts of a hidden window, so it must be on screen before the key
    // press.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F1);
    ASSERT_EQ(boxes.Count(), 1);
    const MessageBox::Request &box = boxes.Requests().front();
    EXPECT_EQ(box.text, QStringLiteral("Не найден файл справки!"));
    EXPECT_EQ(box.title, QStringLiteral("Файл не найден"));
    EXPECT_EQ(box.icon, MessageBox::Icon::Error);
    EXPECT_EQ(box.buttons, MessageBox::Buttons::Ok);
    EXPECT_EQ(box.owner, window.get());
}

// Closing hides the window while the fixture still owns the object, so isVisible can be asked
// afterwards.
TEST_F(CalcWindow, ExitClosesTheWindow)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F10);
    EXPECT_FALSE(window->isVisible());
}
