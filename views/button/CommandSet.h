#pragma once

#include <QByteArray>
#include <QString>

// One command of a command button: where a press (set 1) or a release (set 2) sends its request and how.
// The member initialisers are the values of a new button; the two passwords come from the installation
// settings, so a default-constructed set leaves them empty and Initial() fills them.
struct TCommandSet
{
    QString Host = QStringLiteral("192.168.0.20");
    int Port = 80;
    QString Path = QStringLiteral("/");             // request path, with an optional query after "?"
    QString User = QStringLiteral("admin");
    QString Password;
    QString CommandMethod = QStringLiteral("GET");  // exactly "GET" sends a GET, anything else a POST
    bool BasicAuthorization = true;
    bool UseProxy = false;                          // GET only
    QString ProxyHost = QStringLiteral("127.0.0.1");
    int ProxyPort = 3128;
    bool ProxyBasicAuthorization = false;
    QString ProxyUserName = QStringLiteral("proxyuser");
    QString ProxyPassword;
    QString HTTPVersion = QStringLiteral("1.0");

    static TCommandSet Initial();

    bool operator==(const TCommandSet &) const = default;
};

// The bytes of one command and where they go: the device itself, or its proxy for a GET through one.
struct TCommandRequest
{
    QByteArray bytes;   // empty: the set cannot be sent (see BuildCommandRequest)
    QString host;
    int port = 0;
};

// Builds the request of a command set, texts in Windows-1251 and every line ended by CR LF:
// - a POST (any method but "GET", letter case counting) sends the part of Path before its first "?" as
//   the request path and the rest with "&" appended as a form body; without "?" the whole Path is the
//   request path and the body is empty;
// - a GET goes to the device, or through the proxy with the absolute URL in its first line.
// The Authorization line goes out only when BasicAuthorization is on. A host, request path or version
// holding a line break would smuggle header lines into the request; such a set gives no bytes.
TCommandRequest BuildCommandRequest(const TCommandSet &set);
