#pragma once

#include <QByteArray>
#include <QtGlobal>

// Removes the chunk framing of an HTTP body sent with "Transfer-Encoding: chunked", in place and across
// reads, so that the stream parser sees the body as the server meant it (servers may chunk any
// HTTP/1.1 answer). Sizes are bounded: a size line longer than a few hundred bytes, or one that is not
// hexadecimal, makes the body malformed.
class HttpChunkDecoder
{
public:
    enum class Result { Ok, Finished, Malformed };

    void Reset();

    // Decodes n raw bytes at data; the payload is written over them from data on and its length stored
    // in *produced. Finished once the last (empty) chunk has been read: what follows is ignored.
    Result Decode(uchar *data, qsizetype n, qsizetype *produced);

    bool IsFinished() const { return m_state == State::Done; }

private:
    enum class State { SizeLine, Data, DataCr, DataLf, Done, Broken };

    bool takeSizeLine();

    State m_state = State::SizeLine;
    qint64 m_remaining = 0;
    QByteArray m_line;
};
