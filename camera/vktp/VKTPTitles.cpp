/*
 * Adds the two titles events to the client: the factory picks the class by name, and the shared
 * base Parse reads the channel number for both.
 */
#include "vktp/VKTPTitles.h"

void TVKTPTitlesBaseEvent::Parse(const QString &text, const Clock &clock)
{
    TServerEvent::Parse(text, clock);
    TitlesChannelID = Attributes.GetInteger(QStringLiteral("TitlesChannelID"));
}

void TVKTPTitlesEvent::Parse(const QString &text, const Clock &clock)
{
    TVKTPTitlesBaseEvent::Parse(text, clock);
    TitlesText = Attributes.GetValue(QStringLiteral("TitlesText"));
}

std::unique_ptr<TServerEvent> TVKTPTitlesClient::CreateEvent(const QString &name)
{
    // Compared whole and with case, so "title" matches neither name.
    if (name == u"titles")
        return std::make_unique<TVKTPTitlesEvent>();
    if (name == u"titlesclear")
        return std::make_unique<TVKTPTitlesClearEvent>();
    return nullptr;
}
