// Each program as a user starts it, over an installation folder of the test's own: once its start-up
// is over, its main window carries on the X server exactly the program's caption, nothing added. The
// task bar, the window list and the watchdog all go by that title.
#include "Printers.h"
#include "WaitFor.h"
#include "X11TestClient.h"
#include "X11Windows.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The process that made the window (_NET_WM_PID), 0 when the window does not say.
quint32 windowProcess(xcb_connection_t *connection, xcb_window_t window)
{
    static const char name[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr);
    if (!atom)
        return 0;
    const xcb_atom_t pidAtom = atom->atom;
    std::free(atom);
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    quint32 pid = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) == 4)
        std::memcpy(&pid, xcb_get_property_value(reply), 4);
    std::free(reply);
    return pid;
}

// The titles of the process's top-level windows, as the server holds them.
QStringList windowTitles(xcb_connection_t *connection, qint64 pid)
{
    QStringList titles;
    for (const xcb_window_t window : X11Windows::ClientWindows(connection)) {
        if (windowProcess(connection, window) != quint32(pid))
            continue;
        const std::optional<QString> title = X11Windows::WindowTitle(connection, window);
        if (title)
            titles << *title;
    }
    return titles;
}

TEST(ProgramWindowTitles, EachMainWindowCarriesItsCaption)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    X11TestClient client;
    ASSERT_TRUE(client.IsConnected());
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString installation = root.filePath(QStringLiteral("installation"));
    ASSERT_TRUE(QDir().mkpath(installation));
    ASSERT_TRUE(QFile::copy(QStringLiteral(SHIPPED_CPU_TABLE), installation + QStringLiteral("/cpu-table.txt")));
    {
        // The station starts no watchdog of its own here: the test starts it.
        QFile ini(installation + QStringLiteral("/orbsen.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[General]\r\nStartWatchdog=0\r\n");
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SUITE_EXE_DIR"), installation);
    // The player's settings and file types, the configurator's autostart entry: the test's own folders.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    const struct
    {
        const char *program;
        const char16_t *caption;
    } programs[] = {
        {ORBSEN_PROGRAM, u"KestrolVane Orbisentry"},
        {CONFIG_PROGRAM, u"Конфигуратор программы Orbisentry"},
        {PLAYER_PROGRAM, u"Reelwatcher"},
        {WATCHDOG_PROGRAM, u"Watchdog"},
        {CALC_PROGRAM, u"KestrolVane Video Calculator"},
    };
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const auto &p : programs) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(root.path());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(QString::fromLocal8Bit(p.program), QStringList());
        EXPECT_TRUE(process->waitForStarted(20000)) << p.program;
        processes.push_back(std::move(process));
    }
    for (size_t i = 0; i < processes.size(); ++i) {
        const QString caption = QString::fromUtf16(programs[i].caption);
        const qint64 pid = processes[i]->processId();
        QStringList titles;
        const bool shown = waitFor([&] {
            titles = windowTitles(client.Connection(), pid);
            return titles.contains(caption);
        });
        EXPECT_TRUE(shown) << programs[i].program << ": no window titled \"" << caption.toStdString()
                           << "\"; its windows: \"" << titles.join(QStringLiteral("\", \"")).toStdString() << "\"";
    }
    for (const std::unique_ptr<QProcess> &process : processes) {
        process->terminate();
        if (!process->waitForFinished(20000)) {
            process->kill();
            process->waitForFinished(20000);
        }
    }
}

} // namespace
