#pragma once

#include "ini/EdgeRect.h"
#include "ini/TextFont.h"

#include <QImage>
#include <QString>

#include <vector>

class QPainter;
class TCamImage;

// What the player control draws, as plain drawing on pictures so it can be checked without a window.
namespace PlayerPicture {

// The titles font of a new control and of a first run: "Courier New", 14 points, yellow, with the
// class library's default pitch and character set.
TextFont DefaultTitlesFont();
// Where titles go in a new control, in frame-bitmap pixels.
inline constexpr EdgeRect kDefaultTitlesRect{0, 0, 400, 300};

// The recorded titles over the frame: the titles rectangle, clipped to the picture, darkened, and the
// caption's lines (separated by CR LF) drawn into it top-left in the font made bold; when more lines
// than fit, only the last ones that fit. Nothing when titles are off, the caption is empty or the
// rectangle is inverted, empty or off the picture.
void DrawRecordedTitles(TCamImage &bitmap, const QString &caption, const EdgeRect &titlesRect,
                        const TextFont &font);

// The picture as the control shows it before zooming: the frame resampled to the control's size
// (nearest neighbour), turned by the angle (counter-clockwise, about the middle), then mirrored
// left-right and top-bottom as asked.
void ComposeView(const TCamImage &bitmap, int width, int height, int rotateAngle, bool flipHorizontal,
                 bool flipVertical, TCamImage *view);

// ComposeView's picture as the window takes it: top row first, in the window's 32-bit format
// (QImage::Format_RGB32), so that Qt copies it as it is. Where each shown pixel comes from is worked out
// once per size, angle and mirrors, by running ComposeView itself over pictures whose pixels hold their
// own coordinates, so the result is ComposeView's picture pixel for pixel; composing is then one pass
// over the frame.
class ViewPicture
{
public:
    // Takes the frame's and the view's sizes, the angle and the mirrors. False when ComposeView would
    // give no picture for them (a view of a size no picture can have): the control shows black.
    bool SetGeometry(const TCamImage &bitmap, int width, int height, int rotateAngle, bool flipHorizontal,
                     bool flipVertical);
    // The frame bitmap was changed: Picture composes it again.
    void Invalidate() { m_current = false; }
    // The view painted 1:1 at the painter's origin, composed a band of rows at a time, each band while
    // it is still in the processor's cache: one pass over the memory rather than two.
    void Paint(QPainter &painter, const TCamImage &bitmap);
    // The whole view as one picture (for drawing it scaled), composed again only after Invalidate or a
    // change of geometry.
    const QImage &Picture(const TCamImage &bitmap);

private:
    struct Geometry
    {
        int bitmapWidth = -1;
        int bitmapHeight = -1;
        int width = -1;
        int height = -1;
        int rotateAngle = 0;
        bool flipHorizontal = false;
        bool flipVertical = false;
        // The frame's pixel form: where a pixel lies in memory and how it is read.
        int pixelBytes = 3;
        bool operator==(const Geometry &) const = default;
    };
    void map(const Geometry &geometry);
    // View rows first .. first + count - 1 (top row 0) into the target's rows 0 .. count - 1.
    void compose(const TCamImage &bitmap, int first, int count, QImage &target) const;

    Geometry m_geometry;
    bool m_valid = false;
    bool m_current = false;
    // Without a turn each shown row is one row of the frame (m_rows: memory row, top row of the view
    // first) and each shown column one column of it (m_columns: byte offset in the row); with a turn
    // each shown pixel has its own byte offset in the frame, or -1 for black (m_pixels, row by row).
    std::vector<int> m_rows;
    std::vector<int> m_columns;
    bool m_straightColumns = false;
    // The frame is already the view: in the window's form, at the view's size, neither turned nor
    // mirrored. It is then drawn as it is, with nothing composed.
    bool m_direct = false;
    std::vector<qint32> m_pixels;
    QImage m_band;
    QImage m_picture;
};

// The zoom rectangle chosen by dragging with the left button, in control pixels (right and bottom
// exclusive).
class ZoomDrag
{
public:
    // The whole control; not dragging.
    void Reset(int width, int height);
    const EdgeRect &Rect() const { return m_rect; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool IsDragging() const { return m_dragging; }
    bool IsWhole() const { return m_rect == EdgeRect{0, 0, m_width, m_height}; }

    // Left button down: on the full view of an open scene a drag starts at the point; otherwise (already
    // zoomed, or no scene) the zoom returns to the whole control.
    void Press(int x, int y, bool sceneOpen);
    // While dragging, the far corner follows the cursor.
    void Move(int x, int y);
    // Left button up: the rectangle normalised, held to the control and kept when it is at least 8 x 8,
    // else the whole control again.
    void Release();

private:
    EdgeRect m_rect;
    int m_width = 0;
    int m_height = 0;
    bool m_dragging = false;
};

// The smallest width and height of a zoom rectangle that is kept.
inline constexpr int kMinZoomSide = 8;

} // namespace PlayerPicture
