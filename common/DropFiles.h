#pragma once

#include <QByteArray>
#include <QEvent>
#include <QStringList>

#include <optional>

// The hand-over block of file names, in the platform's drop-files layout: offset 0 the offset of the
// names (24), offsets 4 to 11 the drop point (0, 0), 12 the non-client flag (0), 16 the wide flag, 20
// four zero bytes; from 24 each name followed by a zero, and one more zero after the last. Names go as
// Windows-1251 bytes when every one of them can; otherwise the whole block is wide (UTF-16, zero
// units), so a name that Windows-1251 cannot spell is still handed over whole.

// The block's bytes; nothing when a name is empty or holds a zero character, or the block would be
// larger than kMaxDropFilesBytes.
std::optional<QByteArray> MakeDropFiles(const QStringList &names);

// The names of a block; nothing when the offset lies outside it or a name or the list lacks its
// terminator.
std::optional<QStringList> ParseDropFiles(const QByteArray &block);

inline constexpr qsizetype kDropFilesHeaderBytes = 24;
inline constexpr qsizetype kMaxDropFilesBytes = 60 * 1024;

// Files handed to a window, as the platform's drop-files message did.
class DropFilesEvent : public QEvent
{
public:
    explicit DropFilesEvent(QStringList names) : QEvent(eventType()), m_names(std::move(names)) {}
    static QEvent::Type eventType();
    const QStringList &names() const { return m_names; }

private:
    QStringList m_names;
};
