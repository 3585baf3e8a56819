/*
 * Covers the weekly schedule from a single item up to its file. Items are parsed from text and
 * clamped, a list cuts or joins them as new ones are added, and TSheduler picks the job for the
 * moment its clock shows. The file tests then load and save the schedule as one section of a
 * camera's ini file that other writers share. Most expectations go through item() and describe(),
 * which turn both sides into the same text with milliseconds, so list order and the last fraction
 * of a second are compared as well.
 */
#include "archive/Sheduler.h"
#include "FakeClock.h"
#include "Printers.h"

#include "Exceptions.h"
#include "ini/IniFileEx.h"
#include "IniFiles.h"
#include "NamedFileLock.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <thread>
#include <random>

namespace {

// 2024-03-11 is a Monday.
QDateTime monday(int h, int m, int s = 0, int ms = 0, int dayOffset = 0)
{
    return QDateTime(QDate(2024, 3, 11).addDays(dayOffset), QTime(h, m, s, ms));
}

// Each format must match the whole text, so the three are tried in turn. A text that fits none
// comes back as an invalid QTime.
QTime parseTime(const QString &text)
{
    QTime t = QTime::fromString(text, QStringLiteral("H:mm:ss.zzz"));
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    if (!t.isValid())
        t = QTime::fromString(text, QStringLiteral("H:mm"));
    return t;
}

// "<day> <start>-<end> <job>" with times as H:mm[:ss[.zzz]]; the form the cases below are written in.
std::unique_ptr<TShedulerItem> item(const char *text)
{
    const QStringList parts = QString::fromLatin1(text).split(QLatin1Char(' '));
    const QStringList times = parts.at(1).split(QLatin1Char('-'));
    return std::make_unique<TShedulerItem>(parts.at(0).toInt(), TJobType(parts.at(2).toInt()), parseTime(times.at(0)),
                                           parseTime(times.at(1)));
}

// Keeps the milliseconds that ToText drops, so an end of 23:59:59 and one of 23:59:59.999 compare
// as different.
QString describe(const TShedulerItem &i)
{
    return QStringLiteral("%1 %2-%3 %4")
        .arg(i.Day)
        .arg(i.StartTime.toString(QStringLiteral("H:mm:ss.zzz")), i.EndTime.toString(QStringLiteral("H:mm:ss.zzz")))
        .arg(int(i.Job));
}

QStringList describe(const TShedulerItems &items)
{
    QStringList out;
    for (int i = 0; i < items.Count(); ++i)
        out << describe(items.GetItem(i));
    return out;
}

// Passes the short texts through item() and describe(), so "1 8:00-9:00 2" becomes "1
// 8:00:00.000-9:00:00.000 2", the form the real lists are described in.
QStringList expected(std::initializer_list<const char *> texts)
{
    QStringList out;
    for (const char *text : texts)
        out << describe(*item(text));
    return out;
}

class LocaleGuard
{
public:
    explicit LocaleGuard(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(m_saved); }

private:
    // A default-constructed QLocale is the current default. The member is initialised before the
    // constructor's body runs, so it holds the old locale, which the destructor puts back.
    QLocale m_saved;
};

} // namespace

TEST(ShedulerItem, DefaultItem)
{
    const TShedulerItem defaults;
    EXPECT_EQ(describe(defaults), QStringLiteral("1 0:00:00.000-23:59:59.999 0"));
    EXPECT_EQ(defaults.ToText(), QStringLiteral("1 0:00:00 23:59:59 0"));
}

TEST(ShedulerItem, FromText)
{
    // Four fields are needed after trimming; a double space counts as an extra empty field and
    // gives the default item. Within four fields each is mended alone: day 9 becomes 7, job 7
    // becomes 5, reversed times are swapped, "$3" is read as hexadecimal 3, and an unreadable time
    // falls back to its end of the day.
    const struct {
        const char *text;
        const char *item;
    } cases[] = {
        {"3 18:00 9:00 2", "3 9:00-18:00 2"},
        {"9 10:00 11:00 7", "7 10:00-11:00 5"},
        {"1 10:00 11:00", "1 0:00-23:59:59.999 0"},
        {"1  10:00 11:00 2", "1 0:00-23:59:59.999 0"},
        {"1 10:00 11:00 2 5", "1 0:00-23:59:59.999 0"},
        {"", "1 0:00-23:59:59.999 0"},
        {"  2 8:00:00 20:00:00 3  ", "2 8:00-20:00 3"},
        {"0 x y -3", "1 0:00-23:59:59.999 0"},
        {"x 25:00 11:00 $3", "1 0:00-11:00 3"},
        {"-5 12:00 zz 4", "1 12:00-23:59:59.999 4"},
        {"4 10:00 10:00 1", "4 10:00-10:00 1"},
        {"5 0:00:00 23:59:59 2", "5 0:00-23:59:59 2"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(describe(TShedulerItem(QString::fromLatin1(c.text))), describe(*item(c.item))) << c.text;

    // A text without four fields leaves an item as it was.
    TShedulerItem kept(6, jtRecord, QTime(1, 0), QTime(2, 0));
    kept.FromText(QStringLiteral("1 10:00 11:00"));
    EXPECT_EQ(describe(kept), QStringLiteral("6 1:00:00.000-2:00:00.000 2"));
}

TEST(ShedulerItem, TextIsTwentyFourHourWhateverTheLocale)
{
    for (const QLocale &locale : {QLocale(QLocale::Russian, QLocale::Russia), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        LocaleGuard guard(locale);
        // The half second is lost in the text, so the item read back starts at 13:05:00.000.
        const TShedulerItem afternoon(3, jtRecord, QTime(13, 5, 0, 500), QTime(18, 0));
        EXPECT_EQ(afternoon.ToText(), QStringLiteral("3 13:05:00 18:00:00 2")) << qPrintable(locale.name());
        EXPECT_EQ(describe(TShedulerItem(afternoon.ToText())), QStringLiteral("3 13:05:00.000-18:00:00.000 2"));
        EXPECT_EQ(TShedulerItem().ToText(), QStringLiteral("1 0:00:00 23:59:59 0"));
    }
}

TEST(ShedulerItems, MergeCases)
{
    // A new item takes its interval over from items of the same day and goes last. With another
    // job it cuts them: 12:00-13:00 inside 8:00-18:00 leaves 8:00-12:00 and 13:00-18:00. With the
    // same job, overlapping or touching items become one. Items strictly inside the new one
    // vanish, but where edges coincide a piece of no length stays, such as 0:00-0:00.
    const struct {
        std::initializer_list<const char *> before;
        const char *added;
        std::initializer_list<const char *> after;
    } cases[] = {
        {{}, "1 8:00-18:00 3", {"1 8:00-18:00 3"}},
        {{"1 8:00-18:00 3"}, "1 12:00-13:00 0", {"1 8:00-12:00 3", "1 13:00-18:00 3", "1 12:00-13:00 0"}},
        {{"1 10:00-14:00 2"}, "1 8:00-12:00 2", {"1 8:00-14:00 2"}},
        {{"1 10:00-14:00 3"}, "1 8:00-12:00 2", {"1 12:00-14:00 3", "1 8:00-12:00 2"}},
        {{"1 8:00-12:00 3"}, "1 10:00-14:00 2", {"1 8:00-10:00 3", "1 10:00-14:00 2"}},
        {{"1 8:00-18:00 2"}, "1 9:00-10:00 2", {"1 8:00-18:00 2"}},
        {{"1 0:00-23:59:59 3"}, "1 0:00-8:00 0", {"1 0:00-0:00 3", "1 8:00-23:59:59 3", "1 0:00-8:00 0"}},
        {{"1 8:00-18:00 3"}, "2 9:00-10:00 0", {"1 8:00-18:00 3", "2 9:00-10:00 0"}},
        {{"1 10:00-11:00 2", "1 12:00-13:00 3"}, "1 9:00-14:00 0", {"1 9:00-14:00 0"}},
        {{"1 10:00-14:00 3"}, "1 8:00-10:00 2", {"1 10:00-14:00 3", "1 8:00-10:00 2"}},
        {{"1 10:00-14:00 2"}, "1 8:00-10:00 2", {"1 8:00-14:00 2"}},
        {{"1 8:00-10:00 2", "1 12:00-14:00 2"}, "1 9:00-13:00 2", {"1 8:00-14:00 2"}},
        {{"1 8:00-10:00 1", "1 12:00-14:00 2"}, "1 9:00-13:00 3", {"1 8:00-9:00 1", "1 13:00-14:00 2", "1 9:00-13:00 3"}},
        {{"1 8:00-18:00 3"}, "1 8:00-18:00 1", {"1 8:00-8:00 3", "1 18:00-18:00 3", "1 8:00-18:00 1"}},
    };
    for (const auto &c : cases) {
        TShedulerItems items;
        for (const char *text : c.before)
            items.Add(item(text));
        items.Add(item(c.added));
        EXPECT_EQ(describe(items), expected(c.after)) << c.added;
    }
}

TEST(ShedulerItems, GetItemOutsideTheListRaises)
{
    TShedulerItems items;
    items.AddItem(1, jtRecord, QTime(8, 0), QTime(9, 0));
    EXPECT_NO_THROW(items.GetItem(0));
    EXPECT_THROW(items.GetItem(1), EListError);
    EXPECT_THROW(items.GetItem(-1), EListError);
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
}

TEST(Sheduler, CurrentJobTakesTheFirstActiveItem)
{
    FakeClock clock;
    TSheduler sheduler(clock);
    sheduler.Items.Add(item("1 8:00-18:00 3"));
    sheduler.Items.Add(item("1 12:00-13:00 0"));
    // Both ends of an item are inclusive: 18:00:00.000 is still inside and one millisecond later
    // is not. At 12:00 sharp the piece 8:00-12:00 and the new item both match, and the piece comes
    // first in the list. A moment without an item gives jtDisconnect.
    const struct {
        QDateTime at;
        TJobType job;
    } cases[] = {
        {monday(12, 30), jtDisconnect}, {monday(12, 0), jtAlarmRecord}, {monday(8, 0), jtAlarmRecord},
        {monday(7, 59, 59, 999), jtDisconnect}, {monday(18, 0), jtAlarmRecord}, {monday(18, 0, 0, 1), jtDisconnect},
        {monday(12, 30, 0, 0, 7), jtDisconnect}, {monday(10, 0, 0, 0, 7), jtAlarmRecord}, {monday(10, 0, 0, 0, 1), jtDisconnect},
    };
    for (const auto &c : cases) {
        clock.setNow(c.at);
        EXPECT_EQ(sheduler.CurrentJob(), c.job) << qPrintable(c.at.toString());
    }

    // The leftover 0:00-0:00 piece is first in the list and active at midnight exactly, so it wins
    // there for that one millisecond.
    TSheduler split(clock);
    split.Items.Add(item("1 0:00-23:59:59 3"));
    split.Items.Add(item("1 0:00-8:00 0"));
    clock.setNow(monday(0, 0));
    EXPECT_EQ(split.CurrentJob(), jtAlarmRecord);
    clock.setNow(monday(0, 0, 0, 1));
    EXPECT_EQ(split.CurrentJob(), jtDisconnect);
}

TEST(Sheduler, AWeekCoveredToTheLastSecondHasNoNightlyGap)
{
    FakeClock clock;
    TSheduler sheduler(clock);
    for (int day = 1; day <= 7; ++day)
        sheduler.Items.Add(std::make_unique<TShedulerItem>(QStringLiteral("%1 0:00:00 23:59:59 2").arg(day)));
    for (int day = 0; day < 7; ++day) {
        // An end of 23:59:59 counts to the end of that second, since the text form cannot hold
        // 23:59:59.999. Without this the last 999 milliseconds of each day would fall to
        // jtDisconnect.
        for (const QTime &t : {QTime(0, 0), QTime(23, 59, 58, 999), QTime(23, 59, 59, 1), QTime(23, 59, 59, 999)}) {
            clock.setNow(QDateTime(QDate(2024, 3, 11).addDays(day), t));
            EXPECT_EQ(sheduler.CurrentJob(), jtRecord) << day << " " << qPrintable(t.toString(QStringLiteral("HH:mm:ss.zzz")));
        }
    }
    // Ending earlier still ends where it says.
    TSheduler evening(clock);
    evening.Items.Add(std::make_unique<TShedulerItem>(QStringLiteral("1 18:00:00 23:59:58 2")));
    clock.setNow(monday(23, 59, 58, 1));
    EXPECT_EQ(evening.CurrentJob(), jtDisconnect);
}

// Adding an item paints its interval with its job over whatever was there; the first active item then
// tells the painted job at every moment inside a minute.
TEST(Sheduler, RandomInsertionsAgreeWithAMinuteByMinuteModel)
{
    // One generator runs through all the rounds, so a round's items depend on those drawn before
    // it.
    std::mt19937 random(unsigned(::testing::UnitTest::GetInstance()->random_seed()));
    FakeClock clock;
    for (int round = 0; round < 40; ++round) {
        TSheduler sheduler(clock);
        // Indexed by the day number itself, so element 0 is unused. Minutes that no item paints
        // stay at jtDisconnect, the answer for an uncovered moment.
        std::array<std::array<int, 1440>, 8> model{};
        for (auto &day : model)
            day.fill(int(jtDisconnect));
        const int additions = 1 + int(random() % 30);
        for (int n = 0; n < additions; ++n) {
            const int day = 1 + int(random() % 2);  // two days, so items of other days are present too
            int start = int(random() % 1441), end = int(random() % 1441);
            if (start > end)
                std::swap(start, end);
            const int job = int(random() % 6);
            // QTime has no 24:00, and adding 1440 minutes would wrap round to 0:00, so an end at
            // midnight becomes the day's last millisecond.
            const QTime endTime = end == 1440 ? QTime(23, 59, 59, 999) : QTime(0, 0).addSecs(end * 60);
            sheduler.Items.AddItem(day, TJobType(job), QTime(0, 0).addSecs(start * 60), endTime);
            for (int minute = start; minute < end; ++minute)
                model[size_t(day)][size_t(minute)] = job;
        }
        for (int day = 1; day <= 2; ++day) {
            for (int minute = 0; minute < 1440; ++minute) {
                // Asks at half past the minute, away from the edges, where inclusive ends and
                // pieces of no length would let an older item answer. For 10:00-11:00 the last
                // minute painted is 659, asked at 10:59:30.
                clock.setNow(QDateTime(QDate(2024, 3, 11).addDays(day - 1), QTime(0, 0).addSecs(minute * 60 + 30)));
                ASSERT_EQ(int(sheduler.CurrentJob()), model[size_t(day)][size_t(minute)])
                    << "round " << round << " day " << day << " minute " << minute << "\n"
                    << qPrintable(describe(sheduler.Items).join(QLatin1Char('\n')));
            }
        }
    }
}

namespace {

class ShedulerFileTest : public ::testing::Test
{
protected:
    void write(const QByteArray &content)
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QByteArray read() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    // Built from m_dir, which therefore has to be declared first; likewise m_clock comes before
    // the m_sheduler that is given it.
    QString m_path = m_dir.filePath(QStringLiteral("cam.cam"));
    FakeClock m_clock;
    TSheduler m_sheduler{m_clock};
};

} // namespace

TEST_F(ShedulerFileTest, LoadCountsTheKeysAndReadsThemByNumber)
{
    // Three keys less Active make two jobs, read as Job0 and Job1. Job1 is absent and gives a
    // default item, while Job2 is never reached.
    write("[Sheduler]\r\nActive=5\r\nJob0=3 18:00 9:00 2\r\nJob2=4 1:00:00 2:00:00 1\r\n");
    m_sheduler.LoadFromFile(m_path);
    EXPECT_TRUE(m_sheduler.Active);
    EXPECT_EQ(describe(m_sheduler.Items), expected({"3 9:00-18:00 2", "1 0:00-23:59:59 0"}));

    // Names match in any case. The key "anything" is not read but still counts, so three jobs are
    // read, in the order of their numbers and not of the file; the absent Job2 gives the default
    // item.
    write("[sheduler]\r\nACTIVE=0\r\nanything=1 1:00 2:00 1\r\nJob1=2 3:00 4:00 3\r\nJob0=2 1:00 2:00 1\r\n");
    m_sheduler.LoadFromFile(m_path);
    EXPECT_FALSE(m_sheduler.Active);
    EXPECT_EQ(describe(m_sheduler.Items), expected({"2 1:00-2:00 1", "2 3:00-4:00 3", "1 0:00-23:59:59 0"}));
}

TEST_F(ShedulerFileTest, AMissingFileEmptiesTheListAndKeepsActive)
{
    m_sheduler.Active = true;
    m_sheduler.Items.AddItem(1, jtRecord, QTime(1, 0), QTime(2, 0));
    m_sheduler.LoadFromFile(m_dir.filePath(QStringLiteral("missing.cam")));
    EXPECT_TRUE(m_sheduler.Active);
    EXPECT_EQ(m_sheduler.Items.Count(), 0);

    // A file that exists but lacks the section does turn Active off, unlike a file that is
    // missing.
    write("[General]\r\nCamName=x\r\n");
    m_sheduler.LoadFromFile(m_path);
    EXPECT_FALSE(m_sheduler.Active);
    EXPECT_EQ(m_sheduler.Items.Count(), 0);
}

TEST_F(ShedulerFileTest, SaveRewritesOnlyItsSectionAndPutsItLast)
{
    // A value of 70000 characters must come through whole when the file is rewritten, as must the
    // comment line and the quoted spaces.
    const QByteArray longValue(70000, 'v');
    write("; camera\r\n[General]\r\nCamName=x\r\n[Sheduler]\r\nActive=0\r\nJob0=1 0:00:00 23:59:59 0\r\nJob1=2 0:00:00 1:00:00 1\r\n"
          "[Video]\r\nCaption=\"  quoted  \"\r\nLong=" + longValue + "\r\n");
    m_sheduler.Active = true;
    m_sheduler.Items.AddItem(3, jtAlarmRecord, QTime(8, 0), QTime(18, 30));
    m_sheduler.Items.AddItem(7, jtRecord, QTime(0, 0), QTime(23, 59, 59, 999));
    m_sheduler.SaveToFile(m_path);

    // The old Job0 and Job1 are gone rather than mixed with the new ones, and the section has
    // moved behind [Video]. The end 23:59:59.999 is stored without its fraction.
    EXPECT_EQ(read(), "; camera\r\n[General]\r\nCamName=x\r\n[Video]\r\nCaption=\"  quoted  \"\r\nLong=" + longValue
                          + "\r\n[Sheduler]\r\nActive=1\r\nJob0=3 8:00:00 18:30:00 3\r\nJob1=7 0:00:00 23:59:59 2\r\n");

    TSheduler loaded(m_clock);
    loaded.LoadFromFile(m_path);
    EXPECT_TRUE(loaded.Active);
    EXPECT_EQ(describe(loaded.Items), expected({"3 8:00-18:30 3", "7 0:00-23:59:59 2"}));
}

TEST_F(ShedulerFileTest, SaveCreatesAMissingFileAndRaisesWhenItCannotWrite)
{
    m_sheduler.SaveToFile(m_path);
    EXPECT_TRUE(read().contains("[Sheduler]"));
    // The folder does not exist, and saving does not create it.
    EXPECT_THROW(m_sheduler.SaveToFile(m_dir.filePath(QStringLiteral("no/such/folder/cam.cam"))), EIniFileException);
}

TEST_F(ShedulerFileTest, SaveWaitsForTheCameraFilesLock)
{
    // A configurator holding the camera file's lock (as TIniFileEx does while it writes) keeps the
    // schedule's read-modify-write out until it is done, so neither loses the other's keys.
    write("[General]\r\nCamName=x\r\n");
    // The name is derived from the file's path, so every writer of this file has to get it the
    // same way to meet on one lock.
    NamedFileLock held(TIniFileEx::FileLockName(m_path));
    held.lock();
    std::atomic<bool> saved{false};
    std::thread saver([&] {
        m_sheduler.SaveToFile(m_path);
        saved = true;
    });
    QThread::msleep(100);
    // EXPECT rather than ASSERT, because returning before the join would destroy a running
    // std::thread and end the whole process.
    EXPECT_FALSE(saved.load());
    {
        // Writes in the thread that holds the lock. The block closes the ini object before the
        // lock is released.
        TIniFileEx ini(m_path);
        ini.WriteString(QStringLiteral("General"), QStringLiteral("Description"), QStringLiteral("while held"));
    }
    held.unlock();
    saver.join();
    EXPECT_TRUE(saved.load());
    IniFile check(m_path);
    // Had the save read the file before it got the lock, it would have written back a copy without
    // Description. The Active key shows that the save did follow.
    EXPECT_EQ(check.ReadString(QStringLiteral("General"), QStringLiteral("Description"), {}), QStringLiteral("while held"));
    EXPECT_EQ(check.ReadString(QStringLiteral("Sheduler"), QStringLiteral("Active"), {}), QStringLiteral("0"));
}
