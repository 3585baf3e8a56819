#pragma once

#include <QString>
#include <QTemporaryDir>

// The temporary folder of a benchmark or soak run. It goes when the object goes, and also when the run
// ends otherwise: on SIGINT or SIGTERM the processes the run started are ended first and the program
// then ends as the signal would have ended it; a small guard process, started with the folder, removes
// the folder once the program has ended (only then can no thread of it write there any more), killed
// or not.
class ScratchFolder
{
public:
    // Made in `parent` when given, else in the system's temporary folder.
    explicit ScratchFolder(const QString &parent = QString());
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Makes "runtime" in the folder this process's runtime folder (XDG_RUNTIME_DIR), so the INI locks
    // of the run and of the processes it starts stay inside the folder. False when it cannot be made.
    bool useAsRuntimeFolder();

    // A process the run started, for as long as the object lives: when the run is interrupted it is
    // sent SIGTERM (so that it can clean up after itself) and, when it has not ended after a few
    // seconds, SIGKILL.
    class RunProcess
    {
    public:
        explicit RunProcess(qint64 pid);
        ~RunProcess();
        RunProcess(const RunProcess &) = delete;
        RunProcess &operator=(const RunProcess &) = delete;

    private:
        qint64 m_pid;
    };

    // Ends this process when the process that started it ends, however that ends: for the processes a
    // run starts, so that a run that is killed leaves none of them behind.
    static void endWithParent();

private:
    QTemporaryDir m_dir;
    int m_guard = -1; // write end of the guard process's pipe
};
