// The player control as a widget: changes while playing, stopping, the motion overlay, titles, zoom and
// the colour bars.
#include "PlayerFixture.h"

#include "control/CamPicture.h"
#include "image/MotionDetector.h"
#include "Printers.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPointer>

#include <atomic>
#include <map>
#include <thread>
#include <limits>

using namespace playertest;

namespace {

// The first two values are the picture number and its time in milliseconds. The 100 ms spacing is
// what turns up as p100 in the play logs below; the last frame has no successor to measure against
// and is logged with p20.
const std::vector<RecordedFrame> kSixFrames = {{1, 0}, {2, 100}, {3, 200}, {4, 300}, {5, 400}, {6, 500}};

void mouse(QWidget *widget, QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton)
{
    // Follows Qt's convention: a released button no longer counts as held, and a move names no
    // button of its own but lists the held ones. Passing Qt::NoButton with a move therefore makes
    // a plain hover.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(x, y), widget->mapToGlobal(QPointF(x, y)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    // sendEvent runs the handler before it returns, so a test can check the control's state on the
    // very next line without turning the event loop.
    QApplication::sendEvent(widget, &event);
}

QImage grabbed(QWidget *widget)
{
    // QImage's == also compares formats, so each grab is brought to one fixed format; images it is
    // compared with must be converted to the same one.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class PlayerControlTest : public PlayerFixture
{
protected:
    QString sixFrames() { return WriteScene(dir.path(), QStringLiteral("six"), kSixFrames); }
};

} // namespace

// With no scene open the control still counts one frame and stands at position 1, so callers never
// see a count of zero here.
TEST_F(PlayerControlTest, CreatedAsThePartSays)
{
    EXPECT_EQ(player->size(), QSize(320, 240));
    EXPECT_EQ(player->Bitmap()->Width(), 320);
    EXPECT_EQ(player->NumFrames(), 1);
    EXPECT_EQ(player->Position(), 1);
    EXPECT_EQ(player->Step(), 1.0);
    EXPECT_TRUE(player->ShowTitles());
    // The titles defaults are read from newly made controls, not from the fixture's player, so
    // nothing set on that one can hide a wrong default.
    EXPECT_EQ(FontToText(TMJpegPlayer().TitlesFont()), "Courier New,14,,0,clYellow,1");
    EXPECT_EQ(TMJpegPlayer().TitlesRect(), (EdgeRect{0, 0, 400, 300}));
    EXPECT_EQ(player->MotionDetector()->Columns(), 128);
    EXPECT_EQ(player->MotionDetector()->Rows(), 96);
    EXPECT_FALSE(player->ShowMotion());
}

// Log entries read position:picture, then p and the pause in milliseconds. Each handler changes
// the player from inside OnNewFrame, while playback is running, and is disconnected before the
// next case so that it cannot disturb that run.
TEST_F(PlayerControlTest, ChangesWhilePlayingAreTakenAtTheNextTurn)
{
    ASSERT_TRUE(player->Open(sixFrames()));
    // A position set while a frame is on screen is the next frame shown.
    QMetaObject::Connection jump = QObject::connect(player.get(), &TMJpegPlayer::OnNewFrame, [&](TMJpegPlayer *p, const uchar *, int) {
        // The condition makes the jump happen once, at frame 1. The pause stays p100 although
        // frames 1 and 5 lie 400 ms apart, because it belongs to the step to frame 2 that was
        // planned before the jump.
        if (p->Position() == 1)
            p->SetPosition(5);
    });
    EXPECT_EQ(play(1, 1, false), "1:1 p100 5:5 p100 6:6 p20");
    QObject::disconnect(jump);

    // A speed set at frame 2 moves by 2 from there; the pause after frame 2 was already chosen.
    QMetaObject::Connection faster = QObject::connect(player.get(), &TMJpegPlayer::OnNewFrame, [&](TMJpegPlayer *p, const uchar *, int) {
        // From frame 2 the positions go 4, then 6. The pause after frame 4 is again p100: 200 ms
        // of recorded time divided by the speed of 2.
        if (p->Position() == 2)
            p->SetStep(2);
    });
    EXPECT_EQ(play(1, 1, false), "1:1 p100 2:2 p100 4:4 p100 6:6 p20");
    QObject::disconnect(faster);

    // Repeat switched on at the last frame wraps; switched off again, the next end stops.
    QMetaObject::Connection again = QObject::connect(player.get(), &TMJpegPlayer::OnNewFrame, [&](TMJpegPlayer *p, const uchar *, int) {
        // This toggles on each visit to frame 6. The first visit turns repeat on, so play goes on
        // at 1; the second turns it off, so the run ends there. Both visits log the pause p20.
        if (p->Position() == 6)
            p->SetRepeatAfterPlay(!p->RepeatAfterPlay());
    });
    EXPECT_EQ(play(5, 1, false), "5:5 p100 6:6 p20 1:1 p100 2:2 p100 3:3 p100 4:4 p100 5:5 p100 6:6 p20");
    QObject::disconnect(again);
}

TEST_F(PlayerControlTest, StepRefusesSpeedsThatCannotPlay)
{
    // A valid speed other than the default 1 is set first, so a refused value that reset the speed
    // would be told apart from one that left it alone. It also shows that negative speeds are
    // accepted.
    player->SetStep(-2);
    // NaN is unequal to every number, zero included, so a mere comparison with zero would let it
    // through; the infinities pass such a comparison too.
    for (double bad : {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                       -std::numeric_limits<double>::infinity()}) {
        player->SetStep(bad);
        EXPECT_EQ(player->Step(), -2) << bad;
    }
}

// Positions run from 1 to 6 here, so 0 and 7 are the nearest values outside, and the int limits
// would expose arithmetic done before the range check.
TEST_F(PlayerControlTest, PositionOutsideTheSceneIsRefused)
{
    ASSERT_TRUE(player->Open(sixFrames()));
    std::vector<std::pair<int, int>> progress;
    QObject::connect(player.get(), &TMJpegPlayer::OnProgress, [&](TMJpegPlayer *, int p, int count) { progress.push_back({p, count}); });
    for (int bad : {0, -1, 7, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()})
        player->SetPosition(bad);
    // Position 1 is already the current one after opening, so setting it again must report no
    // progress either.
    player->SetPosition(1);
    EXPECT_TRUE(progress.empty());
    player->SetPosition(6);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0], (std::pair<int, int>{6, 6}));
    // The picture is checked without turning the event loop: when not playing, SetPosition has the
    // new frame in the bitmap by the time it returns.
    EXPECT_EQ(PictureNumber(*player->Bitmap()), 6);
}

TEST_F(PlayerControlTest, StopEndsAThreadWaitingInItsFrameHandOff)
{
    // Atomic because the count is raised by the playback's hook while this thread polls it.
    std::atomic<int> queued{0};
    TPlayThread::Options options;
    options.clock = &clock;
    // The hook moves the fake clock on by the requested pause, so the playback's time passes
    // without the test waiting for it.
    options.sleepHook = [this](int ms) { clock.advanceMs(ms); };
    options.handOffQueued = [&](int) { ++queued; };
    player->SetPlayOptions(options);
    ASSERT_TRUE(player->Open(sixFrames()));
    for (int attempt = 1; attempt <= 20; ++attempt) {
        player->Play();
        ASSERT_TRUE(player->IsPlaying());
        // The frame is handed to this thread, which does not take it: the thread waits until Stop.
        QDeadlineTimer bound(20000);
        // The loop only yields. Processing events here would take the frame and release the
        // waiting thread, and Stop would then be tested in another state.
        while (queued < attempt && !bound.hasExpired())
            std::this_thread::yield();
        // The count runs on over all attempts, so equality means one hand-off per Play: no second
        // frame was queued while the first was still untaken.
        ASSERT_EQ(queued, attempt);
        QElapsedTimer timer;
        timer.start();
        player->Stop();
        EXPECT_LT(timer.elapsed(), 5000);
        EXPECT_FALSE(player->IsPlaying());
    }
    // Nothing handed over meanwhile arrives later.
    takeLog();
    // The log was emptied just before, so a frame left in the event queue by one of the twenty
    // runs would show up as a new entry.
    QApplication::processEvents();
    EXPECT_EQ(takeLog(), "");
}

TEST_F(PlayerControlTest, AnOldThreadsStoppedNoticeDoesNotStopTheNewPlayback)
{
    ASSERT_TRUE(player->Open(sixFrames()));
    // With repeat on, the six frames never run out, so a playback that ends later can only have
    // been stopped.
    player->SetRepeatAfterPlay(true);
    player->Play();
    // Waiting for the first frame makes sure the old thread is really playing before it is
    // stopped.
    ASSERT_TRUE(waitFor([&] { return takeLog().contains(QLatin1String("1:1")); }));
    // The old thread posts its notice as it ends; it is still queued when the new playback starts.
    player->Stop();
    player->Play();
    int frames = 0;
    QObject::connect(player.get(), &TMJpegPlayer::OnNewFrame, [&] { ++frames; });
    // Ten frames need many turns of the event loop, by which time the notice queued ahead of them
    // has been delivered. A control that took it for its own would not be playing any more.
    ASSERT_TRUE(waitFor([&] { return frames >= 10; }));
    EXPECT_TRUE(player->IsPlaying());
    player->Stop();
}

TEST_F(PlayerControlTest, DestroyingTheControlWhilePlayingIsClean)
{
    const QString scene = sixFrames();
    // The first pass destroys the control straight after Play, with no events processed in
    // between; the second does so once frame 2 has been shown.
    for (bool handOffTaken : {false, true}) {
        makePlayer();
        ASSERT_TRUE(player->Open(scene));
        player->SetRepeatAfterPlay(true);
        player->Play();
        if (handOffTaken) {
            ASSERT_TRUE(waitFor([&] { return takeLog().contains(QLatin1String("2:2")); }));
        }
        player.reset();
        // Turns the event loop after the control is gone, so that a call still queued for it would
        // come to light here.
        QApplication::processEvents();
    }
}

TEST_F(PlayerControlTest, CloseWhilePlayingShowsTheColourBars)
{
    ASSERT_TRUE(player->Open(sixFrames()));
    std::vector<std::pair<int, int>> progress;
    QObject::connect(player.get(), &TMJpegPlayer::OnProgress, [&](TMJpegPlayer *, int p, int count) { progress.push_back({p, count}); });
    player->SetRepeatAfterPlay(true);
    player->Play();
    ASSERT_TRUE(waitFor([&] { return progress.size() >= 3; }));
    player->Close();
    EXPECT_FALSE(player->IsPlaying());
    // Closing reports position 1 of 1, the same state as a control that never had a scene, and it
    // is the last progress to arrive.
    EXPECT_EQ(progress.back(), (std::pair<int, int>{1, 1}));
    const QImage shown = grabbed(player.get());
    // At 320 wide the first bar covers x 0 to 44, so x = 2 lies inside it and must be blue.
    EXPECT_EQ(QColor(shown.pixel(2, 120)), QColor(0, 0, 255));
}

TEST_F(PlayerControlTest, ColourBarsWithoutAScene)
{
    const QColor bars[7] = {QColor(0, 0, 255), QColor(0, 255, 255), QColor(255, 255, 0), QColor(0, 255, 0),
                            QColor(255, 128, 64), QColor(255, 0, 0), QColor(255, 0, 255)};
    for (const QSize size : {QSize(320, 240), QSize(333, 100)}) {
        player->resize(size);
        const QImage shown = grabbed(player.get());
        ASSERT_EQ(shown.size(), size);
        const int w = size.width();
        for (int i = 0; i < 7; ++i) {
            // Multiplying before dividing spreads the remainder over the bars. At 333 wide the
            // first covers 0 to 46 and the second 47 to 94, and the seventh ends exactly at 332.
            // The first and last column of each bar are checked to catch an edge that is off by
            // one.
            const int first = w * i / 7, last = w * (i + 1) / 7 - 1;
            for (int x : {first, (first + last) / 2, last}) {
                for (int y : {0, size.height() / 2, size.height() - 1})
                    EXPECT_EQ(QColor(shown.pixel(x, y)), bars[i]) << "bar " << i << " at " << x << "," << y;
            }
        }
    }
    // No scene: a drag zooms nothing.
    mouse(player.get(), QEvent::MouseButtonPress, 10, 10);
    mouse(player.get(), QEvent::MouseMove, 100, 100);
    EXPECT_FALSE(player->IsDragging());
}

// Zoom rectangles are in control pixels, with right and bottom exclusive. The scale here is 320 /
// 256 = 1.25, which puts the block's left edge at 160 * 1.25 = 200 and its top at 40 * 1.25 = 50.
TEST_F(PlayerControlTest, ZoomByLeftDrag)
{
    // Frame 1 has a white block at x 160..191, y 40..71 of 256 x 192; the control shows it at 320 x 240.
    ASSERT_TRUE(player->Open(WriteScene(dir.path(), QStringLiteral("block"), {{1, 0, {}, 1, BlockJpeg(160)}})));
    const EdgeRect whole{0, 0, 320, 240};
    const auto drag = [&](int x0, int y0, int x1, int y1, Qt::MouseButton button = Qt::LeftButton) {
        mouse(player.get(), QEvent::MouseButtonPress, x0, y0, button);
        mouse(player.get(), QEvent::MouseMove, x1, y1, button);
        mouse(player.get(), QEvent::MouseButtonRelease, x1, y1, button);
    };
    // Both sides must reach 8 pixels: this drag is 50 high but only 7 wide, so it changes nothing.
    drag(10, 10, 17, 60);
    EXPECT_EQ(player->ZoomRect(), whole) << "7 x 50 is discarded";
    drag(10, 10, 18, 18);
    EXPECT_EQ(player->ZoomRect(), (EdgeRect{10, 10, 18, 18})) << "8 x 8 is kept";
    // The press alone resets the view, before any release. The release at the same point then
    // makes an empty drag, which leaves the full view.
    mouse(player.get(), QEvent::MouseButtonPress, 100, 100);
    EXPECT_EQ(player->ZoomRect(), whole) << "a left click on a zoomed picture returns to the full view";
    mouse(player.get(), QEvent::MouseButtonRelease, 100, 100);
    drag(300, 200, 40, 20, Qt::RightButton);
    EXPECT_EQ(player->ZoomRect(), whole) << "other buttons do nothing";

    // Dragged up and to the left over the block (control 200..239 x 50..89): normalised and shown.
    mouse(player.get(), QEvent::MouseButtonPress, 235, 85);
    mouse(player.get(), QEvent::MouseMove, 205, 55);
    EXPECT_TRUE(player->IsDragging());
    const QImage dragging = grabbed(player.get());
    // The dragged rectangle is 205,55 to 235,85. This pixel is on its top edge, the next on its
    // right edge at 234, the last inside the exclusive bound; the third lies in the middle and
    // must stay unpainted.
    EXPECT_EQ(QColor(dragging.pixel(220, 55)), QColor(255, 0, 0)) << "the rectangle is outlined in red while dragging";
    EXPECT_EQ(QColor(dragging.pixel(234, 70)), QColor(255, 0, 0));
    EXPECT_NE(QColor(dragging.pixel(220, 70)), QColor(255, 0, 0));
    mouse(player.get(), QEvent::MouseButtonRelease, 205, 55);
    EXPECT_EQ(player->ZoomRect(), (EdgeRect{205, 55, 235, 85}));
    const QImage zoomed = grabbed(player.get());
    // The zoomed area lies wholly inside the block, so even the corners must be bright. The limit
    // of 200 leaves room for JPEG loss and resampling.
    for (int x : {0, 160, 319}) {
        for (int y : {0, 120, 239})
            EXPECT_GT(qGray(zoomed.pixel(x, y)), 200) << "the block fills the control at " << x << "," << y;
    }
    // A drag ending outside the control keeps only the part inside.
    mouse(player.get(), QEvent::MouseButtonPress, 1, 1);
    // This click clears the zoom left by the drag above, so the next drag starts from the full
    // view.
    mouse(player.get(), QEvent::MouseButtonRelease, 1, 1);
    drag(300, 220, 400, 300);
    EXPECT_EQ(player->ZoomRect(), (EdgeRect{300, 220, 320, 240}));

    player->resize(400, 300);
    EXPECT_EQ(player->ZoomRect(), (EdgeRect{0, 0, 400, 300})) << "resizing resets the zoom";
}

TEST_F(PlayerControlTest, MotionOverlayAnalysesEachShownFrameOnce)
{
    std::vector<RecordedFrame> moving;
    // All four pictures share number 1 and differ only in the block, at x 20, 60, 100 and 140, so
    // whatever is outlined comes from its movement.
    for (int n = 0; n < 4; ++n)
        moving.push_back({1, 100 * n, {}, 1, BlockJpeg(20 + 40 * n)});
    ASSERT_TRUE(player->Open(WriteScene(dir.path(), QStringLiteral("moving"), moving)));
    // The outlines are counted in the player's bitmap, not in a grab: they are drawn into the
    // frame itself when it is shown.
    const auto redPixels = [&] { return RedPixels(*player->Bitmap()); };
    player->SetPosition(2);
    EXPECT_EQ(redPixels(), 0) << "the overlay is off";
    player->SetShowMotion(true);
    EXPECT_EQ(redPixels(), 0) << "turning it on takes effect from the next shown frame";
    player->SetPosition(3);
    player->SetPosition(4);
    EXPECT_GT(redPixels(), 0) << "the block moved: its cells are outlined";

    const QImage once = grabbed(player.get());
    for (int i = 0; i < 50; ++i) {
        // Hovering with no button held must not count as a new frame. A paint that ran the
        // analysis again would compare the frame with itself and lose the outlines.
        mouse(player.get(), QEvent::MouseMove, 10 + i, 20 + i, Qt::NoButton);
        QApplication::processEvents();
        ASSERT_EQ(grabbed(player.get()), once) << "paint " << i;
    }
    // The control goes to another size and back, because grabs can be compared only at equal size.
    player->resize(321, 240);
    player->resize(320, 240);
    EXPECT_EQ(grabbed(player.get()), once);

    // A picture that does not change shows no outlines.
    player->Open(WriteScene(dir.path(), QStringLiteral("still"), {{1, 0}, {1, 100}, {1, 200}}));
    player->SetPosition(2);
    player->SetPosition(3);
    // The overlay is still on from before, so the zero comes from the equal pictures and not from
    // a switch that was reset by opening a scene.
    EXPECT_EQ(redPixels(), 0);
}

TEST_F(PlayerControlTest, AJumpStartsTheMotionComparisonAfresh)
{
    std::vector<RecordedFrame> moving;
    for (int n = 0; n < 6; ++n)
        moving.push_back({1, 100 * n, {}, 1, BlockJpeg(20 + 30 * n)});
    ASSERT_TRUE(player->Open(WriteScene(dir.path(), QStringLiteral("moving"), moving)));
    player->SetShowMotion(true);
    std::vector<std::pair<int, int>> progress;
    QObject::connect(player.get(), &TMJpegPlayer::OnProgress, [&](TMJpegPlayer *, int p, int count) { progress.push_back({p, count}); });
    player->SetPosition(2);
    player->SetPosition(3);
    EXPECT_GT(RedPixels(*player->Bitmap()), 0) << "a step compares with the frame before";
    // Seek shows the frame and reports progress as SetPosition does, but drops the picture held
    // for comparison. Without that, the block's move from x 80 to x 170 would be outlined as
    // motion.
    player->Seek(6);
    EXPECT_EQ(player->Position(), 6);
    EXPECT_EQ(RedPixels(*player->Bitmap()), 0) << "a jump does not";
    player->SetPosition(5);
    EXPECT_GT(RedPixels(*player->Bitmap()), 0) << "the step after it does again";
    // 5 is the current frame, and 0 and 7 lie outside 1 to 6. The progress list below has no entry
    // for any of them.
    for (int refused : {5, 0, 7})
        player->Seek(refused);
    EXPECT_EQ(player->Position(), 5);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{2, 6}, {3, 6}, {6, 6}, {5, 6}}));

    // While playing: the frame jumped to is shown next and is not compared; the ones after it are.
    std::map<int, int> outlined;
    // Counts are kept by position. Reading a position that was never shown would also give 0, so
    // the check of the play log is needed to prove that frame 5 really appeared.
    QMetaObject::Connection jump = QObject::connect(player.get(), &TMJpegPlayer::OnNewFrame, [&](TMJpegPlayer *p, const uchar *, int) {
        outlined[p->Position()] = RedPixels(*p->Bitmap());
        if (p->Position() == 2)
            p->Seek(5);
    });
    // Every picture is number 1's colour with the block in another place.
    EXPECT_EQ(play(1, 1, false), "1:1 p100 2:1 p100 5:1 p100 6:1 p20");
    QObject::disconnect(jump);
    EXPECT_GT(outlined[2], 0);
    EXPECT_EQ(outlined[5], 0);
    EXPECT_GT(outlined[6], 0);
}

TEST_F(PlayerControlTest, OrientationThreeTurnsThePictureAndItStays)
{
    // The fourth value is the orientation: only frame 2 carries 3, and the frames around it are
    // upright.
    ASSERT_TRUE(player->Open(WriteScene(dir.path(), QStringLiteral("turned"),
                                        {{1, 0, {}, 1, BlockJpeg(0)}, {2, 100, {}, 3, BlockJpeg(0)}, {3, 200, {}, 1, BlockJpeg(0)}})));
    EXPECT_EQ(player->RotateAngle(), 0);
    const QImage upright = grabbed(player.get());
    player->SetPosition(2);
    EXPECT_EQ(player->RotateAngle(), 180);
    player->SetPosition(3);
    EXPECT_EQ(player->RotateAngle(), 180) << "a later upright frame leaves the angle";
    // The block, top-left upright, lies bottom-right once turned.
    const QImage turned = grabbed(player.get());
    // The block covers x 0 to 39 and y 50 to 89 of the control, so (10, 60) is inside it. Half a
    // turn takes that point to (319 - 10, 239 - 60) = (309, 179).
    EXPECT_GT(qGray(upright.pixel(10, 60)), 200);
    EXPECT_LT(qGray(turned.pixel(10, 60)), 150);
    EXPECT_GT(qGray(turned.pixel(309, 179)), 200);
    player->Close();
    EXPECT_EQ(player->RotateAngle(), 180) << "the angle survives closing";
}

TEST_F(PlayerControlTest, TheWindowShowsTheFrameTurnedMirroredAndResampled)
{
    ASSERT_TRUE(player->Open(WriteScene(dir.path(), QStringLiteral("block"), {{1, 0, {}, 1, BlockJpeg(100)}, {1, 100, {}, 1, BlockJpeg(20)}})));
    // 256 x 192 is the frame's own size: unturned and unmirrored, the frame is drawn as it is.
    const struct { int width, height, angle; bool flipHorizontal, flipVertical; } views[] = {
        {301, 187, 0, false, false}, {301, 187, 0, true, true}, {301, 187, 30, true, false}, {301, 187, 180, false, true},
        {256, 192, 0, false, false}, {256, 192, 0, true, false}, {256, 192, 90, false, false}};
    for (const auto &v : views) {
        player->resize(v.width, v.height);
        player->SetRotateAngle(v.angle);
        player->SetFlipHorizontal(v.flipHorizontal);
        player->SetFlipVertical(v.flipVertical);
        // Frame 2 comes first because the player stands at 1 after opening and after every view.
        // Each SetPosition is thus a real change, where setting the current position would do
        // nothing.
        for (int frame : {2, 1}) {
            player->SetPosition(frame);
            TCamImage expected;
            // The expected picture is composed straight from the player's bitmap with the same
            // settings, so this checks that the window paints that composition and keeps no view
            // from an earlier frame or size.
            PlayerPicture::ComposeView(*player->Bitmap(), v.width, v.height, v.angle, v.flipHorizontal, v.flipVertical,
                                       &expected);
            EXPECT_EQ(grabbed(player.get()), expected.ToQImage().convertToFormat(QImage::Format_RGB32))
                << v.width << "x" << v.height << " angle " << v.angle << " mirrors " << v.flipHorizontal
                << v.flipVertical << " frame " << frame;
        }
    }
}

namespace {

// Horizontal bands of titles ink (yellow) inside the rectangle, top to bottom.
int inkBands(const QImage &picture, const EdgeRect &rect)
{
    int bands = 0;
    bool inBand = false;
    for (int y = rect.top; y < rect.bottom; ++y) {
        bool ink = false;
        for (int x = rect.left; x < rect.right && !ink; ++x) {
            const QColor c(picture.pixel(x, y));
            // The limits are loose so that the softened edges of the letters still count as
            // yellow.
            ink = c.red() > 180 && c.green() > 180 && c.blue() < 100;
        }
        // Adds one only where ink begins after a row without it: rows of no, yes, yes, no, yes
        // give 2. Lines of text must therefore have at least one ink-free row between them.
        bands += ink && !inBand;
        inBand = ink;
    }
    return bands;
}

} // namespace

TEST_F(PlayerControlTest, TitlesShowTheLastLinesThatFit)
{
    TCamImage probe;
    // The probe gets the titles' own face and size so that its line height matches what the player
    // draws; the rectangle and the picture are both sized from it.
    probe.SelectFontEx(player->TitlesFont().name, 0, -CamPicture::PointsToPixels(player->TitlesFont().size), 700,
                       false, false, false);
    const int lineHeight = probe.TextHeight(QStringLiteral("ТИТР"));
    ASSERT_GT(lineHeight, 0);
    // A rectangle five and a half lines high, on a picture tall enough for all twelve lines.
    const EdgeRect rect{0, 0, 200, lineHeight * 11 / 2};
    const QByteArray picture = NumberedJpeg(1, 320, 12 * lineHeight + 20);
    QStringList lastFive = TitlesLines(12).mid(7);
    ASSERT_TRUE(player->Open(WriteScene(dir.path(), QStringLiteral("titles"),
                                        {{1, 0, TitlesLines(12), 1, picture},
                                         {1, 100, TitlesLines(5), 1, picture},
                                         {1, 200, lastFive, 1, picture},
                                         {1, 300, {}, 1, picture}})));
    player->SetTitlesRect(rect);
    player->resize(320, 12 * lineHeight + 20);
    const auto shown = [&](int n) {
        EXPECT_TRUE(player->ReadFrame(n));
        return player->Bitmap()->ToQImage();
    };
    // Initialisers within one declaration run from left to right, so frame 4 is the last one read.
    // The comparison with the control below relies on that.
    const QImage twelve = shown(1), five = shown(2), lastFiveShown = shown(3), none = shown(4);
    EXPECT_EQ(inkBands(twelve, rect), 5);
    EXPECT_EQ(inkBands(five, rect), 5);
    EXPECT_EQ(inkBands(none, rect), 0);
    EXPECT_EQ(twelve, lastFiveShown) << "twelve lines show lines 8 to 12";
    // Guards the comparison above: if the texts of different lines looked alike, twelve lines
    // matching the last five would prove nothing.
    EXPECT_NE(five, lastFiveShown);
    // Seen in the control too, which shows the bitmap 1:1 here.
    EXPECT_EQ(grabbed(player.get()).copy(0, 0, 200, rect.bottom), none.convertToFormat(QImage::Format_RGB32).copy(0, 0, 200, rect.bottom))
        << "the last frame shown has no titles";
    player->ReadFrame(1);
    EXPECT_EQ(inkBands(grabbed(player.get()), rect), 5);

    // The darkening stays inside the rectangle: everything outside it is the picture without titles.
    for (int y = 0; y < twelve.height(); ++y) {
        for (int x = 0; x < twelve.width(); ++x) {
            if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom)
                continue;
            ASSERT_EQ(twelve.pixel(x, y), none.pixel(x, y)) << x << "," << y;
        }
    }
    // The sum holds only at a pixel without ink whose blue is at least 50 before darkening, as a
    // lower value would be cut off at 0.
    EXPECT_EQ(qBlue(twelve.pixel(rect.right - 3, rect.bottom - 3)) + 50, qBlue(none.pixel(rect.right - 3, rect.bottom - 3)))
        << "darkened by 50 inside";

    // Titles off, or a rectangle that is inverted, empty or off the picture: nothing is drawn.
    for (const EdgeRect &nothing : {EdgeRect{100, 50, 10, 60}, EdgeRect{10, 50, 10, 90}, EdgeRect{400, 0, 500, 100}}) {
        // The three have left beyond right, zero width, and a left edge of 400 on a picture 320
        // wide.
        player->SetTitlesRect(nothing);
        EXPECT_EQ(shown(1), none) << nothing.left << "," << nothing.top << "," << nothing.right << "," << nothing.bottom;
    }
    // A rectangle that does show titles is put back first, so that the empty result below is due
    // to the switch alone.
    player->SetTitlesRect(rect);
    player->SetShowTitles(false);
    EXPECT_EQ(shown(1), none);
}
