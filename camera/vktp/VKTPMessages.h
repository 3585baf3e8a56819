#pragma once

#include "vktp/VKTPAttributes.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <typeinfo>

class Clock;

// The messages a VKTP server sends: responses to the client's requests and events it pushes on its own.
// A message object belongs to the client that parsed it and lives only while the client's notification
// for it runs; receivers copy what they need.

class TReplica
{
public:
    virtual ~TReplica() = default;

    TAttributes Attributes;

    QString GetAttribute(const QString &key) const { return Attributes.GetValue(key); }
    QString GetAttributeText(const QString &key) const { return Attributes.GetValue(key); }
    int GetAttributeInt(const QString &key) const { return Attributes.GetInteger(key); }
};

// Dialects recognise a few message classes by their exact class, not by class membership: a
// TServerBusyResponse is a THelloResponse but must not start a login. Returns the message as T only when
// its class is exactly T.
template <class T>
const T *AsExactClass(const TReplica &message)
{
    return typeid(message) == typeid(T) ? static_cast<const T *>(&message) : nullptr;
}

class TServerResponse : public TReplica
{
public:
    QDateTime ReceivedAt;
    QString Response;
    QString Message;
    QString ActionID;
    QString RawText;
    int ResponseCode = 0;

    // Fills the object from one message text; overrides call the inherited Parse first.
    virtual void Parse(const QString &text, const Clock &clock);
};

class TServerEvent : public TReplica
{
public:
    QDateTime ReceivedAt;
    QString Privilege;
    QString RawText;

    virtual void Parse(const QString &text, const Clock &clock);
};

// Responses of the base protocol.

class TPongResponse : public TServerResponse {};

class THelloResponse : public TServerResponse
{
public:
    QString MD5; // the login challenge; empty when the server sends none
    QString Version;
    void Parse(const QString &text, const Clock &clock) override;
};

class TServerBusyResponse : public THelloResponse {};
class TAccessDeniedResponse : public THelloResponse {};

class TAuthResponse : public TServerResponse {};
class TAuthAcceptResponse : public TAuthResponse {};
class TAuthFailedResponse : public TAuthResponse {};
class TAuthRequiredResponse : public TAuthResponse {};
class TLogOffResponse : public TAuthResponse {};

class TListCommandsResponse : public TServerResponse {};
class TGetTimeResponse : public TServerResponse {};
class TSendMessageResponse : public TServerResponse {};

class TEventMaskResponse : public TServerResponse
{
public:
    QString EventMask;
    void Parse(const QString &text, const Clock &clock) override;
};

class TErrorResponse : public TServerResponse {};
class TMissingActionResponse : public TErrorResponse {};
class TInvalidCommandResponse : public TErrorResponse {};
class TUserNotFoundResponse : public TErrorResponse {};
class TNotAllowedResponse : public TErrorResponse {};

// Events of the base protocol.

class TShutdownEvent : public TServerEvent {};

class TMessageEvent : public TServerEvent
{
public:
    QString FromUser;
    QString ToUser;
    QString MessageText;
    void Parse(const QString &text, const Clock &clock) override;
};

class TAuthEvent : public TServerEvent
{
public:
    QString Username;
    void Parse(const QString &text, const Clock &clock) override;
};

class TLoginEvent : public TAuthEvent
{
public:
    bool Auth = false;
    void Parse(const QString &text, const Clock &clock) override;
};

class TLogOffEvent : public TAuthEvent {};

// The base protocol's response class for a lower-cased "Response" and "Message" pair, or nothing when the
// pair is not one of the base protocol's (a dialect may know it). The object is not parsed yet.
std::unique_ptr<TServerResponse> CreateBaseResponse(const QString &response, const QString &message);

// The base protocol's event class for a lower-cased event name, or nothing.
std::unique_ptr<TServerEvent> CreateBaseEvent(const QString &name);

// "yes", "true", "y", "t", "1", "on", "enabled", "enable" and "en" in any case are true; every other
// text, the empty one included, is false.
bool IsTrueWord(const QString &text);
