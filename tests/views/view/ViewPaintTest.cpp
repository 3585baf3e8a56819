// What views and containers look like, read from offscreen grabs pixel by pixel.
#include "view/View.h"

#include "design/DesignPainting.h"
#include "TempExeDir.h"
#include "view/ViewItem.h"
#include "view/ViewTestSupport.h"

#include <QFontMetrics>

namespace {

using DesignPainting::kBlue;
using DesignPainting::kFocusRed;
using DesignPainting::kGrey;

const QColor kWhite(Qt::white);
const QColor kBlack(Qt::black);

// Compares exact colours. Solid areas are checked by exact pixel counts, while text is only
// required to leave some pure white, because smoothed glyph edges blend with the ground.
class ViewPaintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host = MakeActiveHost(QSize(800, 600));
        view = new TView(host.get());
        view->SetBounds(QRect(0, 0, 600, 400));
        item = view->AddItem();
        item->SetBounds(QRect(20, 30, 240, 160));
        // Font metrics do not follow later font changes, so they are taken once from the
        // container's font and used for the view's texts too.
        metrics = std::make_unique<QFontMetrics>(item->font());
    }

    int textHeight() const { return metrics->height(); }
    // One pixel row above the text and one below. The lowest row, bandHeight() - 1, is therefore
    // free of glyphs and shows the plain band colour.
    int bandHeight() const { return textHeight() + 2; }

    // Where a centred label's box lies in a control of the size.
    QRect labelBox(const QSize &size, const QString &text) const { return DesignPainting::LabelBox(size, *metrics, text); }

    // The white pixels below the header band, which only the label's text may have.
    static QRect whiteBelowBand(const QImage &image, int band)
    {
        // Starts as a null rectangle, which the union replaces with the first pixel found. Without
        // any white pixel the result stays empty. A band of 0 scans the whole picture.
        QRect bounds;
        for (int y = band; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) == kWhite)
                    bounds |= QRect(x, y, 1, 1);
            }
        }
        return bounds;
    }

    std::unique_ptr<QWidget> host;
    TView *view = nullptr;
    // A test that deletes the container sets this to null. The view frees the remaining ones, and
    // the host frees the view.
    TViewItem *item = nullptr;
    // Held by pointer because QFontMetrics has no default constructor and the font is known only
    // once SetUp has made the container.
    std::unique_ptr<QFontMetrics> metrics;
    TempExeDir dir;
};

} // namespace

TEST_F(ViewPaintTest, ContainerInDesignModeWithAndWithoutFocus)
{
    // The unfocused pass has to come first, as nothing takes the focus away again.
    for (const bool focused : {false, true}) {
        if (focused)
            item->setFocus();
        ASSERT_EQ(item->hasFocus(), focused);
        const QImage image = Grab(item);
        const QColor color = focused ? kFocusRed : kBlue;
        const QColor other = focused ? kBlue : kFocusRed;
        const int w = image.width();
        const int h = image.height();
        ASSERT_EQ(image.size(), QSize(240, 160));

        // Cross-hatch in the state colour on the ground; nothing of the other colour anywhere.
        const QRect hatchArea(8, bandHeight() + 4, 24, 24);
        EXPECT_GT(CountColor(image, hatchArea, color), 0) << focused;
        EXPECT_GT(CountColor(image, hatchArea, item->palette().color(QPalette::Window)), 0) << focused;
        EXPECT_EQ(CountColor(image, image.rect(), other), 0) << focused;

        // The header band: the whole width in the colour, the bounds at the left and the number 4
        // pixels from the right edge.
        EXPECT_EQ(image.pixelColor(w / 2, bandHeight() - 1), color);
        const QString bounds = QStringLiteral("x=20, y=30 (240x160)");
        const int boundsWidth = metrics->horizontalAdvance(bounds);
        EXPECT_GT(CountColor(image, QRect(2, 1, boundsWidth, textHeight()), kWhite), 0);
        const QString number = QStringLiteral("Контейнер №1");
        const int numberWidth = metrics->horizontalAdvance(number);
        EXPECT_GT(CountColor(image, QRect(w - 4 - numberWidth, 1, numberWidth, textHeight()), kWhite), 0);
        EXPECT_EQ(CountColor(image, QRect(w - 3, 0, 3, bandHeight()), kWhite), 0);
        // Leaves one column of slack at either end: it starts at boundsWidth + 3, one past the end
        // of the left text, and stops one column before the number begins.
        EXPECT_EQ(CountColor(image, QRect(2 + boundsWidth + 1, 0, w - 4 - numberWidth - boundsWidth - 4, bandHeight()), kWhite), 0)
            << "nothing between the two texts";

        // "Пусто" in its box, in the middle.
        const QRect box = labelBox(image.size(), QStringLiteral("Пусто"));
        EXPECT_EQ(image.pixelColor(box.topLeft()), color);
        EXPECT_EQ(image.pixelColor(box.bottomRight()), color);
        const QRect text = whiteBelowBand(image, bandHeight());
        // The text has to start at least 2 pixels from the left and 1 from the top of its box,
        // which keeps the corners sampled above in the plain colour.
        EXPECT_TRUE(box.adjusted(2, 1, 0, 0).contains(text)) << focused;
        // Rejects a missing or cut label. Half the advance is enough, because blended edge pixels
        // are not counted as white.
        EXPECT_GT(text.width(), metrics->horizontalAdvance(QStringLiteral("Пусто")) / 2);

        // Grips only with the focus: black 5 x 5 squares at the corners and the middles of the edges.
        const int midX = (w - 5) / 2;
        const int midY = (h - 5) / 2;
        for (const QPoint corner : {QPoint(0, 0), QPoint(w - 5, 0), QPoint(0, h - 5), QPoint(w - 5, h - 5),
                                    QPoint(midX, 0), QPoint(midX, h - 5), QPoint(0, midY), QPoint(w - 5, midY)}) {
            EXPECT_EQ(CountColor(image, QRect(corner, QSize(5, 5)), kBlack), focused ? 25 : 0) << corner.x() << "," << corner.y();
        }
        // Eight separate grips of 25 pixels make 200, so nothing else in the container may be
        // black.
        EXPECT_EQ(CountColor(image, image.rect(), kBlack), focused ? 8 * 25 : 0);
    }
}

TEST_F(ViewPaintTest, ABoundContainerShowsItsFileName)
{
    // The file need not exist: in design mode the label is the name without folder and extension,
    // and no missing-file message appears.
    item->SetItemName(QStringLiteral("/nowhere/cfg/IPCams/Северный вход.cam"));
    const QImage image = Grab(item);
    const QRect box = labelBox(image.size(), QStringLiteral("Северный вход"));
    EXPECT_EQ(image.pixelColor(box.topLeft()), kBlue);
    EXPECT_EQ(image.pixelColor(box.bottomRight()), kBlue);
    const QRect text = whiteBelowBand(image, bandHeight());
    EXPECT_TRUE(box.adjusted(2, 1, 0, 0).contains(text));
    EXPECT_GT(text.width(), metrics->horizontalAdvance(QStringLiteral("Пусто")))
        << "the name is wider than the empty label";

    // A second container is number 2; deleting nothing renumbers nothing.
    TViewItem *second = view->AddItem();
    second->SetBounds(QRect(300, 30, 240, 160));
    const QImage secondImage = Grab(second);
    const QString number = QStringLiteral("Контейнер №2");
    const int numberWidth = metrics->horizontalAdvance(number);
    EXPECT_GT(CountColor(secondImage, QRect(240 - 4 - numberWidth, 1, numberWidth, textHeight()), kWhite), 0);
    EXPECT_EQ(second->Number(), 2);
    // Deleted directly, without going through the view, which still has to close the gap: the
    // second container moves from number 2 to 1.
    delete item;
    item = nullptr;
    EXPECT_EQ(second->Number(), 1) << "containers made later are renumbered";
}

TEST_F(ViewPaintTest, LiveContainersAreBlackWithTheMissingFileMessage)
{
    item->SetItemName(dir.filePath(QStringLiteral("gone.cam")));
    TViewItem *unbound = view->AddItem();
    unbound->SetBounds(QRect(300, 30, 200, 100));
    // This fixture sets no control factory, so both containers show nothing but their own live
    // painting.
    view->SetActive(true);

    const QImage image = Grab(item);
    const QString message = QStringLiteral("Файл не найден!");
    const QRect box = labelBox(image.size(), message);
    // Scans from row 0, because a live container has no header band whose white text would have to
    // be skipped.
    const QRect text = whiteBelowBand(image, 0);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(box.adjusted(2, 1, 0, 0).contains(text));
    EXPECT_GT(text.width(), metrics->horizontalAdvance(message) / 2);
    // Black pixels inside the label box are taken out of the count, as glyphs cover some of them.
    // What remains must equal the full 240 x 160 = 38400 pixels less the box area.
    EXPECT_EQ(CountColor(image, image.rect(), kBlack) - CountColor(image, box, kBlack),
              image.width() * image.height() - box.width() * box.height())
        << "black but for the message";

    const QImage empty = Grab(unbound);
    EXPECT_EQ(CountColor(empty, empty.rect(), kBlack), 200 * 100) << "an unbound live container is black";
}

TEST_F(ViewPaintTest, ViewInDesignAndLiveMode)
{
    // A grab of the view includes its children, and this container would cover part of the hatch
    // sampled below.
    delete item;
    item = nullptr;
    view->SetViewName(QStringLiteral("Холл"));
    for (const bool focused : {false, true}) {
        if (focused)
            view->setFocus();
        ASSERT_EQ(view->hasFocus(), focused);
        const QImage image = Grab(view);
        const QColor color = focused ? kFocusRed : kGrey;
        EXPECT_GT(CountColor(image, QRect(10, 40, 30, 30), color), 0) << focused;
        EXPECT_EQ(CountColor(image, image.rect(), focused ? kGrey : kFocusRed), 0) << focused;
        EXPECT_EQ(image.pixelColor(300, bandHeight() - 1), color) << "header band";
        EXPECT_GT(CountColor(image, QRect(2, 1, 100, textHeight()), kWhite), 0) << "bounds text";
        const QRect box = labelBox(image.size(), QStringLiteral("Холл"));
        EXPECT_EQ(image.pixelColor(box.topLeft()), color);
        EXPECT_TRUE(box.adjusted(2, 1, 0, 0).contains(whiteBelowBand(image, bandHeight())));
        EXPECT_EQ(CountColor(image, QRect(0, 0, 5, 5), kBlack), focused ? 25 : 0);
    }

    // The background under the hatch, stretched over the whole view.
    QImage green(QSize(30, 20), QImage::Format_RGB888);
    // Pure green occurs in none of the design colours checked here, and BMP stores it without
    // loss, so each green pixel comes from the background.
    green.fill(QColor(0, 255, 0));
    const QString bmp = dir.filePath(QStringLiteral("green.bmp"));
    ASSERT_TRUE(green.save(bmp, "BMP"));
    view->SetBitmapPath(bmp);
    QImage image = Grab(view);
    // The picture is only 30 x 20, so green at (500, 300) shows that it is not drawn at its own
    // size in the corner.
    EXPECT_GT(CountColor(image, QRect(500, 300, 30, 30), QColor(0, 255, 0)), 0);
    // The hatch is in the focus colour because the view kept the focus from the loop's second
    // pass.
    EXPECT_GT(CountColor(image, QRect(500, 300, 30, 30), kFocusRed), 0);

    view->SetActive(true);
    image = Grab(view);
    // All 240000 pixels are green: hatch, header band, view name and grips are gone in live mode,
    // although the view still has the focus.
    EXPECT_EQ(CountColor(image, image.rect(), QColor(0, 255, 0)), 600 * 400) << "live: the background alone";

    view->SetBitmapPath(QString());
    image = Grab(view);
    EXPECT_EQ(CountColor(image, image.rect(), kBlack), 600 * 400) << "live without a background: black";
    view->SetActive(false);
    // Back in design mode the background must not return from an earlier load.
    EXPECT_EQ(CountColor(Grab(view), QRect(500, 300, 30, 30), QColor(0, 255, 0)), 0) << "an emptied path draws nothing";
}
