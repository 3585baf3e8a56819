#pragma once

#include "ini/EdgeRect.h"
#include "ini/TextFont.h"
#include "PlayerPicture.h"
#include "PlayThread.h"

#include <QDateTime>
#include <QString>
#include <QWidget>

#include <memory>

class JpegDecoder;
class TCamImage;
class TMotionDetector;
struct SceneRecord;

// The player control: opens one recorded scene (either file of its .dat / .idx pair), shows any frame
// of it straight from disk, and plays it forwards or backwards at a signed speed through a TPlayThread.
// Every shown frame is decoded into Bitmap, gets the titles recorded with it and, when asked, the motion
// overlay; the picture is then shown resampled to the control, turned, mirrored and zoomed to the
// rectangle chosen by a left-button drag. Without a scene it shows seven colour bars. A shown frame is
// painted at the event loop's next turn, composed from Bitmap straight into the window. Frames are
// decoded in the window's own pixel form, so a picture shown at its own size is copied as it is.
//
// Frames are numbered from 1 to NumFrames, the index's record count; every record starts a frame, the
// last one included (it ends at its end-of-image marker). Everything runs on the GUI thread; the
// playback thread hands its frames over synchronously and may be stopped at any moment, also from a
// handler of OnNewFrame or OnProgress.
class TMJpegPlayer : public QWidget, private TPlayReceiver
{
    Q_OBJECT

public:
    static constexpr int kDefaultWidth = 320;
    static constexpr int kDefaultHeight = 240;
    static constexpr int kDetectorColumns = 128;
    static constexpr int kDetectorRows = 96;

    explicit TMJpegPlayer(QWidget *parent = nullptr);
    ~TMJpegPlayer() override;

    // Closes the current scene, then opens the pair and shows its first frame. False (and the closed
    // state) when either file is missing or the index holds no whole record; a first frame that cannot
    // be shown does not make it fail.
    bool Open(const QString &fileName);
    // The frames the pair named by either file would open with; 0 when Open would refuse it. Lets a
    // caller keep the open scene rather than have it closed for a pair that cannot take its place.
    static int OpenableFrames(const QString &fileName);
    // Stops playback and shows the colour bars; Position and NumFrames are 1 again.
    void Close();
    // Starts the playback thread at Position with Step and RepeatAfterPlay; nothing while one exists or
    // without a scene. Always true.
    bool Play();
    // Ends and frees the playback thread. Always true.
    bool Stop();
    bool IsPlaying() const { return m_thread != nullptr; }

    // The still path: reads frame n from disk and shows it; false (the picture unchanged) when it
    // cannot be read whole.
    bool ReadFrame(int n);
    // Index record n counted from 0; false, and the record untouched, when it cannot be read.
    bool ReadIndexRecord(qint64 n, SceneRecord *record) const;

    int Position() const { return m_position; }
    // Ignores the current value and values outside 1..NumFrames; otherwise the frame is shown at once,
    // or by the playback thread at its next turn, and OnProgress fires.
    void SetPosition(int position);
    // A jump to another part of the scene (the position bar): Position as set by SetPosition, and the
    // frame shown there is not compared with the one before it by the motion overlay, as after Open.
    void Seek(int position);
    double Step() const { return m_step; }
    // The signed speed; 0 and values that are not finite are refused.
    void SetStep(double step);
    bool RepeatAfterPlay() const { return m_repeatAfterPlay; }
    void SetRepeatAfterPlay(bool repeat);
    int NumFrames() const { return m_numFrames; }
    // The shown frame's time; invalid without a scene or when the frame's recorded time is unknown.
    const QDateTime &LastFrameTime() const { return m_lastFrameTime; }
    const QString &DataFileName() const { return m_dataFileName; }
    const QString &IndexFileName() const { return m_indexFileName; }

    TCamImage *Bitmap() const { return m_bitmap.get(); }
    TMotionDetector *MotionDetector() const { return m_detector.get(); }
    // With the overlay on, each frame is analysed once when it is shown, changed cells outlined in red;
    // turning it on takes effect from the next shown frame.
    bool ShowMotion() const { return m_showMotion; }
    void SetShowMotion(bool show) { m_showMotion = show; }
    bool FlipHorizontal() const { return m_flipHorizontal; }
    void SetFlipHorizontal(bool flip) { m_flipHorizontal = flip; }
    bool FlipVertical() const { return m_flipVertical; }
    void SetFlipVertical(bool flip) { m_flipVertical = flip; }
    int RotateAngle() const { return m_rotateAngle; }
    void SetRotateAngle(int angle) { m_rotateAngle = angle; }
    bool ShowTitles() const { return m_showTitles; }
    void SetShowTitles(bool show) { m_showTitles = show; }
    const TextFont &TitlesFont() const { return m_titlesFont; }
    void SetTitlesFont(const TextFont &font) { m_titlesFont = font; }
    const EdgeRect &TitlesRect() const { return m_titlesRect; }
    void SetTitlesRect(const EdgeRect &rect) { m_titlesRect = rect; }

    // The zoom rectangle in control pixels and whether a drag is under way.
    const EdgeRect &ZoomRect() const { return m_zoom.Rect(); }
    bool IsDragging() const { return m_zoom.IsDragging(); }

    // Tests: the playback thread's clock and sleeping, and the frame the control was last handed.
    void SetPlayOptions(TPlayThread::Options options) { m_playOptions = std::move(options); }

signals:
    // After a frame has been shown: its bytes as stored, valid only during the call.
    void OnNewFrame(TMJpegPlayer *sender, const uchar *imageBuff, int imageSize);
    void OnProgress(TMJpegPlayer *sender, int progress, int framesCount);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // TPlayReceiver
    void FrameReady(const PlayedFrame &frame) override;
    void PlayStopped(quint64 generation) override;

    bool sceneOpen() const { return !m_dataFileName.isEmpty(); }
    void showFrame(const QByteArray &bytes);
    void resetZoom();

    std::unique_ptr<TCamImage> m_bitmap;
    // One decoder for every frame shown.
    std::unique_ptr<JpegDecoder> m_decoder;
    std::unique_ptr<TMotionDetector> m_detector;
    bool m_showMotion = false;
    bool m_showTitles = true;
    TextFont m_titlesFont;
    EdgeRect m_titlesRect;
    QString m_caption;
    quint8 m_orientation = 0;
    int m_rotateAngle = 0;
    bool m_flipHorizontal = false;
    bool m_flipVertical = false;
    PlayerPicture::ZoomDrag m_zoom;
    PlayerPicture::ViewPicture m_view;

    std::unique_ptr<TPlayThread> m_thread;
    TPlayThread::Options m_playOptions;
    quint64 m_generation = 0;
    // The frame the playback thread is to show after a Seek; 0 when none is awaited.
    int m_seekTarget = 0;
    int m_numFrames = 1;
    bool m_repeatAfterPlay = false;
    int m_position = 1;
    double m_step = 1.0;
    QString m_dataFileName;
    QString m_indexFileName;
    QDateTime m_lastFrameTime;
};
