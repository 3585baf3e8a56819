#pragma once

#include "AboutBox.h"
#include "OSInfo.h"

class QWidget;
class RegistryStore;

// What the calculator's about box tells about the machine: the Windows description of its own
// identification, memory in English units, the registered owner and organisation. Raises ESysInfo for
// a platform or product the identification does not know.
AboutSystemFacts CalcAboutSystemFacts(const OSFacts &os, const RegistryStore &store, const QString &meminfoPath);

// Shows the calculator's about box modally over the owner. When the system facts cannot be told, the
// box stays shut and the error is shown instead.
void ShowAboutForm(QWidget *owner, const OSFacts &os = RunningOSFacts());
