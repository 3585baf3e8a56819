// The window test on a real X server (the test's own Xvfb): windows of other clients found by their
// exact title, answering or hung, frames, stacking, windows without the ping protocol, and a real Qt
// program (tools/titled_window) that stops answering or crashes on request.
#include "X11WindowProbe.h"

#include "Printers.h"
#include "WaitFor.h"

#include <QGuiApplication>
#include <QProcess>
#include <QElapsedTimer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Short enough to keep the tests quick, long enough that a busy machine does not make an answering
// window look hung.
constexpr int kShortHungMs = 3000;

// The answer of one test, waited for on the event loop.
std::optional<bool> probe(X11WindowProbe &windows, const QString &title)
{
    std::optional<bool> result;
    windows.Probe(title, [&](bool answering) { result = answering; });
    if (!waitFor([&] { return result.has_value(); }, 30000))
        ADD_FAILURE() << "no answer for " << title.toStdString();
    return result;
}

// Another X client that makes bare windows: with a title, with or without the ping protocol, inside a
// frame as a window manager makes it. It reads its events only when told, so it answers no ping until
// then, as a program that hangs for a while.
class SilentClient
{
public:
    SilentClient() : m_xcb(xcb_connect(nullptr, nullptr))
    {
        const xcb_setup_t *setup = xcb_get_setup(m_xcb);
        m_screen = xcb_setup_roots_iterator(setup).data;
        m_protocols = atom("WM_PROTOCOLS");
        m_ping = atom("_NET_WM_PING");
        m_wmState = atom("WM_STATE");
        m_netWmName = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
    }
    ~SilentClient() { xcb_disconnect(m_xcb); }

    bool Connected() const { return !xcb_connection_has_error(m_xcb); }

    xcb_window_t Window(const QByteArray &title, bool takesPing, xcb_window_t parent = 0, bool utf8 = false)
    {
        const xcb_window_t window = xcb_generate_id(m_xcb);
        xcb_create_window(m_xcb, XCB_COPY_FROM_PARENT, window, parent ? parent : m_screen->root, 0, 0, 100, 50, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
        if (!title.isNull())
            xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, window, utf8 ? m_netWmName : xcb_atom_t(XCB_ATOM_WM_NAME),
                                utf8 ? m_utf8 : xcb_atom_t(XCB_ATOM_STRING), 8, uint32_t(title.size()), title.constData());
        if (takesPing)
            xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, window, m_protocols, XCB_ATOM_ATOM, 32, 1, &m_ping);
        Sync();
        return window;
    }
    void MarkClient(xcb_window_t window)
    {
        const uint32_t normal[2] = {1, 0};
        xcb_change_property(m_xcb, XCB_PROP_MODE_REPLACE, window, m_wmState, m_wmState, 32, 2, normal);
        Sync();
    }
    void Raise(xcb_window_t window)
    {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(m_xcb, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        Sync();
    }
    void Destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_xcb, window);
        Sync();
    }
    void Sync() { std::free(xcb_get_input_focus_reply(m_xcb, xcb_get_input_focus(m_xcb), nullptr)); }
    // Answers the pings its windows received, as a program does (the ping sent back to the root
    // window); how many there were.
    int AnswerPings()
    {
        Sync();
        int answered = 0;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_xcb)) {
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                auto answer = *reinterpret_cast<xcb_client_message_event_t *>(event);
                if (answer.type == m_protocols && answer.data.data32[0] == m_ping) {
                    answer.response_type = XCB_CLIENT_MESSAGE;
                    answer.window = m_screen->root;
                    xcb_send_event(m_xcb, 0, m_screen->root,
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                                   reinterpret_cast<const char *>(&answer));
                    ++answered;
                }
            }
            std::free(event);
        }
        Sync();
        return answered;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(m_xcb, xcb_intern_atom(m_xcb, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t *m_xcb;
    xcb_screen_t *m_screen = nullptr;
    xcb_atom_t m_protocols = 0, m_ping = 0, m_wmState = 0, m_netWmName = 0, m_utf8 = 0;
};

QString uniqueTitle(const char *what)
{
    return QString::fromLatin1(what) + QLatin1Char(' ') + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

class X11WindowProbeTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")); }
    X11WindowProbe windows{kShortHungMs};
};

TEST_F(X11WindowProbeTest, AnsweringQtWindowAndTitlesThatMatchNothing)
{
    const QString title = uniqueTitle("Окно проверки");
    QWidget window;
    window.setWindowTitle(title);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isVisible(); }));
    EXPECT_EQ(probe(windows, title), true);
    EXPECT_EQ(probe(windows, title.left(title.size() - 1)), false);
    EXPECT_EQ(probe(windows, title + QLatin1Char(' ')), false);
    EXPECT_EQ(probe(windows, QString()), false);
    // A hidden window still has its native window and its title.
    window.hide();
    EXPECT_EQ(probe(windows, title), true);
}

TEST_F(X11WindowProbeTest, ASilentWindowIsHungAndOneWithoutThePingProtocolAnswers)
{
    SilentClient client;
    ASSERT_TRUE(client.Connected());
    const QString hung = uniqueTitle("hung");
    const QString plain = uniqueTitle("plain");
    client.Window(hung.toLatin1(), true);
    client.Window(plain.toUtf8(), false, 0, true);
    EXPECT_EQ(probe(windows, hung), false);
    EXPECT_EQ(probe(windows, plain), true);
}

TEST_F(X11WindowProbeTest, TheTopmostOfTwoWindowsWithTheTitleIsTested)
{
    SilentClient client;
    const QString title = uniqueTitle("twice");
    const xcb_window_t lower = client.Window(title.toLatin1(), false);
    client.Window(title.toLatin1(), true);  // created later: above the first
    EXPECT_EQ(probe(windows, title), false);
    client.Raise(lower);
    EXPECT_EQ(probe(windows, title), true);
}

TEST_F(X11WindowProbeTest, TheClientWindowInsideAFrameIsFound)
{
    SilentClient client;
    const QString title = uniqueTitle("framed");
    const xcb_window_t frame = client.Window(QByteArray("frame of ") + title.toLatin1(), false);
    const xcb_window_t decoration = client.Window(QByteArray(), false, frame);
    const xcb_window_t inner = client.Window(title.toLatin1(), true, decoration);
    client.MarkClient(inner);
    EXPECT_EQ(probe(windows, title), false);  // found and hung: it never answers
    // Without WM_STATE a window below a root child is not a top-level window.
    const QString nested = uniqueTitle("nested");
    client.Window(nested.toLatin1(), false, frame);
    EXPECT_EQ(probe(windows, nested), false);
}

TEST_F(X11WindowProbeTest, ACancelledTestNeverAnswers)
{
    SilentClient client;
    const QString title = uniqueTitle("cancelled");
    client.Window(title.toLatin1(), true);
    int answers = 0;
    windows.Probe(title, [&](bool) { ++answers; });
    windows.Cancel();
    windows.Probe(title, [&](bool) { ++answers; });
    windows.Probe(title, [&](bool) { answers += 10; });  // a new test replaces the waiting one
    ASSERT_TRUE(waitFor([&] { return answers != 0; }));
    QElapsedTimer settle;
    settle.start();
    waitFor([&] { return settle.elapsed() > kShortHungMs; });
    EXPECT_EQ(answers, 10);
}

TEST_F(X11WindowProbeTest, AWindowSilentForTheWholeBoundIsHungAtOnceUntilItAnswersItsPing)
{
    SilentClient client;
    const QString title = uniqueTitle("silent for a while");
    client.Window(title.toLatin1(), true);
    EXPECT_EQ(probe(windows, title), false);  // after waiting the whole bound
    // Still silent: the next test needs no new wait to know.
    std::optional<bool> atOnce;
    windows.Probe(title, [&](bool answering) { atOnce = answering; });
    EXPECT_EQ(atOnce, std::optional<bool>(false));
    // The program comes back: it answers the one ping it got, and from then on every new one.
    EXPECT_EQ(client.AnswerPings(), 1);
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] { client.AnswerPings(); });
    answering.start(10);
    EXPECT_EQ(probe(windows, title), true);
}

TEST_F(X11WindowProbeTest, ALaterTestWaitsForTheOpenPingInsteadOfSendingAnother)
{
    SilentClient client;
    const QString title = uniqueTitle("open ping");
    client.Window(title.toLatin1(), true);
    windows.Probe(title, [](bool) { ADD_FAILURE() << "a cancelled test answered"; });
    windows.Cancel();
    std::optional<bool> later;
    windows.Probe(title, [&](bool answering) { later = answering; });
    EXPECT_FALSE(later.has_value());
    // One ping for both tests, and its answer answers the waiting one.
    EXPECT_EQ(client.AnswerPings(), 1);
    EXPECT_TRUE(waitFor([&] { return later.has_value(); }));
    EXPECT_EQ(later, std::optional<bool>(true));
}

// The helper program as the watchdog meets it.
class TitledWindow
{
public:
    explicit TitledWindow(const QString &title)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QString::fromLocal8Bit(qgetenv("SUITE_TOOLS_DIR")) + QStringLiteral("/titled_window"), {title});
    }
    ~TitledWindow()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }
    bool WaitShown() { return WaitLine("shown", 60000); }
    // Reads what the program printed until a line that starts so (its window's pings print lines too).
    bool WaitLine(const QByteArray &start, int ms = 30000)
    {
        return waitFor([&] { return m_process.canReadLine() && m_process.readLine().startsWith(start); }, ms);
    }
    void Signal(int signal) { ::kill(pid_t(m_process.processId()), signal); }
    QProcess &Process() { return m_process; }

private:
    QProcess m_process;
};

TEST_F(X11WindowProbeTest, AProgramAnswersThenHangsAndAfterACrashItsWindowIsGone)
{
    const QString title = uniqueTitle("KestrolVane Orbisentry");
    TitledWindow helper(title);
    ASSERT_TRUE(helper.WaitShown());
    ASSERT_TRUE(waitFor([&] { return probe(windows, title) == true; }, 30000));

    helper.Signal(SIGUSR1);
    // The pings of the tests before printed lines too: only "blocked" says the program no longer answers.
    ASSERT_TRUE(helper.WaitLine("blocked"));
    EXPECT_EQ(probe(windows, title), false);

    TitledWindow second(title + QStringLiteral(" 2"));
    ASSERT_TRUE(second.WaitShown());
    ASSERT_TRUE(waitFor([&] { return probe(windows, title + QStringLiteral(" 2")) == true; }, 30000));
    second.Signal(SIGUSR2);
    ASSERT_TRUE(waitFor([&] { return second.Process().state() == QProcess::NotRunning; }));
    EXPECT_EQ(second.Process().exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(probe(windows, title + QStringLiteral(" 2")), false);
}

} // namespace
