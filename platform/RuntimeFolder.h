#pragma once

#include <QString>

// A folder for a program's sockets that only the current user can enter: $XDG_RUNTIME_DIR when it is
// set, ours and writable; otherwise /tmp/<name>-<uid>, made with mode 0700 when missing and accepted
// only when it is a real folder of ours that no one else may enter. Empty when neither can be used.
// The name must not contain "/".
QString PrivateRuntimeFolder(const QString &name);
