/*
 * Takes the program folder from the first source that can answer and builds cleaned paths below
 * it.
 */
#include "ExeDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ExeDir()
{
    const QByteArray overridden = qgetenv("SUITE_EXE_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(QString::fromLocal8Bit(overridden));
    // applicationDirPath needs the application object, so a call made before that exists goes on
    // to /proc.
    if (QCoreApplication::instance())
        return QDir::cleanPath(QCoreApplication::applicationDirPath());
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString ExePath(const QString &relative)
{
    return QDir::cleanPath(ExeDir() + QLatin1Char('/') + relative);
}
