#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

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

// What a reader takes from a stored frame's comment block.
struct FrameCommentFields
{
    // The titles, lines separated by CR LF; empty without a caption element.
    QString caption;
    // The orientation element's integer kept as a byte: 0 without the element, 1 when it holds no
    // integer, 3 for a picture turned by 180 degrees.
    quint8 orientation = 0;
    // The recorded time as written (the regional "c" form); empty without the element. The player
    // takes a frame's time from the index; only the index rebuild reads this.
    QString dateTime;
};

// Reads the block of a stored frame: only when the frame holds at least 6 bytes, bytes 2 and 3 are the
// comment marker FF FE, its length L (bytes 4-5, big-endian) is at least 2 and the frame holds L + 4
// bytes; the text is then the L - 2 bytes from byte 6. The caption is the trimmed text between the
// first "<Caption>" and the next "</Caption>"; the orientation the trimmed text between
// "<Orientation>" and "</Orientation>", the time likewise. Nothing outside the block is read.
FrameCommentFields ReadFrameComment(const uchar *frame, qsizetype size);

// Reads the recorded times of frame comments. The recorder wrote them in the "c" form of its machine's
// regional settings, which the reader cannot know: it tries the form that read the last time, then the
// given locale's form, C's, Russia's and the United States', then every other locale's. A scene's frames
// come from one recorder, so once a form has read a time it is tried first from then on.
class FrameTimeReader
{
public:
    explicit FrameTimeReader(const QLocale &preferred = QLocale());

    // False when no form reads the text.
    bool Read(const QString &text, QDateTime *time);

private:
    // A locale's "c" form, with the time and without it (at midnight).
    struct Form
    {
        QLocale locale;
        QString withTime;
        QString dateOnly;
    };
    static Form formOf(const QLocale &locale);
    static bool read(const Form &form, const QString &text, QDateTime *time);

    std::vector<Form> m_first;
    // Every other locale whose form differs from those before it, made when first needed.
    std::vector<Form> m_others;
    bool m_othersMade = false;
    std::optional<Form> m_last;
};
