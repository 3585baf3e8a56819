#pragma once

#include "stream/CamStream.h"
#include "stream/HttpChunkDecoder.h"

#include <QByteArray>
#include <QtGlobal>

class TBuffer;

// Where the parser's bytes come from and where its reports go: the stream reader in the program, a
// scripted list of chunks in tests, fuzzing and benchmarks.
class TCamStreamSource
{
public:
    virtual ~TCamStreamSource() = default;
    // Appends what has arrived to the buffer: -1 = failed (the attempt is over; any message has been
    // posted), 0 = the server has closed the connection (nothing new), n > 0 = n bytes appended.
    virtual int ReceiveToBuffer() = 0;
    virtual bool Terminated() const = 0;
    virtual void PostError(int code) = 0;
    virtual void PostMode(TModes mode) = 0;
};

// Cuts the bytes of one camera connection into JPEG frames. Both cutting operations return the length
// of the next frame, which then begins at the buffer's read position, or a value of 0 or below when
// there is none (-1 ends the connection). The caller takes the frame out of the buffer before the next
// call. A frame of an HTTP answer is the whole body of its part, which may run on past the picture's
// end marker (the line end before the next boundary, or whatever a wrong length takes in); the reader
// keeps only the picture. A raw frame ends at the picture's own end marker.
//
// An HTTP body sent with chunked transfer coding is unchunked before it is cut, in both modes, so chunk
// size lines never end up inside frames.
class TCamStreamParser
{
public:
    // Answer parser states.
    enum : int { StateAnswerStart = 0, StateAnswerHeaders = 1, StatePartStart = 2, StatePartHeaders = 3,
                 StateBody = 4 };

    static constexpr int kMaxReadsPerHeader = 10;
    static constexpr int kMaxBoundaryLength = 61;
    static constexpr int kMaxMediaTypeLength = 31;
    static constexpr int kMaxPartValueLength = 127;

    TCamStreamParser(TBuffer &buffer, TCamStreamSource &source);

    // An HTTP/1.x answer: one picture, or a multipart stream of pictures.
    int ParseHttpStream();
    // Bytes from FF D8 to FF D9, HTTP ignored.
    int ParseRawStream();

    // Back to the start of an answer, for a new connection.
    void ResetState();

    int State() const { return m_state; }
    bool Multipart() const { return m_multipart; }
    void ClearMultipart() { m_multipart = false; }
    bool Chunked() const { return m_chunked; }

private:
    struct AnswerValues
    {
        bool haveStatus = false;
        QByteArray status;
        bool haveLength = false;
        bool haveType = false;
        bool mediaTooLong = false;
        bool boundaryTooLong = false;
        bool chunked = false;
        int lineCount = 0;
        int readCount = 0;
    };
    struct PartValues
    {
        QByteArray contentLength;
        QByteArray contentType;
        bool boundarySeen = false;
        int lineCount = 0;
    };
    enum class Scan { Ended, NeedMore };
    enum class EndSet { Answer, Part };

    template <typename LineHandler>
    Scan scanHeaders(EndSet ends, int *lineCount, LineHandler &&handleLine);
    void takeAnswerLine(const char *line, qsizetype length, AnswerValues *answer);
    void takePartLine(const char *line, qsizetype length, PartValues *part);

    int answerHeaders();
    int partHeaders();
    int body();

    bool startChunked(qsizetype rawFrom);
    bool sniffRawAnswer(bool *needMore);
    int read();

    TBuffer &m_buffer;
    TCamStreamSource &m_source;

    int m_state = StateAnswerStart;
    bool m_multipart = false;
    QByteArray m_boundary;
    QByteArray m_dashBoundary;

    // Per call.
    AnswerValues m_answer;
    PartValues m_part;
    int m_contentLength = 0;
    QByteArray m_mediaType;

    bool m_chunked = false;
    bool m_chunkEnded = false;
    bool m_chunkEndReported = false;
    HttpChunkDecoder m_chunks;
    bool m_rawAnswerChecked = false;
};
