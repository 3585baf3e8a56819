#include "CalcApplication.h"
#include "MainForm.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale::system());
    const std::unique_ptr<TfrmMain> window = StartCalc();
    return app.exec();
}
