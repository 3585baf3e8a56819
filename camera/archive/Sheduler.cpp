/*
 * Keeps a weekly schedule as a list of day intervals and answers which job applies at a moment.
 * Texts from the camera file become items through FromText and enter the list through Add, which
 * resolves overlaps as they come, so a later item wins over earlier ones on its day. CurrentJob
 * then walks the list with the clock's time. Loading and saving a file hold that file's lock
 * around the whole step, while ReadFrom and WriteTo work on an INI object the caller provides.
 */
#include "archive/Sheduler.h"

#include "ini/IniFileEx.h"
#include "NamedFileLock.h"

#include "DelphiFormat.h"
#include "Exceptions.h"
#include "IniFiles.h"

#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("Sheduler");
const QString kDefaultItemText = QStringLiteral("1 0:00:00 23:59:59 0");
const QTime kDayStart(0, 0, 0, 0);
const QTime kDayEnd(23, 59, 59, 999);
// Item texts carry whole seconds, so an end at kDayEnd comes back from a file as this value;
// IsActiveAt stretches it to kDayEnd again.
const QTime kLastSecond(23, 59, 59, 0);

int clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

bool sameJob(const TShedulerItem &a, const TShedulerItem &b)
{
    return a.Job == b.Job;
}

// Both ends included, as everywhere in the merge.
bool within(QTime value, QTime low, QTime high)
{
    return low <= value && value <= high;
}

} // namespace

TShedulerItem::TShedulerItem()
    : StartTime(kDayStart)
    , EndTime(kDayEnd)
{
}

TShedulerItem::TShedulerItem(int day, TJobType job, QTime startTime, QTime endTime)
    : Day(day)
    , StartTime(startTime)
    , EndTime(endTime)
    , Job(job)
{
}

TShedulerItem::TShedulerItem(const QString &text)
    : TShedulerItem()
{
    // The default constructor has filled the fields by now, which matters because FromText may
    // return without setting them.
    FromText(text);
}

void TShedulerItem::FromText(const QString &text)
{
    // Two blanks in a row produce an empty field and so a fifth part, which makes the text count
    // as unreadable.
    const QStringList parts = text.trimmed().split(QLatin1Char(' '));
    if (parts.size() != 4)
        return;
    const FormatSettings settings = FormatSettings::fromLocale();
    // A day that is no number becomes -1 and is clamped to Monday; likewise an unreadable job ends
    // as jtDisconnect. "9 18:00:00 8:00:00 2", with both times readable, gives day 7, 8:00 to
    // 18:00, jtRecord.
    Day = clamp(StrToIntDef(parts.at(0), -1), 1, 7);
    QTime start, end;
    if (!TryStrToTime(parts.at(1), settings, &start))
        start = kDayStart;
    if (!TryStrToTime(parts.at(2), settings, &end))
        end = kDayEnd;
    if (start >= end)
        std::swap(start, end);
    StartTime = start;
    EndTime = end;
    Job = TJobType(clamp(StrToIntDef(parts.at(3), -1), jtDisconnect, jtRecordAndAlarm));
}

QString TShedulerItem::ToText() const
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(Day)
        .arg(StartTime.toString(QStringLiteral("H:mm:ss")), EndTime.toString(QStringLiteral("H:mm:ss")))
        .arg(int(Job));
}

bool TShedulerItem::IsActiveAt(const QDateTime &moment) const
{
    if (moment.date().dayOfWeek() != Day)
        return false;
    // Without this, 23:59:59.500 would fall outside an item ending at 23:59:59.
    const QTime end = EndTime >= kLastSecond ? kDayEnd : EndTime;
    return within(moment.time(), StartTime, end);
}

// ---------------------------------------------------------------------------------------------------

void TShedulerItems::Add(std::unique_ptr<TShedulerItem> item)
{
    TShedulerItem &n = *item;
    // Runs backwards because items are erased on the way: an erase shifts just the items behind i,
    // which have been handled. When n grows by a merge, the items still to come are compared with
    // the grown interval.
    for (qsizetype i = qsizetype(m_items.size()) - 1; i >= 0; --i) {
        TShedulerItem &existing = *m_items[size_t(i)];
        if (existing.Day != n.Day)
            continue;
        const bool coversNew = within(n.StartTime, existing.StartTime, existing.EndTime)
            && within(n.EndTime, existing.StartTime, existing.EndTime);
        if (coversNew) {
            if (sameJob(existing, n))
                return;
            // With jtConnect from 0:00 to 23:59:59 and a new jtRecord from 8:00 to 18:00, the list
            // gets jtConnect 18:00 to 23:59:59, the old item shrinks to 0:00 to 8:00, and the new
            // one goes last. The tail is built first, as it needs the old EndTime.
            m_items.push_back(std::make_unique<TShedulerItem>(n.Day, existing.Job, n.EndTime, existing.EndTime));
            // push_back may have moved the pointers, not the items they own.
            existing.EndTime = n.StartTime;
            m_items.push_back(std::move(item));
            return;
        }
        const bool startsInside = within(existing.StartTime, n.StartTime, n.EndTime);
        const bool endsInside = within(existing.EndTime, n.StartTime, n.EndTime);
        if (startsInside && endsInside) {
            m_items.erase(m_items.begin() + i);
        } else if (endsInside) {
            if (sameJob(existing, n)) {
                n.StartTime = existing.StartTime;
                m_items.erase(m_items.begin() + i);
            } else {
                // Neighbours share the boundary moment; there CurrentJob takes whichever comes
                // first in the list.
                existing.EndTime = n.StartTime;
            }
        } else if (startsInside) {
            if (sameJob(existing, n)) {
                n.EndTime = existing.EndTime;
                m_items.erase(m_items.begin() + i);
            } else {
                existing.StartTime = n.EndTime;
            }
        }
    }
    m_items.push_back(std::move(item));
}

void TShedulerItems::AddItem(int day, TJobType job, QTime startTime, QTime endTime)
{
    Add(std::make_unique<TShedulerItem>(day, job, startTime, endTime));
}

void TShedulerItems::Clear()
{
    m_items.clear();
}

TShedulerItem &TShedulerItems::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    // The item can be changed through this reference, but such a change is not merged with its
    // neighbours as in Add.
    return *m_items[size_t(index)];
}

// ---------------------------------------------------------------------------------------------------

TSheduler::TSheduler(const Clock &clock)
    : m_clock(clock)
{
}

TJobType TSheduler::CurrentJob() const
{
    const QDateTime now = m_clock.now();
    for (int i = 0; i < Items.Count(); ++i) {
        const TShedulerItem &item = Items.GetItem(i);
        if (item.IsActiveAt(now))
            return item.Job;
    }
    return jtDisconnect;
}

void TSheduler::LoadFromFile(const QString &cameraFileName)
{
    // Cleared before the file is looked for, so a missing file does not leave the former camera's
    // items behind.
    Items.Clear();
    if (!QFileInfo(cameraFileName).isFile())
        return;
    // The camera file's own lock, so that a configurator saving the file meanwhile is never half seen.
    NamedFileLock lock(TIniFileEx::FileLockName(cameraFileName));
    NamedFileLockGuard locked(lock);
    MemIniFile ini(cameraFileName);
    ReadFrom(ini);
}

void TSheduler::ReadFrom(CustomIniFile &ini)
{
    Items.Clear();
    Active = ini.ReadBool(kSection, QStringLiteral("Active"), false);
    int jobNumber = 0;
    // The keys serve as a count here; the texts are fetched by number from Job0 upwards, matching
    // the gapless numbering of WriteTo.
    for (const QString &key : ini.ReadSection(kSection)) {
        if (key.toLower() == QLatin1String("active"))
            continue;
        if (jobNumber >= kMaxItemsRead)
            break;
        const QString text = ini.ReadString(kSection, QStringLiteral("Job%1").arg(jobNumber++), kDefaultItemText);
        Items.Add(std::make_unique<TShedulerItem>(text));
    }
}

void TSheduler::SaveToFile(const QString &cameraFileName) const
{
    // Read, change and write back under the camera file's lock: two programs saving the same camera at
    // once must not lose each other's changes.
    NamedFileLock lock(TIniFileEx::FileLockName(cameraFileName));
    NamedFileLockGuard locked(lock);
    MemIniFile ini(cameraFileName);
    WriteTo(ini);
    ini.UpdateFile();
}

void TSheduler::WriteTo(CustomIniFile &ini) const
{
    // Erasing first removes the higher job numbers of a formerly longer list, which ReadFrom would
    // otherwise count.
    ini.EraseSection(kSection);
    ini.WriteBool(kSection, QStringLiteral("Active"), Active);
    for (int i = 0; i < Items.Count(); ++i)
        ini.WriteString(kSection, QStringLiteral("Job%1").arg(i), Items.GetItem(i).ToText());
}
