/*
 * Starts the player and runs its event loop, passing settings, guard and file to the main window
 * through one options object.
 */
#include "PlayerMain.h"

#include "ApplicationLook.h"
#include "image/JpegCodec.h"
#include "MainForm.h"
#include "PlayerTexts.h"
#include "SettingsManager.h"
#include "SingleRun.h"
#include "SplashForm.h"
#include "WinVersion.h"

#include <QApplication>
#include <QDir>

int PlayerMain(int argc, char **argv)
{
    InitWindowsVersion();
    QApplication app(argc, argv);
    ApplicationLook::Init();
    const QStringList arguments = QCoreApplication::arguments();
    const QString first = arguments.size() > 1 ? arguments.at(1) : QString();
    TSingleRun singleRun(Text(PlayerText::InstanceName));
    // A second start ends here, before codec, settings or splash are touched.
    if (singleRun.ActivatePrevInstance(0, first))
        return 0;
    InitJpegCodec();
    // Read before anything is shown, written back when the program ends.
    TSettingsManager &settings = SettingsManager();
    ShowSplash(SplashOptions::player());
    QCoreApplication::setApplicationName(Text(PlayerText::ApplicationTitle));
    MainFormOptions options;
    options.settings = &settings;
    options.singleRun = &singleRun;
    // An empty name stays empty, since absoluteFilePath would turn it into the current directory.
    options.firstArgument = first.isEmpty() ? QString() : QDir::current().absoluteFilePath(first);
    options.registerFileTypes = true;
    // Declared after the guard, so it is destroyed first and its pointer stays valid.
    TfrmMainForm form(options);
    form.show();
    const int result = app.exec();
    ShutdownJpegCodec();
    return result;
}
