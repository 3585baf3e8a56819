#pragma once

#include <QByteArray>

#include <optional>

// Cuts the byte stream of a VKTP connection into messages: a message is everything before the first
// CR LF CR LF. Line breaks between messages are skipped, so a message that ended with an extra line
// break does not swallow the one after it. Bytes that wait for their end are bounded: a server that never
// ends its message must not eat the memory of the program.
class VktpMessageSplitter
{
public:
    static constexpr qsizetype DefaultMaxMessageBytes = qsizetype(1) << 20;

    explicit VktpMessageSplitter(qsizetype maxMessageBytes = DefaultMaxMessageBytes)
        : m_maxMessageBytes(maxMessageBytes) {}

    void append(const QByteArray &bytes);
    // The next complete message without its ending, or nothing while none is complete.
    std::optional<QByteArray> takeMessage();
    // True when the bytes of an unfinished message have grown past the limit.
    bool overflowed() const { return pendingBytes() > m_maxMessageBytes; }
    qsizetype pendingBytes() const { return m_buffer.size() - m_head; }
    void clear();

private:
    void skipLineBreaks();

    QByteArray m_buffer;
    qsizetype m_head = 0;     // start of the bytes not yet taken
    qsizetype m_scanFrom = 0; // no message end lies before this position
    qsizetype m_maxMessageBytes;
};
