#include "vktp/VKTPFraming.h"

namespace {
constexpr char messageEnd[] = "\r\n\r\n";
constexpr qsizetype messageEndSize = 4;
} // namespace

void VktpMessageSplitter::append(const QByteArray &bytes)
{
    // Drop what was taken once it is the larger part, so taking many small messages stays linear.
    if (m_head > 0 && m_head >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_head);
        m_scanFrom = qMax<qsizetype>(0, m_scanFrom - m_head);
        m_head = 0;
    }
    m_buffer.append(bytes);
}

void VktpMessageSplitter::skipLineBreaks()
{
    while (m_head < m_buffer.size() && (m_buffer[m_head] == '\r' || m_buffer[m_head] == '\n'))
        ++m_head;
}

std::optional<QByteArray> VktpMessageSplitter::takeMessage()
{
    skipLineBreaks();
    const qsizetype from = qMax(m_head, m_scanFrom);
    const qsizetype end = m_buffer.indexOf(QByteArrayView(messageEnd, messageEndSize), from);
    if (end < 0) {
        // The end may straddle the next append: look again from the last bytes that could start it.
        m_scanFrom = qMax(m_head, m_buffer.size() - (messageEndSize - 1));
        return std::nullopt;
    }
    QByteArray message = m_buffer.mid(m_head, end - m_head);
    m_head = end + messageEndSize;
    m_scanFrom = m_head;
    return message;
}

void VktpMessageSplitter::clear()
{
    m_buffer.clear();
    m_head = 0;
    m_scanFrom = 0;
}
