#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

// The comment block that every recorded frame carries: one line of elements
// <FrameData>[<Caption>...</Caption>]<Orientation>n</Orientation><DateTime>...</DateTime></FrameData>
// in Windows-1251, placed as a JPEG comment segment right after the frame's start-of-image marker.

// The segment's text can hold at most this many bytes: its 16-bit length counts itself too.
inline constexpr qsizetype kMaxFrameCommentBytes = 65533;

struct FrameComment
{
    bool recordTitles = true;
    QString caption;
    int orientation = 0;
    QDateTime time;
};

// The text in Windows-1251. The caption cannot end its element early or forge another element (a "<"
// that would open one of the block's tags is written as "‹"), and it is cut so the whole text fits
// kMaxFrameCommentBytes. The time is written with the "c" format of the given regional settings.
QByteArray FrameCommentText(const FrameComment &comment, const QLocale &locale = QLocale());

// The comment segment for a text: FF FE, the big-endian length (text + 2), the text.
QByteArray FrameCommentSegment(const QByteArray &text);
