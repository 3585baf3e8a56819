// The schedule bar: its grid as numbers, drags driven with the mouse, and the painted picture.
#include "archive/Sheduler.h"
#include "pages/camera/DVRShedulerBar.h"
#include "pages/camera/SheduleBarGeometry.h"
#include "Printers.h"

#include <QImage>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace SheduleBarGeometry;

namespace {

const Metrics kBar = Measure(477, 182, 20, 20);

QString itemText(const TShedulerItem &item)
{
    return QStringLiteral("%1 %2-%3 %4")
        .arg(item.Day)
        .arg(item.StartTime.toString(QStringLiteral("HH:mm:ss.zzz")), item.EndTime.toString(QStringLiteral("HH:mm:ss.zzz")))
        .arg(int(item.Job));
}

QStringList itemTexts(const TShedulerItems &items)
{
    QStringList list;
    for (int i = 0; i < items.Count(); ++i)
        list << itemText(items.GetItem(i));
    return list;
}

TEST(SheduleBarGeometry, CellsAndGridOfTheConfiguratorsBar)
{
    EXPECT_EQ(kBar.cellWidth, 19);
    EXPECT_EQ(kBar.cellHeight, 23);
    EXPECT_EQ(kBar.GridRight(), 476);
    EXPECT_EQ(kBar.GridBottom(), 181);
    EXPECT_EQ(kBar.RowTop(1), 20);
    EXPECT_EQ(kBar.RowBottom(7), 181);
    // Integer division leaves the rest of the width and height outside the grid.
    const Metrics other = Measure(500, 200, 30, 40);
    EXPECT_EQ(other.cellWidth, 19);  // 460 / 24
    EXPECT_EQ(other.cellHeight, 24); // 170 / 7
    EXPECT_EQ(other.GridRight(), 40 + 456);
    // Too small for a grid: no cells, and nothing to drag over.
    const Metrics tiny = Measure(30, 20, 20, 20);
    EXPECT_FALSE(tiny.HasGrid());
    EXPECT_EQ(BandBetween(tiny, {0, 0}, {30, 20}), Band{});
    EXPECT_TRUE(CoveredDays(tiny, {0, 0, 30, 20}).isEmpty());
}

TEST(SheduleBarGeometry, DragStartsAreClampedIntoTheGrid)
{
    const struct { QPoint in, out; } cases[] = {
        {{5, 5}, {20, 20}},        // the header corner
        {{100, 3}, {100, 20}},     // the hours' header
        {{-40, 90}, {20, 90}},     // left of the bar
        {{600, 300}, {476, 181}},  // beyond the bar
        {{476, 181}, {476, 181}},  // the grid's far edges belong to it
        {{100, 100}, {100, 100}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClampIntoGrid(kBar, c.in), c.out) << c.in.x() << "," << c.in.y();
}

TEST(SheduleBarGeometry, BandsTakeWholeRowsAndStayInTheGrid)
{
    const struct { QPoint a, b; Band band; QList<int> days; } cases[] = {
        {{30, 25}, {60, 70}, {30, 20, 60, 89}, {1, 2, 3}},
        {{60, 70}, {30, 25}, {30, 20, 60, 89}, {1, 2, 3}},    // either way round
        {{30, 43}, {60, 43}, {30, 43, 60, 66}, {2}},          // a row's top line belongs to that row
        {{30, 42}, {60, 42}, {30, 20, 60, 43}, {1}},
        {{30, -50}, {60, 25}, {30, 20, 60, 43}, {1}},         // above the grid: truncation toward zero
        {{10, 100}, {900, 400}, {20, 89, 476, 181}, {4, 5, 6, 7}},
        {{50, 30}, {50, 170}, {50, 20, 50, 181}, {1, 2, 3, 4, 5, 6, 7}},  // empty: no width
    };
    for (const auto &c : cases) {
        const Band band = BandBetween(kBar, c.a, c.b);
        EXPECT_EQ(band, c.band) << c.a.x() << "," << c.a.y() << " " << c.b.x() << "," << c.b.y();
        EXPECT_EQ(CoveredDays(kBar, band), c.days);
    }
    EXPECT_TRUE(BandBetween(kBar, {50, 30}, {50, 170}).IsEmpty());
    EXPECT_FALSE(BandBetween(kBar, {50, 30}, {51, 30}).IsEmpty());
}

TEST(SheduleBarGeometry, BandTimesArePixelFineAndSnapAtTheDaysEnds)
{
    // One pixel is 1440 / 456 minutes.
    const struct { int left, right; const char *start, *end; } cases[] = {
        {20, 476, "00:00:00.000", "23:59:59.000"},
        {21, 475, "00:00:00.000", "23:59:59.000"},  // 3 min 9 s from either end: snapped
        {22, 474, "00:06:18.947", "23:53:41.053"},  // 6 min 19 s: not
        {39, 58, "01:00:00.000", "02:00:00.000"},   // whole cells are whole hours
        {120, 135, "05:15:47.368", "06:03:09.474"},
    };
    for (const auto &c : cases) {
        const Span span = BandTimes(kBar, c.left, c.right);
        EXPECT_EQ(span.start.toString(QStringLiteral("HH:mm:ss.zzz")), QString::fromLatin1(c.start)) << c.left;
        EXPECT_EQ(span.end.toString(QStringLiteral("HH:mm:ss.zzz")), QString::fromLatin1(c.end)) << c.right;
    }
    EXPECT_EQ(SpanHintText(BandTimes(kBar, 22, 474)), QStringLiteral("00:06 - 23:53"));
    EXPECT_EQ(SpanHintText({QTime(0, 0), QTime(23, 59, 59)}), QStringLiteral("00:00 - 23:59"));
}

TEST(SheduleBarGeometry, ItemsArePaintedOneRowHighFromTheirTimes)
{
    EXPECT_EQ(ItemBand(kBar, 2, QTime(8, 0), QTime(18, 0)), (Band{173, 43, 363, 66}));
    EXPECT_EQ(ItemBand(kBar, 7, QTime(0, 0), QTime(23, 59, 59)), (Band{21, 158, 477, 181}));
}

class ShedulerBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bar.resize(477, 182);
        bar.ShedulerItems = &items;
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        QObject::connect(&bar, &TDVRShedulerBar::OnDrawTimeBar, &bar, [this](TDVRShedulerBar *sender, QTime start, QTime end) {
            EXPECT_EQ(sender, &bar);
            drawn << start.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char('-') + end.toString(QStringLiteral("HH:mm:ss"));
        });
    }

    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&bar, Qt::LeftButton, {}, from);
        QTest::mouseMove(&bar, to);
        QTest::mouseRelease(&bar, Qt::LeftButton, {}, to);
    }

    QColor pixel(int x, int y) { return bar.grab().toImage().pixelColor(x, y); }
    // Inside the cell of the hour on the day, clear of the dotted grid lines.
    QColor cell(int day, int hour) { return pixel(20 + hour * 19 + 9, 20 + (day - 1) * 23 + 11); }

    TShedulerItems items;
    TDVRShedulerBar bar;
    QStringList drawn;
};

TEST_F(ShedulerBarTest, ConstructedWithTheDefaults)
{
    TDVRShedulerBar fresh;
    EXPECT_EQ(fresh.ShedulerItems, nullptr);
    EXPECT_EQ(fresh.CurrJobType, jtRecord);
    EXPECT_EQ(fresh.ColumnHeaderHeight(), 20);
    EXPECT_EQ(fresh.RowHeaderWidth(), 20);
}

TEST_F(ShedulerBarTest, ADragOverThreeRowsAddsOneItemPerRowWithTheSameTimes)
{
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(39, 30));
    QTest::mouseMove(&bar, QPoint(135, 80));
    // While the button is held the band is kept and the hint follows the cursor, 20 pixels below it.
    EXPECT_TRUE(bar.IsDragging());
    EXPECT_EQ(bar.DraggedBand(), (Band{39, 20, 135, 89}));
    ASSERT_TRUE(bar.SpanHint()->isVisible());
    EXPECT_EQ(bar.SpanHint()->text(), QStringLiteral("01:00 - 06:03"));
    EXPECT_EQ(bar.SpanHint()->pos(), bar.mapToGlobal(QPoint(135, 80)) + QPoint(0, 20));
    EXPECT_EQ(drawn, QStringList{"01:00:00-06:03:09"});
    EXPECT_EQ(items.Count(), 0);

    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(135, 80));
    EXPECT_EQ(itemTexts(items), (QStringList{"1 01:00:00.000-06:03:09.474 2", "2 01:00:00.000-06:03:09.474 2",
                                            "3 01:00:00.000-06:03:09.474 2"}));
    EXPECT_FALSE(bar.SpanHint()->isVisible());
    EXPECT_FALSE(bar.IsDragging());
}

TEST_F(ShedulerBarTest, DragsThatStartInAHeaderOrLeaveTheBarKeepToTheGrid)
{
    bar.CurrJobType = jtAlarmRecord;
    // From the hours' header: the start moves down onto Monday's row, and the first minutes snap to 0:00.
    drag(QPoint(21, 5), QPoint(58, 30));
    EXPECT_EQ(itemTexts(items), QStringList{"1 00:00:00.000-02:00:00.000 3"});

    // Out of the bar to the lower right: the band follows to the grid's far corner.
    items.Clear();
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(39, 160));
    QTest::mouseMove(&bar, QPoint(300, 170));
    QTest::mouseMove(&bar, QPoint(700, 400));
    EXPECT_EQ(bar.DraggedBand(), (Band{39, 158, 476, 181}));
    EXPECT_EQ(bar.SpanHint()->text(), QStringLiteral("01:00 - 23:59"));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(700, 400));
    EXPECT_EQ(itemTexts(items), QStringList{"7 01:00:00.000-23:59:59.000 3"});
    EXPECT_EQ(drawn.size(), 3);
}

TEST_F(ShedulerBarTest, AClickAddsNothingAndPaintsNothing)
{
    int paints = 0;
    struct PaintCounter : QObject
    {
        int *count;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &paints;
    QCoreApplication::processEvents();
    bar.installEventFilter(&counter);

    QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(100, 100));
    QCoreApplication::processEvents();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_EQ(paints, 0);
    EXPECT_TRUE(drawn.isEmpty());

    // A drag that comes back to where it started adds nothing either; its outline goes again.
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(&bar, QPoint(150, 100));
    QTest::mouseMove(&bar, QPoint(100, 120));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(100, 120));
    QCoreApplication::processEvents();
    EXPECT_EQ(items.Count(), 0);
    EXPECT_FALSE(bar.IsDragging());
    bar.removeEventFilter(&counter);
}

TEST_F(ShedulerBarTest, LaterDragsMergeAndCutThroughTheList)
{
    drag(QPoint(20 + 8 * 19, 30), QPoint(20 + 18 * 19, 30));  // Monday 8:00-18:00, record
    bar.CurrJobType = jtDisconnect;
    drag(QPoint(20 + 12 * 19, 30), QPoint(20 + 13 * 19, 30));  // 12:00-13:00 switched off
    EXPECT_EQ(itemTexts(items), (QStringList{"1 08:00:00.000-12:00:00.000 2", "1 13:00:00.000-18:00:00.000 2",
                                            "1 12:00:00.000-13:00:00.000 0"}));
    // The switched-off hour shows the grid's background between the red ones.
    const QColor background = bar.palette().color(QPalette::Base);
    EXPECT_EQ(cell(1, 10), QColor(Qt::red));
    EXPECT_EQ(cell(1, 12), background);
    EXPECT_EQ(cell(1, 15), QColor(Qt::red));
}

TEST_F(ShedulerBarTest, ItemsArePaintedInTheirJobsColoursInListOrder)
{
    items.AddItem(1, jtConnect, QTime(1, 0), QTime(6, 0));
    items.AddItem(2, jtRecord, QTime(1, 0), QTime(6, 0));
    items.AddItem(3, jtAlarmRecord, QTime(1, 0), QTime(6, 0));
    items.AddItem(4, jtAlarmNoRecord, QTime(1, 0), QTime(6, 0));
    items.AddItem(5, jtRecordAndAlarm, QTime(1, 0), QTime(6, 0));
    items.AddItem(6, jtDisconnect, QTime(1, 0), QTime(6, 0));
    bar.update();
    const QImage picture = bar.grab().toImage();
    const auto at = [&](int day, int hour) { return picture.pixelColor(20 + hour * 19 + 9, 20 + (day - 1) * 23 + 11); };
    const QColor background = bar.palette().color(QPalette::Base);
    EXPECT_EQ(at(1, 3), QColor(0x00, 0x80, 0x00));
    EXPECT_EQ(at(2, 3), QColor(0xFF, 0x00, 0x00));
    EXPECT_EQ(at(3, 3), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(at(4, 3), QColor(0x00, 0x00, 0xFF));
    EXPECT_EQ(at(5, 3), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(at(6, 3), background);
    EXPECT_EQ(at(1, 8), background);
    // The headers in the button face, the outer frame in the shadow colour.
    EXPECT_EQ(picture.pixel(10, 10), bar.palette().color(QPalette::Button).rgb());
    EXPECT_EQ(picture.pixel(0, 0), bar.palette().color(QPalette::Dark).rgb());
    EXPECT_EQ(picture.pixel(476, 100), bar.palette().color(QPalette::Dark).rgb());

    // Day names: Saturday and Sunday in red, the others in black.
    const auto redIn = [&](int day) {
        int red = 0;
        for (int y = 20 + (day - 1) * 23; y < 20 + day * 23; ++y) {
            for (int x = 1; x < 20; ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    ++red;
            }
        }
        return red;
    };
    for (int day = 1; day <= 7; ++day) {
        if (day >= 6)
            EXPECT_GT(redIn(day), 0) << day;
        else
            EXPECT_EQ(redIn(day), 0) << day;
    }
    EXPECT_EQ(TDVRShedulerBar::DayName(6), QStringLiteral("Сб."));
    EXPECT_EQ(TDVRShedulerBar::DayName(7), QStringLiteral("Вс."));
}

TEST_F(ShedulerBarTest, TheDraggedBandIsADottedOutlineOverTheGrid)
{
    const QImage before = bar.grab().toImage();
    QTest::mousePress(&bar, Qt::LeftButton, {}, QPoint(39, 30));
    QTest::mouseMove(&bar, QPoint(135, 80));
    const QImage during = bar.grab().toImage();
    // Along the band's top edge some pixels changed and some did not: dots.
    int changed = 0;
    for (int x = 40; x < 134; ++x)
        changed += during.pixel(x, 20) != before.pixel(x, 20) ? 1 : 0;
    EXPECT_GT(changed, 10);
    EXPECT_LT(changed, 94);
    // Inside the band nothing changed.
    EXPECT_EQ(during.pixel(80, 50), before.pixel(80, 50));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(135, 80));
}

TEST_F(ShedulerBarTest, HeaderSizesMoveTheGrid)
{
    bar.SetRowHeaderWidth(45);
    bar.SetColumnHeaderHeight(28);
    bar.grab();
    EXPECT_EQ(bar.Metrics().cellWidth, (477 - 45) / 24);
    EXPECT_EQ(bar.Metrics().cellHeight, (182 - 28) / 7);
    drag(QPoint(45 + 18, 28 + 2), QPoint(45 + 36, 28 + 2));
    EXPECT_EQ(itemTexts(items), QStringList{"1 01:00:00.000-02:00:00.000 2"});
}

} // namespace
