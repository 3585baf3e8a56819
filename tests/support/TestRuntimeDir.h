#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// A runtime folder (XDG_RUNTIME_DIR) of the test process's own, removed when the process ends: the
// INI locks and Qt's runtime files of a test, and of the children it starts, go there instead of the
// user's runtime folder or a shared folder in /tmp. Made before anything reads the variable.
class TestRuntimeDir
{
public:
    TestRuntimeDir() : m_dir(QDir::tempPath() + QStringLiteral("/suite-test-runtime-XXXXXX"))
    {
        if (m_dir.isValid())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    }
    TestRuntimeDir(const TestRuntimeDir &) = delete;
    TestRuntimeDir &operator=(const TestRuntimeDir &) = delete;

private:
    QTemporaryDir m_dir;
};
