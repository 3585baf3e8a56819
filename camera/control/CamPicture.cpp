/*
 * Paints the layers of a camera picture onto an image the caller owns: caption, marks, bars,
 * message lines, focus frame and titles. The pen, brush, font and colours a function selects stay
 * selected for the next one, so the order of calls matters. DrawErrorLine, for one, selects
 * nothing and writes with whatever font and colours it finds. The caption, marks and titles choose
 * their own font before measuring text.
 */
#include "control/CamPicture.h"

#include "control/TitlesOverlay.h"
#include "DelphiFormat.h"
#include "image/CamImage.h"

namespace CamPicture {

namespace {

const QColor kBlack(0, 0, 0);
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kGrey(128, 128, 128);

} // namespace

int PointsToPixels(int points)
{
    // A point is 1/72 inch, so 36 points give half of kPixelsPerInch. The product is taken in
    // floating point to keep the fraction until the rounding.
    return int(RoundHalfEven(double(points) * kPixelsPerInch / 72.0));
}

void SelectPaintFont(TCamImage &image)
{
    image.SelectFont(QStringLiteral("Arial"), 15);
}

void DrawLiveFrame(TCamImage &image, const QString &captionLine, const CaptionStyle &style)
{
    const int w = image.Width();
    const int h = image.Height();
    image.SetPen(Qt::SolidLine, 1, kBlack);
    // Without a brush the rectangle is only a one-pixel outline and the frame's picture stays
    // visible inside it.
    image.SetBrush(Qt::NoBrush, kBlack);
    image.Rectangle(0, 0, w, h);

    image.SetBkMode(style.transparent ? TCamImage::BackgroundMode::Transparent : TCamImage::BackgroundMode::Opaque);
    image.SetBkColor(style.background);
    image.SetTextColor(style.font.color);
    // The font has to be selected before the caption is measured, or the position would be worked
    // out for another font's size.
    image.SelectFontEx(style.font.name, 0, -PointsToPixels(style.font.size), style.font.bold ? 700 : 0,
                       style.font.italic, style.font.underline, style.font.strikeOut);
    const int textWidth = image.TextWidth(captionLine);
    const int textHeight = image.TextHeight(captionLine);
    // Zero stands for the top position. With a height of 240 and a text height of 16, the centre
    // gives 112 and the bottom 224.
    int y = 0;
    if (style.position == TCaptionPosition::cpCenter)
        y = (h - textHeight) / 2;
    else if (style.position == TCaptionPosition::cpBottom)
        y = h - textHeight;
    // A caption wider than the image gets a negative x. At width 320 and text width 400, centring
    // gives -40 and cuts both ends, while right alignment gives -80 and cuts the beginning.
    int x = 0;
    if (style.align == TCaptionAlign::caCenter)
        x = (w - textWidth) / 2;
    else if (style.align == TCaptionAlign::caRight)
        x = w - textWidth;
    image.TextOut(x, y, captionLine);
}

void DrawBlueArea(TCamImage &image)
{
    image.SetPen(Qt::SolidLine, 1, kBlack);
    // The solid brush covers the whole image, so anything to be seen on the blue has to be drawn
    // after this call.
    image.SetBrush(Qt::SolidPattern, QColor(0, 0, 255));
    image.Rectangle(0, 0, image.Width(), image.Height());
}

void DrawMarks(TCamImage &image, const Marks &marks)
{
    image.SetTextColor(kBlack);
    image.SetBkMode(TCamImage::BackgroundMode::Transparent);
    image.SelectFontEx(QStringLiteral("Arial"), 0, -PointsToPixels(10), 700, false, false, false);
    const int w = image.Width();
    if (marks.enableRecording) {
        const QString r = QStringLiteral(" R ");
        // Recording wins over pre-recording: red when both are set, green for pre-recording alone,
        // grey for neither.
        image.SetTextColor(marks.recording ? kRed : marks.preRecording ? kGreen : kGrey);
        image.TextOut(w - image.TextWidth(r), 0, r);
    }
    if (marks.motionDetection) {
        const QString m = QStringLiteral(" M ");
        image.SetTextColor(marks.motion ? kRed : kGreen);
        // One text height down, below the R mark's row, even when R is not drawn, so the M mark
        // keeps its place.
        image.TextOut(w - image.TextWidth(m), image.TextHeight(m), m);
    }
}

void DrawColourBars(TCamImage &image)
{
    static const QColor bars[7] = {QColor(0, 0, 255),   QColor(0, 255, 255), QColor(255, 255, 0),
                                   QColor(0, 255, 0),   QColor(255, 128, 64), QColor(255, 0, 0),
                                   QColor(255, 0, 255)};
    const int w = image.Width();
    const int h = image.Height();
    for (int i = 0; i < 7; ++i) {
        image.SetPen(Qt::SolidLine, 1, bars[i]);
        image.SetBrush(Qt::SolidPattern, bars[i]);
        // Multiplying before dividing makes each bar start where the one before ends and the last
        // one reach the right edge. A width of 320 gives edges at 0, 45, 91, 137, 182, 228, 274
        // and 320.
        image.Rectangle(w * i / 7, 0, w * (i + 1) / 7, h);
    }
}

void DrawOfflineBars(TCamImage &image, const QString &camName)
{
    DrawColourBars(image);
    const int w = image.Width();
    const int h = image.Height();
    image.SelectFont(QStringLiteral("Arial"), 15);
    const QString text = camName + QStringLiteral(" offline");
    image.TextOut((w - image.TextWidth(text)) / 2, (h - image.TextHeight(text)) / 2, text);
}

void DrawErrorLine(TCamImage &image, int lastError, const QString &errorText)
{
    // Only code 100 puts its text on the picture; any other code leaves the image untouched.
    if (lastError != 100)
        return;
    const int textWidth = image.TextWidth(errorText);
    const int textHeight = image.TextHeight(errorText);
    // One line below the centred one: with an image height of 240 and a text height of 20, the
    // centred line is at 110 and this one at 135.
    image.TextOut((image.Width() - textWidth) / 2, (image.Height() - textHeight) / 2 + textHeight + 5, errorText);
}

void DrawRecordingFaultLine(TCamImage &image, const QString &faultText)
{
    if (faultText.isEmpty())
        return;
    // Its own colours: what the marks left selected may be grey on the picture.
    image.SelectFont(QStringLiteral("Arial"), 15);
    image.SetBkMode(TCamImage::BackgroundMode::Opaque);
    image.SetBkColor(kBlack);
    image.SetTextColor(kRed);
    const int textWidth = image.TextWidth(faultText);
    const int textHeight = image.TextHeight(faultText);
    // Two steps below the centre, which keeps clear of the error line when both use the same font:
    // 160 for the same 240 and 20.
    image.TextOut((image.Width() - textWidth) / 2, (image.Height() - textHeight) / 2 + 2 * (textHeight + 5), faultText);
}

void DrawFocusFrame(TCamImage &image, bool focused)
{
    image.SetPen(Qt::SolidLine, 1, kGreen);
    image.SetBrush(Qt::NoBrush, kGreen);
    if (focused)
        image.Rectangle(0, 0, image.Width(), image.Height());
    // The pen goes back to black even when no frame was drawn, so green does not leak into later
    // outlines.
    image.SetPen(Qt::SolidLine, 1, kBlack);
}

void DrawTitles(TCamImage &image, const QStringList &lines, const EdgeRect &rect, const TextFont &font)
{
    const QString joined = JoinTitlesLines(lines);
    if (joined.isEmpty())
        return;
    image.SetBkMode(TCamImage::BackgroundMode::Transparent);
    image.SetTextColor(font.color);
    image.SelectFontEx(font.name, 0, -PointsToPixels(font.size), 700, false, false, false);
    // Darkening comes before the text, which would otherwise be dimmed too. The rectangle stays
    // darkened even when no text fits and nothing is written.
    image.DarkenRect(rect.left, rect.top, rect.right, rect.bottom);
    const QString text = FittingTitlesText(lines, rect.bottom - rect.top, image.TextHeight(joined));
    if (text.isEmpty())
        return;
    image.DrawText(text, rect.left, rect.top, rect.right, rect.bottom, Qt::AlignLeft | Qt::AlignTop);
}

} // namespace CamPicture
