#include "SystemRebooter.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QFileInfo>
#include <QProcess>

bool SystemRebooter::Reboot()
{
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), QDBusConnection::systemBus());
    if (manager.isValid()) {
        // Not interactive: no password prompt; a refusal comes back as an error.
        const QDBusReply<void> reply = manager.call(QStringLiteral("Reboot"), false);
        if (reply.isValid())
            return true;
    }
    // The system's own copy, never one that PATH happens to find first.
    QString systemctl;
    for (const char *candidate : {"/usr/bin/systemctl", "/bin/systemctl"}) {
        if (QFileInfo(QString::fromLatin1(candidate)).isExecutable()) {
            systemctl = QString::fromLatin1(candidate);
            break;
        }
    }
    if (systemctl.isEmpty())
        return false;
    QProcess process;
    process.start(systemctl, {QStringLiteral("reboot")});
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
