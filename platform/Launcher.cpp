#include "Launcher.h"

#include <QDir>
#include <QProcess>

namespace {

class ProcessLauncher final : public Launcher
{
public:
    bool Start(const QString &program, const QStringList &arguments, qint64 *pid) override
    {
        // A bare name would be looked for along PATH and a relative path in whatever folder this process
        // stands in: what starts would depend on where the starter was started from.
        if (program.isEmpty() || !QDir::isAbsolutePath(program))
            return false;
        qint64 started = 0;
        if (!QProcess::startDetached(program, arguments, QString(), &started))
            return false;
        if (pid)
            *pid = started;
        return true;
    }
};

} // namespace

Launcher &Launcher::system()
{
    static ProcessLauncher launcher;
    return launcher;
}
