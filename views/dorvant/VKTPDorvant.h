#pragma once

#include "vktp/VKTPClient.h"

// The access-control dialect of VKTP: the server reports card reads and door changes at its control
// points and answers requests to open doors and to describe a card and its holder.
//
// What the owner (the guard post) gets through the client's notifications:
//   - OnEvent: a TCardEvent for "card" (AsExactClass<TCardEvent>), TDoorOpenedEvent / TDoorClosedEvent
//     for "door opened" / "door closed"; any other name is a plain TServerEvent;
//   - OnResponse: the classes of the response table below; "error" with a message no table names is a
//     TErrorResponse; any other unknown pair a plain TServerResponse.
// Message objects live only while the notification runs.

// Events.

class TDorvantServerEvent : public TServerEvent {};

class TCardEvent : public TDorvantServerEvent
{
public:
    QString Card;
    QString CardType;
    QString ReaderID;
    QString Access;
    void Parse(const QString &text, const Clock &clock) override;
};

class TDoorEvent : public TDorvantServerEvent
{
public:
    QString DoorID;
    void Parse(const QString &text, const Clock &clock) override;
};

class TDoorOpenedEvent : public TDoorEvent {};
class TDoorClosedEvent : public TDoorEvent {};

// Responses.

class TDorvantServerResponse : public TServerResponse {};

class TDoorResponse : public TDorvantServerResponse {};
class TOpenDoorResponse : public TDoorResponse {};
class TCloseDoorResponse : public TDoorResponse {};
class TBlockDoorResponse : public TDoorResponse {};
class TUnblockDoorResponse : public TDoorResponse {};
class TCloseAllResponse : public TDoorResponse {};
class TOpenAllResponse : public TDoorResponse {};
class TBlockAllResponse : public TDoorResponse {};
class TUnblockAllResponse : public TDoorResponse {};

class TCardResponse : public TDorvantServerResponse
{
public:
    QString CardNumber;
    void Parse(const QString &text, const Clock &clock) override;
};

class TGetCardInfoResponse : public TCardResponse
{
public:
    QString UserID;
    QString Name1;
    QString Name2;
    QString Name3;
    QString Firm;
    QString Department;
    QString Post;
    QString Document;
    QString DocumentNumber;
    QString ThePassTo;
    // The holder's picture: a JPEG file as hexadecimal text, two digits per byte.
    QString Photo;
    void Parse(const QString &text, const Clock &clock) override;
};

class TGetCardInfoErrorResponse : public TCardResponse {};

class TUnloadControllersResponse : public TServerResponse {};
class TLoadControllersResponse : public TServerResponse {};
class TReLoadControllersResponse : public TServerResponse {};

// The dialect's classes for a lower-cased event name, or for a lower-cased "Response" / "Message" pair
// that the base protocol did not recognise; nothing when the dialect does not know it either. The
// object is not parsed yet.
std::unique_ptr<TServerEvent> CreateDorvantEvent(const QString &name);
std::unique_ptr<TServerResponse> CreateDorvantResponse(const QString &response, const QString &message);

// The client of an access-control server. Its own requests go out through SendText like the base
// protocol's; an empty ActionID gets a fresh one.
class TDorvantClient : public TVKTPBaseClient
{
    Q_OBJECT

public:
    using TVKTPBaseClient::TVKTPBaseClient;

    void OpenDoor(const QString &doorId, const QString &actionId);
    void GetCardInfo(const QString &cardNumber, const QString &actionId);

protected:
    std::unique_ptr<TServerEvent> CreateEvent(const QString &name) override;
    std::unique_ptr<TServerResponse> CreateResponse(const QString &response, const QString &message) override;
};
