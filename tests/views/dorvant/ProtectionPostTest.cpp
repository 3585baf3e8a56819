/*
 * Checks the guard post from hex photo text up to a logged-in session, and the file its connection
 * settings live in. The live tests run a real TProtectionPost against a fake server: logIn() loads
 * an id file and connects, the server then sends card events, and the post's OnCardInfo and
 * OnChange signals are recorded in lists that the tests compare. Waiting is done with waitFor()
 * for things that must happen and with settle() before checking that something did not. The file
 * tests never connect; they save, load and read back the bytes under a temporary folder.
 */
#include "control/CamPasswords.h"
#include "dorvant/GuardPostSupport.h"
#include "IniDocument.h"
#include "Printers.h"
#include "util/StringUtils.h"
#include "vktp/VKTPSocketErrors.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>

#include <csignal>
#include <sys/resource.h>

namespace {

// ---- photo decoding --------------------------------------------------------------------------------

TEST(HexDigitValue, DigitsInEitherCaseAndNothingElse)
{
    // The index of a digit in this string is its value, so 'B' and 'b' must both give 11.
    const QString digits = QStringLiteral("0123456789ABCDEF");
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(HexDigitValue(digits[i]), i);
        EXPECT_EQ(HexDigitValue(digits[i].toLower()), i);
    }
    // These are the direct neighbours of the accepted ranges: '/' and ':' around the digits, '@'
    // and '`' just before the letters, 'G' and 'g' just after. The last one is the Cyrillic letter
    // that looks like a Latin A, which a check by appearance or by low byte could mistake.
    for (QChar c : QStringLiteral("Gg /:@`x\u0410"))
        EXPECT_EQ(HexDigitValue(c), -1) << int(c.unicode());
}

struct HexCase
{
    const char *name;
    QString hex;
    bool ok;
    QByteArray bytes;
};

TEST(HexToStream, Table)
{
    // Characters are taken in pairs and an unpaired last one is dropped unread. "0A 1B" has five
    // characters, so the pairs are "0A" and " 1", and the second one fails. In "FFD8ZZ" two bytes
    // are good before the failure, yet the result must still be empty.
    const HexCase cases[] = {
        {"UpperCase", "FFD8A0", true, QByteArray("\xFF\xD8\xA0")},
        {"LowerCase", "ffd8a0", true, QByteArray("\xFF\xD8\xA0")},
        {"MixedCase", "fFd8A0", true, QByteArray("\xFF\xD8\xA0")},
        {"OddLengthDropsTheLastDigit", "0A1", true, QByteArray("\x0A")},
        {"OddLastCharacterNotLookedAt", "0A!", true, QByteArray("\x0A")},
        {"Empty", "", true, QByteArray()},
        {"NonHexCharacter", "0G", false, QByteArray()},
        {"BlankInside", "0A 1B", false, QByteArray()},
        {"NonHexLater", "FFD8ZZ", false, QByteArray()},
    };
    for (const HexCase &c : cases) {
        // The stream starts filled, so each row also proves that the old content is replaced on
        // success and removed on failure.
        QByteArray stream("left over");
        EXPECT_EQ(HexToStream(c.hex, stream), c.ok) << c.name;
        EXPECT_EQ(stream, c.bytes) << c.name;
    }
}

class CardPhoto : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(InitJpegCodec()) << "libturbojpeg.so.0 must be installed"; }
    // The codec is shared by the whole process, and one test below leaves it unloaded. Loading it
    // again here keeps the tests independent of their order.
    void TearDown() override { InitJpegCodec(); }

    TempExeDir exeDir;
    const QColor color{40, 90, 200};
};

TEST_F(CardPhoto, DecodesUpperAndLowerCaseAndOddLength)
{
    const QString hex = FakeDorvantScript::makePhotoHex(color, 120, 160);
    // The added "F" makes the length odd; it has no partner, so the decoded bytes are the same as
    // for the first text.
    for (const QString &text : {hex, hex.toLower(), hex + QStringLiteral("F")}) {
        TCamImage photo;
        ASSERT_TRUE(DecodeCardPhoto(text, photo));
        EXPECT_EQ(photo.Width(), 120);
        EXPECT_EQ(photo.Height(), 160);
        // JPEG is lossy, so the colour is compared with a tolerance and not for equality.
        EXPECT_TRUE(NearColor(PhotoPixel(photo, 60, 20), color));
    }
}

TEST_F(CardPhoto, BadPhotosGiveAnEmptyPicture)
{
    const QString hex = FakeDorvantScript::makePhotoHex(color, 120, 160);
    struct Case
    {
        const char *name;
        QString text;
    };
    // Each row fails at a different stage: the hex text (the G replaces one digit, so the length
    // stays even), the absence of data, bytes that are no JPEG, a picture that ends halfway, and
    // one pixel too many in either direction.
    const Case cases[] = {
        {"NonHexCharacter", hex.left(200) + QStringLiteral("G") + hex.mid(201)},
        {"Empty", QString()},
        {"NoJpeg", QStringLiteral("00112233445566778899")},
        {"Cut", hex.left(hex.size() / 2)},
        {"WiderThanTheBound", FakeDorvantScript::makePhotoHex(color, kMaxCardPhotoSide + 1, 8)},
        {"HigherThanTheBound", FakeDorvantScript::makePhotoHex(color, 8, kMaxCardPhotoSide + 1)},
    };
    for (const Case &c : cases) {
        TCamImage photo;
        // A picture that already has a size shows that a failed decode empties it and does not
        // just leave it alone.
        photo.SetSize(10, 10);
        EXPECT_FALSE(DecodeCardPhoto(c.text, photo)) << c.name;
        EXPECT_EQ(photo.Width(), 0) << c.name;
        EXPECT_EQ(photo.Height(), 0) << c.name;
    }
    TCamImage atTheBound;
    // The bound itself is allowed: kMaxCardPhotoSide passes, one pixel more was refused in the
    // table.
    EXPECT_TRUE(DecodeCardPhoto(FakeDorvantScript::makePhotoHex(color, kMaxCardPhotoSide, 8), atTheBound));
    EXPECT_EQ(atTheBound.Width(), kMaxCardPhotoSide);
}

TEST_F(CardPhoto, NoCodecGivesAnEmptyPicture)
{
    const QString hex = FakeDorvantScript::makePhotoHex(color, 120, 160);
    // A failed load also gives up the library that SetUp() loaded, so the good photo below can no
    // longer be decoded. The hex is made before this step.
    ASSERT_FALSE(InitJpegCodec("libturbojpeg-not-installed.so.0"));
    TCamImage photo;
    EXPECT_FALSE(DecodeCardPhoto(hex, photo));
    EXPECT_EQ(photo.Width(), 0);
}

// ---- the post against the fake server -------------------------------------------------------------

struct Shown
{
    TCardInfo card;
    bool hasPhoto = false;
    // Stays at QSize(-1, -1) when no photo came. A photo that could not be decoded comes as an
    // empty picture and gives QSize(0, 0), so the two cases can be told apart.
    QSize photoSize;
    // An invalid colour unless the picture is large enough to hold the sampled pixel.
    QColor photoTop;
    QString access; // the post's verdict when the card came
};

class ProtectionPostLive : public GuardPostServerTest
{
protected:
    void SetUp() override
    {
        GuardPostServerTest::SetUp();
        post = std::make_unique<TProtectionPost>(clock, timings);
        QObject::connect(post.get(), &TProtectionPost::OnCardInfo,
                         [this](TProtectionPost *sender, const TCardInfo &card, const TCamImage *photo) {
                             // The verdict is read from the sender during the signal, because a
                             // later card or ClearCard() changes it.
                             Shown s{card, photo != nullptr, {}, {}, sender->Access()};
                             if (photo) {
                                 s.photoSize = QSize(photo->Width(), photo->Height());
                                 // An empty picture has no pixel (60, 20), so it must not be
                                 // sampled.
                                 if (photo->Width() > 60 && photo->Height() > 20)
                                     s.photoTop = PhotoPixel(*photo, 60, 20);
                             }
                             shown.append(s);
                         });
        QObject::connect(post.get(), &TProtectionPost::OnChange, [this](TProtectionPost *sender) {
            // Each flag is written as 0 or 1: "10" is connected but not yet logged in, "11" is
            // logged in, "00" is offline.
            states << QStringLiteral("%1%2").arg(sender->Connected()).arg(sender->LoggedIn());
        });
    }

    void logIn()
    {
        post->LoadFromFile(writeIdFile());
        post->Connect();
        ASSERT_TRUE(waitFor([&] { return post->LoggedIn(); }));
        // Forgets the changes of the login itself, so that a test sees just what happens after it.
        states.clear();
    }

    std::unique_ptr<TProtectionPost> post;
    QList<Shown> shown;
    QStringList states; // "<connected><loggedIn>" at each OnChange
};

TEST_F(ProtectionPostLive, ConnectionTable)
{
    post->LoadFromFile(writeIdFile());
    post->Connect();
    ASSERT_TRUE(waitFor([&] { return post->LoggedIn(); }));
    EXPECT_EQ(states, QStringList({"10", "11"}));

    server.closeConnections();
    ASSERT_TRUE(waitFor([&] { return !post->Connected(); }));
    // Losing the connection is one single change: both flags fall together, with no "01" or "10"
    // in between.
    EXPECT_EQ(states, QStringList({"10", "11", "00"}));
    EXPECT_FALSE(post->LoggedIn());

    // An error: a port where nobody listens.
    QTcpServer closed;
    // Listening without a port number lets the system pick a free one. Once the listener is closed
    // again, a connection to that port is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 deadPort = closed.serverPort();
    closed.close();
    int errors = 0;
    QObject::connect(&post->Client(), &TVKTPBaseClient::OnError, [&](TVKTPBaseClient *, int) {
        ++errors;
        EXPECT_FALSE(post->Connected()) << "the flags are set before OnChange is raised";
    });
    post->Client().Disconnect();
    // Cleared after Disconnect(), so whatever that call raises is not taken for the result of the
    // failed connection.
    states.clear();
    post->SetServerPort(deadPort);
    post->Connect();
    ASSERT_TRUE(waitFor([&] { return errors == 1; }));
    // A connection that never came up still raises OnChange. value(0) gives an empty string if the
    // list is empty, so the test fails there instead of stopping on a bad index.
    EXPECT_EQ(states.value(0), "00");
    EXPECT_FALSE(post->Connected());
    EXPECT_FALSE(post->LoggedIn());
}

TEST_F(ProtectionPostLive, AServerResetIsAnErrorOfItsOwn)
{
    logIn();
    QList<int> errors;
    QObject::connect(&post->Client(), &TVKTPBaseClient::OnError, [&](TVKTPBaseClient *, int code) { errors << code; });
    states.clear();
    server.resetConnections();
    ASSERT_TRUE(waitFor([&] { return !post->Connected(); }));
    // Comparing the whole list checks the code and also that the error is reported once.
    EXPECT_EQ(errors, QList<int>{VktpSocketError::ConnectionReset});
    EXPECT_EQ(states.value(0), "00");
    EXPECT_FALSE(post->LoggedIn());
}

TEST_F(ProtectionPostLive, Md5LoginIsAccepted)
{
    logIn();
    const FakeVktpRequest login = server.receivedActions("Login").value(0);
    EXPECT_EQ(login.value("Username"), "root");
    // With MD5 on, the secret on the wire is the digest the server works out for itself, not the
    // password.
    EXPECT_EQ(login.value("Secret"), server.expectedDigestSecret());
}

TEST_F(ProtectionPostLive, FileWithMd5OffSendsThePasswordItself)
{
    // The file's MD5 value replaces the default, which is on; this must happen before Connect(),
    // as the login follows from it.
    post->LoadFromFile(writeIdFile(QStringLiteral("0")));
    EXPECT_FALSE(post->MD5());
    post->Connect();
    ASSERT_TRUE(waitFor([&] { return post->LoggedIn(); }));
    EXPECT_EQ(server.receivedActions("Login").value(0).value("Secret"), "mulo");
}

TEST_F(ProtectionPostLive, OnlyCardReadsOfItsOwnPointAreAsked)
{
    logIn();
    ASSERT_EQ(post->ControlPointID(), "5");
    // Reader numbers are compared as text: "05" is not "5", although both are the same number.
    script.sendCard("1001", "05", "Allowed");
    server.sendEvent("Card", {{"Card", "1002"}, {"Access", "Allowed"}}); // no ReaderID
    // The DoorID equals the control point, but a door event is no card read and must not start a
    // request.
    server.sendEvent("Door opened", {{"DoorID", "5"}});
    server.sendEvent("Cards", {{"Card", "1003"}, {"ReaderID", "5"}}); // not a card event
    // Nothing marks the moment when an event has been ignored, so the traffic is given time to
    // arrive before the counts are checked.
    settle(post->Client());
    EXPECT_EQ(requestsOf("GetCardInfo"), 0);
    EXPECT_TRUE(post->Access().isEmpty());
    EXPECT_TRUE(post->CardNumber().isEmpty());

    script.sendCard("1002", "5", "Denied");
    ASSERT_TRUE(waitFor([&] { return requestsOf("GetCardInfo") == 1; }));
    EXPECT_EQ(server.receivedActions("GetCardInfo").value(0).value("CardNumber"), "1002");
    // The verdict and the number come from the event itself, so they are set without waiting for
    // the answer to GetCardInfo.
    EXPECT_EQ(post->Access(), "Denied");
    EXPECT_EQ(post->CardNumber(), "1002");
}

TEST_F(ProtectionPostLive, AnEmptyControlPointWatchesNothing)
{
    logIn();
    post->SetControlPointID(QString());
    // Without a ReaderID line the event's reader is empty, just like the control point. A plain
    // comparison would match the two, so an empty control point has to be ruled out separately.
    server.sendEvent("Card", {{"Card", "1001"}, {"Access", "Allowed"}});
    script.sendCard("1001", "0", "Allowed");
    settle(post->Client());
    EXPECT_EQ(requestsOf("GetCardInfo"), 0);
}

TEST_F(ProtectionPostLive, TheAnswerGivesTextsAndPhoto)
{
    logIn();
    script.sendCard("1001", "5", "Allowed");
    ASSERT_TRUE(waitFor([&] { return shown.size() == 1; }));
    const FakeCardHolder &holder = script.cards()[0];
    // The values are matched by position, so their order must follow the fields of TCardInfo.
    const TCardInfo expected{holder.cardNumber, holder.userId,     holder.name1,         holder.name2,
                             holder.name3,      holder.firm,       holder.department,    holder.post,
                             holder.document,   holder.documentNumber, holder.passTo};
    EXPECT_EQ(shown[0].card, expected);
    EXPECT_EQ(shown[0].access, "Allowed");
    ASSERT_TRUE(shown[0].hasPhoto);
    EXPECT_EQ(shown[0].photoSize, QSize(120, 160));
    EXPECT_TRUE(NearColor(shown[0].photoTop, FakeDorvantScript::sampleColor(0)));
}

TEST_F(ProtectionPostLive, AnAnswerIsShownOnlyForTheCardItAnswers)
{
    logIn();
    // Holding the answers keeps both requests open at once, which makes the order of events and
    // answers certain.
    script.setHoldAnswers(true);
    script.sendCard("1001", "5", "Denied");
    ASSERT_TRUE(waitFor([&] { return requestsOf("GetCardInfo") == 1; }));
    script.sendCard("1002", "5", "Allowed");
    ASSERT_TRUE(waitFor([&] { return requestsOf("GetCardInfo") == 2; }));
    script.releaseAnswers(); // A's answer first, then B's

    ASSERT_TRUE(waitFor([&] { return !shown.isEmpty(); }));
    // The wait above ends at the first card shown. A wrongly shown second one needs this extra
    // time to turn up, or the size check would prove nothing.
    settle(post->Client());
    ASSERT_EQ(shown.size(), 1);
    // When the answer for 1001 arrives the post has already moved on to 1002, so it is dropped,
    // and only the second answer is shown, with the second verdict.
    EXPECT_EQ(shown[0].card.CardNumber, "1002");
    EXPECT_EQ(shown[0].card.Name1, script.cards()[1].name1);
    EXPECT_EQ(shown[0].access, "Allowed");
}

TEST_F(ProtectionPostLive, ALateRepeatDoesNotBringBackAClearedCard)
{
    logIn();
    script.sendCard("1001", "5", "Allowed");
    ASSERT_TRUE(waitFor([&] { return shown.size() == 1; }));
    post->ClearCard();
    EXPECT_TRUE(post->Access().isEmpty());
    // Both kinds of answer are repeated, found and not found. After ClearCard() there is no
    // current card for them to match, so neither may reach OnCardInfo.
    server.sendMessage({{"Response", "Success"}, {"Message", "Card information"}, {"CardNumber", "1001"},
                        {"Name1", "Repeat"}});
    server.sendMessage({{"Response", "Error"}, {"Message", "Card not found"}, {"CardNumber", "1001"}});
    settle(post->Client());
    EXPECT_EQ(shown.size(), 1);
}

TEST_F(ProtectionPostLive, CardNotFound)
{
    logIn();
    script.sendCard("9999", "5", "Denied");
    ASSERT_TRUE(waitFor([&] { return shown.size() == 1; }));
    TCardInfo expected;
    // The notice is put behind the number in the same field, and the other fields stay empty.
    expected.CardNumber = QString::fromUtf8("9999 Карта не найдена");
    EXPECT_EQ(shown[0].card, expected);
    // No picture at all is passed here, unlike an answer whose photo is broken, which passes an
    // empty one.
    EXPECT_FALSE(shown[0].hasPhoto);
    EXPECT_EQ(shown[0].access, "Denied");
}

TEST_F(ProtectionPostLive, AnUndecodablePhotoStillShowsTheTexts)
{
    logIn();
    // Keeps the script's own good answer back, so that the one sent below by hand is the first to
    // reach the post.
    script.setHoldAnswers(true);
    script.sendCard("1001", "5", "Confirm");
    ASSERT_TRUE(waitFor([&] { return requestsOf("GetCardInfo") == 1; }));
    server.sendMessage({{"Response", "Success"}, {"Message", "Card information"}, {"CardNumber", "1001"},
                        {"Name1", QString::fromUtf8("Иванов")}, {"Photo", "FFD8FFXX"}});
    ASSERT_TRUE(waitFor([&] { return shown.size() == 1; }));
    EXPECT_EQ(shown[0].card.Name1, QString::fromUtf8("Иванов"));
    // The photo fails at "XX", but the card is still shown, with an empty picture in place of the
    // photo.
    EXPECT_EQ(shown[0].photoSize, QSize(0, 0));
}

TEST_F(ProtectionPostLive, ARefusedLoginIsRetriedAfterTenToFifteenSeconds)
{
    server.setLoginReply(FakeVktpServer::LoginReply::Deny);
    bool refused = false;
    QObject::connect(&post->Client(), &TVKTPBaseClient::OnResponse,
                     [&](TVKTPBaseClient *, const TServerResponse &response) {
                         refused = refused || AsExactClass<TAuthFailedResponse>(response);
                     });
    post->LoadFromFile(writeIdFile());
    post->Connect();
    ASSERT_TRUE(waitFor([&] { return refused; }));
    // A refusal does not close the connection; the post stays connected without being logged in
    // until the retry.
    EXPECT_TRUE(post->Connected());
    EXPECT_FALSE(post->LoggedIn());
    ASSERT_EQ(requestsOf("Login"), 1);

    qint64 restartedAfterMs = -1;
    // The fake clock moves in steps of five seconds and the client is ticked by hand, so no real
    // time is spent. The first tick that finds the connection dropped is recorded: 10000 and 15000
    // pass, 5000 is too early, 20000 too late, and -1 means it never happened.
    for (qint64 elapsed = 5000; elapsed <= 20000 && restartedAfterMs < 0; elapsed += 5000) {
        clock.advanceMs(5000);
        post->Client().TimerTick();
        if (!post->Connected())
            restartedAfterMs = elapsed;
    }
    EXPECT_GE(restartedAfterMs, 10000);
    EXPECT_LE(restartedAfterMs, 15000);
    ASSERT_TRUE(waitFor([&] { return requestsOf("Login") == 2; }));
    // The retry uses a new connection and does not repeat the login on the old one.
    EXPECT_EQ(server.acceptedConnections(), 2);
}

// ---- the access-client file ------------------------------------------------------------------------

class AccessClientFile : public ::testing::Test
{
protected:
    QString path(const QString &name = QStringLiteral("post.id")) const
    {
        return exeDir.filePath(QStringLiteral("cfg/Dorvant/") + name);
    }
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        // A file that cannot be opened reads as empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempExeDir exeDir;
    FakeClock clock;
};

TEST_F(AccessClientFile, ANewPostWritesTheDialectDefaults)
{
    TProtectionPost post(clock, VktpClientTimings{});
    EXPECT_EQ(post.ServerPort(), 4000);
    EXPECT_TRUE(post.MD5());
    EXPECT_EQ(post.Client().AuthMode, 1);
    ASSERT_TRUE(post.SaveToFile(path())); // creates cfg/Dorvant/

    const QByteArray bytes = read(path());
    const IniDocument ini = IniDocument::fromBytes(bytes);
    EXPECT_EQ(ini.sections(), QStringList({"Connection"}));
    EXPECT_EQ(ini.keys("Connection"),
              QStringList({"ServerHost", "ServerPort", "UserName", "Password", "MD5", "ControlPointID"}));
    // The "-" default tells a missing key from an empty value: ControlPointID below must be
    // present and empty.
    EXPECT_EQ(ini.readString("Connection", "ServerHost", "-"), "127.0.0.1");
    EXPECT_EQ(ini.readString("Connection", "ServerPort", "-"), "4000");
    EXPECT_EQ(ini.readString("Connection", "UserName", "-"), "root");
    EXPECT_EQ(ini.readString("Connection", "MD5", "-"), "1");
    EXPECT_EQ(ini.readString("Connection", "ControlPointID", "-"), "");
    const QString stored = ini.readString("Connection", "Password", "-");
    EXPECT_TRUE(CamPasswords::IsProtectedTitlesPassword(stored)) << stored.toStdString();
    // The raw bytes are searched as well, so the clear password may not appear anywhere else in
    // the file either.
    EXPECT_FALSE(bytes.contains("mulo"));
}

TEST_F(AccessClientFile, RoundTripKeepsEveryValueAndNeverThePasswordInTheClear)
{
    const QString password = QString::fromUtf8("Пароль: 1");
    TProtectionPost written(clock, VktpClientTimings{});
    written.SetServerHost("10.0.0.7");
    written.SetServerPort(4100);
    written.SetUserName(QString::fromUtf8("охрана"));
    written.SetPassword(password);
    written.SetMD5(false);
    written.SetControlPointID("12");
    ASSERT_TRUE(written.SaveToFile(path()));
    // The search uses the file's own encoding, one byte for each of these letters; the UTF-8 form
    // would never be found, even in a file that held the word.
    EXPECT_FALSE(read(path()).contains(QByteArray("\xCF\xE0\xF0\xEE\xEB\xFC"))); // "Пароль" in Windows-1251

    TProtectionPost loaded(clock, VktpClientTimings{});
    loaded.LoadFromFile(path());
    EXPECT_EQ(loaded.ServerHost(), "10.0.0.7");
    EXPECT_EQ(loaded.ServerPort(), 4100);
    EXPECT_EQ(loaded.UserName(), QString::fromUtf8("охрана"));
    EXPECT_EQ(loaded.Password(), password);
    // A new post starts with MD5 on, so an off value here can only have come from the file.
    EXPECT_FALSE(loaded.MD5());
    EXPECT_EQ(loaded.Client().AuthMode, 0);
    EXPECT_EQ(loaded.ControlPointID(), "12");
}

TEST_F(AccessClientFile, WriterKeepsWhatElseTheFileHolds)
{
    // The post never loads this file. Saving replaces the keys it knows, here ServerPort, and must
    // carry over the comment, the foreign key and the foreign section.
    exeDir.write("cfg/Dorvant/post.id", "; guard post at gate 2\r\n[Connection]\r\nNote=keep\r\nServerPort=1\r\n"
                                        "[Other]\r\nx=1\r\n");
    TProtectionPost post(clock, VktpClientTimings{});
    ASSERT_TRUE(post.SaveToFile(path()));
    const IniDocument ini = IniDocument::fromBytes(read(path()));
    EXPECT_EQ(ini.readString("Connection", "Note", "-"), "keep");
    EXPECT_EQ(ini.readString("Connection", "ServerPort", "-"), "4000");
    EXPECT_EQ(ini.readString("Other", "x", "-"), "1");
    EXPECT_TRUE(read(path()).startsWith("; guard post at gate 2"));
}

TEST_F(AccessClientFile, AMissingFileKeepsTheValues)
{
    TProtectionPost post(clock, VktpClientTimings{});
    post.SetServerPort(4321);
    post.SetControlPointID("3");
    post.LoadFromFile(path("missing.id"));
    // A folder under the file's name exists but cannot be read as a file, and counts as missing
    // too.
    QDir().mkpath(path("folder.id"));
    post.LoadFromFile(path("folder.id"));
    EXPECT_EQ(post.ServerPort(), 4321);
    EXPECT_EQ(post.ControlPointID(), "3");
    EXPECT_TRUE(post.MD5());
}

struct BadInputCase
{
    const char *name;
    QByteArray connection; // the lines of [Connection]
    // Three outcomes are possible: the file's port, the default 4000, or the 5000 held before the
    // load.
    int port;              // the post held 5000 before
    bool md5;
    QString controlPoint;
    QString password;
};

TEST_F(AccessClientFile, BadInputTable)
{
    // A missing key or a text that is no number gives the default, so "abc" turns 5000 into 4000.
    // A number outside the port range is ignored, so 0 and 70000 leave 5000. For MD5, 0 switches
    // it off, while 2 and "abc" mean on. A password counts as protected when the marker leads and
    // valid hex follows; otherwise it is taken as it stands. The control point loses its blanks
    // but keeps its leading zero.
    const BadInputCase cases[] = {
        {"Empty", "", 4000, true, "0", "mulo"},
        {"PortNoNumber", "ServerPort=abc", 4000, true, "0", "mulo"},
        {"PortZeroIgnored", "ServerPort=0", 5000, true, "0", "mulo"},
        {"PortTooLargeIgnored", "ServerPort=70000", 5000, true, "0", "mulo"},
        {"Md5Two", "MD5=2", 4000, true, "0", "mulo"},
        {"Md5NoNumber", "MD5=abc", 4000, true, "0", "mulo"},
        {"Md5Zero", "MD5=0", 4000, false, "0", "mulo"},
        {"ClearPassword", "Password=gate{hx}", 4000, true, "0", "gate{hx}"},
        {"MarkerWithOddHexIsClear", "Password={hx}ABC", 4000, true, "0", "{hx}ABC"},
        {"ProtectedPassword", "Password=" + CamPasswords::ProtectTitlesPassword("s3cret").toLatin1(), 4000, true,
         "0", "s3cret"},
        {"ControlPointKept", "ControlPointID= 05 ", 4000, true, "05", "mulo"},
    };
    for (const BadInputCase &c : cases) {
        exeDir.write("cfg/Dorvant/post.id", "[Connection]\r\n" + c.connection + "\r\n");
        TProtectionPost post(clock, VktpClientTimings{});
        // These values differ from the defaults on purpose, so that a row can tell a value that
        // was kept from one that was reset.
        post.SetServerPort(5000);
        post.SetMD5(false);
        post.SetPassword("old");
        post.LoadFromFile(path());
        EXPECT_EQ(post.ServerPort(), c.port) << c.name;
        EXPECT_EQ(post.MD5(), c.md5) << c.name;
        EXPECT_EQ(post.ControlPointID(), c.controlPoint) << c.name;
        EXPECT_EQ(post.Password(), c.password) << c.name;
        EXPECT_EQ(post.ServerHost(), "127.0.0.1") << c.name;
        EXPECT_EQ(post.UserName(), "root") << c.name;
    }
}

TEST_F(AccessClientFile, AFolderThatCannotBeMadeGivesFalse)
{
    // A plain file takes the folder's name, so the folder cannot be created, whatever the user's
    // rights.
    exeDir.write("cfg/Dorvant", "a file where the folder should be");
    TProtectionPost post(clock, VktpClientTimings{});
    EXPECT_FALSE(post.SaveToFile(path()));
    // The failed save must not remove or overwrite what stands in its way.
    EXPECT_EQ(read(exeDir.filePath("cfg/Dorvant")), "a file where the folder should be");
}

TEST_F(AccessClientFile, AFailingWriteGivesFalseAndLeavesThePreviousFileWhole)
{
    const QByteArray previous = IdFileText("4100", "0", "7");
    exeDir.write("cfg/Dorvant/post.id", previous);
    TProtectionPost post(clock, VktpClientTimings{});
    post.SetUserName(QString(400, QLatin1Char('u'))); // the new file outgrows the limit below

    // Files of this process may not grow beyond 64 bytes while the post writes (root ignores file
    // modes, not this limit); the write then fails with EFBIG instead of a signal.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards.
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked after the limit is restored, because the limit holds for the
    // whole process, including test output that goes to a file.
    const bool written = post.SaveToFile(path());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(read(path()), previous);
    // Hidden files are listed too, so a leftover temporary file would be noticed under any name.
    EXPECT_EQ(QDir(exeDir.filePath("cfg/Dorvant")).entryList(QDir::Files | QDir::Hidden),
              QStringList({"post.id"}));
}

} // namespace
