/*
 * Points SUITE_EXE_DIR at a temporary folder from construction to destruction and writes files
 * below it.
 */
#include "TempExeDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempExeDir::TempExeDir()
{
    // qgetenv gives an empty array for an unset variable too, so being set is noted apart.
    m_hadPrevious = qEnvironmentVariableIsSet("SUITE_EXE_DIR");
    m_previous = qgetenv("SUITE_EXE_DIR");
    qputenv("SUITE_EXE_DIR", QFile::encodeName(m_dir.path()));
}

TempExeDir::~TempExeDir()
{
    if (m_hadPrevious)
        qputenv("SUITE_EXE_DIR", m_previous);
    else
        qunsetenv("SUITE_EXE_DIR");
}

QString TempExeDir::write(const QString &relative, const QByteArray &content) const
{
    const QString path = filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    return path;
}
