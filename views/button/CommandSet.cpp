/*
 * Turns a command set into the raw HTTP bytes to send and the host and port to connect to.
 * BuildCommandRequest() checks the fields both methods share, then hands over to getRequest() or
 * postRequest(), which check the path themselves. Empty bytes mark a set that cannot be sent;
 * TCommandThread::Send() ends it as NoTarget.
 */
#include "button/CommandSet.h"

#include "Cp1251.h"
#include "InstallSettings.h"
#include "util/Base64.h"

TCommandSet TCommandSet::Initial()
{
    TCommandSet set;
    set.Password = InstallSettings::commandButtonPassword();
    set.ProxyPassword = InstallSettings::commandButtonProxyPassword();
    return set;
}

namespace {

const QLatin1String kLineEnd("\r\n");

bool holdsLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

QByteArray postRequest(const TCommandSet &set)
{
    QString path = set.Path;
    QString body;
    const qsizetype question = set.Path.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        // For example, "/cgi?a=1&b=2" gives the path "/cgi" and the body "a=1&b=2&", so
        // Content-Length is 8.
        path = set.Path.left(question);
        body = set.Path.mid(question + 1) + QLatin1Char('&');
    }
    // Only the part before "?" lands in the head; a line break in the body comes after the blank
    // line and is counted by Content-Length.
    if (holdsLineBreak(path))
        return {};
    // Converted before the head is built, because Content-Length counts encoded bytes, not QString
    // characters.
    const QByteArray bodyBytes = toCp1251(body);
    QByteArray head = toCp1251(QLatin1String("POST ") + path + QLatin1String(" HTTP/") + set.HTTPVersion + kLineEnd
                               + QLatin1String("Connection: keep-alive") + kLineEnd
                               + QLatin1String("Content-Type: application/x-www-form-urlencoded") + kLineEnd
                               + QLatin1String("Content-Length: ") + QString::number(bodyBytes.size()) + kLineEnd
                               + QLatin1String("Host: ") + set.Host + kLineEnd
                               + QLatin1String("Accept: text/html, */*") + kLineEnd
                               + QLatin1String("User-Agent: user") + kLineEnd);
    if (set.BasicAuthorization)
        head += "Authorization: Basic " + BasicCredentials(set.User, set.Password) + "\r\n";
    return head + "\r\n" + bodyBytes;
}

QByteArray getRequest(const TCommandSet &set)
{
    // The whole Path, query included, goes into the request line here, so all of it is checked.
    if (holdsLineBreak(set.Path))
        return {};
    const QString hostAndPort = set.Host + QLatin1Char(':') + QString::number(set.Port);
    // A proxy learns from the absolute URL which device to reach; the device itself gets the path
    // alone.
    const QString target = set.UseProxy ? QLatin1String("http://") + hostAndPort + set.Path : set.Path;
    QByteArray head = toCp1251(QLatin1String("GET ") + target + QLatin1String(" HTTP/") + set.HTTPVersion + kLineEnd
                               + QLatin1String("Accept: */*") + kLineEnd
                               + QLatin1String("Pragma: no-cache") + kLineEnd
                               + QLatin1String("User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Win32)") + kLineEnd
                               + QLatin1String("Host: ") + hostAndPort + kLineEnd);
    if (set.BasicAuthorization)
        head += "Authorization: Basic " + BasicCredentials(set.User, set.Password) + "\r\n";
    if (set.UseProxy && set.ProxyBasicAuthorization)
        head += "Proxy-Authorization: Basic " + BasicCredentials(set.ProxyUserName, set.ProxyPassword) + "\r\n";
    return head + "Connection: Keep-Alive\r\n\r\n";
}

} // namespace

TCommandRequest BuildCommandRequest(const TCommandSet &set)
{
    TCommandRequest request;
    if (holdsLineBreak(set.Host) || holdsLineBreak(set.HTTPVersion))
        return request;
    const bool get = set.CommandMethod == QLatin1String("GET");
    request.bytes = get ? getRequest(set) : postRequest(set);
    // UseProxy has no effect on a POST, which connects to the device even when the set names a
    // proxy.
    const bool viaProxy = get && set.UseProxy;
    request.host = viaProxy ? set.ProxyHost : set.Host;
    request.port = viaProxy ? set.ProxyPort : set.Port;
    return request;
}
