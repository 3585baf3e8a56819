#include "stream/CamStreamParser.h"

#include "DelphiFormat.h"
#include "image/JpegCodec.h"
#include "util/CamBuff.h"
#include "util/CamMemUtils.h"

#include <QByteArrayView>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

const char kLineEnds[] = "\r\n";
// Beyond this a status line's text tells nothing more.
constexpr qsizetype kMaxStatusLength = 255;
// A raw stream that starts like an HTTP answer is checked for chunking within this many bytes.
constexpr qsizetype kMaxRawAnswerHeader = 64 * 1024;
// No integer text is longer than this.
constexpr qsizetype kMaxNumberText = 64;

bool startsWithNoCase(const char *data, qsizetype length, const char *prefix)
{
    const qsizetype prefixLength = qsizetype(std::strlen(prefix));
    return length >= prefixLength && qstrnicmp(data, prefix, size_t(prefixLength)) == 0;
}

bool startsWith(const char *data, qsizetype length, const QByteArray &prefix)
{
    return !prefix.isEmpty() && length >= prefix.size() && MemEqual(data, prefix.constData(), prefix.size());
}

qsizetype skipSpaces(const char *data, qsizetype length, qsizetype from)
{
    while (from < length && data[from] == ' ')
        ++from;
    return from;
}

bool isJpegMediaType(const QByteArray &type)
{
    return type.compare("image/jpeg", Qt::CaseInsensitive) == 0
           || type.compare("image/jpg", Qt::CaseInsensitive) == 0
           || type.compare("image/pjpeg", Qt::CaseInsensitive) == 0;
}

bool isMultipartMediaType(const QByteArray &type)
{
    return type.compare("multipart/x-mixed-replace", Qt::CaseInsensitive) == 0
           || type.compare("multipart/mixed", Qt::CaseInsensitive) == 0;
}

// The decimal digits at the start of text after its leading spaces; 0 without digits or past int32.
int leadingNumber(const QByteArray &text)
{
    qsizetype i = skipSpaces(text.constData(), text.size(), 0);
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= '0' && text.at(i) <= '9'; ++i) {
        value = value * 10 + (text.at(i) - '0');
        if (value > INT_MAX)
            return 0;
    }
    return int(value);
}

// "Transfer-Encoding: chunked" (chunked has to be the last coding named).
bool isChunkedLine(const char *line, qsizetype length)
{
    static const char name[] = "Transfer-Encoding:";
    if (!startsWithNoCase(line, length, name))
        return false;
    QByteArray value(line + sizeof name - 1, length - qsizetype(sizeof name - 1));
    value = value.trimmed().toLower();
    return value.endsWith("chunked");
}

bool isSoi(const TBuffer &buffer)
{
    const uchar *p = buffer.ReadPosition();
    return p[0] == 0xFF && p[1] == 0xD8;
}

} // namespace

TCamStreamParser::TCamStreamParser(TBuffer &buffer, TCamStreamSource &source)
    : m_buffer(buffer), m_source(source)
{
}

void TCamStreamParser::ResetState()
{
    m_state = StateAnswerStart;
    m_multipart = false;
    m_chunked = false;
    m_chunkEnded = false;
    m_chunkEndReported = false;
    m_chunks.Reset();
    m_rawAnswerChecked = false;
}

int TCamStreamParser::read()
{
    if (!m_chunked)
        return m_source.ReceiveToBuffer();
    for (;;) {
        if (m_chunkEnded) {
            // The last chunk ends the body as a close would; the reader then ends the connection.
            if (m_chunkEndReported)
                return -1;
            m_chunkEndReported = true;
            return 0;
        }
        const qsizetype before = m_buffer.GetLength();
        const int got = m_source.ReceiveToBuffer();
        if (got <= 0)
            return got;
        const qsizetype raw = m_buffer.GetLength() - before;
        qsizetype produced = 0;
        const HttpChunkDecoder::Result result = m_chunks.Decode(m_buffer.ReadPosition() + before, raw, &produced);
        m_buffer.Unreserve(raw - produced);
        if (result == HttpChunkDecoder::Result::Malformed)
            return -1;
        if (result == HttpChunkDecoder::Result::Finished)
            m_chunkEnded = true;
        if (produced > 0)
            return int(produced);
        if (m_source.Terminated())
            return -1;
    }
}

bool TCamStreamParser::startChunked(qsizetype rawFrom)
{
    m_chunked = true;
    m_chunkEnded = false;
    m_chunkEndReported = false;
    m_chunks.Reset();
    const qsizetype raw = m_buffer.GetLength() - rawFrom;
    if (raw <= 0)
        return true;
    qsizetype produced = 0;
    const HttpChunkDecoder::Result result = m_chunks.Decode(m_buffer.ReadPosition() + rawFrom, raw, &produced);
    m_buffer.Unreserve(raw - produced);
    if (result == HttpChunkDecoder::Result::Finished)
        m_chunkEnded = true;
    return result != HttpChunkDecoder::Result::Malformed;
}

template <typename LineHandler>
TCamStreamParser::Scan TCamStreamParser::scanHeaders(EndSet ends, int *lineCount, LineHandler &&handleLine)
{
    static const char *const answerEnds[] = {"\n\n", "\r\n\n", "\r\n\r\n", "\r\n\r\n\r\n", "\r\n\r\n\n\n"};
    static const char *const partEnds[] = {"\n\n", "\r\n\r\n", "\r\n\r\n\n\n"};
    const auto isEnd = [ends](const char *run, qsizetype n) {
        const auto matches = [run, n](const char *end) {
            return qsizetype(std::strlen(end)) == n && MemEqual(run, end, n);
        };
        return ends == EndSet::Answer ? std::any_of(std::begin(answerEnds), std::end(answerEnds), matches)
                                      : std::any_of(std::begin(partEnds), std::end(partEnds), matches);
    };

    for (;;) {
        const char *position = reinterpret_cast<const char *>(m_buffer.ReadPosition());
        qsizetype held = m_buffer.GetLength();
        const qsizetype run = MemSpanAny(position, kLineEnds, held);
        if (*lineCount > 0 && run > 0 && isEnd(position, run)) {
            m_buffer.Skip(run);
            return Scan::Ended;
        }
        if (run > 0) {
            if (run == held)
                return Scan::NeedMore;
            m_buffer.Skip(run);
            position += run;
            held -= run;
        }
        const qsizetype lineLength = MemCSpanAny(position, kLineEnds, held);
        if (lineLength == held)
            return Scan::NeedMore;
        ++*lineCount;
        handleLine(position, lineLength);
        m_buffer.Skip(lineLength);
    }
}

void TCamStreamParser::takeAnswerLine(const char *line, qsizetype length, AnswerValues *answer)
{
    static const char statusName[] = "HTTP/";
    static const char lengthName[] = "Content-length:";
    static const char typeName[] = "Content-type:";

    if (startsWithNoCase(line, length, statusName)) {
        if (!answer->haveStatus) {
            answer->haveStatus = true;
            const qsizetype from = sizeof statusName - 1;
            answer->status = QByteArray(line + from, std::min(length - from, kMaxStatusLength));
        }
    } else if (startsWithNoCase(line, length, lengthName)) {
        if (!answer->haveLength) {
            answer->haveLength = true;
            const qsizetype from = sizeof lengthName - 1;
            const qsizetype value = skipSpaces(line, length, from);
            // A value written straight after the colon does not count.
            int contentLength = 0;
            if (value == from || length - value > kMaxNumberText
                || !TryStrToInt(QString::fromLatin1(line + value, length - value), &contentLength))
                contentLength = 0;
            // A negative length cannot be read; the body then runs to its end like one without length.
            m_contentLength = std::max(contentLength, 0);
        }
    } else if (startsWithNoCase(line, length, typeName)) {
        if (!answer->haveType) {
            answer->haveType = true;
            const qsizetype from = skipSpaces(line, length, sizeof typeName - 1);
            const char *rest = line + from;
            const qsizetype restLength = std::max<qsizetype>(0, length - from);
            const char *semicolon = static_cast<const char *>(std::memchr(rest, ';', size_t(restLength)));
            qsizetype typeLength = semicolon ? semicolon - rest : restLength;
            if (semicolon) {
                qsizetype i = (semicolon - rest) + MemSpanAny(semicolon, "; ", restLength - (semicolon - rest));
                static const char boundaryName[] = "boundary=";
                if (startsWithNoCase(rest + i, restLength - i, boundaryName)) {
                    i += sizeof boundaryName - 1;
                    while (i < restLength && rest[i] == '"')
                        ++i;
                    const qsizetype boundaryLength = MemCSpanAny(rest + i, "\"", restLength - i);
                    if (boundaryLength > kMaxBoundaryLength) {
                        answer->boundaryTooLong = true;
                    } else if (boundaryLength > 0) {
                        m_boundary = QByteArray(rest + i, boundaryLength);
                        m_dashBoundary = "--" + m_boundary;
                    }
                }
            }
            if (typeLength > kMaxMediaTypeLength) {
                answer->mediaTooLong = true;
                typeLength = 0;
            }
            m_mediaType = QByteArray(rest, typeLength);
        }
    } else if (isChunkedLine(line, length)) {
        answer->chunked = true;
    }
}

void TCamStreamParser::takePartLine(const char *line, qsizetype length, PartValues *part)
{
    static const char lengthName[] = "Content-length:";
    static const char typeName[] = "Content-type:";

    if (!part->boundarySeen) {
        // A part's headers follow its boundary line; lines before it belong to no part (bytes a damaged
        // network put between two parts), and a value taken from them would describe the wrong part.
        part->boundarySeen = startsWith(line, length, m_boundary) || startsWith(line, length, m_dashBoundary);
        return;
    }
    const auto keep = [line, length](qsizetype from) {
        return QByteArray(line + from, std::min<qsizetype>(length - from, kMaxPartValueLength));
    };
    if (part->contentLength.isEmpty() && startsWithNoCase(line, length, lengthName))
        part->contentLength = keep(sizeof lengthName - 1);
    else if (part->contentType.isEmpty() && startsWithNoCase(line, length, typeName))
        part->contentType = keep(sizeof typeName - 1);
}

int TCamStreamParser::answerHeaders()
{
    for (;;) {
        if (m_source.Terminated())
            return -1;
        if (read() < 0)
            return -1;
        ++m_answer.readCount;
        const Scan scan = scanHeaders(EndSet::Answer, &m_answer.lineCount, [this](const char *line, qsizetype length) {
            takeAnswerLine(line, length, &m_answer);
        });
        if (scan == Scan::Ended)
            break;
        if (m_answer.readCount > kMaxReadsPerHeader)
            return -1;
    }

    if (!m_answer.haveStatus) {
        m_source.PostError(camErrStatus);
        return -1;
    }
    const QByteArray &status = m_answer.status;
    qsizetype i = MemSpanAny(status.constData(), "10.", status.size());
    i = skipSpaces(status.constData(), status.size(), i);
    const qsizetype digits = MemSpanAny(status.constData() + i, "0123456789", status.size() - i);
    int code = 0;
    if (digits == 0 || !TryStrToInt(QString::fromLatin1(status.constData() + i, digits), &code))
        code = 0;
    if (code < 200 || code > 299) {
        m_source.PostError(code == 401 ? camErrUnauthorized : camErrStatus);
        return -1;
    }

    if (!m_answer.mediaTooLong && isJpegMediaType(m_mediaType)) {
        m_multipart = false;
        m_state = StateBody;
        m_source.PostMode(SINGLE_JPEG);
    } else if (!m_answer.mediaTooLong && isMultipartMediaType(m_mediaType)) {
        if (m_boundary.isEmpty()) {
            m_source.PostError(camErrNoBoundary);
            return -1;
        }
        m_source.PostMode(MULTI_JPEG);
        m_multipart = true;
        m_state = StatePartStart;
    } else {
        m_source.PostError(camErrContentType);
        return -1;
    }
    if (m_answer.chunked && !startChunked(0))
        return -1;
    return 0;
}

int TCamStreamParser::partHeaders()
{
    for (;;) {
        if (m_source.Terminated())
            return -1;
        const Scan scan = scanHeaders(EndSet::Part, &m_part.lineCount, [this](const char *line, qsizetype length) {
            takePartLine(line, length, &m_part);
        });
        if (scan == Scan::Ended && m_part.boundarySeen)
            break;
        // A header block without a boundary line is passed over, and with it every value it gave: a
        // length kept from it would cut the next real part wrongly. The next block starts afresh, on
        // the bytes already held.
        if (scan == Scan::Ended) {
            m_part = PartValues();
            continue;
        }
        if (m_answer.readCount > kMaxReadsPerHeader)
            return -1;
        if (read() < 0)
            return -1;
        ++m_answer.readCount;
    }
    m_contentLength = m_part.contentLength.isEmpty() ? 0 : leadingNumber(m_part.contentLength);
    if (!m_part.contentType.isEmpty()) {
        const qsizetype from = skipSpaces(m_part.contentType.constData(), m_part.contentType.size(), 0);
        m_mediaType = m_part.contentType.mid(from, kMaxMediaTypeLength);
    }
    m_state = StateBody;
    return 0;
}

int TCamStreamParser::body()
{
    if (!isJpegMediaType(m_mediaType)) {
        m_source.PostError(camErrContentType);
        return -1;
    }
    if (m_buffer.GetLength() >= 2 && !isSoi(m_buffer)) {
        m_source.PostError(camErrNotJpeg);
        return -1;
    }
    if (m_contentLength != 0) {
        while (m_buffer.GetLength() < m_contentLength) {
            if (m_source.Terminated() || read() < 0)
                return -1;
        }
    } else {
        // The boundary search goes on where the last one stopped, and looks at what is held before
        // waiting for more, so frames already received are cut at once. A boundary at the very start
        // does not end the body.
        const qsizetype boundaryLength = m_boundary.size();
        qsizetype searchFrom = 1;
        while (m_contentLength == 0) {
            if (m_source.Terminated())
                return -1;
            const qsizetype held = m_buffer.GetLength();
            if (m_multipart && held > searchFrom) {
                const char *start = reinterpret_cast<const char *>(m_buffer.ReadPosition());
                const char *found = MemFind(start + searchFrom, held - searchFrom, m_boundary.constData(), boundaryLength);
                if (found) {
                    m_contentLength = int(found - start);
                    break;
                }
                searchFrom = std::max<qsizetype>(1, held - boundaryLength + 1);
            }
            const int got = read();
            if (got < 0)
                return -1;
            if (got == 0) {
                qsizetype length = m_buffer.GetLength();
                if (!m_multipart) {
                    const uchar *data = m_buffer.ReadPosition();
                    qsizetype kept = length;
                    while (kept > 1 && (data[kept - 1] == '\r' || data[kept - 1] == '\n'))
                        --kept;
                    if (kept < length)
                        m_source.PostError(camErrLineEndsDropped);
                    length = kept;
                }
                m_contentLength = int(length);
            }
        }
    }
    m_state = m_multipart ? StatePartStart : StateAnswerStart;
    if (m_buffer.GetLength() >= 2 && !isSoi(m_buffer)) {
        m_source.PostError(camErrNotJpeg);
        return -1;
    }
    return m_contentLength;
}

int TCamStreamParser::ParseHttpStream()
{
    m_answer = AnswerValues();
    m_part = PartValues();
    m_contentLength = 0;
    m_mediaType.clear();

    for (;;) {
        if (m_source.Terminated())
            return -1;
        switch (m_state) {
        case StateAnswerStart:
            m_boundary.clear();
            m_dashBoundary.clear();
            m_state = StateAnswerHeaders;
            break;
        case StateAnswerHeaders:
            if (answerHeaders() < 0)
                return -1;
            break;
        case StatePartStart:
            m_part = PartValues();
            m_contentLength = 0;
            m_mediaType.clear();
            m_answer.readCount = 0;
            m_state = StatePartHeaders;
            break;
        case StatePartHeaders:
            if (partHeaders() < 0)
                return -1;
            break;
        case StateBody:
            return body();
        default:
            m_state = StateAnswerStart;
            break;
        }
    }
}

bool TCamStreamParser::sniffRawAnswer(bool *needMore)
{
    *needMore = false;
    const char *data = reinterpret_cast<const char *>(m_buffer.ReadPosition());
    const qsizetype held = m_buffer.GetLength();
    static const char statusName[] = "HTTP/";
    const qsizetype nameLength = sizeof statusName - 1;
    if (held < nameLength) {
        *needMore = true;
        return true;
    }
    m_rawAnswerChecked = true;
    if (!startsWithNoCase(data, held, statusName))
        return true;
    const qsizetype window = std::min(held, kMaxRawAnswerHeader);
    const char *crlf = MemFind(data, window, "\r\n\r\n", 4);
    const char *lf = MemFind(data, window, "\n\n", 2);
    const char *end = crlf && (!lf || crlf < lf) ? crlf + 4 : (lf ? lf + 2 : nullptr);
    if (!end) {
        // Keep looking while the header can still be complete within the window.
        if (held < kMaxRawAnswerHeader) {
            m_rawAnswerChecked = false;
            *needMore = true;
        }
        return true;
    }
    bool chunked = false;
    for (const char *line = data; line < end;) {
        const qsizetype length = MemCSpanAny(line, kLineEnds, end - line);
        chunked = chunked || isChunkedLine(line, length);
        line += length;
        line += MemSpanAny(line, kLineEnds, end - line) > 0 ? 1 : 0;
    }
    return !chunked || startChunked(end - data);
}

int TCamStreamParser::ParseRawStream()
{
    static const char soi[] = "\xFF\xD8";
    static const char eoi[] = "\xFF\xD9";
    bool soiFound = false;
    qsizetype searchFrom = 0;
    while (!m_source.Terminated()) {
        bool readFirst = false;
        if (!m_rawAnswerChecked && !sniffRawAnswer(&readFirst))
            return -1;
        if (!readFirst) {
            const char *data = reinterpret_cast<const char *>(m_buffer.ReadPosition());
            const qsizetype held = m_buffer.GetLength();
            if (!soiFound && held > 2) {
                if (const char *found = MemFindPair(data, soi, held)) {
                    m_buffer.Skip(found - data);
                    soiFound = true;
                } else {
                    // A trailing FF may be the first half of the next FF D8.
                    m_buffer.Skip(uchar(data[held - 1]) == 0xFF ? held - 1 : held);
                }
            }
            data = reinterpret_cast<const char *>(m_buffer.ReadPosition());
            const qsizetype now = m_buffer.GetLength();
            while (soiFound && now > 2 && searchFrom < now) {
                const char *found = MemFindPair(data + searchFrom, eoi, now - searchFrom);
                if (!found) {
                    searchFrom = std::max(searchFrom, now - 2);
                    break;
                }
                // The frame ends at its own end marker: one inside a segment (a thumbnail's) is passed
                // over. Bytes that are no JPEG at all end at the first marker; the reader rejects them.
                const qsizetype candidate = (found - data) + 2;
                qsizetype end = 0;
                switch (ScanJpegEnd(reinterpret_cast<const uchar *>(data), candidate, &end)) {
                case JpegEndScan::Found:
                    return int(end);
                case JpegEndScan::NotJpeg:
                    return int(candidate);
                case JpegEndScan::Cut:
                    searchFrom = candidate;
                    break;
                }
            }
        }
        if (read() < 0)
            return -1;
    }
    return -1;
}
