#pragma once

#include "main/MainForm.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace ConfigStartup {

// The application's title as the desktop shows it.
QString ApplicationTitle();

// Windows older than 98 (codes 1 to 3) are refused; every other code starts, 0 (a system the detection
// does not know, as on Linux) included.
bool VersionRefused(quint8 windowsVersion);

// The refusal's message box: without owner, the text, the title and the error icon.
void ShowVersionRefusal();

// What the start-up does beyond its rules: tests replace the splash and the message loop, and drive the
// main form's dialogs.
struct Steps
{
    std::function<void()> showSplash;                  // ShowSplash() when not given
    std::function<int(TfrmMain &form)> runMainForm;    // shows the form maximised, runs the loop
    TfrmMain::Options form;
};

// The program's start-up after the application object exists: the version check, the application's
// title, the splash (waited for), the main form and the message loop until the form closes. Returns the
// program's exit code.
int Run(quint8 windowsVersion, const Steps &steps = Steps());

} // namespace ConfigStartup
