/*
 * Turns messages of the access-control dialect into typed objects and sends two requests of its
 * own. The free Create functions choose a class by the event name or by the response and message
 * texts and return an object that is still empty; its Parse later runs the inherited parsing and
 * copies the attributes it needs into fields. TDorvantClient hooks these functions into the base
 * client through its two factory overrides, and its requests are built as text and leave through
 * SendText.
 */
#include "dorvant/VKTPDorvant.h"

#include "vktp/VKTPRequests.h"

#include <array>

void TCardEvent::Parse(const QString &text, const Clock &clock)
{
    // The inherited parse has to come first, because the lines below read their values from
    // Attributes.
    TDorvantServerEvent::Parse(text, clock);
    Card = Attributes.GetValue(QStringLiteral("Card"));
    CardType = Attributes.GetValue(QStringLiteral("CardType"));
    ReaderID = Attributes.GetValue(QStringLiteral("ReaderID"));
    Access = Attributes.GetValue(QStringLiteral("Access"));
}

// Opened and closed events both inherit this parse and add nothing to it, so only the object's
// class tells them apart.
void TDoorEvent::Parse(const QString &text, const Clock &clock)
{
    TDorvantServerEvent::Parse(text, clock);
    DoorID = Attributes.GetValue(QStringLiteral("DoorID"));
}

void TCardResponse::Parse(const QString &text, const Clock &clock)
{
    TDorvantServerResponse::Parse(text, clock);
    CardNumber = Attributes.GetValue(QStringLiteral("CardNumber"));
}

void TGetCardInfoResponse::Parse(const QString &text, const Clock &clock)
{
    // Goes through TCardResponse, not straight to its base, because that level fills CardNumber.
    TCardResponse::Parse(text, clock);
    UserID = Attributes.GetValue(QStringLiteral("UserID"));
    Name1 = Attributes.GetValue(QStringLiteral("Name1"));
    Name2 = Attributes.GetValue(QStringLiteral("Name2"));
    Name3 = Attributes.GetValue(QStringLiteral("Name3"));
    Firm = Attributes.GetValue(QStringLiteral("Firm"));
    Department = Attributes.GetValue(QStringLiteral("Department"));
    Post = Attributes.GetValue(QStringLiteral("Post"));
    Document = Attributes.GetValue(QStringLiteral("Document"));
    DocumentNumber = Attributes.GetValue(QStringLiteral("DocumentNumber"));
    ThePassTo = Attributes.GetValue(QStringLiteral("ThePassTo"));
    // The picture stays hexadecimal text here; nothing is decoded while parsing.
    Photo = Attributes.GetValue(QStringLiteral("Photo"));
}

namespace {

// Gives each response class a creator of the same signature, so that the table can hold plain
// function pointers.
template <class T>
std::unique_ptr<TServerResponse> make()
{
    return std::make_unique<T>();
}

struct SuccessRow
{
    const char16_t *message;
    std::unique_ptr<TServerResponse> (*create)();
};

// The texts are compared exactly with a lower-cased message, so a new row must be in lower case,
// and the count has to grow with it. A count larger than the number of rows would leave a row of
// null pointers, which an empty message would match.
const std::array<SuccessRow, 12> successRows{{
    {u"door opened", &make<TOpenDoorResponse>},
    {u"door closed", &make<TCloseDoorResponse>},
    {u"door blocked", &make<TBlockDoorResponse>},
    {u"door unblocked", &make<TUnblockDoorResponse>},
    {u"all doors closed", &make<TCloseAllResponse>},
    {u"all doors opened", &make<TOpenAllResponse>},
    {u"all doors blocked", &make<TBlockAllResponse>},
    {u"all doors unblocked", &make<TUnblockAllResponse>},
    {u"card information", &make<TGetCardInfoResponse>},
    {u"controllers unloaded", &make<TUnloadControllersResponse>},
    {u"controllers loaded", &make<TLoadControllersResponse>},
    {u"controllers reloaded", &make<TReLoadControllersResponse>},
}};

QString request(const QString &action, const QString &key, const QString &value, const QString &actionId,
                const TVKTPBaseClient &client)
{
    // The order is the action line, the key line, the ActionID and a closing line break. A further
    // attribute has to go in before that break.
    QString text = VktpRequestLine(QStringLiteral("Action"), action);
    text += VktpRequestLine(key, value);
    client.AddActionID(text, actionId);
    return text + QStringLiteral("\r\n");
}

} // namespace

std::unique_ptr<TServerEvent> CreateDorvantEvent(const QString &name)
{
    if (name == u"card")
        return std::make_unique<TCardEvent>();
    if (name == u"door opened")
        return std::make_unique<TDoorOpenedEvent>();
    if (name == u"door closed")
        return std::make_unique<TDoorClosedEvent>();
    return nullptr;
}

std::unique_ptr<TServerResponse> CreateDorvantResponse(const QString &response, const QString &message)
{
    if (response == u"success") {
        for (const SuccessRow &row : successRows) {
            if (message == QStringView(row.message))
                return row.create();
        }
        return nullptr;
    }
    if (response == u"error") {
        // This error has its own class, which inherits the card parse and so carries CardNumber.
        // Any other error text still gives a TErrorResponse, whereas a success text outside the
        // table gives null.
        if (message == u"card not found")
            return std::make_unique<TGetCardInfoErrorResponse>();
        return std::make_unique<TErrorResponse>();
    }
    return nullptr;
}

void TDorvantClient::OpenDoor(const QString &doorId, const QString &actionId)
{
    SendText(request(QStringLiteral("OpenDoor"), QStringLiteral("DoorID"), doorId, actionId, *this));
}

void TDorvantClient::GetCardInfo(const QString &cardNumber, const QString &actionId)
{
    SendText(request(QStringLiteral("GetCardInfo"), QStringLiteral("CardNumber"), cardNumber, actionId, *this));
}

std::unique_ptr<TServerEvent> TDorvantClient::CreateEvent(const QString &name)
{
    return CreateDorvantEvent(name);
}

std::unique_ptr<TServerResponse> TDorvantClient::CreateResponse(const QString &response, const QString &message)
{
    return CreateDorvantResponse(response, message);
}
