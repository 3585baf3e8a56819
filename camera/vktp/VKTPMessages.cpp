/*
 * Turns the text of one server message into a typed object in two steps. A factory picks the class
 * first: a response by its response word and, for "success" and "error", by the message text as
 * well; an event by its name alone. Parse, which is virtual, then splits the text into Attributes
 * and copies known keys into fields. Each override runs the inherited Parse before its own reads,
 * because only the base classes fill Attributes. The lookup tables are constant, so the factories
 * keep no state between calls.
 */
#include "vktp/VKTPMessages.h"

#include "Clock.h"

#include <QLocale>

#include <array>

void TServerResponse::Parse(const QString &text, const Clock &clock)
{
    // Has to come before the reads below: they look in Attributes, not in the text.
    Attributes.SetText(text);
    ResponseCode = Attributes.GetInteger(QStringLiteral("ResponseCode"));
    ReceivedAt = clock.now();
    Response = Attributes.GetValue(QStringLiteral("Response"));
    Message = Attributes.GetValue(QStringLiteral("Message"));
    ActionID = Attributes.GetValue(QStringLiteral("ActionID"));
    RawText = text;
}

void TServerEvent::Parse(const QString &text, const Clock &clock)
{
    ReceivedAt = clock.now();
    RawText = text;
    Attributes.SetText(text);
    Privilege = Attributes.GetValue(QStringLiteral("Privilege"));
}

void THelloResponse::Parse(const QString &text, const Clock &clock)
{
    // Without this call Attributes would not hold this text yet, and both reads below would miss
    // its keys.
    TServerResponse::Parse(text, clock);
    MD5 = Attributes.GetValue(QStringLiteral("MD5"));
    Version = Attributes.GetValue(QStringLiteral("Version"));
}

void TEventMaskResponse::Parse(const QString &text, const Clock &clock)
{
    TServerResponse::Parse(text, clock);
    EventMask = Attributes.GetValue(QStringLiteral("EventMask"));
}

void TMessageEvent::Parse(const QString &text, const Clock &clock)
{
    TServerEvent::Parse(text, clock);
    FromUser = Attributes.GetValue(QStringLiteral("FromUser"));
    ToUser = Attributes.GetValue(QStringLiteral("ToUser"));
    MessageText = Attributes.GetValue(QStringLiteral("MessageText"));
}

void TAuthEvent::Parse(const QString &text, const Clock &clock)
{
    TServerEvent::Parse(text, clock);
    Username = Attributes.GetValue(QStringLiteral("Username"));
}

void TLoginEvent::Parse(const QString &text, const Clock &clock)
{
    TAuthEvent::Parse(text, clock);
    // The word is lowered inside IsTrueWord, so "Yes" sets Auth as "yes" does, while a word
    // outside its list, such as "ok", gives false.
    Auth = IsTrueWord(Attributes.GetValue(QStringLiteral("Auth")));
}

namespace {

// Gives the constructors of different classes one signature, so that a table row can hold the
// address; no object is made until a row is chosen.
template <class T>
std::unique_ptr<TServerResponse> make()
{
    return std::make_unique<T>();
}

struct ResponseRow
{
    // Compared whole and with case, so a new row needs its text in lower case, as callers pass it.
    const char16_t *message;
    std::unique_ptr<TServerResponse> (*create)();
};

const std::array<ResponseRow, 5> successRows{{
    {u"authentication accepted", &make<TAuthAcceptResponse>},
    {u"server commands list", &make<TListCommandsResponse>},
    {u"server time", &make<TGetTimeResponse>},
    {u"the message is sent", &make<TSendMessageResponse>},
    {u"eventmask changed", &make<TEventMaskResponse>},
}};

// These rows do not share TErrorResponse as a base: the first two classes are THelloResponse
// types, whose Parse also reads MD5 and Version, and the two authentication rows are TAuthResponse
// types.
const std::array<ResponseRow, 8> errorRows{{
    {u"access denied", &make<TAccessDeniedResponse>},
    {u"server busy", &make<TServerBusyResponse>},
    {u"missing action in request", &make<TMissingActionResponse>},
    {u"invalid/unknown command", &make<TInvalidCommandResponse>},
    {u"authentication failed", &make<TAuthFailedResponse>},
    {u"authentication required", &make<TAuthRequiredResponse>},
    {u"user not found", &make<TUserNotFoundResponse>},
    {u"not allowed", &make<TNotAllowedResponse>},
}};

// N is deduced from the table, so the five-row and the eight-row table share one lookup. The first
// equal row wins.
template <std::size_t N>
std::unique_ptr<TServerResponse> byMessage(const std::array<ResponseRow, N> &rows, const QString &message)
{
    for (const ResponseRow &row : rows) {
        if (message == QStringView(row.message))
            return row.create();
    }
    return nullptr;
}

} // namespace

std::unique_ptr<TServerResponse> CreateBaseResponse(const QString &response, const QString &message)
{
    if (response == u"pong")
        return std::make_unique<TPongResponse>();
    if (response == u"hello")
        return std::make_unique<THelloResponse>();
    // "success" with "server time" gives a TGetTimeResponse; "success" with an unlisted message
    // gives null, not a plain TServerResponse.
    if (response == u"success")
        return byMessage(successRows, message);
    if (response == u"error")
        return byMessage(errorRows, message);
    if (response == u"goodbye")
        return std::make_unique<TLogOffResponse>();
    return nullptr;
}

std::unique_ptr<TServerEvent> CreateBaseEvent(const QString &name)
{
    if (name == u"shutdown")
        return std::make_unique<TShutdownEvent>();
    if (name == u"login")
        return std::make_unique<TLoginEvent>();
    if (name == u"logoff")
        return std::make_unique<TLogOffEvent>();
    if (name == u"message")
        return std::make_unique<TMessageEvent>();
    return nullptr;
}

bool IsTrueWord(const QString &text)
{
    static const std::array<QStringView, 9> words{u"yes", u"true", u"y", u"t", u"1", u"on",
                                                  u"enabled", u"enable", u"en"};
    // Lowering follows the default locale. None of the words contains an "i", the letter whose
    // case rules differ in Turkish.
    const QString lower = QLocale().toLower(text);
    for (QStringView word : words) {
        if (lower == word)
            return true;
    }
    return false;
}
