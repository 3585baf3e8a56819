// titled_window: a program with one window of a given title, for tests of the window test and the
// watchdog. The title is the first argument, else $TITLED_WINDOW_TITLE (so that a copy started again
// without arguments, as the watchdog starts programs, shows the same title), else "Titled Window".
// On request it stops answering or crashes, as a program in trouble does:
//   SIGUSR1  its GUI thread blocks for good (pings go unanswered; only SIGKILL ends it)
//   SIGUSR2  it aborts, leaving no core file
// It prints "shown <pid>" once its window is on the screen and "ping" for every window-system ping its
// window receives (on X11; the ping is answered as every Qt program answers it).
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QLabel>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

#include <xcb/xcb.h>

namespace {

int g_blockPipe[2] = {-1, -1};

void onBlock(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_blockPipe[1], &byte, 1);
}

void onCrash(int)
{
    std::abort();
}

// Notes the pings the window receives; Qt answers them itself.
class PingReporter : public QAbstractNativeEventFilter
{
public:
    explicit PingReporter(xcb_connection_t *connection)
    {
        static const char name[] = "_NET_WM_PING";
        xcb_intern_atom_reply_t *reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
        m_ping = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE)
            return false;
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        if (client->format == 32 && m_ping != XCB_ATOM_NONE && client->data.data32[0] == m_ping) {
            std::printf("ping\n");
            std::fflush(stdout);
        }
        return false;
    }

private:
    xcb_atom_t m_ping;
};

} // namespace

int main(int argc, char **argv)
{
    // A crash on request leaves nothing behind in the current folder.
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    QApplication app(argc, argv);
    QString title = QStringLiteral("Titled Window");
    if (argc > 1)
        title = QString::fromLocal8Bit(argv[1]);
    else if (qEnvironmentVariableIsSet("TITLED_WINDOW_TITLE"))
        title = qEnvironmentVariable("TITLED_WINDOW_TITLE");

    std::unique_ptr<PingReporter> pings;
    if (auto *x11 = app.nativeInterface<QNativeInterface::QX11Application>()) {
        pings = std::make_unique<PingReporter>(x11->connection());
        app.installNativeEventFilter(pings.get());
    }

    if (::pipe2(g_blockPipe, O_CLOEXEC) != 0)
        return 1;
    QSocketNotifier blockRequest(g_blockPipe[0], QSocketNotifier::Read);
    QObject::connect(&blockRequest, &QSocketNotifier::activated, [] {
        std::printf("blocked\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    std::signal(SIGUSR1, onBlock);
    std::signal(SIGUSR2, onCrash);

    QLabel window(title);
    window.setWindowTitle(title);
    window.resize(320, 80);
    window.show();
    QTimer::singleShot(0, [] {
        std::printf("shown %lld\n", static_cast<long long>(QCoreApplication::applicationPid()));
        std::fflush(stdout);
    });
    return app.exec();
}
