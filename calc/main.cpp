/*
 * Starts the Qt application, sets its look and locale, opens the calculator window and runs the
 * event loop.
 */
#include "ApplicationLook.h"
#include "CalcApplication.h"
#include "MainForm.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ApplicationLook::Init();
    QLocale::setDefault(QLocale::system());
    // Declared after app so that the window is destroyed before the QApplication it depends on.
    const std::unique_ptr<TfrmMain> window = StartCalc();
    return app.exec();
}
