#include "StationMain.h"

#include "image/JpegCodec.h"
#include "LaunchWatchdog.h"
#include "MessageBox.h"
#include "SingleRun.h"
#include "SplashForm.h"
#include "StationDescription.h"
#include "stream/HandOffWaits.h"
#include "TerminationSignals.h"
#include "WinVersion.h"

#include <QApplication>
#include <QLocale>

QString StationMappingName()
{
    return QStringLiteral("Orbisentry");
}

QString OldWindowsText()
{
    return QStringLiteral("Данная программа предназначена для работы в ОС Windows 2000 или более новой!");
}

QString OldWindowsTitle()
{
    return QStringLiteral("Неверная версия Windows");
}

bool WindowsVersionStarts(quint8 code)
{
    return code == 0 || code > 20;
}

void InitStationUnits()
{
    // Without the codec the station runs on; its cameras then show no pictures.
    InitJpegCodec();
    QLocale::setDefault(QLocale::system());
    InitWindowsVersion();
}

int StationMain(const StationStartup &startup)
{
    // A screen closed by the operator is only hidden; hiding the last one must not end the station.
    QApplication::setQuitOnLastWindowClosed(false);

    // SIGTERM (the session ending, a supervisor) and SIGINT (Ctrl+C) end the station as AExit does, so
    // that every camera closes its scene whole. A request that comes before the loop runs is kept.
    bool exitRequested = false;
    const auto requestExit = [&exitRequested] {
        exitRequested = true;
        // Not quit(): that first asks every window to close, and a screen only hides on close, so with
        // two screens shown the first refusal would keep the loop running.
        QCoreApplication::exit(0);
    };
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::Received, requestExit);

    auto singleRun = std::make_unique<TSingleRun>(StationMappingName());
    // The first instance shows nothing for it: its main form stays hidden and it ignores the file.
    if (singleRun->ActivatePrevInstance(0))
        return 0;

    if (startup.launchWatchdog)
        startup.launchWatchdog();
    else
        LaunchWatchdog();

    const quint8 version = startup.windowsVersion ? startup.windowsVersion() : DetectWindowsVersion();
    if (!WindowsVersionStarts(version)) {
        MessageBox::Show(nullptr, OldWindowsText(), OldWindowsTitle(), MessageBox::Icon::Error, MessageBox::Buttons::Ok);
        return 0;
    }

    // The main form comes before the splash: its hidden window, titled StationTitle, is the one the
    // watchdog finds the station by and asks whether it answers, and a station that is still starting
    // must answer as well as a running one, or the watchdog kills it again at its next check. The
    // form's work (the single-instance registration, the tray icon, the screens) waits for the splash.
    // Made before the application's name becomes the station's title, it also leaves the program's
    // file name to the hidden leader window that Qt's X11 connection makes with its first native window:
    // one window with the title, the one that answers.
    auto form = std::make_unique<TfrmMain>(std::move(singleRun), startup.formServices);
    QObject::connect(form.get(), &TfrmMain::ExitRequested, requestExit);
    QCoreApplication::setApplicationName(StationTitle());
    if (startup.showSplash)
        startup.showSplash();
    else
        ShowSplash();
    if (exitRequested)
        return 0;

    form->FormCreate();
    // For the station benchmark: how long the cameras' frames wait for this thread.
    HandOffWaits::StartLog();
    if (startup.started)
        startup.started(*form);
    int code = 0;
    if (!exitRequested)
        code = startup.runLoop ? startup.runLoop() : QApplication::exec();
    form.reset();
    return code;
}
