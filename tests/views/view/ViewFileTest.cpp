// The view file read and written through the view: defaults, gaps, letter case, bad numbers, the
// general section alone, byte-identical round trips, child order, folders and failing writes.
#include "view/View.h"

#include "Cp1251.h"
#include "FileSizeLimit.h"
#include "image/CamImage.h"
#include "Printers.h"
#include "TempExeDir.h"
#include "view/ViewFile.h"
#include "view/ViewItem.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Takes views through the file format and back: files written as literal text are loaded and the
// resulting size, name and containers compared, and views set up in code are saved and their bytes
// compared. The tests work in a temporary folder, dir, where read and writeBmp supply file
// contents and background pictures. Failures are provoked as well, and must leave the view or the
// previous file as it was.
class ViewFileTest : public ::testing::Test
{
protected:
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty, so comparing with non-empty expected bytes
        // also catches a missing file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString writeBmp(const QString &name, const QSize &size, const QColor &color)
    {
        QImage image(size, QImage::Format_RGB888);
        image.fill(color);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path, "BMP"));
        return path;
    }

    TempExeDir dir;
};

struct ItemValues
{
    QString name;
    QString type;
    QRect bounds;
};

std::vector<ItemValues> itemsOf(const TView &view)
{
    std::vector<ItemValues> values;
    for (const TViewItem *item : view.Items())
        values.push_back({item->ItemName(), item->ItemType(), item->geometry()});
    return values;
}

} // namespace

TEST_F(ViewFileTest, ReadsDefaultsGapsCapitalsAndBadNumbers)
{
    // What a container gets for keys that are missing or do not convert; a view without width and
    // height takes the same 320 by 240.
    const QRect defaults(0, 0, 320, 240);
    const QString camera = QStringLiteral("Camera");
    struct Case
    {
        const char *text;
        // Number rules behind the expected values: $100 is read as hexadecimal, 256, and blanks
        // around 12 are ignored, while abc, 1.5, 12px and an empty value give the default. Sizes
        // are clamped to 0..32767, so -5 becomes 0 and 99999 becomes 32767; positions may be
        // negative, so -40 stays, but -99999 becomes -32767.
        QSize viewSize;
        // The number of containers is the number of sections less one, and they are then read from
        // [1], [2] and so on. With [general], [1] and [3] there are two: the first reads left=5,
        // the second finds no [2] and takes the defaults, and left=7 is not used. Without
        // [general], [1] and [2] make one container.
        std::vector<ItemValues> items;
        const char *what;
    } const cases[] = {
        {"[GENERAL]\r\nwidth=640\r\nheight=480\r\n[1]\r\nItemName=/cfg/a.cam\r\nItemType=Button\r\nleft=10\r\n"
         "top=-20\r\nwidth=100\r\nheight=50\r\n",
         {640, 480}, {{"/cfg/a.cam", "Button", {10, -20, 100, 50}}}, "capital section name, negative top kept"},
        {"[General]\r\nWIDTH=500\r\n[1]\r\nitemname=/b.cam\r\n", {500, 240}, {{"/b.cam", camera, defaults}},
         "mixed case, missing keys take the defaults"},
        {"[general]\r\nwidth=400\r\nheight=300\r\n[1]\r\nleft=5\r\n[3]\r\nleft=7\r\n", {400, 300},
         {{"", camera, {5, 0, 320, 240}}, {"", camera, defaults}},
         "sections 1 and 3: section 1's container and one with the defaults"},
        {"[general]\r\n[1]\r\ntop=9\r\n[foo]\r\ntop=11\r\n", {320, 240},
         {{"", camera, {0, 9, 320, 240}}, {"", camera, defaults}}, "sections are counted, not named"},
        {"[general]\r\nwidth=abc\r\nheight=$100\r\n[1]\r\nleft=1.5\r\ntop= 12 \r\nwidth=12px\r\nheight=\r\n",
         {320, 256}, {{"", camera, {0, 12, 320, 240}}}, "numbers that do not convert take the defaults"},
        {"[general]\r\nwidth=-5\r\nheight=99999\r\n[1]\r\nleft=-40\r\ntop=-99999\r\nwidth=-1\r\nheight=40000\r\n",
         {0, 32767}, {{"", camera, {-40, -32767, 0, 32767}}}, "sizes within 0..32767, positions kept"},
        {"[1]\r\nleft=3\r\n[2]\r\nleft=4\r\n", {320, 240}, {{"", camera, {3, 0, 320, 240}}},
         "no general section: two sections are one container"},
        {"[1]\r\nItemType=camera\r\nItemName=C:\\cams\\a.cam\r\n[general]\r\n", {320, 240},
         {{"C:\\cams\\a.cam", "camera", defaults}}, "values kept as written"},
    };
    int index = 0;
    for (const Case &c : cases) {
        const QString path = dir.write(QStringLiteral("v%1.vw").arg(++index), c.text);
        TView view;
        ASSERT_TRUE(view.LoadFromFile(path)) << c.what;
        EXPECT_EQ(view.size(), c.viewSize) << c.what;
        EXPECT_EQ(view.ViewName(), QStringLiteral("v%1").arg(index)) << c.what;
        const std::vector<ItemValues> items = itemsOf(view);
        // Must be an ASSERT: the loop below indexes c.items by the count found.
        ASSERT_EQ(items.size(), c.items.size()) << c.what;
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].name, c.items[i].name) << c.what << " #" << i;
            EXPECT_EQ(items[i].type, c.items[i].type) << c.what << " #" << i;
            EXPECT_EQ(items[i].bounds, c.items[i].bounds) << c.what << " #" << i;
        }
    }
}

TEST_F(ViewFileTest, AMissingOrUnreadableFileChangesNothing)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.vw")));
    // Opening a pipe for reading waits until a writer comes, so the reader has to turn it away
    // before that or the test would hang.
    const QString fifo = dir.filePath(QStringLiteral("fifo.vw"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The filler alone is as long as the limit, so the header takes the file over it. The width of
    // 100 would show if the start were read all the same.
    const QString huge = dir.write(QStringLiteral("huge.vw"), "[general]\r\nwidth=100\r\n" + QByteArray(ViewFile::kMaxFileBytes, ';'));
    for (const QString &path : {dir.filePath(QStringLiteral("missing.vw")), dir.filePath(QStringLiteral("folder.vw")), fifo, huge}) {
        TView view;
        // One container and an unusual size, so that clearing or resizing during a failed load
        // would be noticed.
        view.AddItem();
        view.SetBounds(QRect(0, 0, 111, 99));
        QSignalSpy changed(&view, &TBaseControl::OnChanged);
        EXPECT_FALSE(view.LoadFromFile(path)) << path.toStdString();
        EXPECT_EQ(view.size(), QSize(111, 99));
        EXPECT_EQ(view.Items().size(), 1);
        EXPECT_EQ(view.ViewName(), QStringLiteral("View"));
        EXPECT_EQ(changed.count(), 0);
    }
}

TEST_F(ViewFileTest, ContainersAreBoundedInNumber)
{
    QByteArray text = "[general]\r\n";
    for (int i = 1; i <= ViewFile::kMaxContainers + 50; ++i)
        text += "[" + QByteArray::number(i) + "]\r\n";
    ViewFile::Content content;
    ASSERT_TRUE(ViewFile::Read(dir.write(QStringLiteral("many.vw"), text), &content));
    // Read still succeeds: the 50 sections over the limit are dropped, not treated as an error.
    EXPECT_EQ(int(content.items.size()), ViewFile::kMaxContainers);
}

TEST_F(ViewFileTest, AGeneralOnlyFileKeepsItsSizeAndBackground)
{
    const QString bmp = writeBmp(QStringLiteral("back.bmp"), QSize(64, 48), QColor(10, 200, 30));
    const QString path = dir.write(QStringLiteral("plain.vw"),
                               toCp1251(QStringLiteral("[general]\r\nwidth=640\r\nheight=360\r\nBitmapPath=%1\r\n").arg(bmp)));
    TView view;
    ASSERT_TRUE(view.LoadFromFile(path));
    EXPECT_EQ(view.size(), QSize(640, 360));
    EXPECT_EQ(view.BitmapPath(), bmp);
    EXPECT_EQ(view.Background().Width(), 64) << "the background was loaded";
    EXPECT_TRUE(view.Items().isEmpty());
    EXPECT_EQ(view.ViewName(), QStringLiteral("plain"));

    // Saved without containers and read again, it is still the same view.
    const QString again = dir.filePath(QStringLiteral("again.vw"));
    ASSERT_TRUE(view.SaveToFile(again));
    TView reread;
    ASSERT_TRUE(reread.LoadFromFile(again));
    EXPECT_EQ(reread.size(), QSize(640, 360));
    EXPECT_EQ(reread.BitmapPath(), bmp);
}

TEST_F(ViewFileTest, SaveLoadAndSaveAgainGiveIdenticalBytes)
{
    // The Cyrillic name takes the path through the cp1251 encoding both ways.
    const QString bmp = writeBmp(QStringLiteral("Фон.bmp"), QSize(8, 8), Qt::red);
    TView view;
    view.SetBounds(QRect(0, 0, 800, 600));
    view.SetBitmapPath(bmp);
    TViewItem *first = view.AddItem();
    first->SetBounds(QRect(10, 20, 300, 200));
    first->SetItemName(QStringLiteral("/opt/cfg/IPCams/Вход.cam"));
    TViewItem *second = view.AddItem();
    second->SetBounds(QRect(-5, 250, 120, 60));
    second->SetItemName(QStringLiteral("/opt/cfg/CommandButtons/Open.btn"));
    second->SetItemType(QStringLiteral("Button"));
    // Left untouched, so that the defaults are written out too, with an empty ItemName.
    view.AddItem();

    const QString path = dir.filePath(QStringLiteral("round.vw"));
    ASSERT_TRUE(view.SaveToFile(path));
    const QByteArray saved = read(path);
    // Compared with literal bytes, since a round trip alone would miss a mistake that the reader
    // and writer share.
    EXPECT_EQ(saved, toCp1251(QStringLiteral(
                         "[general]\r\nwidth=800\r\nheight=600\r\nBitmapPath=%1\r\n"
                         "[1]\r\nItemName=/opt/cfg/IPCams/Вход.cam\r\nItemType=Camera\r\nleft=10\r\ntop=20\r\nwidth=300\r\nheight=200\r\n"
                         "[2]\r\nItemName=/opt/cfg/CommandButtons/Open.btn\r\nItemType=Button\r\nleft=-5\r\ntop=250\r\nwidth=120\r\nheight=60\r\n"
                         "[3]\r\nItemName=\r\nItemType=Camera\r\nleft=0\r\ntop=0\r\nwidth=320\r\nheight=240\r\n")
                         .arg(bmp)));

    TView reread;
    ASSERT_TRUE(reread.LoadFromFile(path));
    const QString again = dir.filePath(QStringLiteral("again/round.vw"));
    ASSERT_TRUE(reread.SaveToFile(again)) << "the writer creates the missing folder";
    EXPECT_EQ(read(again), saved);
}

TEST_F(ViewFileTest, SectionsFollowTheChildOrderAfterAFocusChange)
{
    QWidget host;
    host.resize(900, 700);
    auto *view = new TView(&host);
    for (int i = 1; i <= 3; ++i)
        view->AddItem()->SetItemName(QStringLiteral("/c/%1.cam").arg(i));
    host.show();
    host.activateWindow();
    // A widget gets the keyboard focus only while its window is active, so without this wait the
    // setFocus below might not reorder anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // Focus moves container 1 to the end of the child order, which the writer follows, so section
    // [1] now holds 2.cam.
    view->Items().first()->setFocus();

    const QString path = dir.filePath(QStringLiteral("order.vw"));
    ASSERT_TRUE(view->SaveToFile(path));
    TView reread;
    ASSERT_TRUE(reread.LoadFromFile(path));
    QStringList names;
    for (const TViewItem *item : reread.Items())
        names << item->ItemName();
    EXPECT_EQ(names, (QStringList{"/c/2.cam", "/c/3.cam", "/c/1.cam"})) << "the focused container comes last";
}

TEST_F(ViewFileTest, AFailedSaveReturnsFalseAndKeepsThePreviousFile)
{
    TView view;
    // The name alone is over 300 bytes, so the new content cannot fit the 200-byte limit below,
    // while the 43 bytes of the previous file do.
    view.AddItem()->SetItemName(QStringLiteral("/c/") + QString(300, QLatin1Char('x')) + QStringLiteral(".cam"));

    // A folder on the way is a regular file: it cannot be made.
    dir.write(QStringLiteral("blocked"), "not a folder");
    EXPECT_FALSE(view.SaveToFile(dir.filePath(QStringLiteral("blocked/views/v.vw"))));
    EXPECT_EQ(read(dir.filePath(QStringLiteral("blocked"))), QByteArray("not a folder"));

    // The write itself fails half-way: a file-size limit below the new content (root ignores file
    // modes, not this limit).
    const QByteArray previous = "[general]\r\nwidth=1\r\nheight=1\r\nBitmapPath=\r\n";
    const QString path = dir.write(QStringLiteral("views/v.vw"), previous);
    // Starts as true, so the check fails unless the save really returned false.
    bool saved = true;
    {
        // The limit lasts until the end of this block; the checks after it and the last save run
        // without it.
        FileSizeLimit limit(200);
        ASSERT_TRUE(limit.IsValid());
        saved = view.SaveToFile(path);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(read(path), previous) << "the previous file stays whole";
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("views"))).entryList(QDir::Files), QStringList{QStringLiteral("v.vw")})
        << "no temporary file is left behind";
    EXPECT_TRUE(view.SaveToFile(path)) << "without the limit the same save succeeds";
}

TEST_F(ViewFileTest, NoChangeIsReportedBetweenALoadAndTheFirstShow)
{
    const QString path = dir.write(QStringLiteral("shown.vw"),
                               "[general]\r\nwidth=500\r\nheight=400\r\n[1]\r\nleft=30\r\ntop=40\r\nwidth=200\r\nheight=100\r\n"
                               "[2]\r\nleft=250\r\ntop=40\r\nwidth=200\r\nheight=100\r\n");
    QWidget host;
    host.resize(700, 600);
    auto *view = new TView(&host);
    // The file holds a size but no position, so the load keeps (10, 10) and replaces 320 by 240
    // with 500 by 400.
    view->SetBounds(QRect(10, 10, 320, 240));
    ASSERT_TRUE(view->LoadFromFile(path));
    QSignalSpy changed(view, &TBaseControl::OnChanged);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // Lets pending events run, so that a late resize would still be counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(view->geometry(), QRect(10, 10, 500, 400));
    EXPECT_EQ(view->Items().at(1)->geometry(), QRect(250, 40, 200, 100));

    // The loaded containers are wired to the view.
    view->Items().at(0)->SetBounds(QRect(31, 40, 200, 100));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ViewFileTest, BackgroundAndNameSetters)
{
    const QString green = writeBmp(QStringLiteral("green.bmp"), QSize(20, 10), Qt::green);
    const QString notBmp = dir.write(QStringLiteral("note.bmp"), "no picture");
    TView view;
    QSignalSpy changed(&view, &TBaseControl::OnChanged);

    view.SetBitmapPath(QStringLiteral("  ") + green + QStringLiteral(" "));
    EXPECT_EQ(view.BitmapPath(), green) << "trimmed";
    EXPECT_EQ(view.Background().Width(), 20);
    EXPECT_EQ(changed.count(), 1);
    view.SetBitmapPath(green);
    EXPECT_EQ(changed.count(), 1) << "unchanged: nothing happens";

    // The path is stored and reported even if the picture cannot be loaded. The count goes 1 for
    // green, 2 here, 3 for the missing file and 4 for the empty path; the repeated green path adds
    // nothing.
    view.SetBitmapPath(notBmp);
    EXPECT_EQ(view.BitmapPath(), notBmp);
    EXPECT_EQ(view.Background().Width(), 20) << "a failed load keeps the previous picture";
    view.SetBitmapPath(dir.filePath(QStringLiteral("missing.bmp")));
    EXPECT_EQ(view.Background().Width(), 20);
    view.SetBitmapPath(QString());
    EXPECT_EQ(view.Background().Width(), 20) << "emptied: the picture stays in memory";
    EXPECT_EQ(changed.count(), 4);

    view.SetViewName(QStringLiteral("Холл"));
    // The same name again is ignored, so the two calls take the count from 4 to 5.
    view.SetViewName(QStringLiteral("Холл"));
    EXPECT_EQ(view.ViewName(), QStringLiteral("Холл"));
    EXPECT_EQ(changed.count(), 5);
}
