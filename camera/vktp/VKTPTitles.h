#pragma once

#include "vktp/VKTPClient.h"

// The titles dialect: a titles server pushes text lines to numbered channels and clears a channel as a
// whole.
//
// What the owner (the camera control) gets through OnEvent(sender, event):
//   - a TVKTPTitlesEvent (AsExactClass<TVKTPTitlesEvent>(event) is non-null): one line `TitlesText`
//     (trimmed, possibly empty) for channel `TitlesChannelID`;
//   - a TVKTPTitlesClearEvent: channel `TitlesChannelID` is to be emptied;
//   - any other event (a plain TServerEvent for an unknown name such as "title", or a base-protocol
//     event): not a titles event, to be ignored.
// A "titles" event without a numeric "TitlesChannelID" belongs to channel 0. The event object lives only
// while the signal runs.

class TVKTPTitlesBaseEvent : public TServerEvent
{
public:
    int TitlesChannelID = 0;
    void Parse(const QString &text, const Clock &clock) override;
};

class TVKTPTitlesEvent : public TVKTPTitlesBaseEvent
{
public:
    QString TitlesText;
    void Parse(const QString &text, const Clock &clock) override;
};

class TVKTPTitlesClearEvent : public TVKTPTitlesBaseEvent {};

class TVKTPTitlesClient : public TVKTPBaseClient
{
    Q_OBJECT

public:
    using TVKTPBaseClient::TVKTPBaseClient;

protected:
    std::unique_ptr<TServerEvent> CreateEvent(const QString &name) override;
};
