#include "button/CommandSet.h"
#include "Printers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TCommandSet baseSet()
{
    TCommandSet set;
    set.Host = QStringLiteral("10.0.0.7");
    set.Port = 8080;
    set.Path = QStringLiteral("/ptz.cgi?move=left");
    set.User = QStringLiteral("admin");
    set.Password = QStringLiteral("secret");
    set.ProxyHost = QStringLiteral("10.0.0.1");
    set.ProxyPort = 3128;
    set.ProxyUserName = QStringLiteral("proxyuser");
    set.ProxyPassword = QStringLiteral("pw2");
    return set;
}

const QByteArray kGetTail = "Accept: */*\r\n"
                            "Pragma: no-cache\r\n"
                            "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Win32)\r\n"
                            "Host: 10.0.0.7:8080\r\n";

QByteArray postHead(const QByteArray &requestLine, int contentLength)
{
    return requestLine + "\r\n"
           "Connection: keep-alive\r\n"
           "Content-Type: application/x-www-form-urlencoded\r\n"
           "Content-Length: " + QByteArray::number(contentLength) + "\r\n"
           "Host: 10.0.0.7\r\n"
           "Accept: text/html, */*\r\n"
           "User-Agent: user\r\n";
}

TEST(BuildCommandRequest, RequestBytesAndTargets)
{
    const struct {
        const char *name;
        std::function<void(TCommandSet &)> change;
        QByteArray bytes;
        const char *host;
        int port;
    } cases[] = {
        {"GET direct with authorisation",
         [](TCommandSet &s) { s.Path = QStringLiteral("/axis-cgi/io/output.cgi?action=1:/"); },
         "GET /axis-cgi/io/output.cgi?action=1:/ HTTP/1.0\r\n" + kGetTail
             + "Authorization: Basic YWRtaW46c2VjcmV0\r\nConnection: Keep-Alive\r\n\r\n",
         "10.0.0.7", 8080},
        {"GET direct without authorisation; the proxy switch of Proxy-Authorization plays no part",
         [](TCommandSet &s) {
             s.BasicAuthorization = false;
             s.ProxyBasicAuthorization = true;
             s.HTTPVersion = QStringLiteral("1.1");
         },
         "GET /ptz.cgi?move=left HTTP/1.1\r\n" + kGetTail + "Connection: Keep-Alive\r\n\r\n", "10.0.0.7", 8080},
        {"GET through a proxy with both authorisations",
         [](TCommandSet &s) {
             s.UseProxy = true;
             s.ProxyBasicAuthorization = true;
         },
         "GET http://10.0.0.7:8080/ptz.cgi?move=left HTTP/1.0\r\n" + kGetTail
             + "Authorization: Basic YWRtaW46c2VjcmV0\r\n"
               "Proxy-Authorization: Basic cHJveHl1c2VyOnB3Mg==\r\n"
               "Connection: Keep-Alive\r\n\r\n",
         "10.0.0.1", 3128},
        {"GET through a proxy without proxy authorisation",
         [](TCommandSet &s) { s.UseProxy = true; },
         "GET http://10.0.0.7:8080/ptz.cgi?move=left HTTP/1.0\r\n" + kGetTail
             + "Authorization: Basic YWRtaW46c2VjcmV0\r\nConnection: Keep-Alive\r\n\r\n",
         "10.0.0.1", 3128},
        {"POST: path before the first '?', the rest with '&' as the body; the proxy plays no part",
         [](TCommandSet &s) {
             s.CommandMethod = QStringLiteral("POST");
             s.UseProxy = true;
         },
         postHead("POST /ptz.cgi HTTP/1.0", 10) + "Authorization: Basic YWRtaW46c2VjcmV0\r\n\r\nmove=left&",
         "10.0.0.7", 8080},
        {"POST with authorisation off",
         [](TCommandSet &s) {
             s.CommandMethod = QStringLiteral("POST");
             s.BasicAuthorization = false;
             s.Path = QStringLiteral("/io?out=1?x=2");
         },
         postHead("POST /io HTTP/1.0", 10) + "\r\nout=1?x=2&", "10.0.0.7", 8080},
        {"POST without '?': the whole path, no body",
         [](TCommandSet &s) {
             s.CommandMethod = QStringLiteral("POST");
             s.Path = QStringLiteral("/reset");
         },
         postHead("POST /reset HTTP/1.0", 0) + "Authorization: Basic YWRtaW46c2VjcmV0\r\n\r\n", "10.0.0.7", 8080},
        {"'get' in lower case is a POST",
         [](TCommandSet &s) { s.CommandMethod = QStringLiteral("get"); },
         postHead("POST /ptz.cgi HTTP/1.0", 10) + "Authorization: Basic YWRtaW46c2VjcmV0\r\n\r\nmove=left&",
         "10.0.0.7", 8080},
        {"empty credentials are the lone colon",
         [](TCommandSet &s) {
             s.User.clear();
             s.Password.clear();
         },
         "GET /ptz.cgi?move=left HTTP/1.0\r\n" + kGetTail + "Authorization: Basic Og==\r\nConnection: Keep-Alive\r\n\r\n",
         "10.0.0.7", 8080},
        {"credentials of 71 bytes stay on one line",
         [](TCommandSet &s) {
             s.User = QString(40, QLatin1Char('u'));
             s.Password = QString(30, QLatin1Char('p'));
         },
         "GET /ptz.cgi?move=left HTTP/1.0\r\n" + kGetTail
             + "Authorization: Basic dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dXV1dTpwcHBwcHBwcHBwcHBwcHBwcHBwcHBwc"
               "HBwcHBwcHA=\r\nConnection: Keep-Alive\r\n\r\n",
         "10.0.0.7", 8080},
        {"Cyrillic credentials and body in Windows-1251; Content-Length counts bytes",
         [](TCommandSet &s) {
             s.CommandMethod = QStringLiteral("POST");
             s.User = QStringLiteral("Оператор");
             s.Password = QStringLiteral("пароль");
             s.Path = QStringLiteral("/text?t=Ворота");
         },
         postHead("POST /text HTTP/1.0", 9) + "Authorization: Basic zu/l8ODy7vA67+Dw7uv8\r\n\r\nt=\xc2\xee\xf0\xee\xf2\xe0&",
         "10.0.0.7", 8080},
    };
    for (const auto &c : cases) {
        TCommandSet set = baseSet();
        c.change(set);
        const TCommandRequest request = BuildCommandRequest(set);
        EXPECT_EQ(request.bytes, c.bytes) << c.name;
        EXPECT_EQ(request.host, QString::fromLatin1(c.host)) << c.name;
        EXPECT_EQ(request.port, c.port) << c.name;
    }
}

TEST(BuildCommandRequest, LineBreaksInHeadFieldsGiveNoRequest)
{
    const std::function<void(TCommandSet &)> changes[] = {
        [](TCommandSet &s) { s.Host = QStringLiteral("10.0.0.7\r\nX-Injected: 1"); },
        [](TCommandSet &s) { s.Path = QStringLiteral("/a\nX-Injected: 1"); },
        [](TCommandSet &s) { s.HTTPVersion = QStringLiteral("1.0\rX"); },
        [](TCommandSet &s) {
            s.CommandMethod = QStringLiteral("POST");
            s.Path = QStringLiteral("/a\r\nX: 1?b=1");
        },
    };
    for (const auto &change : changes) {
        TCommandSet set = baseSet();
        change(set);
        EXPECT_TRUE(BuildCommandRequest(set).bytes.isEmpty()) << (set.Host + set.Path + set.HTTPVersion).toStdString();
    }
    // A body may hold anything: its length is announced.
    TCommandSet set = baseSet();
    set.CommandMethod = QStringLiteral("POST");
    set.Path = QStringLiteral("/a?line1\r\nline2");
    EXPECT_TRUE(BuildCommandRequest(set).bytes.endsWith("\r\n\r\nline1\r\nline2&"));
}

} // namespace
