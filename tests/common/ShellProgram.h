#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// The shell test program (tests/common/ShellTestProgram.cpp) run as a child, its output read line by
// line. Every child of one test shares a private runtime folder, so tests never meet each other's
// instances; the folder goes with the test.
class ShellPrograms
{
public:
    ShellPrograms();
    ~ShellPrograms();

    class Program
    {
    public:
        // Waits (event loop, generous bound) until the program printed this line.
        bool waitForLine(const QString &line);
        // True once the program has ended, also when the event loop already saw it end (where
        // QProcess::waitForFinished would answer false).
        bool waitForExit();
        // Waits until the program printed at least one line and returns the first.
        QString firstLine();
        const QStringList &lines() const { return m_lines; }
        QProcess &process() { return m_process; }

    private:
        friend class ShellPrograms;
        void readLines();
        QProcess m_process;
        QByteArray m_partial;
        QStringList m_lines;
    };

    // Starts the program with these arguments and extra environment ("NAME=value").
    Program &start(const QStringList &arguments, const QStringList &environment = {});
    QString runtimeFolder() const { return m_runtime.path(); }

private:
    QTemporaryDir m_runtime;
    std::vector<std::unique_ptr<Program>> m_programs;
};
