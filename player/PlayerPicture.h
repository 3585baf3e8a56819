#pragma once

#include "ini/EdgeRect.h"
#include "ini/TextFont.h"

#include <QString>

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
