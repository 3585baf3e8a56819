#pragma once

#include "WindowProbe.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

// The window test on X11, over a connection of its own to $DISPLAY. The window is the topmost top-level
// window whose title is exactly the text (X11Windows::FindTopLevelWindow: a root child, or the client
// window a window manager's frame holds). It answers when its
// program echoes a _NET_WM_PING within the hang bound; a window that does not take part in the ping
// protocol counts as answering, since there is no way to ask it. A ping stays open until it is answered:
// a later test of the same window waits for it only for what is left of its bound, and finds a window
// that has been silent for the whole bound hung at once, as the system's own test for a hung window
// does, instead of waiting the bound again.
class X11WindowProbe final : public QObject, public WindowProbe
{
    Q_OBJECT
public:
    // The time after which a window that has not answered counts as hung.
    static constexpr int kHungTimeoutMs = 5000;

    explicit X11WindowProbe(int hungTimeoutMs = kHungTimeoutMs, QObject *parent = nullptr);
    ~X11WindowProbe() override;

    void Probe(const QString &title, Done done) override;
    void Cancel() override;

private:
    struct Connection;

    bool connect();
    void disconnect();
    void readEvents();
    void finish(bool answering);
    void forgetOpenPing();

    int m_hungTimeoutMs;
    std::unique_ptr<Connection> m_connection;
    QTimer m_timeout;
    Done m_done;
    // The last ping sent and not answered yet: its window, time stamp and request, and since when.
    quint32 m_window = 0;
    quint32 m_timestamp = 0;
    quint32 m_pingSequence = 0;
    QElapsedTimer m_pingSent;
    quint32 m_nextTimestamp = 1;
};
