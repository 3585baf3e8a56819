/*
 * Checks the way from received message text to typed objects, and from values back to request
 * text. TAttributes splits a text into at most TColl::MaxEntries key and value pairs;
 * ParseResponse() and ParseEvent() pick a class by the Response, Message or Event value and fill
 * its fields. The recognition tests share a fixture with a fake clock, so receive times can be
 * compared exactly. The remaining tests cover the truth words, the MD5 and login secret helpers,
 * the ActionID and the request texts, which are plain functions that are handed the clock where an
 * ActionID may have to be made.
 */
#include "FakeClock.h"
#include "Printers.h"
#include "vktp/Md5.h"
#include "vktp/VKTPAttributes.h"
#include "vktp/VKTPClient.h"
#include "vktp/VKTPMessages.h"
#include "vktp/VKTPRequests.h"
#include "vktp/VKTPTitles.h"

#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <typeindex>

namespace {

// The odd 5 seconds and 42 milliseconds set this apart from the 10:00:00.000 that a default
// FakeClock gives in the ping test below, so a matching ReceivedAt shows that the time came from
// the clock the client was given.
const QDateTime clockStart(QDate(2024, 3, 11), QTime(10, 0, 5, 42));

// ---- pairs -----------------------------------------------------------------------------------------

struct PairCase
{
    // Also becomes the last part of the test's name, so it must be unique within its table and
    // hold just letters, digits and underscores, as GoogleTest demands.
    const char *name;
    QString text;
    QString key;
    QString expected; // empty: the key must be missing
};

// GoogleTest finds this by argument lookup and prints the name in place of a dump of the struct's
// bytes. It has to stay in the namespace of the struct.
void PrintTo(const PairCase &c, std::ostream *os) { *os << c.name; }

class AttributesTable : public ::testing::TestWithParam<PairCase> {};

// An empty expected value stands for a missing key, which works because a pair with a blank value
// is never stored: HasKey() and a non-empty GetValue() must agree in each case.
TEST_P(AttributesTable, GivesTheFirstNonEmptyValueOfAKey)
{
    const PairCase &c = GetParam();
    TAttributes attributes;
    attributes.SetText(c.text);
    EXPECT_EQ(attributes.Text(), c.text);
    EXPECT_EQ(attributes.HasKey(c.key), !c.expected.isEmpty());
    EXPECT_EQ(attributes.GetValue(c.key), c.expected);
    EXPECT_EQ(attributes.Values(c.key), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Vktp, AttributesTable,
    ::testing::Values(
        PairCase{"KeyCaseIgnored", "Event: Card", "EVENT", "Card"},
        PairCase{"ValueKeepsCase", "EVENT: card", "event", "card"},
        PairCase{"NoBlankAfterColon", "Key:Value", "Key", ""},
        PairCase{"NoKey", ": value", "", ""},
        PairCase{"EmptyValueDroppedLaterOneWins", "Key:   \r\nKey: second", "Key", "second"},
        PairCase{"FirstSpellingWins", "Key: first\r\nKEY: second", "KEY", "first"},
        PairCase{"ValueKeepsLaterSeparators", "Url: http://host: 8080", "url", "http://host: 8080"},
        PairCase{"BlanksAndControlsTrimmed", " \tKey\x01 : \t Value \x7f\x02", "Key", "Value \x7f"},
        PairCase{"TrailingLineBreak", "A: 1\r\nB: 2\r\n", "B", "2"},
        PairCase{"LoneLineFeedDoesNotSplit", "A: x\ny: z", "A", "x\ny: z"},
        PairCase{"LoneLineFeedKeyNotSeen", "A: x\ny: z", "y", ""},
        PairCase{"CyrillicValue", QString::fromUtf8("TitlesText: Проходная №2"), "titlestext",
                 QString::fromUtf8("Проходная №2")},
        PairCase{"BlankLinesBetween", "A: 1\r\n\r\n\r\nB: 2", "b", "2"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VktpAttributes, IntegerValues)
{
    TAttributes attributes;
    // Zero is the answer for a missing key, for a word and for a number that does not fit an int.
    // 99999999999 is past 2147483647 and gives 0, not the nearest int, so a caller can't tell
    // these cases from a real 0.
    attributes.SetText("ResponseCode: 17\r\nWord: abc\r\nNegative: -3\r\nBig: 99999999999");
    EXPECT_EQ(attributes.GetInteger("responsecode"), 17);
    EXPECT_EQ(attributes.GetInteger("Word"), 0);
    EXPECT_EQ(attributes.GetInteger("Negative"), -3);
    EXPECT_EQ(attributes.GetInteger("Big"), 0);
    EXPECT_EQ(attributes.GetInteger("Missing"), 0);
}

TEST(VktpAttributes, ClearForgetsTextAndPairs)
{
    TAttributes attributes;
    attributes.SetText("A: 1");
    attributes.Clear();
    EXPECT_TRUE(attributes.Text().isEmpty());
    EXPECT_FALSE(attributes.HasKey("A"));
    EXPECT_EQ(attributes.Pairs().Count(), 0);
}

TEST(VktpAttributes, PairsBeyondTheLimitAreIgnored)
{
    QString text;
    for (int i = 0; i < TColl::MaxEntries + 100; ++i)
        text += QStringLiteral("K%1: %1\r\n").arg(i);
    TAttributes attributes;
    attributes.SetText(text);
    EXPECT_EQ(attributes.Pairs().Count(), TColl::MaxEntries);
    EXPECT_EQ(attributes.GetValue(QStringLiteral("K%1").arg(TColl::MaxEntries - 1)),
              QString::number(TColl::MaxEntries - 1));
    EXPECT_FALSE(attributes.HasKey(QStringLiteral("K%1").arg(TColl::MaxEntries)));
}

TEST(VktpColl, GrowsInStepsUpToTheLimit)
{
    TColl coll;
    EXPECT_EQ(coll.Capacity(), 0);
    EXPECT_TRUE(coll.Add({"a", "1"}));
    EXPECT_EQ(coll.Capacity(), 64);
    // The loop adds 64 entries to the one already there. The first 64 fill the initial capacity,
    // and the 65th makes it grow by another 64 to 128.
    for (int i = 1; i < 65; ++i)
        coll.Add({"k", "v"});
    EXPECT_EQ(coll.Count(), 65);
    EXPECT_EQ(coll.Capacity(), 128);
    EXPECT_EQ(coll.Get(0)->Key, "a");
    EXPECT_EQ(coll.Get(-1), nullptr);
    EXPECT_EQ(coll.Get(65), nullptr);

    // The assertion also guards the loop: if Add() refused an entry early, Count() would stop
    // rising and the loop would not end.
    while (coll.Count() < TColl::MaxEntries)
        ASSERT_TRUE(coll.Add({"k", "v"}));
    EXPECT_EQ(coll.Capacity(), TColl::MaxEntries);
    EXPECT_FALSE(coll.Add({"over", "limit"}));
    EXPECT_EQ(coll.Count(), TColl::MaxEntries);

    coll.Clear();
    EXPECT_EQ(coll.Count(), 0);
    EXPECT_EQ(coll.Capacity(), 0);
}

// The refusals come first, while 10 entries sit in a capacity of 64. Shrinking to exactly the
// count is allowed. The next Add() then finds the collection full and grows it by 64 from where it
// stands, 10 + 64 = 74, without rounding to a multiple of 64.
TEST(VktpColl, SetCapacityRefusals)
{
    TColl coll;
    for (int i = 0; i < 10; ++i)
        coll.Add({"k", "v"});
    EXPECT_FALSE(coll.SetCapacity(9));                   // below the count
    EXPECT_FALSE(coll.SetCapacity(TColl::MaxEntries + 1)); // above the limit
    EXPECT_FALSE(coll.SetCapacity(coll.Capacity()));     // unchanged
    EXPECT_TRUE(coll.SetCapacity(10));
    EXPECT_EQ(coll.Capacity(), 10);
    EXPECT_TRUE(coll.Add({"k", "v"}));
    EXPECT_EQ(coll.Capacity(), 74);
}

// ---- recognising responses and events ---------------------------------------------------------------

class VktpRecognition : public ::testing::Test
{
protected:
    // Must stay above the clients: members are constructed in the order of declaration, and both
    // clients are built from this clock.
    FakeClock clock{clockStart};
    TVKTPBaseClient client{clock, VktpClientTimings{}};
    TVKTPTitlesClient titles{clock, VktpClientTimings{}};
};

struct ResponseCase
{
    const char *name;
    QString text;
    // A type_index can be stored in the case and compared with ==, which lets one table cover many
    // classes.
    std::type_index expected;
};

void PrintTo(const ResponseCase &c, std::ostream *os) { *os << c.name; }

// Takes WithParamInterface, not TestWithParam, because VktpRecognition already derives from
// ::testing::Test and a second Test base would make the fixture ambiguous.
class ResponseTable : public VktpRecognition, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(ResponseTable, TextGivesItsClass)
{
    const ResponseCase &c = GetParam();
    const std::unique_ptr<TServerResponse> response = client.ParseResponse(c.text);
    // Must stop the test here, since the next lines dereference the pointer. typeid on the
    // dereferenced object then gives the class actually created, not the declared TServerResponse.
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(std::type_index(typeid(*response)), c.expected) << typeid(*response).name();
    EXPECT_EQ(response->RawText, c.text);
    EXPECT_EQ(response->ReceivedAt, clockStart);
}

// A macro because a class name can't be passed as a function argument, and typeid needs it.
#define RESPONSE(name, text, cls) ResponseCase{name, text, std::type_index(typeid(cls))}

// Pong needs nothing but the Response value. For Success and Error the Message decides: Error with
// "Server busy" gives TServerBusyResponse, while Success with "Door opened" is unknown and falls
// back to the plain TServerResponse. The fallback also takes an unknown Response value, so a text
// that has the key still gives an object. Letter case and the order of the keys make no
// difference.
INSTANTIATE_TEST_SUITE_P(
    Vktp, ResponseTable,
    ::testing::Values(
        RESPONSE("Pong", "Response: Pong", TPongResponse),
        RESPONSE("PongAnyMessage", "Response: PONG\r\nMessage: whatever", TPongResponse),
        RESPONSE("Hello", "Response: Hello\r\nMD5: abc", THelloResponse),
        RESPONSE("AuthAccepted", "Response: Success\r\nMessage: Authentication Accepted", TAuthAcceptResponse),
        RESPONSE("CommandsList", "Response: success\r\nMessage: Server commands list", TListCommandsResponse),
        RESPONSE("ServerTime", "Response: Success\r\nMessage: Server time", TGetTimeResponse),
        RESPONSE("MessageSent", "Response: Success\r\nMessage: The message is sent", TSendMessageResponse),
        RESPONSE("EventMask", "Response: Success\r\nMessage: EventMask changed", TEventMaskResponse),
        RESPONSE("AccessDenied", "Response: Error\r\nMessage: Access denied", TAccessDeniedResponse),
        RESPONSE("ServerBusy", "Response: Error\r\nMessage: Server busy", TServerBusyResponse),
        RESPONSE("MissingAction", "Response: Error\r\nMessage: Missing action in request", TMissingActionResponse),
        RESPONSE("InvalidCommand", "Response: ERROR\r\nMessage: Invalid/unknown command", TInvalidCommandResponse),
        RESPONSE("AuthFailed", "Response: Error\r\nMessage: Authentication failed", TAuthFailedResponse),
        RESPONSE("AuthRequired", "Response: Error\r\nMessage: Authentication required", TAuthRequiredResponse),
        RESPONSE("UserNotFound", "Response: Error\r\nMessage: User not found", TUserNotFoundResponse),
        RESPONSE("NotAllowed", "Response: Error\r\nMessage: Not allowed", TNotAllowedResponse),
        RESPONSE("Goodbye", "Response: Goodbye\r\nMessage: bye", TLogOffResponse),
        RESPONSE("SuccessOtherMessage", "Response: Success\r\nMessage: Door opened", TServerResponse),
        RESPONSE("ErrorWithoutMessage", "Response: Error", TServerResponse),
        RESPONSE("UnknownResponse", "Response: Maybe", TServerResponse),
        RESPONSE("KeyOrderFree", "Message: Server busy\r\nResponse: Error", TServerBusyResponse)),
    [](const auto &info) { return std::string(info.param.name); });

// "Response:ok" has no blank after the colon and "Response: " has a blank value, so neither leaves
// a pair behind. Callers must therefore expect a null result.
TEST_F(VktpRecognition, TextsWithoutTheResponseKeyGiveNothing)
{
    for (const QString &text : {QStringLiteral("Response:ok"), QStringLiteral("Event: Titles"),
                               QStringLiteral(""), QStringLiteral("Response: \r\nMessage: x")})
        EXPECT_EQ(client.ParseResponse(text), nullptr) << text.toStdString();
}

TEST_F(VktpRecognition, ResponseFieldsAreRead)
{
    // This ActionID has 20 digits and is too large for a signed 64-bit integer, which is one
    // reason the field has to stay text. ResponseCode is a number and follows the integer rule of
    // the attributes: the "x" in the hello below reads as 0.
    const auto response = client.ParseResponse(
        "Response: Success\r\nMessage: EventMask changed\r\nActionID: 11032024100000000512\r\n"
        "ResponseCode: 17\r\nEventMask: off");
    const auto *mask = AsExactClass<TEventMaskResponse>(*response);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->Response, "Success");
    EXPECT_EQ(mask->Message, "EventMask changed");
    EXPECT_EQ(mask->ActionID, "11032024100000000512");
    EXPECT_EQ(mask->ResponseCode, 17);
    EXPECT_EQ(mask->EventMask, "off");
    EXPECT_EQ(mask->GetAttributeInt("responsecode"), 17);
    EXPECT_EQ(mask->GetAttributeText("eventmask"), "off");

    const auto hello = client.ParseResponse("Response: Hello\r\nMD5: 3f1c\r\nVersion: 2.1\r\nResponseCode: x");
    const auto *h = AsExactClass<THelloResponse>(*hello);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->MD5, "3f1c");
    EXPECT_EQ(h->Version, "2.1");
    EXPECT_EQ(h->ResponseCode, 0);
}

// The busy response inherits from THelloResponse, so a dynamic_cast to the hello class succeeds on
// it. Code that must tell the two apart has to use AsExactClass(), which compares the class itself
// and gives null for a base class.
TEST_F(VktpRecognition, ExactClassIsNotClassMembership)
{
    const auto busy = client.ParseResponse("Response: Error\r\nMessage: Server busy\r\nMD5: x");
    EXPECT_NE(dynamic_cast<const THelloResponse *>(busy.get()), nullptr);
    EXPECT_EQ(AsExactClass<THelloResponse>(*busy), nullptr);
    EXPECT_NE(AsExactClass<TServerBusyResponse>(*busy), nullptr);
}

// The signal is emitted inside ParseResponse(), before the caller gets the object. A failed login
// and another Success message leave it silent. Parsing alone does not change the login state, so
// LoggedIn() is still false right after the signal.
TEST_F(VktpRecognition, TheAcceptRaisesOnLoginWhileRecognised)
{
    QSignalSpy login(&client, &TVKTPBaseClient::OnLogin);
    client.ParseResponse("Response: Error\r\nMessage: Authentication failed");
    client.ParseResponse("Response: Success\r\nMessage: Server time");
    EXPECT_EQ(login.count(), 0);
    const auto accept = client.ParseResponse("Response: success\r\nMessage: authentication accepted");
    EXPECT_EQ(login.count(), 1);
    EXPECT_FALSE(client.LoggedIn());
    EXPECT_EQ(accept->ReceivedAt, clockStart);
}

// A dialect sees the lower-cased texts of what the base protocol does not know.
class DialectClient : public TVKTPBaseClient
{
public:
    using TVKTPBaseClient::TVKTPBaseClient;
    // Empty subclasses are enough, as the tests compare nothing but the class; the fields come
    // from the base classes.
    class DoorResponse : public TServerResponse {};
    class CardEvent : public TServerEvent {};
    // Records each hook call in order, so a test can also see which texts never reached a hook.
    QStringList asked;

protected:
    // Null means the dialect does not know the text either, and the client then makes a plain
    // TServerResponse. The comparisons use lower-case words because the values arrive lower-cased.
    std::unique_ptr<TServerResponse> CreateResponse(const QString &response, const QString &message) override
    {
        asked << response + "|" + message;
        if (response == "success" && message == "door opened")
            return std::make_unique<DoorResponse>();
        return nullptr;
    }
    // Same contract as CreateResponse(), but an event is chosen by its name alone.
    std::unique_ptr<TServerEvent> CreateEvent(const QString &name) override
    {
        asked << name;
        return name == "card" ? std::make_unique<CardEvent>() : nullptr;
    }
};

TEST_F(VktpRecognition, DialectHooksGetWhatTheBaseDoesNotKnow)
{
    DialectClient dialect(clock, VktpClientTimings{});
    const auto door = dialect.ParseResponse("Response: SUCCESS\r\nMessage: Door Opened\r\nActionID: 7");
    EXPECT_NE(AsExactClass<DialectClient::DoorResponse>(*door), nullptr);
    EXPECT_EQ(door->ActionID, "7"); // parsed after the hook made it
    const auto other = dialect.ParseResponse("Response: Weird\r\nMessage: Thing");
    EXPECT_NE(AsExactClass<TServerResponse>(*other), nullptr);
    dialect.ParseResponse("Response: Pong");
    const auto card = dialect.ParseEvent("Event: CARD\r\nPrivilege: all");
    EXPECT_NE(AsExactClass<DialectClient::CardEvent>(*card), nullptr);
    EXPECT_EQ(card->Privilege, "all");
    dialect.ParseEvent("Event: Shutdown");
    // "SUCCESS" and "Door Opened" were handed over in lower case. Pong and Shutdown are missing
    // from the list because the base client recognises them itself and does not ask the dialect.
    EXPECT_EQ(dialect.asked, QStringList({"success|door opened", "weird|thing", "card"}));
}

struct EventCase
{
    const char *name;
    QString text;
    std::type_index expected;
};

void PrintTo(const EventCase &c, std::ostream *os) { *os << c.name; }

class EventTable : public VktpRecognition, public ::testing::WithParamInterface<EventCase> {};

TEST_P(EventTable, TextGivesItsClass)
{
    const EventCase &c = GetParam();
    // Goes through the titles client, which has to know the base events as well as its own two.
    const auto event = titles.ParseEvent(c.text);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(std::type_index(typeid(*event)), c.expected) << typeid(*event).name();
    EXPECT_EQ(event->RawText, c.text);
    EXPECT_EQ(event->ReceivedAt, clockStart);
}

#define EVENT(name, text, cls) EventCase{name, text, std::type_index(typeid(cls))}

// The whole event name must match: "title" is not taken for "titles" and gives the plain
// TServerEvent, like the unknown "Card". As with responses, the letter case of key and name is
// ignored.
INSTANTIATE_TEST_SUITE_P(
    Vktp, EventTable,
    ::testing::Values(
        EVENT("Shutdown", "Event: Shutdown", TShutdownEvent),
        EVENT("Login", "Event: LOGIN\r\nUsername: ivan", TLoginEvent),
        EVENT("Logoff", "event: logoff", TLogOffEvent),
        EVENT("Message", "Event: Message", TMessageEvent),
        EVENT("Titles", "Event: Titles\r\nTitlesChannelID: 3", TVKTPTitlesEvent),
        EVENT("TitlesUpperCase", "EVENT: TITLES", TVKTPTitlesEvent),
        EVENT("TitlesClear", "Event: TITLESCLEAR\r\nTitlesChannelID: 3", TVKTPTitlesClearEvent),
        EVENT("TitleIsNoTitles", "Event: title\r\nTitlesText: x", TServerEvent),
        EVENT("Unknown", "Event: Card", TServerEvent)),
    [](const auto &info) { return std::string(info.param.name); });

// The titles events belong to TVKTPTitlesClient; the base client still returns an object for them,
// but one of the plain class.
TEST_F(VktpRecognition, BaseClientKnowsNoTitles)
{
    const auto event = client.ParseEvent("Event: Titles\r\nTitlesText: x");
    EXPECT_NE(AsExactClass<TServerEvent>(*event), nullptr);
}

TEST_F(VktpRecognition, TextsWithoutTheEventKeyGiveNothing)
{
    EXPECT_EQ(client.ParseEvent("Event:Titles"), nullptr);
    EXPECT_EQ(client.ParseEvent("Response: Pong"), nullptr);
}

TEST_F(VktpRecognition, EventFieldsAreRead)
{
    // The value "hi: there" contains a separator itself and must come through whole, since only
    // the first one in a line splits it.
    const auto message = client.ParseEvent(
        "Event: Message\r\nPrivilege: user\r\nFromUser: guard\r\nToUser: root\r\nMessageText: hi: there");
    const auto *m = AsExactClass<TMessageEvent>(*message);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Privilege, "user");
    EXPECT_EQ(m->FromUser, "guard");
    EXPECT_EQ(m->ToUser, "root");
    EXPECT_EQ(m->MessageText, "hi: there");

    const auto logoff = client.ParseEvent("Event: Logoff\r\nUsername: ivan");
    EXPECT_EQ(AsExactClass<TLogOffEvent>(*logoff)->Username, "ivan");
}

TEST_F(VktpRecognition, LoginEventAuthUsesTheTruthWords)
{
    // The fourth case adds no Auth line at all. It reads as false, just as a blank value and the
    // word "no" do.
    const struct { const char *auth; bool expected; } cases[] = {
        {"Auth: Enabled", true}, {"Auth: no", false}, {"Auth: ", false}, {"", false}, {"Auth: 1", true}};
    for (const auto &c : cases) {
        const auto event = client.ParseEvent(QStringLiteral("Event: Login\r\nUsername: ivan\r\n") + c.auth);
        const auto *login = AsExactClass<TLoginEvent>(*event);
        ASSERT_NE(login, nullptr);
        EXPECT_EQ(login->Auth, c.expected) << c.auth;
        EXPECT_EQ(login->Username, "ivan");
    }
}

// A missing or non-numeric channel reads as 0, and the event is still recognised. Blanks around
// the text are trimmed, those inside it are kept, and of two TitlesText lines the first counts. A
// blank TitlesText gives an empty line of text, not a null event.
TEST_F(VktpRecognition, TitlesEventFields)
{
    const struct {
        QString text;
        int channel;
        QString line;
    } cases[] = {
        {"Event: Titles\r\nTitlesChannelID: 12\r\nTitlesText:  Касса 3  ", 12, QString::fromUtf8("Касса 3")},
        {"Event: Titles\r\nTitlesText: no channel", 0, "no channel"},
        {"Event: Titles\r\nTitlesChannelID: two\r\nTitlesText: x", 0, "x"},
        {"Event: Titles\r\nTitlesChannelID: 1\r\nTitlesText: first\r\nTitlesText: second", 1, "first"},
        {"Event: Titles\r\nTitlesChannelID: 1\r\nTitlesText: ", 1, ""},
    };
    for (const auto &c : cases) {
        const auto event = titles.ParseEvent(c.text);
        const auto *line = AsExactClass<TVKTPTitlesEvent>(*event);
        ASSERT_NE(line, nullptr) << c.text.toStdString();
        EXPECT_EQ(line->TitlesChannelID, c.channel) << c.text.toStdString();
        EXPECT_EQ(line->TitlesText, c.line) << c.text.toStdString();
    }
    const auto clear = titles.ParseEvent("Event: TitlesClear\r\nTitlesChannelID: 5");
    ASSERT_NE(AsExactClass<TVKTPTitlesClearEvent>(*clear), nullptr);
    EXPECT_EQ(AsExactClass<TVKTPTitlesClearEvent>(*clear)->TitlesChannelID, 5);
}

// ---- truth words, MD5, secret, ActionID and requests --------------------------------------------------

TEST(VktpTruthWords, Table)
{
    for (const char *word : {"yes", "TRUE", "y", "T", "1", "On", "enabled", "Enable", "EN"})
        EXPECT_TRUE(IsTrueWord(word)) << word;
    for (const char *word : {"", "no", "false", "0", "off", "yes ", "enabl", "2", "да"})
        EXPECT_FALSE(IsTrueWord(QString::fromUtf8(word))) << word;
}

TEST(VktpMd5, KnownDigests)
{
    // MD5String() gives the 16 raw bytes and MD5ToHex() turns them into 32 lower-case digits. The
    // hex step accepts other lengths too and keeps leading zeros, as 00ff0a at the end shows.
    EXPECT_EQ(MD5ToHex(MD5String("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5ToHex(MD5String("abc")), "900150983cd24fb0d6963f7d28e17f72");
    // The digest is taken over the Windows-1251 bytes, as the text travels.
    EXPECT_EQ(MD5ToHex(MD5String(QString::fromUtf8("пароль"))), "749789e4982b0c563f6729aac100a614");
    EXPECT_EQ(MD5String("abc").size(), 16);
    EXPECT_EQ(MD5ToHex(QByteArray::fromHex("00ff0a")), "00ff0a");
}

// Mode 0 gives the password unchanged, whatever the challenge. Modes 1 and 2 give the same digest
// of challenge and password when there is a challenge. They differ without one: mode 1 still gives
// a digest, mode 2 falls back to the plain password.
TEST(VktpSecret, EachAuthMode)
{
    const QString cyrillic = QString::fromUtf8("пароль");
    const struct {
        int mode;
        QString challenge;
        QString password;
        QString secret;
    } cases[] = {
        {0, "3f1c2ab0", "mulo", "mulo"},
        {0, "", cyrillic, cyrillic},
        {1, "3f1c2ab0", "mulo", "71e1bedde2f286a0eac8b4f2084479d1"},
        {1, "3f1c2ab0", cyrillic, "d64ac0cdd3b0a7c02bae8036715d9879"},
        {1, "", "mulo", "e24106b375a4196c02e8cb7f9de4fa2c"},
        {2, "3f1c2ab0", "mulo", "71e1bedde2f286a0eac8b4f2084479d1"},
        {2, "3f1c2ab0", cyrillic, "d64ac0cdd3b0a7c02bae8036715d9879"},
        {2, "", "mulo", "mulo"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(VktpLoginSecret(c.mode, c.challenge, c.password), c.secret)
            << "mode " << c.mode << " challenge " << c.challenge.toStdString();
}

TEST(VktpActionId, ShapeIsDateTimeThenRandomTail)
{
    FakeClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 5, 7, 8)));
    // The fixed part is day, month, year, hour, minute, second and milliseconds, each padded with
    // zeros: 01 03 2024 09 05 07 008. The tail is a number without leading zeros. The pattern
    // alone would let it reach 9999, so the check below narrows it to 1023. With 17 fixed digits
    // and a tail of 1 to 4, the length is 18 to 21.
    const QRegularExpression shape(QStringLiteral("^01032024090507008(0|[1-9][0-9]{0,3})$"));
    QSet<QString> seen;
    for (int i = 0; i < 300; ++i) {
        const QString id = VktpActionID(clock);
        const auto match = shape.match(id);
        ASSERT_TRUE(match.hasMatch()) << id.toStdString();
        EXPECT_LE(match.captured(1).toInt(), 1023);
        EXPECT_GE(id.size(), 18);
        EXPECT_LE(id.size(), 21);
        seen.insert(id);
    }
    EXPECT_GT(seen.size(), 1); // the tail is random
}

// A given ActionID is used as it stands, and an empty one is replaced by a new one from the clock,
// here 11 03 2024 10 00 00 000 plus the random tail. Each request ends with an empty line, which
// marks the end of the message.
TEST(VktpRequests, LoginLogoffPingTexts)
{
    FakeClock clock;
    EXPECT_EQ(VktpLoginRequest("42", "root", "secret", "on", clock),
              "Action: Login\r\nActionID: 42\r\nUsername: root\r\nSecret: secret\r\nEventMask: on\r\n\r\n");
    EXPECT_EQ(VktpLogoffRequest("43", clock), "Action: Logoff\r\nActionID: 43\r\n\r\n");
    EXPECT_EQ(VktpPingRequest("44", clock), "Action: Ping\r\nActionID: 44\r\n\r\n");

    const QString ping = VktpPingRequest("", clock);
    EXPECT_TRUE(QRegularExpression("^Action: Ping\r\nActionID: 11032024100000000\\d{1,4}\r\n\r\n$")
                    .match(ping).hasMatch()) << ping.toStdString();

    // The line is appended to the caller's text without the closing empty line, so more lines can
    // follow.
    QString message = "Action: X\r\n";
    VktpAddActionID(message, "7", clock);
    EXPECT_EQ(message, "Action: X\r\nActionID: 7\r\n");
}

// CR and LF are removed from a value, not replaced by a blank, so "a", CR LF, "b" becomes "ab".
// Otherwise one value could start a line of its own, and the double break in the event mask would
// end the message early.
TEST(VktpRequests, LineBreaksInValuesCannotAddLines)
{
    FakeClock clock;
    const QString login = VktpLoginRequest("1\r\nAction: Logoff", "root\r\nAction: Shutdown",
                                           "pa\nss\rword", "on\r\n\r\nEvent: x", clock);
    EXPECT_EQ(login, "Action: Login\r\nActionID: 1Action: Logoff\r\nUsername: rootAction: Shutdown\r\n"
                     "Secret: password\r\nEventMask: onEvent: x\r\n\r\n");
    EXPECT_EQ(VktpRequestLine("Key", "a\r\nb"), "Key: ab\r\n");
}

} // namespace
