// Fuzz target for the camera stream parser, in two ways chosen by the first byte.
//
// Bytes (bit 1 clear): the input picks the cutting operation and how the bytes are split into reads,
// then is fed as a camera's answer. Every frame returned must lie within the held bytes.
//
// Streams (bit 1 set): the input drives a generator of camera connections, each a well-formed answer
// (multipart, plainly or in chunked coding, or a single picture) whose parts carry JPEGs of a fixed
// set, with faults injected between the parts: random garbage, a part cut short (the connection then
// ends, as when a network drops it) and a part larger than the reader's buffer bound. The frames are
// taken as the stream reader takes them (the picture up to its own end marker), and every one must be
// byte-identical to one of the JPEGs sent, in the order sent; every part that garbage has not made
// unfindable must be delivered.
#include "image/JpegCodec.h"
#include "ScriptedStreamSource.h"
#include "stream/CamStreamParser.h"
#include "util/CamBuff.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

namespace {

const QByteArray kBoundary = "fzB0undary";
// The reader's buffer bound, smaller here so that oversize parts stay cheap.
constexpr qsizetype kBound = 16 * 1024;
constexpr int kJpegCount = 5;

// Structurally whole JPEGs (the parser and the end walk look at nothing else): a numbered comment as the
// fault camera writes, an APP0, on odd ones an APP1 holding a thumbnail with its own end marker, a table
// segment holding an end marker, line ends and dashes, a scan header and coded data with stuffing,
// restart markers, line ends and dashes.
QByteArray makeJpeg(int index)
{
    const auto segment = [](uchar marker, const QByteArray &payload) {
        QByteArray s;
        s.append(char(0xFF)).append(char(marker));
        s.append(char((payload.size() + 2) >> 8)).append(char((payload.size() + 2) & 0xFF));
        return s + payload;
    };
    QByteArray jpeg("\xFF\xD8", 2);
    jpeg += segment(0xFE, "frame:" + QByteArray::number(index));
    jpeg += segment(0xE0, QByteArray("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    if (index % 2 == 1)
        jpeg += segment(0xE1, QByteArray("Exif\0\0\xFF\xD8\xFF\xFE\0\4ab\xFF\xD9", 16));
    QByteArray table(65, char(index));
    table.replace(10, 6, "\xFF\xD9\r\n--");
    jpeg += segment(0xDB, table);
    jpeg += segment(0xDA, QByteArray("\1\1\0\0\x3F\0", 6));
    const int coded = 40 + 37 * index;
    for (int k = 0; k < coded; ++k) {
        const uchar b = uchar(k * 31 + index * 7);
        jpeg.append(char(b));
        if (b == 0xFF)
            jpeg.append(char(0x00));
        if (k % 29 == 28)
            jpeg.append("\r\n--");
        if (k % 50 == 49)
            jpeg.append(char(0xFF)).append(char(0xD0 + (k / 50) % 8));
    }
    jpeg.append("\xFF\xD9", 2);
    return jpeg;
}

const QList<QByteArray> &jpegs()
{
    static const QList<QByteArray> set = [] {
        QList<QByteArray> list;
        for (int i = 0; i < kJpegCount; ++i) {
            list.append(makeJpeg(i));
            if (list.last().contains(kBoundary)
                || JpegEndOffset(reinterpret_cast<const uchar *>(list.last().constData()), list.last().size())
                       != list.last().size())
                __builtin_trap();
        }
        return list;
    }();
    return set;
}

// Takes the generator's choices from the input; once it is used up every choice is 0.
class Choices
{
public:
    Choices(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    int next(int bound)
    {
        int value = 0;
        for (int span = bound; span > 1 && m_at < m_size; span >>= 8)
            value = (value << 8) | m_data[m_at++];
        return bound > 0 ? value % bound : 0;
    }
    // Raw bytes as garbage. They can never hold the boundary: it ends in 'y', and no 'y' is let through.
    QByteArray garbage(int length)
    {
        QByteArray bytes;
        for (int i = 0; i < length && m_at < m_size; ++i)
            bytes.append(m_data[m_at] == 'y' ? 'x' : char(m_data[m_at])), ++m_at;
        return bytes;
    }

private:
    const uint8_t *m_data;
    size_t m_size;
    size_t m_at = 0;
};

QByteArray part(const QByteArray &body, bool withLength, bool bareBoundary, bool oddCase)
{
    QByteArray p = (bareBoundary ? QByteArray() : QByteArray("--")) + kBoundary + "\r\n";
    p += oddCase ? "content-TYPE: Image/JPEG\r\n" : "Content-Type: image/jpeg\r\n";
    if (withLength)
        p += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return p + "\r\n" + body + "\r\n";
}

QByteArray chunked(const QByteArray &body, int chunkSize, bool finished)
{
    QByteArray out;
    for (qsizetype i = 0; i < body.size(); i += chunkSize) {
        const QByteArray piece = body.mid(i, chunkSize);
        out += QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
    }
    return finished ? out + "0\r\n\r\n" : out;
}

struct Connection
{
    QByteArray stream;
    qsizetype readSize = 0;
    QList<QByteArray> sent;     // every JPEG that went out, cut ones too
    QList<QByteArray> expected; // those the parser cannot miss
};

// Whether sub is what is left of list after some of its items are taken out.
bool isSubsequence(const QList<QByteArray> &sub, const QList<QByteArray> &list)
{
    qsizetype at = 0;
    for (const QByteArray &item : list) {
        if (at < sub.size() && sub[at] == item)
            ++at;
    }
    return at == sub.size();
}

// A part is found when its boundary line begins a line, or when the part before it was found and had no
// length (its end is then searched for as the boundary text itself). One glued to garbage that ends mid-line is
// lost, and so is everything after a cut or an oversize part; garbage comes between parts only.
Connection generateConnection(Choices &choices)
{
    Connection c;
    const int kind = choices.next(4);
    c.readSize = 64 + choices.next(960);
    QByteArray head;
    QByteArray body;
    if (kind == 3) {
        // A single picture, with or without its length, perhaps followed by bytes or cut short.
        const QByteArray &jpeg = jpegs()[choices.next(kJpegCount)];
        const bool withLength = choices.next(2) == 1;
        head = "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n";
        if (withLength)
            head += "Content-Length: " + QByteArray::number(jpeg.size()) + "\r\n";
        head += "\r\n";
        c.sent.append(jpeg);
        switch (choices.next(3)) {
        case 1:
            body = jpeg + choices.garbage(choices.next(600));
            c.expected.append(jpeg);
            break;
        case 2:
            body = jpeg.left(choices.next(int(jpeg.size())));
            break;
        default:
            body = jpeg;
            c.expected.append(jpeg);
            break;
        }
    } else {
        head = kind == 2 ? "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=\"" + kBoundary
                               + "\"\r\nTransfer-Encoding: chunked\r\n\r\n"
                         : "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary="
                               + (kind == 1 ? '"' + kBoundary + '"' : kBoundary) + "\r\n\r\n";
        const int steps = 1 + choices.next(16);
        bool ended = false;           // a cut or an oversize part ends what the connection can deliver
        bool endSearched = false;     // the last part was found and has no length
        bool lineBegins = true;       // the next byte begins a line
        for (int step = 0; step < steps && !ended && !choices.empty(); ++step) {
            int op = choices.next(8);
            if (step == 0 && (op == 4 || op == 5))
                op = 1;
            if (op <= 3) {
                const QByteArray &jpeg = jpegs()[choices.next(kJpegCount)];
                body += part(jpeg, op != 0, op == 3, choices.next(2) == 1);
                c.sent.append(jpeg);
                const bool found = lineBegins || endSearched;
                if (found)
                    c.expected.append(jpeg);
                endSearched = found && op == 0;
                lineBegins = true;
            } else if (op <= 5) {
                const QByteArray garbage = choices.garbage(1 + choices.next(600));
                body += garbage;
                if (!garbage.isEmpty())
                    lineBegins = garbage.endsWith('\r') || garbage.endsWith('\n');
            } else if (op == 6) {
                QByteArray big(kBound + choices.next(1024), 'x');
                big[0] = char(0xFF);
                big[1] = char(0xD8);
                body += part(big, choices.next(2) == 1, false, false);
                ended = true;
            } else {
                const QByteArray &jpeg = jpegs()[choices.next(kJpegCount)];
                const QByteArray whole = part(jpeg, choices.next(2) == 1, false, false);
                body += whole.left(choices.next(int(whole.size())));
                c.sent.append(jpeg);
                ended = true;
            }
        }
        if (kind == 2)
            body = chunked(body, 8 + choices.next(200), !ended);
    }
    c.stream = head + body;
    return c;
}

// The frames the parser cuts from the connection, taken as the stream reader takes them; every one
// must be one of the JPEGs sent.
QList<QByteArray> deliver(const Connection &c, qsizetype readSize)
{
    QList<QByteArray> chunks;
    for (qsizetype i = 0; i < c.stream.size(); i += readSize)
        chunks.append(c.stream.mid(i, readSize));
    TBuffer buffer;
    ScriptedStreamSource source(buffer, chunks);
    source.maxHeld = kBound;
    TCamStreamParser parser(buffer, source);
    QList<QByteArray> delivered;
    for (int call = 0; call < 1000; ++call) {
        const int length = parser.ParseHttpStream();
        if (length < 0)
            break;
        if (length > buffer.GetLength())
            __builtin_trap();
        const uchar *frame = buffer.Take(length);
        const qsizetype picture = JpegEndOffset(frame, length);
        if (picture < 0)
            continue; // the reader reports it as a damaged frame and delivers nothing
        const QByteArray bytes(reinterpret_cast<const char *>(frame), picture);
        if (!jpegs().contains(bytes))
            __builtin_trap();
        delivered.append(bytes);
    }
    return delivered;
}

void runGenerated(const uint8_t *data, size_t size)
{
    Choices choices(data, size);
    for (int connection = 0; connection < 8 && !choices.empty(); ++connection) {
        const Connection c = generateConnection(choices);
        // In reads of any size, frames may be lost (a header block may need too many reads) but never
        // made up, doubled or reordered.
        if (!isSubsequence(deliver(c, c.readSize), c.sent))
            __builtin_trap();
        // All in one read, every part that can be found is found.
        const QList<QByteArray> whole = deliver(c, qMax<qsizetype>(1, c.stream.size()));
        if (!isSubsequence(whole, c.sent) || !isSubsequence(c.expected, whole))
            __builtin_trap();
    }
}

void runBytes(const uint8_t *data, size_t size)
{
    const bool http = (data[0] & 1) != 0;
    // Read sizes from 1 to 128 bytes, or everything at once.
    const size_t readSize = data[1] == 0 ? size : size_t(data[1] & 0x7F) + 1;
    QList<QByteArray> chunks;
    for (size_t i = 2; i < size; i += readSize)
        chunks.append(QByteArray(reinterpret_cast<const char *>(data + i), int(std::min(readSize, size - i))));

    TBuffer buffer;
    ScriptedStreamSource source(buffer, chunks);
    TCamStreamParser parser(buffer, source);
    for (int call = 0; call < 10000; ++call) {
        const int length = http ? parser.ParseHttpStream() : parser.ParseRawStream();
        if (length < 0)
            break;
        if (length > buffer.GetLength())
            __builtin_trap();
        buffer.Take(length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    if ((data[0] & 2) != 0)
        runGenerated(data + 1, size - 1);
    else
        runBytes(data, size);
    return 0;
}
