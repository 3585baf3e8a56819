// fake_vktp_server: a VKTP server for trying the titles client, the guard post (or any VKTP client) by
// hand.
//
//   fake_vktp_server [--port N] [--user NAME] [--password TEXT] [--challenge TEXT | --no-challenge]
//                    [--no-hello] [--accept | --deny | --silent-login] [--no-pong] [--access-control]
//
// --access-control plays an access-control server (default port 4000 instead of 4005): GetCardInfo is
// answered from a table of three cards (1001, 1002, 1003) with generated photos, any other card with
// "card not found"; OpenDoor with "door opened".
//
// Commands on standard input, one per line:
//   titles CHANNEL TEXT      a titles line for a channel
//   clear CHANNEL            clear a channel
//   event NAME [KEY=VALUE]…  any event
//   card NUMBER READER [ACCESS]  a card read at a reader (access: Allowed, Denied, Confirm…; default
//                            Allowed), with --access-control
//   raw TEXT                 raw text; \r and \n stand for CR and LF
//   close                    close every connection from the server's side
//   reset                    reset every connection (the client sees a reset, not a close)
//   quit
// Every request the server receives is printed.

#include "FakeDorvant.h"
#include "FakeVktpServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

void runCommand(FakeVktpServer &server, FakeDorvantScript *access, const QString &line)
{
    const QString command = line.section(QLatin1Char(' '), 0, 0).toLower();
    const QString rest = line.section(QLatin1Char(' '), 1);
    bool sent = true;
    if (command == u"titles") {
        sent = server.sendTitles(rest.section(QLatin1Char(' '), 0, 0).toInt(), rest.section(QLatin1Char(' '), 1));
    } else if (command == u"clear") {
        sent = server.sendTitlesClear(rest.trimmed().toInt());
    } else if (command == u"event") {
        const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QList<QPair<QString, QString>> pairs;
        for (qsizetype i = 1; i < words.size(); ++i)
            pairs.append({words[i].section(QLatin1Char('='), 0, 0), words[i].section(QLatin1Char('='), 1)});
        sent = !words.isEmpty() && server.sendEvent(words.first(), pairs);
    } else if (command == u"card" && access) {
        const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 2) {
            out() << "usage: card NUMBER READER [ACCESS]" << Qt::endl;
            return;
        }
        sent = access->sendCard(words[0], words[1], words.value(2, QStringLiteral("Allowed")));
    } else if (command == u"raw") {
        QString text = rest;
        text.replace(QStringLiteral("\\r"), QStringLiteral("\r")).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
        sent = server.sendRaw(text.toLatin1());
    } else if (command == u"close") {
        server.closeConnections();
    } else if (command == u"reset") {
        server.resetConnections();
    } else if (command == u"quit") {
        QCoreApplication::quit();
    } else if (!command.isEmpty()) {
        out() << "unknown command: " << command << Qt::endl;
    }
    if (!sent)
        out() << "no connection" << Qt::endl;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A VKTP server for manual trials."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port (0: any free one)."),
                                  QStringLiteral("N"), QStringLiteral("4005"));
    const QCommandLineOption user(QStringLiteral("user"), QStringLiteral("Accepted user name."),
                                  QStringLiteral("NAME"), QStringLiteral("root"));
    const QCommandLineOption password(QStringLiteral("password"), QStringLiteral("Accepted password."),
                                      QStringLiteral("TEXT"), QStringLiteral("mulo"));
    const QCommandLineOption challenge(QStringLiteral("challenge"), QStringLiteral("MD5 challenge of the hello."),
                                       QStringLiteral("TEXT"), QStringLiteral("3f1c2ab0"));
    const QCommandLineOption noChallenge(QStringLiteral("no-challenge"), QStringLiteral("Hello without MD5 key."));
    const QCommandLineOption noHello(QStringLiteral("no-hello"), QStringLiteral("Send no hello."));
    const QCommandLineOption accept(QStringLiteral("accept"), QStringLiteral("Accept every login."));
    const QCommandLineOption deny(QStringLiteral("deny"), QStringLiteral("Deny every login."));
    const QCommandLineOption silentLogin(QStringLiteral("silent-login"), QStringLiteral("Never answer a login."));
    const QCommandLineOption noPong(QStringLiteral("no-pong"), QStringLiteral("Never answer a ping."));
    const QCommandLineOption accessControl(QStringLiteral("access-control"),
                                           QStringLiteral("Play an access-control server (port 4000)."));
    parser.addOptions({port, user, password, challenge, noChallenge, noHello, accept, deny, silentLogin, noPong,
                       accessControl});
    parser.process(app);
    const QString portText = parser.isSet(port) || !parser.isSet(accessControl) ? parser.value(port)
                                                                                : QStringLiteral("4000");

    FakeVktpServer server;
    server.setCredentials(parser.value(user), parser.value(password));
    server.setChallenge(parser.isSet(noChallenge) ? QString() : parser.value(challenge));
    server.setSendHello(!parser.isSet(noHello));
    server.setAnswerPings(!parser.isSet(noPong));
    if (parser.isSet(accept))
        server.setLoginReply(FakeVktpServer::LoginReply::Accept);
    else if (parser.isSet(deny))
        server.setLoginReply(FakeVktpServer::LoginReply::Deny);
    else if (parser.isSet(silentLogin))
        server.setLoginReply(FakeVktpServer::LoginReply::Silent);
    std::unique_ptr<FakeDorvantScript> access;
    if (parser.isSet(accessControl)) {
        access = std::make_unique<FakeDorvantScript>(server);
        for (const FakeCardHolder &holder : FakeDorvantScript::sampleCards())
            access->addCard(holder);
    }
    if (!server.listen(quint16(portText.toUInt()))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%s\n", qPrintable(portText));
        return 1;
    }
    out() << "listening on 127.0.0.1:" << server.port() << Qt::endl;

    QObject::connect(&server, &FakeVktpServer::clientConnected, [](int n) { out() << "+ connection " << n << Qt::endl; });
    QObject::connect(&server, &FakeVktpServer::clientDisconnected, [](int n) { out() << "- connection " << n << Qt::endl; });
    QObject::connect(&server, &FakeVktpServer::requestReceived, [](const FakeVktpRequest &request) {
        out() << "< connection " << request.connection << ":";
        for (const auto &pair : request.pairs)
            out() << " " << pair.first << "=" << pair.second;
        out() << Qt::endl;
    });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char line[4096];
        const ssize_t size = ::read(STDIN_FILENO, line, sizeof line);
        if (size <= 0) {
            input.setEnabled(false);
            return;
        }
        for (const QString &command : QString::fromLocal8Bit(line, size).split(QLatin1Char('\n')))
            runCommand(server, access.get(), command.trimmed());
    });
    return app.exec();
}
