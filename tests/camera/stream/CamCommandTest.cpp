#include "FakeCamera.h"
#include "Printers.h"
#include "stream/CamCommand.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

namespace {

// ---- ParseURL ----

struct UrlCase
{
    const char *name;
    QString url;
    TURLParts expected;
};

void PrintTo(const UrlCase &c, std::ostream *os) { *os << c.name; }

TURLParts Parts(QString scheme, QString user, QString password, QString host, QString port, QString path,
                QString query)
{
    return TURLParts{scheme, user, password, host, port, path, query};
}

class ParseUrlTable : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(ParseUrlTable, SplitsAtFirstOccurrences)
{
    const TURLParts actual = ParseURL(GetParam().url);
    const TURLParts &expected = GetParam().expected;
    EXPECT_EQ(actual.scheme, expected.scheme);
    EXPECT_EQ(actual.user, expected.user);
    EXPECT_EQ(actual.password, expected.password);
    EXPECT_EQ(actual.host, expected.host);
    EXPECT_EQ(actual.port, expected.port);
    EXPECT_EQ(actual.path, expected.path);
    EXPECT_EQ(actual.query, expected.query);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseUrlTable,
    ::testing::Values(
        UrlCase{"Full", "http://admin:secret@cam:8080/cgi-bin/ptz?move=left&speed=2",
                Parts("http", "admin", "secret", "cam", "8080", "/cgi-bin/ptz", "move=left&speed=2")},
        UrlCase{"EmptyCredentials", "http://:@cam:80/a", Parts("http", "", "", "cam", "80", "/a", "")},
        UrlCase{"NoScheme", "cam/a?b", Parts("http", "", "", "cam", "80", "/a", "b")},
        UrlCase{"HttpsDefaultPort", "HTTPS://cam/x", Parts("HTTPS", "", "", "cam", "443", "/x", "")},
        UrlCase{"FtpDefaultPort", "ftp://cam", Parts("ftp", "", "", "cam", "21", "/", "")},
        UrlCase{"AtAfterSlashIsPath", "http://cam/a@b", Parts("http", "", "", "cam", "80", "/a@b", "")},
        UrlCase{"UserWithoutPassword", "http://user@cam/", Parts("http", "user", "", "cam", "80", "/", "")},
        UrlCase{"PasswordWithColon", "http://u:p:q@cam/", Parts("http", "u", "p:q", "cam", "80", "/", "")},
        UrlCase{"PasswordWithAtSplitsEarly", "http://u:p@x@cam/", Parts("http", "u", "p", "x@cam", "80", "/", "")},
        UrlCase{"BracketedHostWithPort", "http://[::1]:8080/x", Parts("http", "", "", "::1", "8080", "/x", "")},
        UrlCase{"BracketedHostWithoutPort", "http://[fe80::1]/x", Parts("http", "", "", "fe80::1", "80", "/x", "")},
        UrlCase{"EmptyHostIsLocalhost", "http:///x", Parts("http", "", "", "localhost", "80", "/x", "")},
        UrlCase{"EmptyPortText", "http://cam:/x", Parts("http", "", "", "cam", "", "/x", "")},
        UrlCase{"SecondQuestionMarkStaysInQuery", "http://cam/a?b?c", Parts("http", "", "", "cam", "80", "/a", "b?c")}),
    [](const ::testing::TestParamInfo<UrlCase> &info) { return std::string(info.param.name); });

// ---- Sending ----

class CamCommandSend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(camera.start());
        camera.setScript({{FakeCamera::Step::hold()}});
        options.pauseHook = [](int) { return 0; };
    }

    QString Url(const QString &rest) const
    {
        return rest.arg(camera.port());
    }
    QByteArray Request(const QByteArray &requestLine, const QByteArray &credentials) const
    {
        return requestLine + "\r\nAccept: */*\r\nPragma: no-cache\r\n"
               "User-Agent: Mozilla/4.0 (compatible; MSIE 5.0; Win32)\r\nHost: 127.0.0.1:"
               + QByteArray::number(camera.port()) + "\r\nAuthorization: Basic " + credentials
               + "\r\nConnection: Keep-Alive\r\n\r\n";
    }
    bool WaitForRequests(int count) const
    {
        return waitFor([&] { return camera.requests().size() >= count; });
    }

    FakeCamera camera;
    TCamCommand::Options options;
};

TEST_F(CamCommandSend, RequestBytesWithAndWithoutQueryAndUser)
{
    TCamCommand commands(options);
    commands.AddCommand(Url("http://admin:secret@127.0.0.1:%1/cgi-bin/ptz?move=left"));
    commands.AddCommand(Url("http://127.0.0.1:%1/preset/1"));
    commands.AddCommand(QString());
    ASSERT_TRUE(WaitForRequests(2));
    const QList<QByteArray> requests = camera.requests();
    EXPECT_EQ(requests.at(0), Request("GET /cgi-bin/ptz?move=left HTTP/1.1", "YWRtaW46c2VjcmV0"));
    // A lone colon is still sent, and the path of a command without query ends in "?".
    EXPECT_EQ(requests.at(1), Request("GET /preset/1? HTTP/1.1", "Og=="));
}

TEST_F(CamCommandSend, CommandsKeepTheirOrderAndABadPortDropsOnlyItsCommand)
{
    TCamCommand commands(options);
    commands.AddCommand(Url("http://a:b@127.0.0.1:%1/one"));
    commands.AddCommand(QStringLiteral("http://a:b@127.0.0.1:port/bad"));
    commands.AddCommand(QStringLiteral("http://a:b@127.0.0.1:70000/bad"));
    commands.AddCommand(Url("http://a:b@127.0.0.1:%1/two"));
    commands.AddCommand(Url("http://a:b@127.0.0.1:%1/three"));
    ASSERT_TRUE(WaitForRequests(3));
    ASSERT_TRUE(waitFor([&] { return commands.QueuedCount() == 0; }));
    QList<QByteArray> lines;
    for (const QByteArray &request : camera.requests())
        lines.append(request.left(request.indexOf("\r\n")));
    EXPECT_EQ(lines, (QList<QByteArray>{"GET /one? HTTP/1.1", "GET /two? HTTP/1.1", "GET /three? HTTP/1.1"}));
}

TEST_F(CamCommandSend, CredentialsWithSeparatorsReachTheConfiguredCamera)
{
    TCamCommand commands(options);
    commands.AddCommand(TCamCommandTarget{"us@er", "pa/ss:w@rd", "127.0.0.1", camera.port(), "/ptz?zoom=in"});
    ASSERT_TRUE(WaitForRequests(1));
    EXPECT_EQ(camera.requests().first(),
              Request("GET /ptz?zoom=in HTTP/1.1", QByteArray("us@er:pa/ss:w@rd").toBase64()));
}

TEST_F(CamCommandSend, NoCommandTextCanSplitTheRequestOrAddLines)
{
    TCamCommand commands(options);
    // Values of a camera file may hold line breaks (long values keep them).
    commands.AddCommand(Url("http://a:b@127.0.0.1:%1/ptz?text=one two\r\nX-Injected: 1\r\n\r\nGET /evil"));
    commands.AddCommand(TCamCommandTarget{"a", "b", "127.0.0.1\r\nX-Injected: 1", camera.port(), "/dropped"});
    commands.AddCommand(TCamCommandTarget{"a", "b", "127.0.0.1", camera.port(), "/tab\there"});
    ASSERT_TRUE(WaitForRequests(2));
    ASSERT_TRUE(waitFor([&] { return commands.QueuedCount() == 0; }));
    const QList<QByteArray> requests = camera.requests();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.at(0), Request("GET /ptz?text=one%20two%0D%0AX-Injected:%201%0D%0A%0D%0AGET%20/evil HTTP/1.1",
                                      "YTpi"));
    EXPECT_EQ(requests.at(1), Request("GET /tab%09here? HTTP/1.1", "YTpi"));
}

TEST_F(CamCommandSend, UnreachableCameraDropsEachCommandAfterTheConnectLimit)
{
    FakeCamera silent;
    ASSERT_TRUE(silent.startUnanswered());
    options.connectLimitMs = 50;
    TCamCommand commands(options);
    for (int i = 0; i < 3; ++i)
        commands.AddCommand(QStringLiteral("http://127.0.0.1:%1/lost%2").arg(silent.port()).arg(i));
    commands.AddCommand(Url("http://127.0.0.1:%1/after"));
    ASSERT_TRUE(WaitForRequests(1));
    EXPECT_TRUE(camera.requests().first().startsWith("GET /after? "));
    EXPECT_EQ(commands.QueuedCount(), 0);
}

TEST_F(CamCommandSend, DestroyingWhileConnectingDropsTheRest)
{
    FakeCamera silent;
    ASSERT_TRUE(silent.startUnanswered());
    {
        TCamCommand commands(options); // the full five-second connect limit
        commands.AddCommand(QStringLiteral("http://127.0.0.1:%1/stuck").arg(silent.port()));
        commands.AddCommand(Url("http://127.0.0.1:%1/never"));
        ASSERT_TRUE(waitFor([&] { return commands.QueuedCount() == 1; }));
    }
    EXPECT_EQ(camera.connectionCount(), 0);
}

} // namespace
