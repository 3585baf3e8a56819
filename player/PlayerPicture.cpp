#include "PlayerPicture.h"

#include "control/CamPicture.h"
#include "control/CamSettings.h"
#include "image/CamImage.h"

#include <QStringList>

namespace PlayerPicture {

TextFont DefaultTitlesFont()
{
    // The same titles font a camera starts with.
    return CamRules::DefaultTitlesFont();
}

void DrawRecordedTitles(TCamImage &bitmap, const QString &caption, const EdgeRect &titlesRect, const TextFont &font)
{
    if (caption.isEmpty() || titlesRect.left >= titlesRect.right || titlesRect.top >= titlesRect.bottom)
        return;
    // Clipped first, so the lines that fit are counted in the part of the rectangle that shows.
    const EdgeRect rect{qMax(titlesRect.left, 0), qMax(titlesRect.top, 0), qMin(titlesRect.right, bitmap.Width()),
                        qMin(titlesRect.bottom, bitmap.Height())};
    if (rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    CamPicture::DrawTitles(bitmap, caption.split(QStringLiteral("\r\n")), rect, font);
}

void ComposeView(const TCamImage &bitmap, int width, int height, int rotateAngle, bool flipHorizontal,
                 bool flipVertical, TCamImage *view)
{
    if (!view->SetSize(qMax(width, 0), qMax(height, 0)) || view->Width() == 0 || view->Height() == 0)
        return;
    bitmap.StretchTo(*view);
    if (rotateAngle != 0)
        view->Rotate(view->Width() / 2, view->Height() / 2, rotateAngle);
    if (flipHorizontal)
        view->FlipHorizontal();
    if (flipVertical)
        view->FlipVertical();
}

void ZoomDrag::Reset(int width, int height)
{
    m_width = width;
    m_height = height;
    m_rect = {0, 0, width, height};
    m_dragging = false;
}

void ZoomDrag::Press(int x, int y, bool sceneOpen)
{
    if (IsWhole() && sceneOpen) {
        m_dragging = true;
        m_rect = {x, y, x, y};
    } else {
        Reset(m_width, m_height);
    }
}

void ZoomDrag::Move(int x, int y)
{
    if (!m_dragging)
        return;
    m_rect.right = x;
    m_rect.bottom = y;
}

void ZoomDrag::Release()
{
    m_dragging = false;
    // Normalised, and held to the control: a drag may end outside it, where there is nothing to show.
    EdgeRect r{qMax(qMin(m_rect.left, m_rect.right), 0), qMax(qMin(m_rect.top, m_rect.bottom), 0),
               qMin(qMax(m_rect.left, m_rect.right), m_width), qMin(qMax(m_rect.top, m_rect.bottom), m_height)};
    if (r.right - r.left >= kMinZoomSide && r.bottom - r.top >= kMinZoomSide)
        m_rect = r;
    else
        Reset(m_width, m_height);
}

} // namespace PlayerPicture
