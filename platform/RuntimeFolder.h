#pragma once

#include <QString>

// A folder for a program's sockets that only the current user can enter: $XDG_RUNTIME_DIR when it is
// set, ours and writable; otherwise PrivateTempFolder(name). Empty when neither can be used.
// The name must not contain "/".
QString PrivateRuntimeFolder(const QString &name);

// <temporary folder>/<name>-<uid>, the temporary folder being $TMPDIR when it names a folder by an
// absolute path and /tmp otherwise: made with mode 0700 when missing and accepted only when it is a real
// folder of ours that no one else may enter. Empty when it cannot be used or the name holds a "/".
QString PrivateTempFolder(const QString &name);
