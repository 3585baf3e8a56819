#include "X11WindowProbe.h"

#include "X11Windows.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Replies of xcb are malloc'ed; they are freed when the holder goes.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> reply(T *raw)
{
    return Reply<T>(raw, &std::free);
}

} // namespace

struct X11WindowProbe::Connection
{
    xcb_connection_t *xcb = nullptr;
    std::vector<xcb_window_t> roots;
    xcb_atom_t wmProtocols = 0;
    xcb_atom_t netWmPing = 0;
    std::unique_ptr<QSocketNotifier> notifier;

    ~Connection()
    {
        notifier.reset();
        if (xcb)
            xcb_disconnect(xcb);
    }

    xcb_atom_t atom(const char *name) const
    {
        const auto answer = reply(xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, uint16_t(std::strlen(name)), name), nullptr));
        return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    bool takesPing(xcb_window_t window) const
    {
        const auto answer = reply(xcb_get_property_reply(
            xcb, xcb_get_property(xcb, 0, window, wmProtocols, XCB_ATOM_ATOM, 0, 256), nullptr));
        if (!answer || answer->format != 32)
            return false;
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(answer.get()));
        const int count = xcb_get_property_value_length(answer.get()) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i) {
            if (atoms[i] == netWmPing)
                return true;
        }
        return false;
    }
};

X11WindowProbe::X11WindowProbe(int hungTimeoutMs, QObject *parent) : QObject(parent), m_hungTimeoutMs(hungTimeoutMs)
{
    m_timeout.setSingleShot(true);
    // Never early: a window found silent when the bound runs out is silent for the whole bound, and
    // the next test of it needs no wait.
    m_timeout.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timeout, &QTimer::timeout, this, [this] { finish(false); });
}

X11WindowProbe::~X11WindowProbe() = default;

bool X11WindowProbe::connect()
{
    if (m_connection && !xcb_connection_has_error(m_connection->xcb))
        return true;
    disconnect();
    auto connection = std::make_unique<Connection>();
    connection->xcb = xcb_connect(nullptr, nullptr);
    if (!connection->xcb || xcb_connection_has_error(connection->xcb))
        return false;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection->xcb)); it.rem;
         xcb_screen_next(&it))
        connection->roots.push_back(it.data->root);
    connection->wmProtocols = connection->atom("WM_PROTOCOLS");
    connection->netWmPing = connection->atom("_NET_WM_PING");
    // Programs send their answer to a ping to the root window, for the clients that watch its children
    // (the standard asks for that) or the root window itself (what Qt programs do).
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (const xcb_window_t root : connection->roots)
        xcb_change_window_attributes(connection->xcb, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection->xcb);
    connection->notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection->xcb),
                                                             QSocketNotifier::Read);
    QObject::connect(connection->notifier.get(), &QSocketNotifier::activated, this, &X11WindowProbe::readEvents);
    m_connection = std::move(connection);
    return true;
}

void X11WindowProbe::disconnect()
{
    // An answer to the open ping would come on the old connection.
    forgetOpenPing();
    m_connection.reset();
}

void X11WindowProbe::Probe(const QString &title, Done done)
{
    Cancel();
    if (title.isEmpty() || !connect()) {
        done(false);
        return;
    }
    // Answers that came meanwhile close the open ping; what counts for a new one comes after it.
    readEvents();
    Connection &c = *m_connection;
    const xcb_window_t window = X11Windows::FindTopLevelWindow(c.xcb, title);
    if (window == XCB_WINDOW_NONE) {
        done(false);
        return;
    }
    if (!c.takesPing(window)) {
        done(!xcb_connection_has_error(c.xcb));
        return;
    }
    if (window == m_window && m_pingSent.isValid()) {
        // The window has not answered the last ping yet.
        const qint64 silentMs = m_pingSent.elapsed();
        if (silentMs >= m_hungTimeoutMs) {
            done(false);
            return;
        }
        m_done = std::move(done);
        m_timeout.start(int(m_hungTimeoutMs - silentMs));
        return;
    }
    m_window = window;
    m_timestamp = m_nextTimestamp++;
    if (m_nextTimestamp == 0)
        m_nextTimestamp = 1;
    xcb_client_message_event_t ping = {};
    ping.response_type = XCB_CLIENT_MESSAGE;
    ping.format = 32;
    ping.window = window;
    ping.type = c.wmProtocols;
    ping.data.data32[0] = c.netWmPing;
    ping.data.data32[1] = m_timestamp;
    ping.data.data32[2] = window;
    const xcb_void_cookie_t cookie =
        xcb_send_event(c.xcb, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&ping));
    m_pingSequence = cookie.sequence;
    m_pingSent.start();
    xcb_flush(c.xcb);
    m_done = std::move(done);
    m_timeout.start(m_hungTimeoutMs);
}

void X11WindowProbe::Cancel()
{
    m_timeout.stop();
    m_done = nullptr;
}

void X11WindowProbe::forgetOpenPing()
{
    m_window = 0;
    m_pingSent.invalidate();
}

void X11WindowProbe::readEvents()
{
    if (!m_connection)
        return;
    xcb_connection_t *xcb = m_connection->xcb;
    bool answered = false;
    bool gone = false;
    while (xcb_generic_event_t *raw = xcb_poll_for_event(xcb)) {
        const auto event = reply(raw);
        if (!m_pingSent.isValid())
            continue;
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto *message = reinterpret_cast<const xcb_client_message_event_t *>(event.get());
            // The answer is the ping itself, sent back: the same window and the same time stamp. It
            // counts also when it comes while no test waits.
            if (message->type == m_connection->wmProtocols && message->format == 32
                && message->data.data32[0] == m_connection->netWmPing && message->data.data32[1] == m_timestamp
                && message->data.data32[2] == m_window)
                answered = true;
        } else if (type == 0) {
            // An error for the ping: the window went away between the search and the sending.
            if (event->sequence == uint16_t(m_pingSequence))
                gone = true;
        }
    }
    if (answered || gone)
        forgetOpenPing();
    if (xcb_connection_has_error(xcb)) {
        // The display went away; the next test connects again.
        m_connection->notifier->setEnabled(false);
        forgetOpenPing();
        finish(false);
        return;
    }
    if (answered)
        finish(true);
    else if (gone)
        finish(false);
}

void X11WindowProbe::finish(bool answering)
{
    if (!m_done)
        return;
    Done done = std::move(m_done);
    Cancel();
    done(answering);
}
