#pragma once

#include <QString>
#include <QStringList>

// Starts other programs. A program is named by the absolute path of its file and started as it is, with
// no shell in between: blanks, quotes or ";" in the path are part of the one file name, and each
// argument reaches the program as it stands. The new process gets this process's environment and current
// folder and is no child of this one, so nothing waits to be reaped.
class Launcher
{
public:
    virtual ~Launcher() = default;

    // False when the path is not absolute or the program could not be started; *pid gets the new
    // process's PID when it started.
    virtual bool Start(const QString &program, const QStringList &arguments = {}, qint64 *pid = nullptr) = 0;

    // The machine's own launcher; tests pass a fake instead.
    static Launcher &system();
};
