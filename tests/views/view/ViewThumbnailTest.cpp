// The view file's preview: sizes, scales, item rectangles rounded half to even, and what it paints.
#include "view/ViewThumbnail.h"

#include "design/DesignPainting.h"
#include "TempExeDir.h"
#include "view/ViewTestSupport.h"

#include <QFile>

namespace {

class ViewThumbnailTest : public ::testing::Test
{
protected:

    // Inside the outer frame only an item (its frame, its label box) makes a horizontal run of the hatch
    // colour: the diagonal hatch never does.
    static bool hasItem(const QImage &image)
    {
        // Skips the first and last row and column, since the outer frame is itself one long run of
        // the same colour.
        for (int y = 1; y < image.height() - 1; ++y) {
            int run = 0;
            for (int x = 1; x < image.width() - 1; ++x) {
                run = image.pixelColor(x, y) == DesignPainting::kBlue ? run + 1 : 0;
                // Six equal pixels in a row are more than the diagonal hatch yields, while the top
                // edge of an item 50 pixels wide passes at once. An item drawn narrower than that
                // could be missed.
                if (run >= 6)
                    return true;
            }
        }
        return false;
    }

    TempExeDir dir;
};

} // namespace

TEST_F(ViewThumbnailTest, LoadsSizesAndScales)
{
    // Section [2] has no keys at all, so the second item shows the defaults: position 0,0 and size
    // 320 x 240.
    const QString path = dir.write(QStringLiteral("Холл.vw"),
                               "[general]\r\nwidth=800\r\nheight=600\r\n[1]\r\nItemName=/c/a.cam\r\nleft=40\r\ntop=40\r\n"
                               "width=200\r\nheight=120\r\n[2]\r\n");
    // The scale is the view size divided by the control size, separately for each axis. With
    // automatic sizing the control becomes a quarter of the view, 800 x 600 to 200 x 150, and its
    // earlier 320 x 240 is dropped. Without it the control stays as it was: 800 / 250 = 3.2 and
    // 600 / 100 = 6.
    struct Case
    {
        bool autoSize;
        QSize controlSize;
        QSize expectedSize;
        double scaleX, scaleY;
    } const cases[] = {
        {true, {320, 240}, {200, 150}, 4.0, 4.0},
        {false, {160, 120}, {160, 120}, 5.0, 5.0},
        {false, {250, 100}, {250, 100}, 3.2, 6.0},
    };
    for (const Case &c : cases) {
        TViewThumbnail thumbnail;
        thumbnail.resize(c.controlSize);
        // Set before loading, because loading is what resizes the control.
        thumbnail.SetAutoSize(c.autoSize);
        ASSERT_TRUE(thumbnail.LoadFromFile(path));
        EXPECT_EQ(thumbnail.size(), c.expectedSize);
        EXPECT_DOUBLE_EQ(thumbnail.ScaleX(), c.scaleX);
        EXPECT_DOUBLE_EQ(thumbnail.ScaleY(), c.scaleY);
        EXPECT_EQ(thumbnail.ViewSize(), QSize(800, 600));
        EXPECT_EQ(thumbnail.ViewName(), QStringLiteral("Холл"));
        EXPECT_EQ(thumbnail.Path(), path);
        ASSERT_EQ(thumbnail.Count(), 2);
        const TThumbnailItem &first = thumbnail.Items().front();
        EXPECT_EQ(first.ItemName, QStringLiteral("/c/a.cam"));
        EXPECT_EQ(QRect(first.Left, first.Top, first.Width, first.Height), QRect(40, 40, 200, 120));
        const TThumbnailItem &second = thumbnail.Items().back();
        EXPECT_EQ(QRect(second.Left, second.Top, second.Width, second.Height), QRect(0, 0, 320, 240));
    }
}

TEST_F(ViewThumbnailTest, ReadsTheGeneralSectionAloneAndRefusesMissingFiles)
{
    TViewThumbnail thumbnail;
    // The section name is capitalised here and still found. Automatic sizing is on by default,
    // which gives 400 / 4 by 200 / 4.
    ASSERT_TRUE(thumbnail.LoadFromFile(dir.write(QStringLiteral("plain.vw"), "[General]\r\nwidth=400\r\nheight=200\r\n")));
    EXPECT_EQ(thumbnail.size(), QSize(100, 50));
    EXPECT_EQ(thumbnail.Count(), 0);

    EXPECT_FALSE(thumbnail.LoadFromFile(dir.filePath(QStringLiteral("missing.vw"))));
    // A failed load leaves the name and size of the previous view in place.
    EXPECT_EQ(thumbnail.ViewName(), QStringLiteral("plain"));
    EXPECT_EQ(thumbnail.size(), QSize(100, 50));
}

TEST_F(ViewThumbnailTest, ItemRectanglesRoundHalvesToEven)
{
    struct Case
    {
        TThumbnailItem item;
        double scaleX, scaleY;
        // Left, top, width and height are divided and rounded one by one. In the first row,
        // rounding the right edge instead would give 14 / 2 - 2 = 5 for the width, not 4. No value
        // means that no rectangle can be given: the scale is zero, negative or infinite, or the
        // quotient, as with 32767 / 1e-300, is far beyond an int.
        std::optional<QRect> expected;
    } const cases[] = {
        {{"", 5, 7, 9, 11}, 2.0, 2.0, QRect(2, 4, 4, 6)},      // 2.5 -> 2, 3.5 -> 4, 4.5 -> 4, 5.5 -> 6
        {{"", -5, -7, 1, 3}, 2.0, 2.0, QRect(-2, -4, 0, 2)},   // -2.5 -> -2, -3.5 -> -4, 0.5 -> 0, 1.5 -> 2
        {{"", 10, 10, 10, 10}, 4.0, 3.0, QRect(2, 3, 2, 3)},   // 2.5 -> 2, 3.33 -> 3
        {{"", 1, 1, 1, 1}, 0.0, 1.0, std::nullopt},
        {{"", 1, 1, 1, 1}, 1.0, std::numeric_limits<double>::infinity(), std::nullopt},
        {{"", 1, 1, 1, 1}, -1.0, 1.0, std::nullopt},
        {{"", 32767, 1, 1, 1}, 1e-300, 1.0, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TViewThumbnail::ItemRect(c.item, c.scaleX, c.scaleY), c.expected) << c.item.Left << " " << c.scaleX;
}

TEST_F(ViewThumbnailTest, PaintsItemsFramesAndFocus)
{
    const QString path = dir.write(QStringLiteral("v.vw"),
                               "[general]\r\nwidth=400\r\nheight=320\r\n[1]\r\nleft=40\r\ntop=40\r\nwidth=200\r\nheight=120\r\n");
    auto host = MakeActiveHost();
    auto *thumbnail = new TViewThumbnail(host.get());
    // A child added to a window that is already shown stays hidden until it is shown itself.
    thumbnail->show();
    ASSERT_TRUE(thumbnail->LoadFromFile(path));
    ASSERT_EQ(thumbnail->size(), QSize(100, 80));

    QImage image = Grab(thumbnail);
    const QColor blue = DesignPainting::kBlue;
    EXPECT_EQ(image.pixelColor(0, 0), blue) << "the outer frame without focus";
    EXPECT_EQ(image.pixelColor(99, 79), blue);
    // This sample starts at (70, 50), beyond the item's last column 59 and last row 39, so it
    // holds only ground and hatch.
    EXPECT_GT(CountColor(image, QRect(70, 50, 20, 20), Qt::white), 0) << "white ground";
    EXPECT_GT(CountColor(image, QRect(70, 50, 20, 20), blue), 0) << "diagonal hatch";
    // The item: (10, 10) 50 x 30, framed, with its label box at the top-left corner.
    EXPECT_EQ(image.pixelColor(59, 39), blue);
    // The bottom left corner: row 39 is 10 + 30 - 1, the last one inside the item.
    EXPECT_EQ(image.pixelColor(10, 39), blue);
    EXPECT_EQ(CountColor(image, QRect(10, 10, 2, 2), blue), 4) << "the label box";
    EXPECT_TRUE(hasItem(image));
    EXPECT_GT(CountColor(image, QRect(12, 11, 40, 10), Qt::white), 0) << "the label text";

    // Presses on the bare ground, outside the item, so focusing does not depend on hitting one.
    QTest::mouseClick(thumbnail, Qt::LeftButton, Qt::NoModifier, QPoint(80, 70));
    EXPECT_TRUE(thumbnail->hasFocus()) << "a press focuses the thumbnail";
    image = Grab(thumbnail);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(99, 40), QColor(Qt::red));
}

TEST_F(ViewThumbnailTest, ZeroSizesDrawNoItems)
{
    // The item itself is usable in each case. Only the view size or the control size decides
    // whether it is drawn.
    const QByteArray item = "[1]\r\nleft=0\r\ntop=0\r\nwidth=200\r\nheight=120\r\n";
    struct Case
    {
        QByteArray general;
        QSize controlSize;
        bool drawn;
        const char *what;
    } const cases[] = {
        {"width=0\r\nheight=320\r\n", {100, 80}, false, "view width 0"},
        {"width=400\r\nheight=-3\r\n", {100, 80}, false, "negative view height"},
        {"width=400\r\nheight=320\r\n", {0, 0}, false, "a control of zero size when loading"},
        {"width=400\r\nheight=320\r\n", {100, 80}, true, "usable sizes: the item is drawn"},
    };
    for (const Case &c : cases) {
        TViewThumbnail thumbnail;
        // Automatic sizing would replace the control size under test during the load.
        thumbnail.SetAutoSize(false);
        thumbnail.resize(c.controlSize);
        // Unusable sizes do not make the load fail: the item is still read and counted, and only
        // its drawing is left out.
        ASSERT_TRUE(thumbnail.LoadFromFile(dir.write(QStringLiteral("zero.vw"), "[general]\r\n" + c.general + item))) << c.what;
        EXPECT_EQ(thumbnail.Count(), 1);
        // Shown at a usable size afterwards.
        thumbnail.resize(100, 80);
        // In the zero-size case the control measures 100 x 80 by now and still draws no item, so a
        // later resize does not make up for the scale missing at load time.
        EXPECT_EQ(hasItem(Grab(&thumbnail)), c.drawn) << c.what;
    }
}
