/*
 * Strips chunk framing with a state machine that may stop at any byte and go on with the next
 * read. Decode moves through size line, data and line end, and takeSizeLine turns a collected line
 * into the length of the next chunk. The partial line and the bytes still due of a chunk are kept
 * between calls, so one object serves one body at a time and needs Reset before the next. Done and
 * Broken last until that Reset.
 */
#include "stream/HttpChunkDecoder.h"

#include "util/StringUtils.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr qsizetype kMaxSizeLine = 512;
// Fifteen hexadecimal digits give at most 2^60 - 1, so the sum in takeSizeLine cannot overflow a
// qint64. Leading zeros count as digits too.
constexpr int kMaxSizeDigits = 15;

} // namespace

void HttpChunkDecoder::Reset()
{
    m_state = State::SizeLine;
    m_remaining = 0;
    m_line.clear();
}

bool HttpChunkDecoder::takeSizeLine()
{
    qsizetype i = 0;
    while (i < m_line.size() && (m_line.at(i) == ' ' || m_line.at(i) == '\t'))
        ++i;
    qint64 size = 0;
    int digits = 0;
    for (; i < m_line.size(); ++i) {
        const int digit = HexDigitValue(QChar::fromLatin1(m_line.at(i)));
        if (digit < 0)
            break;
        if (++digits > kMaxSizeDigits)
            return false;
        // For "1A" the size goes from 1 to 1 * 16 + 10 = 26.
        size = size * 16 + digit;
    }
    if (digits == 0)
        return false;
    // Only chunk extensions (";name=value") or blanks may follow the size.
    while (i < m_line.size() && (m_line.at(i) == ' ' || m_line.at(i) == '\t'))
        ++i;
    if (i < m_line.size() && m_line.at(i) != ';')
        return false;
    m_line.clear();
    m_remaining = size;
    m_state = size == 0 ? State::Done : State::Data;
    return true;
}

HttpChunkDecoder::Result HttpChunkDecoder::Decode(uchar *data, qsizetype n, qsizetype *produced)
{
    qsizetype in = 0;
    qsizetype out = 0;
    while (in < n && m_state != State::Done && m_state != State::Broken) {
        switch (m_state) {
        case State::SizeLine: {
            const void *lf = std::memchr(data + in, '\n', size_t(n - in));
            const qsizetype end = lf ? static_cast<const uchar *>(lf) - data : n;
            // Tested before appending, so a line whose end never comes cannot grow the buffer
            // across reads.
            if (m_line.size() + (end - in) > kMaxSizeLine) {
                m_state = State::Broken;
                break;
            }
            m_line.append(reinterpret_cast<const char *>(data + in), end - in);
            in = end;
            if (lf) {
                ++in;
                if (m_line.endsWith('\r'))
                    m_line.chop(1);
                if (!takeSizeLine())
                    m_state = State::Broken;
            }
            break;
        }
        case State::Data: {
            const qsizetype count = qsizetype(std::min<qint64>(m_remaining, n - in));
            // Once framing has been skipped, the write position lags behind the read position and
            // the two ranges may overlap, hence memmove. With "3\r\nabc" the data is read from 3
            // and written to 0.
            if (out != in)
                std::memmove(data + out, data + in, size_t(count));
            out += count;
            in += count;
            m_remaining -= count;
            if (m_remaining == 0)
                m_state = State::DataCr;
            break;
        }
        case State::DataCr:
            // The line end after a chunk's data; a bare LF is tolerated.
            if (data[in] == '\r') {
                ++in;
                m_state = State::DataLf;
            } else if (data[in] == '\n') {
                ++in;
                m_state = State::SizeLine;
            } else {
                m_state = State::Broken;
            }
            break;
        case State::DataLf:
            if (data[in] == '\n') {
                ++in;
                m_state = State::SizeLine;
            } else {
                m_state = State::Broken;
            }
            break;
        case State::Done:
        case State::Broken:
            break;
        }
    }
    *produced = out;
    // Payload decoded before the bad byte is still counted in *produced.
    if (m_state == State::Broken)
        return Result::Malformed;
    return m_state == State::Done ? Result::Finished : Result::Ok;
}
