#pragma once

#include "dorvant/ProtectionPost.h"
#include "FakeClock.h"
#include "FakeDorvant.h"
#include "FakeVktpServer.h"
#include "image/CamImage.h"
#include "NearColor.h"
#include "TempExeDir.h"
#include "WaitFor.h"

#include <QColor>
#include <QList>

#include <gtest/gtest.h>

// The colour of a picture's pixel, with y counted from the top as the picture is seen.
inline QColor PhotoPixel(const TCamImage &photo, int x, int y)
{
    const uchar *pixel = photo.RowTable()[photo.Height() - 1 - y] + 3 * x;
    return QColor(pixel[2], pixel[1], pixel[0]);
}

// An .id file as the configurator writes it, with the values given as text.
inline QByteArray IdFileText(const QString &port, const QString &md5, const QString &controlPoint,
                             const QString &password = QStringLiteral("mulo"))
{
    return QStringLiteral("[Connection]\r\nServerHost=127.0.0.1\r\nServerPort=%1\r\nUserName=root\r\n"
                          "Password=%2\r\nMD5=%3\r\nControlPointID=%4\r\n")
        .arg(port, password, md5, controlPoint)
        .toUtf8();
}

// A fake access-control server with the sample cards, a fake clock whose keep-alive ticks the test steps
// by hand, the JPEG codec and a temporary <exe dir>.
class GuardPostServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InitJpegCodec()) << "libturbojpeg.so.0 must be installed";
        ASSERT_TRUE(server.listen());
        for (const FakeCardHolder &holder : FakeDorvantScript::sampleCards())
            script.addCard(holder);
    }
    void TearDown() override { InitJpegCodec(); }

    QString writeIdFile(const QString &md5 = QStringLiteral("1"), const QString &point = QStringLiteral("5"))
    {
        return exeDir.write(QStringLiteral("cfg/Dorvant/post.id"),
                            IdFileText(QString::number(server.port()), md5, point));
    }

    int requestsOf(const QString &action) const { return int(server.receivedActions(action).size()); }

    // Everything the client sent before now has reached the server: a ping sent now arrives after it.
    void settle(TVKTPBaseClient &client)
    {
        const int pings = requestsOf(QStringLiteral("Ping"));
        client.Ping(QString());
        ASSERT_TRUE(waitFor([&] { return requestsOf(QStringLiteral("Ping")) > pings; }));
    }

    TempExeDir exeDir;
    FakeClock clock;
    // The keep-alive timer is set far away: the tests step it by hand.
    VktpClientTimings timings{3600 * 1000, 10000, VktpMessageSplitter::DefaultMaxMessageBytes};
    FakeVktpServer server;
    FakeDorvantScript script{server};
};
