#pragma once

#include <QString>

#include <memory>

class TfrmMain;

// The calculator's application title, as the task bar and its error boxes show it.
QString CalcApplicationTitle();

// Starts the calculator in a running application: names the application, reads the processor table
// beside the program, shows the main window and reports a bad table line once.
std::unique_ptr<TfrmMain> StartCalc();
