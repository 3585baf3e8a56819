/*
 * Runs the configurator's start-up in a fixed order: version check, application title, splash,
 * main form, message loop. A refused version ends it before anything but the message box is shown,
 * and the replaceable steps let a test stop short of the real splash and loop.
 */
#include "app/ConfigMain.h"

#include "main/MainForm.h"
#include "MessageBox.h"
#include "SplashForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace ConfigStartup {

QString ApplicationTitle()
{
    return QStringLiteral("KestrolVane® Orbisentry Configurator");
}

bool VersionRefused(quint8 windowsVersion)
{
    return windowsVersion >= 1 && windowsVersion <= 3;
}

void ShowVersionRefusal()
{
    MessageBox::Show(nullptr, QStringLiteral("Данная программа предназначена для работы в ОС Windows 98 или более новой!"),
                     QStringLiteral("Неверная версия Windows"), MessageBox::Icon::Error, MessageBox::Buttons::Ok);
}

int Run(quint8 windowsVersion, const Steps &steps)
{
    // Refusal returns exit code 0, so a calling process can't tell it from a normal end.
    if (VersionRefused(windowsVersion)) {
        ShowVersionRefusal();
        return 0;
    }
    QCoreApplication::setApplicationName(ApplicationTitle());
    if (steps.showSplash)
        steps.showSplash();
    else
        ShowSplash();

    // The form lives on this stack frame and so outlasts the loop below.
    TfrmMain form(steps.form);
    if (steps.runMainForm)
        return steps.runMainForm(form);
    // Maximised on the primary monitor.
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        form.setGeometry(primary->availableGeometry());
    form.showMaximized();
    return QApplication::exec();
}

} // namespace ConfigStartup
