#pragma once

#include "Launcher.h"

#include <QStringList>

#include <functional>

// A launcher that starts nothing: it notes each start ("<program>" and its arguments, one entry per
// start) and answers as the test says. onStart may add the new process to a fake process table.
class FakeLauncher final : public Launcher
{
public:
    struct Call
    {
        QString program;
        QStringList arguments;
    };

    bool Start(const QString &program, const QStringList &arguments, qint64 *pid) override
    {
        starts.append({program, arguments});
        if (!succeed)
            return false;
        const qint64 started = onStart ? onStart(program) : 0;
        if (pid)
            *pid = started;
        return true;
    }

    QStringList Programs() const
    {
        QStringList programs;
        for (const Call &start : starts)
            programs.append(start.program);
        return programs;
    }

    bool succeed = true;
    std::function<qint64(const QString &program)> onStart;
    QList<Call> starts;
};
