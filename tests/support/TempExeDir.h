#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary folder that stands in for <exe dir> while the object lives.
class TempExeDir
{
public:
    TempExeDir();
    ~TempExeDir();

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &relative) const { return m_dir.filePath(relative); }
    // Writes a file below the folder, creating its folders.
    QString write(const QString &relative, const QByteArray &content) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
