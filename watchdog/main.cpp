// The watchdog program: supervises the station from the tray.
#include "ApplicationLook.h"
#include "ExeDir.h"
#include "MainForm.h"
#include "SystemRebooter.h"
#include "TerminationSignals.h"
#include "X11WindowProbe.h"

#include <QApplication>
#include <QLocale>
#include <QSystemTrayIcon>

#include <csignal>

namespace {

int WatchdogMain(int argc, char **argv)
{
    // Must come first: the tray query and the form below need a live QApplication.
    QApplication app(argc, argv);
    ApplicationLook::Init();
    // Set before the form exists, so that default-built QLocale objects created from here on
    // follow the system's regional settings.
    QLocale::setDefault(QLocale::system());
    QCoreApplication::setApplicationName(TfrmMain::kApplicationTitle);
    // The window is hidden and shown again; only "Выход" ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    // Declared before the form, these two are destroyed after it and stay valid for its whole
    // life.
    X11WindowProbe windows;
    SystemRebooter rebooter;
    const WatchdogServices services{Clock::system(), ProcessTable::system(), Launcher::system(), windows,
                                    CpuStatSource::system(), rebooter, ExePath(QStringLiteral("WatchdogLog"))};
    MainFormOptions options;
    options.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
    TfrmMain form(services, options);
    TerminationSignals termination({SIGTERM});
    // Closing windows does not end the event loop, so SIGTERM is routed to the form's own Exit.
    // The connection is made before the form shows and the loop starts.
    QObject::connect(&termination, &TerminationSignals::Received, &form, &TfrmMain::Exit);
    form.ShowAtStart();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    return WatchdogMain(argc, argv);
}
