#pragma once

#include "control/CamTypes.h"
#include "ini/EdgeRect.h"
#include "ini/TextFont.h"

#include <QColor>
#include <QString>
#include <QStringList>

class TCamImage;

// What the camera control draws into its frame image before the image goes to the window: the caption
// line, the recording and motion marks, the offline picture, the error line, the focus frame and the
// titles. Plain drawing on a TCamImage, so the picture can be checked without a window.
namespace CamPicture {

// Fonts given in points are drawn at this resolution, the screen's usual one.
inline constexpr int kPixelsPerInch = 96;

// The character height in pixels of a font size in points.
int PointsToPixels(int points);

struct CaptionStyle
{
    TextFont font;
    bool transparent = false;
    QColor background = QColor(0, 0, 0);
    TCaptionPosition position = TCaptionPosition::cpTop;
    TCaptionAlign align = TCaptionAlign::caLeft;
};

struct Marks
{
    bool enableRecording = false;
    bool recording = false;
    bool preRecording = false;
    bool motionDetection = false;
    bool motion = false;
};

// The default font of every paint: "Arial", 15 pixels high.
void SelectPaintFont(TCamImage &image);
// A live picture: the black frame and the caption line (already expanded) at its place.
void DrawLiveFrame(TCamImage &image, const QString &captionLine, const CaptionStyle &style);
// No live picture: a blue area in a black frame.
void DrawBlueArea(TCamImage &image);
// " R " in the top-right corner (red recording, green buffering, grey neither) when recording is
// enabled, " M " below it (red motion, green none) when the detector runs.
void DrawMarks(TCamImage &image, const Marks &marks);
// Seven vertical bars over the whole picture, bar i (0..6) from x = width x i div 7 to
// width x (i + 1) div 7: blue, aqua, yellow, lime, orange (red FF, green 80, blue 40), red, fuchsia.
void DrawColourBars(TCamImage &image);
// The colour bars with "<camera name> offline" in the middle.
void DrawOfflineBars(TCamImage &image, const QString &camName);
// The text of error 100 below the middle, in the font and colours selected at that moment.
void DrawErrorLine(TCamImage &image, int lastError, const QString &errorText);
// Why recording stands still: red on black, "Arial" 15 pixels, centred one line below the place of
// error 100's line; nothing for an empty text.
void DrawRecordingFaultLine(TCamImage &image, const QString &faultText);
// A green frame round the picture when the control has the focus; the pen is black again afterwards.
void DrawFocusFrame(TCamImage &image, bool focused);
// The titles over a darkened rectangle: the newest lines that fit, top-left aligned, in the titles
// font made bold. Nothing when there are no lines.
void DrawTitles(TCamImage &image, const QStringList &lines, const EdgeRect &rect, const TextFont &font);

} // namespace CamPicture
