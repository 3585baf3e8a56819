/*
 * Runs the shell test program as child processes and gathers their standard output as whole lines.
 * Output arrives through a signal, so lines grow only while the event loop runs, which the waiting
 * methods see to.
 */
#include "ShellProgram.h"

#include "WaitFor.h"

ShellPrograms::ShellPrograms() = default;

ShellPrograms::~ShellPrograms()
{
    // First instances run until they are told to end.
    for (const auto &program : m_programs) {
        // The members go after this body, so the children have ended before their runtime folder
        // is removed.
        if (program->m_process.state() != QProcess::NotRunning) {
            program->m_process.kill();
            program->m_process.waitForFinished(30000);
        }
    }
}

ShellPrograms::Program &ShellPrograms::start(const QStringList &arguments, const QStringList &environment)
{
    auto program = std::make_unique<Program>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const QString &entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    program->m_process.setProcessEnvironment(env);
    program->m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The pointer stays valid when m_programs grows, as only the unique_ptr moves.
    Program *raw = program.get();
    QObject::connect(&raw->m_process, &QProcess::readyReadStandardOutput, [raw] { raw->readLines(); });
    program->m_process.start(QStringLiteral(SHELL_TEST_PROGRAM), arguments);
    m_programs.push_back(std::move(program));
    return *raw;
}

void ShellPrograms::Program::readLines()
{
    m_partial += m_process.readAllStandardOutput();
    qsizetype end;
    // A read may end inside a line: "fir" stays in m_partial until "st\n" completes "first".
    while ((end = m_partial.indexOf('\n')) >= 0) {
        m_lines.append(QString::fromUtf8(m_partial.left(end)));
        m_partial.remove(0, end + 1);
    }
}

bool ShellPrograms::Program::waitForLine(const QString &line)
{
    // Lines are never removed, so one printed earlier counts at once.
    return waitFor([&] { return m_lines.contains(line); }, 60000);
}

bool ShellPrograms::Program::waitForExit()
{
    return waitFor([&] { return m_process.state() == QProcess::NotRunning; }, 60000);
}

QString ShellPrograms::Program::firstLine()
{
    // After a timeout the result is an empty string.
    waitFor([&] { return !m_lines.isEmpty(); }, 60000);
    return m_lines.value(0);
}
