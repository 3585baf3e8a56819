// The watchdog program as it runs: a real watchdog process on the test's own X server supervises a
// real program (tools/titled_window) that stops answering and then crashes on request, and the real
// station, killed and started again under the shortest settings.
#include "Cp1251.h"
#include "ProcessTable.h"
#include "StationDescription.h"
#include "X11WindowProbe.h"
#include "X11Windows.h"

#include "Printers.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <optional>

namespace {

QString toolsDir()
{
    return QString::fromLocal8Bit(qgetenv("SUITE_TOOLS_DIR"));
}

class WatchdogProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The programs the watchdog starts leave it at once (they are no children of it) and come to this
        // process instead of the system's first one, so the test can end and reap every one of them.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        ASSERT_TRUE(root.isValid());
        QDir().mkpath(installation());
        QDir().mkpath(root.filePath(QStringLiteral("app")));
        QDir().mkpath(root.filePath(QStringLiteral("elsewhere")));
        ASSERT_TRUE(QFile::copy(toolsDir() + QStringLiteral("/titled_window"), station));
        ASSERT_TRUE(QFile::copy(toolsDir() + QStringLiteral("/titled_window"), stranger));
    }

    void TearDown() override
    {
        if (watchdog.state() != QProcess::NotRunning) {
            watchdog.terminate();
            if (!watchdog.waitForFinished(30000))
                watchdog.kill();
        }
        for (QProcess *process : {&firstStation, &unrelated}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(30000);
            }
        }
        // Every program the watchdog started is a child of this process now: ended and reaped by its PID,
        // also one that was still on its way to becoming the station when the watchdog ended.
        for (int round = 0; round < 100; ++round) {
            const QList<pid_t> orphans = Children();
            if (orphans.isEmpty())
                break;
            for (const pid_t pid : orphans) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
        prctl(PR_SET_CHILD_SUBREAPER, 0);
    }

    // The children of this process that the watchdog left to it: copies of the station, zombies, and
    // copies of the watchdog on their way to becoming a station. (The X server is a child too.)
    QList<pid_t> Children() const
    {
        const QString ownFolder = QFileInfo(root.path()).canonicalFilePath() + QLatin1Char('/');
        const QString watchdogProgram = QFileInfo(QStringLiteral(WATCHDOG_PROGRAM)).canonicalFilePath();
        QList<pid_t> children;
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            bool ok = false;
            const pid_t pid = pid_t(entry.toInt(&ok));
            if (!ok)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() < 2 || fields[1].toInt() != getpid())
                continue;
            const QString program = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
            if (fields[0] == "Z" || program.startsWith(ownFolder) || program == watchdogProgram)
                children.append(pid);
        }
        return children;
    }

    QString installation() const { return root.filePath(QStringLiteral("installation")); }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SUITE_EXE_DIR"), installation());
        env.insert(QStringLiteral("TITLED_WINDOW_TITLE"), title);
        // The station's single-instance socket.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        return env;
    }

    QList<ProcessEntry> StationProcesses(const QString &program) const
    {
        ProcessQuery query;
        query.fullPath = program;
        return FindProcesses(query);
    }
    QList<ProcessEntry> StationProcesses() const { return StationProcesses(station); }

    // The log's lines as they stand, each with its line end.
    QList<QByteArray> LogLines() const
    {
        const QDir folder(installation() + QStringLiteral("/WatchdogLog"));
        const QStringList files = folder.entryList({QStringLiteral("*.log")}, QDir::Files);
        QList<QByteArray> lines;
        for (const QString &name : files) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QByteArray text = file.readAll();
            qsizetype start = 0;
            qsizetype end;
            while ((end = text.indexOf('\n', start)) >= 0) {
                lines.append(text.mid(start, end - start + 1));
                start = end + 1;
            }
        }
        return lines;
    }
    QStringList LogTexts() const
    {
        QStringList texts;
        for (const QByteArray &line : LogLines()) {
            const qsizetype dash = line.indexOf(" - ");
            texts.append(dash < 0 ? QString() : QString::fromLatin1(line.mid(dash + 3)).trimmed());
        }
        return texts;
    }
    bool WaitForLog(const QString &text, int count = 1, int timeoutMs = 60000)
    {
        return waitFor([&] { return LogTexts().count(text) >= count; }, timeoutMs);
    }

    void WriteSettings(const QByteArray &setup)
    {
        QFile file(installation() + QStringLiteral("/watchdog.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[setup]\r\n" + setup);
    }

    QTemporaryDir root;
    QTemporaryDir runtime;
    const QString name = QStringLiteral("station-") + QUuid::createUuid().toString(QUuid::Id128).left(10);
    const QString title = QStringLiteral("Станция ") + name;
    const QString station = root.filePath(QStringLiteral("app/") + name);
    const QString stranger = root.filePath(QStringLiteral("elsewhere/") + name);
    QProcess watchdog;
    QProcess firstStation;
    QProcess unrelated;
    X11WindowProbe windows{2000};
};

std::optional<bool> answers(X11WindowProbe &windows, const QString &title)
{
    std::optional<bool> result;
    windows.Probe(title, [&](bool answering) { result = answering; });
    waitFor([&] { return result.has_value(); }, 30000);
    return result;
}

// Whether a window titled so shows on the screen.
bool Shown(const QString &windowTitle)
{
    xcb_connection_t *connection = X11Windows::ApplicationConnection();
    for (const xcb_window_t window : X11Windows::FindTopLevelWindows(connection, windowTitle)) {
        if (X11Windows::WindowMapState(connection, window) == X11Windows::MapState::Viewable)
            return true;
    }
    return false;
}

// The answers to window tests that programs send back to the root window, as an onlooker on a
// connection of its own sees them: while the test tests nothing itself, each is a test of the watchdog
// that a window answered.
class PingAnswers
{
public:
    PingAnswers() : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        m_protocols = atom("WM_PROTOCOLS");
        m_ping = atom("_NET_WM_PING");
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~PingAnswers() { xcb_disconnect(m_connection); }
    PingAnswers(const PingAnswers &) = delete;
    PingAnswers &operator=(const PingAnswers &) = delete;

    // The answers the window sent since the last call.
    int Take(xcb_window_t window)
    {
        int count = 0;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event);
                if (message->type == m_protocols && message->format == 32 && message->data.data32[0] == m_ping
                    && message->data.data32[2] == window)
                    ++count;
            }
            std::free(event);
        }
        return count;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    xcb_connection_t *m_connection;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_protocols = XCB_ATOM_NONE;
    xcb_atom_t m_ping = XCB_ATOM_NONE;
};

TEST_F(WatchdogProgramTest, AKilledStationIsStartedOnceAndAnswersThroughItsSplashUnderTheShortestSettings)
{
    // The station's own program under a name of the test's own, so that the watchdog never touches a
    // station of another test. A link where the file system allows one, else a copy.
    const QString program = root.filePath(QStringLiteral("app/orbsen-") + name);
    if (::link(QFile::encodeName(QStringLiteral(ORBSEN_PROGRAM)).constData(), QFile::encodeName(program).constData()) != 0) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORBSEN_PROGRAM), program));
    }
    // Checks every second; one failed check restarts the station.
    WriteSettings("Log=1\r\npath=" + toCp1251(program) + "\r\nWindowName=" + toCp1251(StationTitle())
                  + "\r\nProcName=" + toCp1251(QFileInfo(program).fileName()) + "\r\nCheckInterval=1000\r\n"
                  "RestartProgramIfNotResponding=1\r\nProgramNotRespondingCount=1\r\nRestartCompIfNotResponding=0\r\n"
                  "RestartCompIfMaxCpuUsage=0\r\nRestartProgramIfMaxCpuUsage=0\r\nPeriodicalRestartComp=0\r\n"
                  "PeriodicalRestartProgram=0\r\n");

    firstStation.setProcessEnvironment(Environment());
    firstStation.setProcessChannelMode(QProcess::ForwardedChannels);
    firstStation.start(program, {});
    ASSERT_TRUE(firstStation.waitForStarted(30000));
    ASSERT_TRUE(waitFor([&] { return answers(windows, StationTitle()) == true; }, 60000));
    const ProcessEntry first = StationProcesses(program).value(0);
    ASSERT_EQ(first.pid, firstStation.processId());

    watchdog.setProcessEnvironment(Environment());
    watchdog.setProcessChannelMode(QProcess::ForwardedChannels);
    watchdog.start(QStringLiteral(WATCHDOG_PROGRAM), {});
    ASSERT_TRUE(watchdog.waitForStarted(30000));
    ASSERT_TRUE(WaitForLog(QStringLiteral("Watchdog started")));

    firstStation.kill();
    std::optional<ProcessEntry> second;
    ASSERT_TRUE(waitFor([&] {
        for (const ProcessEntry &process : StationProcesses(program)) {
            if (process.pid != first.pid)
                second = process;
        }
        return second.has_value();
    }, 60000)) << LogTexts().join(QLatin1Char('|')).toStdString();

    // The watchdog waits while the new program loads and shows its splash, however busy the machine
    // is; when it goes on, its next check (overdue by then) falls into the splash.
    const pid_t watchdogPid = pid_t(watchdog.processId());
    ASSERT_EQ(::kill(watchdogPid, SIGSTOP), 0);
    const std::unique_ptr<void, std::function<void(void *)>> goesOn(this, [watchdogPid](void *) { ::kill(watchdogPid, SIGCONT); });
    const QString splash = QStringLiteral("О Программе");
    ASSERT_TRUE(waitFor([&] { return Shown(splash); }, 60000)) << "the new station shows no splash";
    // The window the watchdog looks for is already there.
    const std::vector<xcb_window_t> titled =
        X11Windows::FindTopLevelWindows(X11Windows::ApplicationConnection(), StationTitle());
    ASSERT_EQ(titled.size(), 1u);
    PingAnswers pings;
    ASSERT_EQ(::kill(watchdogPid, SIGCONT), 0);
    // The check answered, and then the checks after the splash, three of them.
    int watchdogTests = 0;
    ASSERT_TRUE(waitFor([&] { return (watchdogTests += pings.Take(titled.front())) >= 1; }, 60000));
    ASSERT_TRUE(waitFor([&] { return !Shown(splash); }, 60000)) << "the new station's splash stays";
    watchdogTests = pings.Take(titled.front());
    ASSERT_TRUE(waitFor([&] { return (watchdogTests += pings.Take(titled.front())) >= 3; }, 60000));
    EXPECT_EQ(answers(windows, StationTitle()), std::optional<bool>(true));

    // It was started once, and never found missing or silent since.
    const QStringList texts = LogTexts();
    const QString notFound = QStringLiteral("Process ") + QFileInfo(program).fileName() + QStringLiteral(" not found!");
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Watchdog started"), notFound, QStringLiteral("Program restarting...")}))
        << texts.join(QLatin1Char('|')).toStdString();
    const QList<ProcessEntry> running = StationProcesses(program);
    ASSERT_EQ(running.size(), 1);
    EXPECT_EQ(running[0].pid, second->pid);
}

TEST_F(WatchdogProgramTest, HungThenCrashedStationIsRestartedAndEverythingIsLogged)
{
    // Never a reboot here: every computer rule is off.
    WriteSettings("Log=1\r\npath=" + toCp1251(station) + "\r\nWindowName=" + toCp1251(title) + "\r\nProcName="
                  + toCp1251(name) + "\r\nCheckInterval=1000\r\nRestartProgramIfNotResponding=1\r\n"
                  "ProgramNotRespondingCount=2\r\nRestartCompIfNotResponding=0\r\nRestartCompIfMaxCpuUsage=0\r\n"
                  "RestartProgramIfMaxCpuUsage=0\r\nPeriodicalRestartComp=0\r\nPeriodicalRestartProgram=0\r\n");

    firstStation.setProcessEnvironment(Environment());
    firstStation.start(station, {});
    ASSERT_TRUE(firstStation.waitForStarted(30000));
    unrelated.setProcessEnvironment(Environment());
    unrelated.setProcessChannelMode(QProcess::ForwardedChannels);
    unrelated.start(stranger, {QStringLiteral("Another program of the same name")});
    ASSERT_TRUE(unrelated.waitForStarted(30000));
    ASSERT_TRUE(waitFor([&] { return answers(windows, title) == true; }));
    const ProcessEntry first = StationProcesses().value(0);
    ASSERT_EQ(first.pid, firstStation.processId());

    firstStation.readAllStandardOutput();  // the pings above were the test's own
    watchdog.setProcessEnvironment(Environment());
    watchdog.setProcessChannelMode(QProcess::ForwardedChannels);
    watchdog.start(QStringLiteral(WATCHDOG_PROGRAM), {});
    ASSERT_TRUE(watchdog.waitForStarted(30000));
    ASSERT_TRUE(WaitForLog(QStringLiteral("Watchdog started")));
    // The watchdog's checks reach the station's window, which answers them: nothing to log.
    int pings = 0;
    ASSERT_TRUE(waitFor([&] {
        while (firstStation.canReadLine())
            pings += firstStation.readLine().startsWith("ping") ? 1 : 0;
        return pings >= 2;
    }));
    EXPECT_EQ(LogTexts(), QStringList{QStringLiteral("Watchdog started")});

    // Hung: after two unanswered checks the station is killed and, once it is gone, started again.
    ::kill(pid_t(first.pid), SIGUSR1);
    std::optional<ProcessEntry> second;
    bool firstAliveWhenSecondStarted = false;
    ASSERT_TRUE(waitFor([&] {
        for (const ProcessEntry &process : StationProcesses()) {
            if (process.pid != first.pid && !second) {
                second = process;
                firstAliveWhenSecondStarted = ProcessTable::system().IsAlive(first);
            }
        }
        return second.has_value();
    }, 90000));
    EXPECT_FALSE(firstAliveWhenSecondStarted);
    ASSERT_TRUE(waitFor([&] { return firstStation.state() == QProcess::NotRunning; }));
    EXPECT_EQ(firstStation.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(second->executable, QFileInfo(station).canonicalFilePath());
    EXPECT_GE(LogTexts().count(QStringLiteral("Program not responding!")), 2);
    EXPECT_EQ(LogTexts().count(QStringLiteral("Program restarting...")), 1);

    // Crashed: not found, and started again when the count is reached (a check that came while the
    // new copy was still starting may already have counted).
    ASSERT_TRUE(waitFor([&] { return StationProcesses().size() == 1 && answers(windows, title) == true; }));
    const ProcessEntry crashing = StationProcesses().value(0);
    const int restartsBefore = int(LogTexts().count(QStringLiteral("Program restarting...")));
    ::kill(pid_t(crashing.pid), SIGUSR2);
    const QString notFound = QStringLiteral("Process ") + name + QStringLiteral(" not found!");
    ASSERT_TRUE(WaitForLog(notFound)) << LogTexts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(WaitForLog(QStringLiteral("Program restarting..."), restartsBefore + 1));
    ASSERT_TRUE(waitFor([&] {
        const QList<ProcessEntry> now = StationProcesses();
        return now.size() == 1 && now[0].pid != crashing.pid;
    }));

    // The program of the same name in another folder was never touched.
    EXPECT_EQ(unrelated.state(), QProcess::Running);

    // The system's request to end is logged like the exit command.
    watchdog.terminate();
    ASSERT_TRUE(waitFor([&] { return watchdog.state() == QProcess::NotRunning; }));
    EXPECT_EQ(watchdog.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(watchdog.exitCode(), 0);

    const QList<QByteArray> lines = LogLines();
    const QRegularExpression shape(QStringLiteral("^\\d{1,2}:\\d\\d:\\d\\d( [AP]M)? - [^\\r\\n]+\\r\\n$"));
    for (const QByteArray &line : lines)
        EXPECT_TRUE(shape.match(QString::fromLatin1(line)).hasMatch()) << line.constData();
    // The Part's lines in their order (more checks may stand between them).
    const QStringList expected{QStringLiteral("Watchdog started"),        QStringLiteral("Program not responding!"),
                               QStringLiteral("Program not responding!"), QStringLiteral("Program restarting..."),
                               notFound,                                  QStringLiteral("Program restarting..."),
                               QStringLiteral("Watchdog stopped")};
    const QStringList texts = LogTexts();
    qsizetype at = 0;
    for (const QString &text : texts) {
        if (at < expected.size() && text == expected[at])
            ++at;
    }
    EXPECT_EQ(at, expected.size()) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts.value(0), QStringLiteral("Watchdog started"));
    EXPECT_EQ(texts.last(), QStringLiteral("Watchdog stopped"));
}

} // namespace
