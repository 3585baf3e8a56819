#pragma once

#include "ScopedEnv.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// The desktop's opener as a program of the test's own: an "xdg-open" that the PATH finds first while
// this lives and that writes the arguments it was started with, one a line, into a file beside it.
class FakeXdgOpen
{
public:
    FakeXdgOpen()
    {
        QFile script(Program());
        if (script.open(QIODevice::WriteOnly)) {
            // Written aside and then moved into place: once the file is there, it is whole.
            script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/arguments.tmp\"\n"
                         "mv \"${0%/*}/arguments.tmp\" \"${0%/*}/arguments\"\n");
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        m_path = std::make_unique<ScopedEnv>("PATH", QFile::encodeName(m_dir.path()) + ':' + qgetenv("PATH"));
    }

    QString Program() const { return m_dir.filePath(QStringLiteral("xdg-open")); }
    // Whether the program ran (and wrote what it was given).
    bool Ran() const { return QFile::exists(m_dir.filePath(QStringLiteral("arguments"))); }
    // The arguments it was started with.
    QStringList Arguments() const
    {
        QFile file(m_dir.filePath(QStringLiteral("arguments")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromLocal8Bit(file.readAll());
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.split(QLatin1Char('\n'));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ScopedEnv> m_path;
};
