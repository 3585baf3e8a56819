#pragma once

#include "Clock.h"

#include <QDateTime>
#include <QString>
#include <QTime>

#include <memory>
#include <vector>

// A camera's weekly recording schedule: intervals on weekdays, each with the job the camera control
// applies once a second while the schedule is active. Stored in section "Sheduler" of the camera file
// as "Active" and "Job0", "Job1", ... with one item text each: "<day> <start> <end> <job>".
// Used on one thread; no locks.

enum TJobType {
    jtDisconnect = 0,
    jtConnect = 1,
    jtRecord = 2,
    jtAlarmRecord = 3,
    jtAlarmNoRecord = 4,
    jtRecordAndAlarm = 5,
};

class CustomIniFile;

class TShedulerItem
{
public:
    // The default item: Monday, the whole day, jtDisconnect.
    TShedulerItem();
    TShedulerItem(int day, TJobType job, QTime startTime, QTime endTime);
    // The default item with the text applied.
    explicit TShedulerItem(const QString &text);

    // Day, start, end and job separated by single blanks. A text without exactly four fields leaves the
    // item as it is; out-of-range numbers are clamped, unreadable times take the whole-day bounds, and
    // start and end are swapped when the start is not the earlier one.
    void FromText(const QString &text);
    // Times in 24-hour form ("0:00:00", "23:59:59") whatever the regional settings.
    QString ToText() const;

    // The weekday of the moment (Monday = 1) is Day and StartTime <= its time of day <= EndTime. An item
    // that ends in the day's last second (23:59:59, as stored texts have it) covers that whole second,
    // so a day covered to its end has no gap before midnight.
    bool IsActiveAt(const QDateTime &moment) const;
    bool IsActiveNow(const Clock &clock = Clock::system()) const { return IsActiveAt(clock.now()); }

    int Day = 1;  // 1 = Monday ... 7 = Sunday
    QTime StartTime;
    QTime EndTime;
    TJobType Job = jtDisconnect;
};

// The owned list of items in insertion order; adding an item merges or cuts the items of its day.
class TShedulerItems
{
public:
    // Takes the item and resolves overlaps on its day: an item of the same job that covers it absorbs
    // it; one of another job that covers it is split around it; items it covers go; partly overlapping
    // (or touching) items of the same job merge with it, those of another job are cut back to it.
    void Add(std::unique_ptr<TShedulerItem> item);
    void AddItem(int day, TJobType job, QTime startTime, QTime endTime);
    void Clear();
    int Count() const { return int(m_items.size()); }
    // Raises EListError for an index outside 0 .. Count() - 1.
    TShedulerItem &GetItem(int index) const;

private:
    std::vector<std::unique_ptr<TShedulerItem>> m_items;
};

class TSheduler
{
public:
    // More job keys than this in a file are not read: merging is quadratic, and no schedule edited by
    // hand comes near it.
    static constexpr int kMaxItemsRead = 10000;

    explicit TSheduler(const Clock &clock = Clock::system());

    // The job of the first item, in list order, that is active now; jtDisconnect when none is.
    TJobType CurrentJob() const;

    // Replaces the items with those of the file's "Sheduler" section. A missing file leaves no items and
    // keeps Active.
    void LoadFromFile(const QString &cameraFileName);
    // The same from an INI object the caller has opened (a camera file read once for all its readers).
    void ReadFrom(CustomIniFile &ini);
    // Rewrites the "Sheduler" section and keeps the rest of the file as it was read. Errors of the INI
    // store (an unwritable file) reach the caller as EIniFileException.
    void SaveToFile(const QString &cameraFileName) const;
    // The section alone (erased and written again, at the end of the file), into an INI object that the
    // caller saves.
    void WriteTo(CustomIniFile &ini) const;

    bool Active = false;
    TShedulerItems Items;

private:
    const Clock &m_clock;
};
