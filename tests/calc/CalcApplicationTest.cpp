/*
 * Starts the calculator through StartCalc with different table files and checks the window, the
 * processor list and the error box that result. The temporary program directory and the fake
 * message box are set up first, because the table is read and its error shown during the start
 * itself. The processors are then read back from the lvCPU list.
 */
#include "CalcApplication.h"

#include "FakeMessageBox.h"
#include "MainForm.h"
#include "Printers.h"
#include "TempExeDir.h"

#include <QCoreApplication>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

QStringList processorNames(const TfrmMain &window)
{
    QStringList names;
    const auto *list = window.findChild<QTreeWidget *>(QStringLiteral("lvCPU"));
    for (int i = 0; list && i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(0);
    return names;
}

} // namespace

TEST(CalcStart, WithoutATableFileTheBuiltInRowsServe)
{
    TempExeDir exeDir;
    FakeMessageBox boxes;
    const std::unique_ptr<TfrmMain> window = StartCalc();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("KestrolVane Видео Калькулятор"));
    EXPECT_EQ(processorNames(*window).size(), 8);
}

TEST(CalcStart, ABadTableLineIsReportedOnceAndTheGoodRowsServe)
{
    TempExeDir exeDir;
    exeDir.write(QStringLiteral("cpu-table.txt"), "# test table\n300\tStrong\n100 Broken\n200\tWeak\n0\tZero\n");
    FakeMessageBox boxes;
    boxes.Answer(MessageBox::Answer::Ok);
    const std::unique_ptr<TfrmMain> window = StartCalc();
    ASSERT_EQ(boxes.Count(), 1);
    const MessageBox::Request &box = boxes.Requests().front();
    EXPECT_EQ(box.text, QStringLiteral("Ошибка в таблице процессоров, строка 3: нет табуляции между индексом "
                                       "производительности и названием"));
    EXPECT_EQ(box.title, QStringLiteral("KestrolVane Видео Калькулятор"));
    EXPECT_EQ(box.icon, MessageBox::Icon::Error);
    EXPECT_EQ(box.owner, window.get());
    EXPECT_EQ(processorNames(*window), (QStringList{QStringLiteral("Weak"), QStringLiteral("Strong")}));
}
