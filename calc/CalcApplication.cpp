/*
 * Brings up the calculator: the processor table is loaded first and its rows are moved into the
 * main window, which opens even when the table has an error.
 */
#include "CalcApplication.h"

#include "CpuTable.h"
#include "MainForm.h"
#include "MessageBox.h"

#include <QCoreApplication>

QString CalcApplicationTitle()
{
    return QStringLiteral("KestrolVane Видео Калькулятор");
}

std::unique_ptr<TfrmMain> StartCalc()
{
    QCoreApplication::setApplicationName(CalcApplicationTitle());
    CpuTableLoad table = LoadCpuTable(CpuTableFileName());
    auto window = std::make_unique<TfrmMain>(std::move(table.rows));
    window->show();
    // Only the rows were moved out of the table, so its error text is still whole here.
    if (!table.error.isEmpty()) {
        MessageBox::Show(window.get(), table.error, CalcApplicationTitle(), MessageBox::Icon::Error,
                         MessageBox::Buttons::Ok);
    }
    return window;
}
