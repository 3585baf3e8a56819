#pragma once

#include "StopEvent.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

class QThread;

// The parts of a URL as the command thread splits it (first-occurrence searches, no escapes).
struct TURLParts
{
    QString scheme = QStringLiteral("http");
    QString user;
    QString password;
    QString host;
    QString port = QStringLiteral("80");
    QString path;
    QString query;
};

// Splits "scheme://user:password@host:port/path?query". User names and passwords holding "@" or "/"
// cannot be carried in such a text; use TCamCommandTarget for them.
TURLParts ParseURL(const QString &url);

// A command given by its parts rather than as one URL text, so that credentials holding "@", "/" or ":"
// still reach the configured host and port. The command text (path and query) is read as in a URL.
struct TCamCommandTarget
{
    QString userName;
    QString password;
    QString host;
    int port = 80;
    QString commandText;
};

// The parts a target's request is built from: host, port, path and query read from the command text as
// from a full URL, the credentials taken as they are.
TURLParts URLPartsOf(const TCamCommandTarget &target);

// Sends a camera's pan/tilt/zoom, preset and other commands: each queued command as one HTTP/1.1 GET
// with Basic authorisation on a connection of its own, one after another, without reading the answer.
// Nothing is reported back; a command that cannot be sent is dropped.
//
// The thread starts with the object and stops with it: the destructor lets a command being sent finish
// (its connect ends at once, a sent command gets its short grace before the close) and drops the rest.
class TCamCommand
{
public:
    struct Options
    {
        int connectLimitMs = 5000; // per command, from before the socket is made
        int afterSendMs = 100;     // lets the camera read the request before the close
        int afterCommandMs = 100;  // after every command, also a failed one
        int idleMs = 100;          // between two looks at the queue
        // Tests: maps each pause to the time actually waited.
        std::function<int(int requestedMs)> pauseHook;
    };

    TCamCommand();
    explicit TCamCommand(Options options);
    ~TCamCommand();
    TCamCommand(const TCamCommand &) = delete;
    TCamCommand &operator=(const TCamCommand &) = delete;

    // Any thread. An empty URL is ignored.
    void AddCommand(const QString &url);
    void AddCommand(const TCamCommandTarget &target);
    void ClearQueue();
    int QueuedCount() const;

    // The request bytes of one command, or empty when its port is not a number in 0..65535 or its host
    // holds a blank or a control character (the command is then dropped). Blanks and control characters
    // of the path and query go as %XX escapes.
    static QByteArray BuildRequest(const TURLParts &parts, int *port);

private:
    struct TCommandData
    {
        QString url;
        bool byParts = false;
        TCamCommandTarget target;
    };

    void Execute();
    void SendNext();
    void SendCommand(const TCommandData &command);
    void pause(int ms, bool interruptible);

    const Options m_options;
    mutable QMutex m_queueMutex;
    QList<TCommandData> m_queue;
    StopEvent m_stop;
    std::unique_ptr<QThread> m_thread;
};
