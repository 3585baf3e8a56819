// What the camera control paints, checked on grabbed pictures and on its frame image.
#include "ui/CamControlTestSupport.h"

#include "control/CamPicture.h"
#include "Printers.h"
#include "ui/CamControlPanel.h"

#include <QPixmap>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace camtest;

namespace {

// The tests take the control to be this size unless they resize it: pixel 319, 239 is its bottom
// right corner, and pictures made at kW x kH need no scaling.
constexpr int kW = 320;
constexpr int kH = 240;

// Both ends are inclusive, so a length is last - first + 1; -1 in both means that nothing matched.
struct Span
{
    int first = -1;
    int last = -1;
    bool found() const { return first >= 0; }
};

// Rows (or columns) of the image that hold at least one pixel of the colour, within a region.
Span rowsWith(const TCamImage &image, const QColor &color, QRect region = {})
{
    // A null region stands for the whole image. Any other region is used as given, without
    // clipping, so callers keep it inside the image.
    if (region.isNull())
        region = QRect(0, 0, image.Width(), image.Height());
    Span span;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (pixelAt(image, x, y) == color) {
                // The first match fixes the start and every later matching row moves the end. Gaps
                // are not seen: matches in rows 3 and 7 alone give 3 to 7.
                if (!span.found())
                    span.first = y;
                span.last = y;
                break;
            }
    return span;
}

// The same search with the loops exchanged: x is the outer one, so the span starts at the leftmost
// matching column and each column is left at its first hit.
Span columnsWith(const TCamImage &image, const QColor &color, QRect region = {})
{
    if (region.isNull())
        region = QRect(0, 0, image.Width(), image.Height());
    Span span;
    for (int x = region.left(); x <= region.right(); ++x)
        for (int y = region.top(); y <= region.bottom(); ++y)
            if (pixelAt(image, x, y) == color) {
                if (!span.found())
                    span.first = x;
                span.last = x;
                break;
            }
    return span;
}

// One pixel of exactly this colour is enough. Blended pixels at the edges of letters do not count,
// so text is found only by its fully coloured pixels.
bool contains(const TCamImage &image, const QColor &color, const QRect &region)
{
    return rowsWith(image, color, region).found();
}

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kGrey(128, 128, 128);
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

class IPCam2PictureTest : public CamControlTest
{
protected:
    // Grabbing makes the control paint at once, without the event loop. The result is the
    // control's own frame image, not a copy and not the grabbed screen picture, so a reference
    // taken earlier may show later content after the next frame or paint.
    const TCamImage &painted()
    {
        cam->grab();
        return *cam->Bitmap();
    }

    // Lent to the control by pointer; the fixture keeps ownership, so one picture serves for any
    // number of frames.
    std::unique_ptr<TCamImage> white = solidImage(kW, kH, kWhite);
};

TEST_F(IPCam2PictureTest, OfflineBarsWithTheCameraName)
{
    // Seven bars share 350 pixels evenly, 50 each, so the bar edges fall on whole pixels.
    cam->resize(350, 240);
    const TCamImage &image = painted();
    ASSERT_EQ(image.Width(), 350);
    const QColor bars[] = {kBlue, QColor(0, 255, 255), QColor(255, 255, 0), kGreen, QColor(255, 128, 64), kRed,
                           QColor(255, 0, 255)};
    for (int i = 0; i < 7; ++i) {
        // Each bar is sampled near its left edge at the top and near its right edge at the bottom:
        // bar 1 covers 50 to 99 and is read at 52 and 97.
        EXPECT_EQ(pixelAt(image, 50 * i + 2, 5), bars[i]) << i;
        EXPECT_EQ(pixelAt(image, 50 * i + 47, 235), bars[i]) << i;
    }
    // "Camera offline", black on white, in the middle.
    const QRect middle(100, 100, 150, 40);
    // No bar is white or black, so these colours can only come from the text and its background.
    EXPECT_TRUE(contains(image, kWhite, middle));
    EXPECT_TRUE(contains(image, kBlack, middle));
    EXPECT_FALSE(contains(image, kWhite, QRect(0, 0, 350, 90)));
}

TEST_F(IPCam2PictureTest, OfflineHandlerDrawsInsteadOfTheBars)
{
    // The control is never connected here, so painting takes the offline path.
    QSignalSpy offline(cam.get(), &TIPCam2::OnDrawOffline);
    QObject::connect(cam.get(), &TIPCam2::OnDrawOffline, cam.get(), [](TIPCam2 *, TCamImage *image) {
        image->SetPen(Qt::SolidLine, 1, kGreen);
        image->SetBrush(Qt::SolidPattern, kGreen);
        image->Rectangle(0, 0, image->Width(), image->Height());
    });
    const TCamImage &image = painted();
    // One grab may paint more than once, so the number of calls is only bounded from below.
    EXPECT_GE(offline.count(), 1);
    // Both points lie outside the green bar: with seven bars over 320 pixels, x = 10 would be in
    // the first one, blue, and x = 300 in the last, magenta. Green there proves that the bars were
    // replaced.
    EXPECT_EQ(pixelAt(image, 10, 120), kGreen);
    EXPECT_EQ(pixelAt(image, 300, 120), kGreen);
}

TEST_F(IPCam2PictureTest, WithoutLiveVideoABlueAreaAndTheMarks)
{
    cam->SetLiveVideo(false);
    connectWithFrame();
    const TCamImage &plain = painted();
    EXPECT_EQ(pixelAt(plain, 160, 120), kBlue);
    // The blue area has a black one-pixel edge, seen here at the left side and the bottom right
    // corner.
    EXPECT_EQ(pixelAt(plain, 0, 120), kBlack);
    EXPECT_EQ(pixelAt(plain, 319, 239), kBlack);
    // The marks stand one above the other at the right edge: columns 280 to 319, rows 0 to 15 for
    // recording and 16 to 31 for motion.
    const QRect rMark(kW - 40, 0, 40, 16);
    const QRect mMark(kW - 40, 16, 40, 16);
    EXPECT_FALSE(contains(plain, kGrey, rMark));

    cam->SetEnableRecording(true);
    cam->SetMotionDetection(true);
    // Recording outranks pre-recording: with both set the mark is red, with pre-recording alone
    // green, with neither grey. The motion mark depends on motion alone.
    const struct {
        bool recording, preRecording, motion;
        QColor r, m;
    } cases[] = {
        {false, false, false, kGrey, kGreen},
        {true, false, true, kRed, kRed},
        {false, true, false, kGreen, kGreen},
        {true, true, false, kRed, kGreen},
    };
    for (const auto &c : cases) {
        cam->setRecordingState(c.recording, c.preRecording);
        cam->setMotion(c.motion);
        const TCamImage &image = painted();
        EXPECT_TRUE(contains(image, c.r, rMark)) << c.recording << c.preRecording;
        EXPECT_TRUE(contains(image, c.m, mMark)) << c.motion;
        // The other state colours must be absent too, or a mark drawn over the previous one would
        // pass.
        for (const QColor &other : {kRed, kGreen, kGrey}) {
            if (other != c.r) {
                EXPECT_FALSE(contains(image, other, rMark)) << other.name().toStdString();
            }
        }
        EXPECT_FALSE(contains(image, c.m == kRed ? kGreen : kRed, mMark));
    }
}

TEST_F(IPCam2PictureTest, CaptionPositionsAndAlignment)
{
    connectWithFrame(white.get());
    cam->SetCaption(QStringLiteral("XXXX"));
    cam->SetShowDateTime(false);
    cam->SetShowFPS(false);
    cam->SetCaptionBkColor(0x0000FF);  // red, as the camera file stores colours

    // Each placement gets a new white frame before it is measured, so the red found belongs to
    // this caption and not to the one before. The pair holds the rows first, then the columns.
    const auto caption = [&](TCaptionPosition position, TCaptionAlign align) {
        cam->SetCaptionPosition(position);
        cam->SetCaptionAlign(align);
        deliverFrame(white.get());
        const TCamImage &image = painted();
        return std::pair{rowsWith(image, kRed), columnsWith(image, kRed)};
    };
    const auto [topRows, leftColumns] = caption(TCaptionPosition::cpTop, TCaptionAlign::caLeft);
    ASSERT_TRUE(topRows.found());
    // The size measured in the top left corner is the yardstick for the centred caption: a height
    // of 20 would put its first row at (240 - 20) / 2 = 110.
    const int textHeight = topRows.last - topRows.first + 1;
    const int textWidth = leftColumns.last - leftColumns.first + 1;
    EXPECT_EQ(topRows.first, 0);
    EXPECT_EQ(leftColumns.first, 0);

    const auto [centreRows, centreColumns] = caption(TCaptionPosition::cpCenter, TCaptionAlign::caCenter);
    EXPECT_EQ(centreRows.first, (kH - textHeight) / 2);
    EXPECT_EQ(centreColumns.first, (kW - textWidth) / 2);

    const auto [bottomRows, rightColumns] = caption(TCaptionPosition::cpBottom, TCaptionAlign::caRight);
    // Spans are inclusive, so a caption flush with the bottom right ends at row 239 and column
    // 319.
    EXPECT_EQ(bottomRows.last, kH - 1);
    EXPECT_EQ(rightColumns.last, kW - 1);

    // A transparent caption leaves the picture's own background.
    cam->SetCaptionTransparent(true);
    const auto [noRows, noColumns] = caption(TCaptionPosition::cpTop, TCaptionAlign::caLeft);
    EXPECT_FALSE(noRows.found());
}

TEST_F(IPCam2PictureTest, CaptionLineWithTokensAndThePasswordMasked)
{
    cam->SetHost(QStringLiteral("10.0.0.5"));
    cam->SetPassword(QStringLiteral("secret"));
    connectWithFrame(white.get());
    thread().CamMode(MULTI_JPEG);
    // The mask has eight stars for a password of six letters, so its length does not show either.
    EXPECT_EQ(cam->ExpandTemplate(QStringLiteral("{HOST}:{PORT} {MODE} {PASSWORD}")), QStringLiteral("10.0.0.5:80 MJPEG ********"));
    // The size reported is that of the camera's JPEG, not of the 320 x 240 picture lent with the
    // frame.
    EXPECT_EQ(cam->ExpandTemplate(QStringLiteral("{FRAMESIZE} {FRAMESCOUNT}")), QStringLiteral("640x480 1"));
}

TEST_F(IPCam2PictureTest, ErrorLineForAWrongPassword)
{
    cam->SetLiveVideo(false);
    connectWithFrame();
    // The region covers columns 20 to 299, which keeps the black edge of the area out of the
    // search for black text.
    const QRect below(20, kH / 2 + 5, kW - 40, 40);
    EXPECT_FALSE(contains(painted(), kBlack, below));
    cam->setLastError(100);
    EXPECT_TRUE(contains(painted(), kBlack, below));
}

TEST_F(IPCam2PictureTest, ErrorLineWhileTheRecordFolderCannotBeUsed)
{
    cam->SetLiveVideo(false);
    connectWithFrame();
    // Rows 150 to 179, below the rows 125 to 144 that are checked for error 100's line further
    // down.
    const QRect below(20, kH / 2 + 30, kW - 40, 30);
    EXPECT_FALSE(contains(painted(), kRed, below));
    // A plain file where the record folder should be.
    cam->SetRecordDir(exeDir.write(QStringLiteral("blocker"), "x"));
    cam->SetEnableRecording(true);
    // The fault is looked for after a frame has been handed over with recording on; the settings
    // alone are not relied on to raise it.
    deliverFrame();
    ASSERT_EQ(cam->RecordingFault(), SceneRecorder::Fault::FolderUnusable);
    const TCamImage &shown = painted();
    EXPECT_TRUE(contains(shown, kRed, below));
    EXPECT_TRUE(contains(shown, kBlack, below));
    // It stands below the place of error 100's line, so both can be read at once.
    const QRect errorLine(20, kH / 2 + 5, kW - 40, 20);
    EXPECT_FALSE(contains(shown, kRed, errorLine));
    cam->setLastError(100);
    EXPECT_TRUE(contains(painted(), kRed, below));
    // Switching recording off takes the line away at the next paint, with no further frame needed.
    cam->SetEnableRecording(false);
    EXPECT_FALSE(contains(painted(), kRed, below));
}

TEST_F(IPCam2PictureTest, FocusFrame)
{
    cam->SetLiveVideo(false);
    connectWithFrame();
    cam->show();
    cam->activateWindow();
    // A widget has the keyboard focus only while its window is active, so without this wait
    // hasFocus could still be false.
    ASSERT_TRUE(QTest::qWaitForWindowActive(cam.get()));
    cam->setFocus();
    ASSERT_TRUE(cam->hasFocus());
    const TCamImage &focused = painted();
    EXPECT_EQ(pixelAt(focused, 0, 120), kGreen);
    EXPECT_EQ(pixelAt(focused, 319, 239), kGreen);
    cam->clearFocus();
    EXPECT_EQ(pixelAt(painted(), 0, 120), kBlack);
}

TEST_F(IPCam2PictureTest, FreezeShowsTheCopyWhileFramesGoOn)
{
    // With no overlays the pixel in the middle belongs to the picture alone.
    cam->SetShowCaption(false);
    cam->SetShowDateTime(false);
    cam->SetShowFPS(false);
    connectWithFrame(white.get());
    cam->ToggleFreeze();
    EXPECT_TRUE(cam->Frozen());
    const auto dark = solidImage(kW, kH, QColor(10, 20, 30));
    deliverFrame(dark.get());
    // The grabbed widget is compared here, not the frame image: while frozen the two differ, and
    // only the grab shows what the user sees.
    const QImage shown = cam->grab().toImage();
    EXPECT_EQ(shown.pixelColor(160, 120), kWhite);
    EXPECT_EQ(pixelAt(*cam->Bitmap(), 160, 120), QColor(10, 20, 30)) << "the frame image still changes";
    // The frame that came during the freeze is counted as well: one from connecting and one after
    // it.
    EXPECT_EQ(cam->FramesCount(), 2);

    cam->ToggleFreeze();
    EXPECT_FALSE(cam->Frozen());
    // Unfreezing shows the newest picture at once, without waiting for another frame.
    EXPECT_EQ(cam->grab().toImage().pixelColor(160, 120), QColor(10, 20, 30));
}

TEST_F(IPCam2PictureTest, PtzBarTakesTheBottomOfTheWindow)
{
    cam->SetShowCaption(false);
    cam->SetShowDateTime(false);
    cam->SetShowFPS(false);
    cam->show();
    auto picture = solidImage(kW, kH, kWhite);
    // A red bottom row: stretched into the area above the bar, it lands just above it.
    for (int x = 1; x < kW - 1; ++x) {
        // Three bytes a pixel in the order blue, green, red, so 0, 0, 255 is red.
        uchar *p = picture->RowTable()[1] + 3 * x;
        p[0] = 0, p[1] = 0, p[2] = 255;
    }
    connectWithFrame(picture.get());
    // The panel appears when the mouse comes near the bottom edge; y = 230 is ten pixels above it.
    QTest::mouseMove(cam.get(), QPoint(100, 230));
    ASSERT_TRUE(cam->ControlPanel()->isVisible());
    deliverFrame(picture.get());
    QPixmap onScreen(cam->size());
    onScreen.fill(Qt::black);
    // Child widgets are left out of the rendering, so the panel itself cannot cover or imitate
    // what the control paints.
    cam->render(&onScreen, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QImage shown = onScreen.toImage();
    bool redAboveBar = false;
    // Rows 210 to 215 are searched. A picture stretched over the full height would have its red
    // row near the bottom edge and leave these rows white.
    for (int y = kH - 30; y < kH - 24; ++y)
        redAboveBar = redAboveBar || shown.pixelColor(160, y) == kRed;
    EXPECT_TRUE(redAboveBar);
}

// A control that counts its paints.
class PaintCountingCam : public TestCam
{
public:
    using TestCam::TestCam;
    int paints = 0;

protected:
    void Paint() override
    {
        // Counted before the real painting, which still runs, so the control behaves as usual.
        ++paints;
        TestCam::Paint();
    }
};

TEST_F(IPCam2PictureTest, NewFramesAskForAPaintAndHiddenControlsNeitherPaintNorDecode)
{
    auto counting = std::make_unique<PaintCountingCam>(nullptr, clock, FakeCamStream::Factory(stream));
    // The reference keeps the counter reachable after the object moves into the fixture's cam,
    // through which connectWithFrame and deliverFrame work. It stays valid as long as cam owns the
    // control.
    PaintCountingCam &control = *counting;
    cam = std::move(counting);
    cam->show();
    connectWithFrame(white.get());
    ASSERT_TRUE(waitFor([&] { return control.paints > 0; }));
    // On the screen: frames are decoded.
    ASSERT_TRUE(waitFor([&] {
        deliverFrame(white.get());
        // Decoding may be asked for in the initial settings or by a later call, so either one
        // counts.
        return stream->settings.decode || stream->calls.contains(QStringLiteral("SetDecode 1"));
    }));

    control.paints = 0;
    for (int i = 0; i < 10; ++i)
        deliverFrame(white.get());
    // No events are processed between the frames, so a paint counted here could only have run
    // inside the hand-off.
    EXPECT_EQ(control.paints, 0) << "a paint is asked for, not made while the frame is handed over";
    ASSERT_TRUE(waitFor([&] { return control.paints > 0; }));
    EXPECT_LT(control.paints, 10) << "frames that came meanwhile are painted together";

    // Hidden, with nothing else wanting the picture: no paint, and the stream thread stops decoding.
    stream->calls.clear();
    cam->hide();
    control.paints = 0;
    for (int i = 0; i < 5; ++i)
        deliverFrame(white.get());
    QCoreApplication::processEvents();
    EXPECT_EQ(control.paints, 0);
    // Five frames give a single call: the stream is told of a change, not of every frame.
    EXPECT_EQ(stream->calls, QStringList{QStringLiteral("SetDecode 0")});
    // The detector wants every frame, shown or not.
    cam->SetMotionDetection(true);
    // Entry 0 is still the "SetDecode 0" from hiding, so the answer to switching detection on is
    // entry 1.
    EXPECT_EQ(stream->calls.mid(1, 1), QStringList{QStringLiteral("SetDecode 1")});
    cam->SetMotionDetection(false);
    EXPECT_EQ(stream->calls.mid(stream->calls.size() - 3),
              (QStringList{QStringLiteral("SetDecode 0"), QStringLiteral("SetScale 1"), QStringLiteral("SetAnalysis 0x0 0")}));
    // Shown again, frames are decoded again.
    stream->calls.clear();
    cam->show();
    ASSERT_TRUE(waitFor([&] {
        deliverFrame(white.get());
        return stream->calls.contains(QStringLiteral("SetDecode 1"));
    }));
}

// The picture the stream thread lends for swapping is in the window's own form; what the control shows
// of it must be exactly what it shows of the same picture in the plain form.
TEST_F(IPCam2PictureTest, WindowFormFramesLookExactlyAsPlainOnes)
{
    // Makes a copy with a block of 160 x 110 pixels in another colour, which gives the motion
    // detector a difference to find; the original stays unchanged.
    const auto withBlock = [](const TCamImage &still) {
        auto moved = std::make_unique<TCamImage>();
        moved->Assign(still);
        for (int m = 40; m < 150; ++m)
            for (int x = 30; x < 190; ++x) {
                uchar *p = moved->RowTable()[m] + moved->PixelBytes() * x;
                p[0] = 30, p[1] = 200, p[2] = 240;
            }
        return moved;
    };
    // A picture with detail in every corner, so that a turn or a mirror shows.
    auto still = solidImage(kW, kH, QColor(90, 120, 150));
    for (int m = 0; m < kH; ++m)
        for (int x = 0; x < kW; ++x) {
            uchar *p = still->RowTable()[m] + 3 * x;
            // The values wrap at 256, which does no harm to a pattern: x = 100, m = 50 gives blue
            // 100, green 50 and red 5000 >> 4 = 312, stored as 56.
            p[0] = uchar(x), p[1] = uchar(m), p[2] = uchar((x * m) >> 4);
        }
    const auto moved = withBlock(*still);
    // A titles server that accepts and stays silent.
    QTcpServer titlesServer;
    ASSERT_TRUE(titlesServer.listen(QHostAddress::LocalHost, 0));
    const struct
    {
        const char *name;
        std::function<void(TIPCam2 &)> set;
    } cases[] = {
        {"caption at the top", [](TIPCam2 &) {}},
        {"caption on its background at the bottom right",
         [](TIPCam2 &c) {
             c.SetCaptionPosition(TCaptionPosition::cpBottom);
             c.SetCaptionAlign(TCaptionAlign::caRight);
             c.SetCaptionTransparent(false);
         }},
        {"turned 90", [](TIPCam2 &c) { c.SetRotateAngle(90); }},
        {"turned 180 and mirrored", [](TIPCam2 &c) { c.SetRotateAngle(180); c.SetReflectHorizontal(true); }},
        {"mirrored top-bottom", [](TIPCam2 &c) { c.SetReflectVertical(true); }},
        {"motion outlined, recording marks",
         [](TIPCam2 &c) {
             c.SetMotionDetection(true);
             c.SetEnableRecording(true);
         }},
        {"titles over a darkened rectangle",
         [&](TIPCam2 &c) {
             c.SetTitlesServerIP(QStringLiteral("127.0.0.1"));
             c.SetTitlesServerPort(titlesServer.serverPort());
             c.SetTitlesRect({10, 10, 210, 110});
             c.SetShowTitles(true);
             c.SetTitlesLines({QStringLiteral("Касса 1"), QStringLiteral("чек 42: 1 234,50")});
         }},
    };
    for (const auto &c : cases) {
        // Each call builds its own control and stream log, so the plain and the window form start
        // from the same state and share nothing.
        const auto shown = [&](bool windowForm) {
            auto log = std::make_shared<FakeCamStream::Log>();
            TestCam control(nullptr, clock, FakeCamStream::Factory(log));
            control.SetRecordDir(exeDir.filePath(QStringLiteral("rec")));
            c.set(control);
            control.Connect();
            // The still picture comes first and the one with the block second, so the detector has
            // a frame to compare with.
            for (const TCamImage *picture : {still.get(), moved.get()}) {
                TCamImage lent;
                // The control may swap the lent image for its own, so every frame lends a fresh
                // copy and the two source pictures stay intact for the next run.
                lent.Assign(*picture);
                TCamFrame frame;
                frame.data = reinterpret_cast<const uchar *>(jpeg.constData());
                frame.size = int(jpeg.size());
                frame.width = kW;
                frame.height = kH;
                frame.image = &lent;
                if (windowForm) {
                    // The conversion comes before the hand-off, and image and swappable name the
                    // same object: the control may read it or take it over.
                    lent.SetFormat(TCamImage::PixelFormat::Rgb32);
                    frame.swappable = &lent;
                }
                log->owner->CamFrame(frame);
            }
            // Shows that each run really took its own path; without this check two runs in the
            // same form would compare equal and prove nothing.
            EXPECT_EQ(control.Bitmap()->Format(),
                      windowForm ? TCamImage::PixelFormat::Rgb32 : TCamImage::PixelFormat::Bgr24) << c.name;
            return control.grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        const QImage plain = shown(false);
        const QImage window = shown(true);
        ASSERT_EQ(plain.size(), QSize(kW, kH)) << c.name;
        EXPECT_TRUE(plain == window) << c.name;
    }
}

class IPCam2TitlesPictureTest : public IPCam2PictureTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the settings below need its cam.
        IPCam2PictureTest::SetUp();
        // A titles server that accepts and stays silent, so the client's state lines never come.
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        cam->SetTitlesServerIP(QStringLiteral("127.0.0.1"));
        cam->SetTitlesServerPort(server.serverPort());
        // The numbers are left, top, right and bottom: an area 200 wide and 100 high.
        cam->SetTitlesRect({10, 10, 210, 110});
        cam->SetShowTitles(true);
    }

    QTcpServer server;
};

TEST_F(IPCam2TitlesPictureTest, NewestLinesThatFitOverADarkenedRectangle)
{
    QStringList lines;
    // Line i has i + 1 letters, so the width of a drawn line tells which one it is.
    for (int i = 0; i < 12; ++i)
        lines << QString(i + 1, QLatin1Char('W'));
    cam->SetTitlesLines(lines);
    connectWithFrame(white.get());
    // Read without a grab: the titles are drawn into the frame image when the frame is handed
    // over.
    const TCamImage &image = *cam->Bitmap();
    const QColor yellow = cam->TitlesFont().color;
    const QColor darkened(205, 205, 205);
    EXPECT_EQ(pixelAt(image, 205, 105), darkened);
    EXPECT_EQ(pixelAt(image, 5, 5), kWhite);
    EXPECT_EQ(pixelAt(image, 215, 60), kWhite);
    EXPECT_FALSE(contains(image, yellow, QRect(0, 111, kW, kH - 111)));
    EXPECT_FALSE(contains(image, yellow, QRect(211, 0, kW - 211, kH)));

    // The lines drawn are the last ones that fit: the first row of text is line 12 - fit.
    TCamImage measure;
    // The size does not matter, as nothing is drawn; the image only serves to measure text in the
    // titles' font.
    measure.SetSize(8, 8);
    measure.SelectFontEx(cam->TitlesFont().name, 0, -CamPicture::PointsToPixels(cam->TitlesFont().size), 700, false,
                         false, false);
    const int lineHeight = measure.TextHeight(QStringLiteral("W"));
    // Only whole lines count: a line height of 16 gives 100 / 16 = 6, so the first line shown is
    // lines[6], with seven letters.
    const int fit = 100 / lineHeight;
    ASSERT_GT(fit, 0);
    // Some lines must be left out, or the test could not tell the newest lines from all of them.
    ASSERT_LT(fit, 12);
    const Span firstRow = columnsWith(image, yellow, QRect(10, 10, 200, lineHeight));
    ASSERT_TRUE(firstRow.found());
    const int firstLineWidth = measure.TextWidth(lines[12 - fit]);
    const int oneW = measure.TextWidth(QStringLiteral("W"));
    // The bounds admit one line only: if W were 10 wide and seven were expected, the text must end
    // more than 60 and at most 72 pixels from the left, which rules out six letters and eight.
    EXPECT_GT(firstRow.last - 10, firstLineWidth - oneW);
    EXPECT_LE(firstRow.last - 10, firstLineWidth + 2);
}

TEST_F(IPCam2TitlesPictureTest, NoLinesNoOverlay)
{
    cam->SetTitlesLines({});
    connectWithFrame(white.get());
    // The point lies inside the titles rectangle, so white means that an empty list does not
    // darken it either.
    EXPECT_EQ(pixelAt(*cam->Bitmap(), 100, 50), kWhite);
}

} // namespace
