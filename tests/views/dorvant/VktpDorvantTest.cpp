/*
 * Checks how the client turns protocol text into typed events and responses, and how its requests
 * look as bytes. Incoming text goes through ParseEvent() or ParseResponse(), which try the base
 * protocol's names, then the dialect's hooks, and fall back to a plain base class. Outgoing
 * requests are read from SendQueue(), where they pile up because no test connects. The clock is a
 * fake one that stands still, so times can be compared exactly.
 */
#include "dorvant/VKTPDorvant.h"
#include "FakeClock.h"
#include "Printers.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <typeindex>

namespace {

class DorvantFactory : public ::testing::Test
{
protected:
    // Declared before the client, which is built with it and must be destroyed first.
    FakeClock clock;
    TDorvantClient client{clock, VktpClientTimings{}};
};

struct EventRow
{
    const char *name;
    // Wraps a typeid so that it can be stored in a table row and compared.
    std::type_index type;
};

TEST_F(DorvantFactory, EveryEventNameGivesItsExactClass)
{
    // Case does not matter, but the whole name must match: "door" and "cards" resemble known names
    // and still give the plain base.
    const EventRow rows[] = {
        {"card", typeid(TCardEvent)},
        {"CARD", typeid(TCardEvent)},
        {"door opened", typeid(TDoorOpenedEvent)},
        {"Door Closed", typeid(TDoorClosedEvent)},
        {"door", typeid(TServerEvent)},       // no class of its own: the plain base
        {"cards", typeid(TServerEvent)},
        {"login", typeid(TLoginEvent)},       // the base protocol's own names come first
    };
    for (const EventRow &row : rows) {
        const auto event = client.ParseEvent(QStringLiteral("Event: %1").arg(QLatin1String(row.name)));
        ASSERT_TRUE(event) << row.name;
        // typeid of the object gives its real class. A dynamic_cast would also accept a derived
        // class and hide a wrong choice.
        EXPECT_EQ(std::type_index(typeid(*event)), row.type) << row.name;
    }
    // The hook returns null for a name it does not know; the fallback to TServerEvent is made by
    // ParseEvent().
    EXPECT_FALSE(CreateDorvantEvent(QStringLiteral("door")));
    EXPECT_FALSE(CreateDorvantEvent(QStringLiteral("Card"))) << "the hook is asked with lower-cased names";
}

struct ResponseRow
{
    const char *response;
    const char *message;
    std::type_index type;
};

TEST_F(DorvantFactory, EveryResponsePairGivesItsExactClass)
{
    // The class depends on both texts together: "card not found" is a class of its own under
    // "error" but plain TServerResponse under "success". An unknown message under "error" still
    // gives TErrorResponse, while an unknown response word gives the plain base whatever the
    // message.
    const ResponseRow rows[] = {
        {"Success", "Door opened", typeid(TOpenDoorResponse)},
        {"success", "door closed", typeid(TCloseDoorResponse)},
        {"success", "door blocked", typeid(TBlockDoorResponse)},
        {"success", "door unblocked", typeid(TUnblockDoorResponse)},
        {"success", "all doors closed", typeid(TCloseAllResponse)},
        {"success", "all doors opened", typeid(TOpenAllResponse)},
        {"success", "all doors blocked", typeid(TBlockAllResponse)},
        {"success", "all doors unblocked", typeid(TUnblockAllResponse)},
        {"SUCCESS", "Card Information", typeid(TGetCardInfoResponse)},
        {"success", "controllers unloaded", typeid(TUnloadControllersResponse)},
        {"success", "controllers loaded", typeid(TLoadControllersResponse)},
        {"success", "controllers reloaded", typeid(TReLoadControllersResponse)},
        {"Error", "Card not found", typeid(TGetCardInfoErrorResponse)},
        {"error", "door jammed", typeid(TErrorResponse)},
        {"error", "", typeid(TErrorResponse)},
        {"error", "authentication failed", typeid(TAuthFailedResponse)}, // the base table first
        {"success", "authentication accepted", typeid(TAuthAcceptResponse)},
        {"success", "door", typeid(TServerResponse)},
        {"success", "card not found", typeid(TServerResponse)},
        {"failure", "card information", typeid(TServerResponse)},
    };
    for (const ResponseRow &row : rows) {
        QString text = QStringLiteral("Response: %1").arg(QLatin1String(row.response));
        // An empty message stands for a response with no Message line at all, not for one with an
        // empty value.
        if (*row.message)
            text += QStringLiteral("\r\nMessage: %1").arg(QLatin1String(row.message));
        const auto response = client.ParseResponse(text);
        ASSERT_TRUE(response) << row.response << " / " << row.message;
        EXPECT_EQ(std::type_index(typeid(*response)), row.type) << row.response << " / " << row.message;
    }
    // The hook alone: nothing for what the dialect does not know.
    EXPECT_FALSE(CreateDorvantResponse(QStringLiteral("success"), QStringLiteral("door")));
    EXPECT_FALSE(CreateDorvantResponse(QStringLiteral("goodbye"), QString()));
}

TEST_F(DorvantFactory, EachClassParsesItsKeysAfterItsBase)
{
    // The blanks around the reader number are there to be trimmed, while the zeros of "00123" must
    // survive, since card numbers are text.
    const auto card = client.ParseEvent(QStringLiteral(
        "Event: Card\r\nPrivilege: access\r\nCard: 00123\r\nCardType: EM\r\nReaderID:  5 \r\nAccess: Allowed"));
    // Gives null unless the object is exactly this class, so the check below has to come before
    // the fields are read.
    const TCardEvent *cardEvent = AsExactClass<TCardEvent>(*card);
    ASSERT_TRUE(cardEvent);
    EXPECT_EQ(cardEvent->Privilege, "access");
    EXPECT_EQ(cardEvent->Card, "00123");
    EXPECT_EQ(cardEvent->CardType, "EM");
    EXPECT_EQ(cardEvent->ReaderID, "5");
    EXPECT_EQ(cardEvent->Access, "Allowed");

    const auto door = client.ParseEvent(QStringLiteral("Event: door opened\r\nDoorID: 7"));
    const TDoorOpenedEvent *doorEvent = AsExactClass<TDoorOpenedEvent>(*door);
    ASSERT_TRUE(doorEvent);
    EXPECT_EQ(doorEvent->DoorID, "7");
    // Equality is possible because the fake clock has not moved since the event was parsed.
    EXPECT_EQ(doorEvent->ReceivedAt, clock.now());

    const auto info = client.ParseResponse(QString::fromUtf8(
        "Response: Success\r\nMessage: Card information\r\nActionID: 42\r\nResponseCode: 3\r\nCardNumber: 1001\r\n"
        "UserID: 17\r\nName1: Иванов\r\nName2: Пётр\r\nName3: Сергеевич\r\nFirm: ООО Ромашка\r\n"
        "Department: Склад\r\nPost: Кладовщик\r\nDocument: Паспорт\r\nDocumentNumber: 4500 123456\r\n"
        "ThePassTo: 31.12.2030\r\nPhoto: FFD8"));
    const TGetCardInfoResponse *infoResponse = AsExactClass<TGetCardInfoResponse>(*info);
    ASSERT_TRUE(infoResponse);
    EXPECT_EQ(infoResponse->ActionID, "42");
    // The one field here that is converted to a number; the others stay text, even those made of
    // digits.
    EXPECT_EQ(infoResponse->ResponseCode, 3);
    EXPECT_EQ(infoResponse->CardNumber, "1001");
    EXPECT_EQ(infoResponse->UserID, "17");
    EXPECT_EQ(infoResponse->Name1, QString::fromUtf8("Иванов"));
    EXPECT_EQ(infoResponse->Name2, QString::fromUtf8("Пётр"));
    EXPECT_EQ(infoResponse->Name3, QString::fromUtf8("Сергеевич"));
    EXPECT_EQ(infoResponse->Firm, QString::fromUtf8("ООО Ромашка"));
    EXPECT_EQ(infoResponse->Department, QString::fromUtf8("Склад"));
    EXPECT_EQ(infoResponse->Post, QString::fromUtf8("Кладовщик"));
    EXPECT_EQ(infoResponse->Document, QString::fromUtf8("Паспорт"));
    EXPECT_EQ(infoResponse->DocumentNumber, "4500 123456");
    EXPECT_EQ(infoResponse->ThePassTo, "31.12.2030");
    EXPECT_EQ(infoResponse->Photo, "FFD8");

    const auto notFound = client.ParseResponse(
        QStringLiteral("Response: Error\r\nMessage: Card not found\r\nActionID: 43\r\nCardNumber: 9"));
    const TGetCardInfoErrorResponse *notFoundResponse = AsExactClass<TGetCardInfoErrorResponse>(*notFound);
    ASSERT_TRUE(notFoundResponse);
    EXPECT_EQ(notFoundResponse->CardNumber, "9");
    // The text keeps the case it was sent in, although the class is chosen without regard to case.
    EXPECT_EQ(notFoundResponse->Message, "Card not found");
    EXPECT_EQ(notFoundResponse->ActionID, "43");
}

// ---- requests --------------------------------------------------------------------------------------

TEST_F(DorvantFactory, RequestsCarryTheirLinesAndActionID)
{
    // Without a connection the text waits in the send queue, byte for byte as it will go out.
    client.OpenDoor(QStringLiteral("5"), QStringLiteral("777"));
    // The empty line at the end closes the request, and ActionID is the last line before it.
    EXPECT_EQ(client.SendQueue(), QByteArray("Action: OpenDoor\r\nDoorID: 5\r\nActionID: 777\r\n\r\n"));

    // The queue only grows here, so the second request is whatever follows the first one's length.
    const QByteArray before = client.SendQueue();
    // The first letter is Cyrillic and goes out as the single byte C0 of Windows-1251, not as two
    // bytes of UTF-8.
    client.GetCardInfo(QString::fromUtf8("А-17"), QStringLiteral("778"));
    EXPECT_EQ(client.SendQueue().mid(before.size()),
              QByteArray("Action: GetCardInfo\r\nCardNumber: \xC0-17\r\nActionID: 778\r\n\r\n"));
}

TEST_F(DorvantFactory, AnEmptyActionIDGetsAFreshOne)
{
    client.GetCardInfo(QStringLiteral("1001"), QString());
    const QString text = QString::fromLatin1(client.SendQueue());
    // The long run of digits is fixed because the clock stands still; just the last one to four
    // digits are left open.
    const QRegularExpression shape(
        QStringLiteral("^Action: GetCardInfo\r\nCardNumber: 1001\r\nActionID: 11032024100000000\\d{1,4}\r\n\r\n$"));
    EXPECT_TRUE(shape.match(text).hasMatch()) << text.toStdString();
}

TEST_F(DorvantFactory, AValueWithLineBreaksCannotAddALine)
{
    client.OpenDoor(QStringLiteral("5\r\nAction: OpenAll\r\n"), QStringLiteral("1"));
    client.GetCardInfo(QStringLiteral("1\nDoorID: 9\r"), QStringLiteral("2\r\nX: y"));
    // Carriage returns and line feeds are taken out of each value, the ActionID included, and the
    // rest is joined: "5", break, "Action: OpenAll" becomes "5Action: OpenAll" on one line. If the
    // breaks stayed, the first value would add a second Action line, and its final break would end
    // the request before its ActionID.
    EXPECT_EQ(client.SendQueue(), QByteArray("Action: OpenDoor\r\nDoorID: 5Action: OpenAll\r\nActionID: 1\r\n\r\n"
                                             "Action: GetCardInfo\r\nCardNumber: 1DoorID: 9\r\nActionID: 2X: y\r\n\r\n"));
}

} // namespace
