#include "MJpegPlayer.h"

#include "archive/SceneFrame.h"
#include "control/CamPicture.h"
#include "image/CamImage.h"
#include "image/MotionDetector.h"
#include "PlayRules.h"
#include "SceneReader.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <limits>

namespace {

const QColor kZoomOutlineColour(255, 0, 0);

} // namespace

TMJpegPlayer::TMJpegPlayer(QWidget *parent)
    : QWidget(parent), m_bitmap(std::make_unique<TCamImage>()), m_decoder(std::make_unique<JpegDecoder>()),
      m_detector(std::make_unique<TMotionDetector>()),
      m_titlesFont(PlayerPicture::DefaultTitlesFont()), m_titlesRect(PlayerPicture::kDefaultTitlesRect)
{
    m_bitmap->SetSize(kDefaultWidth, kDefaultHeight);
    m_detector->SetColumns(kDetectorColumns);
    m_detector->SetRows(kDetectorRows);
    // Every pixel is painted each time; nothing of the background needs to show through.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kDefaultWidth, kDefaultHeight);
    m_zoom.Reset(width(), height());
}

TMJpegPlayer::~TMJpegPlayer()
{
    Stop();
}

int TMJpegPlayer::OpenableFrames(const QString &fileName)
{
    const ScenePair pair = SceneFilePair(fileName);
    if (!QFileInfo(pair.indexFileName).isFile() || !QFileInfo(pair.dataFileName).isFile())
        return 0;
    SceneReader index;
    if (!index.OpenIndex(fileName) || index.RecordCount() < 1)
        return 0;
    return int(qMin<qint64>(index.RecordCount(), std::numeric_limits<int>::max() - 1));
}

bool TMJpegPlayer::Open(const QString &fileName)
{
    Close();
    const int frames = OpenableFrames(fileName);
    if (frames < 1)
        return false;
    const ScenePair pair = SceneFilePair(fileName);
    m_numFrames = frames;
    m_position = 1;
    m_indexFileName = pair.indexFileName;
    m_dataFileName = pair.dataFileName;
    m_detector->Reset();
    ReadFrame(1);
    emit OnProgress(this, m_position, m_numFrames);
    resetZoom();
    update();
    return true;
}

void TMJpegPlayer::Close()
{
    Stop();
    resetZoom();
    m_indexFileName.clear();
    m_dataFileName.clear();
    m_numFrames = 1;
    m_position = 1;
    m_lastFrameTime = QDateTime();
    m_caption.clear();
    m_orientation = 0;
    emit OnProgress(this, m_position, 1);
    repaint();
}

bool TMJpegPlayer::Play()
{
    if (m_thread || !sceneOpen())
        return true;
    TPlayReceiver *receiver = this;
    m_thread = std::make_unique<TPlayThread>(this, receiver, m_dataFileName, ++m_generation, m_playOptions);
    m_thread->SetSpeed(m_step);
    m_thread->SetPosition(m_position);
    m_thread->SetRepeat(m_repeatAfterPlay);
    m_thread->Start();
    return true;
}

bool TMJpegPlayer::Stop()
{
    if (m_thread) {
        // Released from the member first: a handler run while the thread ends must see no thread.
        std::unique_ptr<TPlayThread> thread = std::move(m_thread);
        thread->Stop();
    }
    m_seekTarget = 0;
    return true;
}

bool TMJpegPlayer::ReadFrame(int n)
{
    if (!sceneOpen())
        return false;
    SceneReader reader;
    SceneFrame frame;
    if (!reader.Open(m_dataFileName) || reader.ReadFrame(n, &frame) != SceneReader::FrameResult::Read)
        return false;
    reader.Close();
    // Set before the frame is shown, so that OnNewFrame's handlers read the time of the frame they see.
    m_lastFrameTime = frame.time;
    showFrame(frame.bytes);
    return true;
}

bool TMJpegPlayer::ReadIndexRecord(qint64 n, SceneRecord *record) const
{
    SceneReader reader;
    SceneRecord read;
    if (m_indexFileName.isEmpty() || !reader.OpenIndex(m_indexFileName) || !reader.ReadRecord(n, &read))
        return false;
    *record = read;
    return true;
}

void TMJpegPlayer::SetPosition(int position)
{
    if (position == m_position || position > m_numFrames || position < 1)
        return;
    m_position = position;
    if (m_thread)
        m_thread->SetPosition(position);
    else
        ReadFrame(position);
    emit OnProgress(this, m_position, m_numFrames);
}

void TMJpegPlayer::Seek(int position)
{
    if (position == m_position || position > m_numFrames || position < 1)
        return;
    m_detector->Reset();
    // The playback thread may still hand over a frame it read before the jump; the comparison starts
    // afresh at the frame jumped to.
    m_seekTarget = m_thread ? position : 0;
    SetPosition(position);
}

void TMJpegPlayer::SetStep(double step)
{
    if (step == m_step || !PlayRules::IsPlayableSpeed(step))
        return;
    m_step = step;
    if (m_thread)
        m_thread->SetSpeed(step);
}

void TMJpegPlayer::SetRepeatAfterPlay(bool repeat)
{
    if (repeat == m_repeatAfterPlay)
        return;
    m_repeatAfterPlay = repeat;
    if (m_thread)
        m_thread->SetRepeat(repeat);
}

void TMJpegPlayer::FrameReady(const PlayedFrame &frame)
{
    m_lastFrameTime = frame.time;
    m_position = frame.number;
    if (m_seekTarget != 0 && frame.number == m_seekTarget) {
        m_seekTarget = 0;
        m_detector->Reset();
    }
    showFrame(frame.bytes);
    emit OnProgress(this, m_position, m_numFrames);
}

void TMJpegPlayer::PlayStopped(quint64 generation)
{
    // A notice from a thread that has been replaced since must not end the new playback.
    if (m_thread && m_thread->Generation() == generation)
        Stop();
}

void TMJpegPlayer::showFrame(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const FrameCommentFields comment = ReadFrameComment(data, bytes.size());
    m_caption = comment.caption;
    m_orientation = comment.orientation;
    // A picture that does not decode leaves the previous one in the bitmap.
    int width = 0, height = 0;
    if (m_decoder->readHeader(data, bytes.size(), &width, &height))
        m_bitmap->LoadFromJpeg(*m_decoder, data, bytes.size(), width, height, TCamImage::PixelFormat::Rgb32);
    if (m_showTitles)
        PlayerPicture::DrawRecordedTitles(*m_bitmap, m_caption, m_titlesRect, m_titlesFont);
    // Analysed once per shown frame, so painting again (mouse moves, resizes) never feeds the detector
    // its own outlines.
    if (m_showMotion)
        m_detector->Detect(m_bitmap.get());
    if (m_orientation == 3)
        m_rotateAngle = 180;
    m_view.Invalidate();
    // Painted at the event loop's next turn; frames that come faster than the window shows them are
    // painted once.
    update();
    emit OnNewFrame(this, data, int(bytes.size()));
}

void TMJpegPlayer::resetZoom()
{
    m_zoom.Reset(width(), height());
}

void TMJpegPlayer::paintEvent(QPaintEvent *)
{
    if (!sceneOpen() && m_bitmap->SetSize(width(), height())) {
        CamPicture::DrawColourBars(*m_bitmap);
        m_view.Invalidate();
    }
    QPainter painter(this);
    if (!m_view.SetGeometry(*m_bitmap, width(), height(), m_rotateAngle, m_flipHorizontal, m_flipVertical)) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    const EdgeRect &zoom = m_zoom.Rect();
    if (m_zoom.IsDragging()) {
        m_view.Paint(painter, *m_bitmap);
        // The outline of the rectangle being dragged, one pixel wide on its edge pixels.
        const int left = qMin(zoom.left, zoom.right), right = qMax(zoom.left, zoom.right);
        const int top = qMin(zoom.top, zoom.bottom), bottom = qMax(zoom.top, zoom.bottom);
        if (right - left >= 1 && bottom - top >= 1) {
            painter.fillRect(QRect(left, top, right - left, 1), kZoomOutlineColour);
            painter.fillRect(QRect(left, bottom - 1, right - left, 1), kZoomOutlineColour);
            painter.fillRect(QRect(left, top, 1, bottom - top), kZoomOutlineColour);
            painter.fillRect(QRect(right - 1, top, 1, bottom - top), kZoomOutlineColour);
        }
        return;
    }
    if (zoom.toQRect() == rect()) {
        m_view.Paint(painter, *m_bitmap);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(rect(), m_view.Picture(*m_bitmap), zoom.toQRect());
}

void TMJpegPlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A widget resized before it was first shown hears of it only then, when nothing has changed.
    if (event->size() != QSize(m_zoom.Width(), m_zoom.Height()))
        resetZoom();
}

void TMJpegPlayer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = event->position().toPoint();
    const bool wasWhole = m_zoom.IsWhole();
    m_zoom.Press(at.x(), at.y(), sceneOpen());
    if (!wasWhole || !sceneOpen())
        update();
}

void TMJpegPlayer::mouseMoveEvent(QMouseEvent *event)
{
    update();
    const QPoint at = event->position().toPoint();
    m_zoom.Move(at.x(), at.y());
}

void TMJpegPlayer::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_zoom.Release();
    update();
}
