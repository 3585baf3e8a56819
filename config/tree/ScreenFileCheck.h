#pragma once

#include <QString>

// Whether the screen reader takes the file (it refuses only one that is not there): the scan lists a
// screen file only then.
bool ScreenFileAccepted(const QString &path);
