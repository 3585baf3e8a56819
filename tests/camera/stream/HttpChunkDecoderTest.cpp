/*
 * Feeds chunked HTTP bodies to HttpChunkDecoder and checks both the payload and the result it ends
 * on. The decoder works in place: payload lands at the start of the buffer passed in and its
 * length comes back through produced. The helper cuts the text into pieces for one decoder, so
 * framing split between calls must be remembered.
 */
#include "FakeCamera.h"
#include "Printers.h"
#include "stream/HttpChunkDecoder.h"

#include <gtest/gtest.h>

namespace {

// Decodes the chunked text fed in pieces of the given size; returns the payload and the last result.
QByteArray Decode(const QByteArray &chunked, qsizetype piece, HttpChunkDecoder::Result *last)
{
    HttpChunkDecoder decoder;
    QByteArray payload;
    *last = HttpChunkDecoder::Result::Ok;
    // Stops at the first result other than Ok, so Finished or Malformed is what the caller sees
    // and later pieces stay unread.
    for (qsizetype i = 0; i < chunked.size() && *last == HttpChunkDecoder::Result::Ok; i += piece) {
        QByteArray bytes = chunked.mid(i, piece);
        qsizetype produced = 0;
        *last = decoder.Decode(reinterpret_cast<uchar *>(bytes.data()), bytes.size(), &produced);
        payload += bytes.left(produced);
    }
    return payload;
}

TEST(HttpChunkDecoder, RemovesFramingAtEveryPieceSize)
{
    // The length 27 takes in the literal's closing zero, so a zero byte and text that looks like a
    // last chunk are both payload.
    const QByteArray body = QByteArray("\xFF\xD8 binary \r\n 0\r\n\r\n data \xFF\xD9", 27);
    for (const int chunk : {1, 3, 10, 100}) {
        const QByteArray chunked = FakeCamera::chunkedBody(body, chunk);
        for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(7), chunked.size()}) {
            HttpChunkDecoder::Result last;
            EXPECT_EQ(Decode(chunked, piece, &last), body) << "chunk " << chunk << " piece " << piece;
            EXPECT_EQ(last, HttpChunkDecoder::Result::Finished);
        }
    }
}

TEST(HttpChunkDecoder, AcceptsExtensionsUpperCaseAndBareLineFeeds)
{
    HttpChunkDecoder::Result last;
    EXPECT_EQ(Decode("A;name=value\r\n0123456789\n3\nabc\r\n0\r\n\r\n", 5, &last), "0123456789abc");
    EXPECT_EQ(last, HttpChunkDecoder::Result::Finished);
}

TEST(HttpChunkDecoder, RejectsMalformedFraming)
{
    // In turn: no hex digit, an empty size line, X where the line end after two bytes belongs, a
    // 17-digit size (68 bits), and a size line of 600 digits.
    for (const QByteArray &bad : {QByteArray("zz\r\nab\r\n"), QByteArray("\r\nab"), QByteArray("2\r\nabX\r\n"),
                                 QByteArray("1234567890ABCDEF0\r\n"), QByteArray(600, '1') + "\r\n"}) {
        HttpChunkDecoder::Result last;
        Decode(bad, 4, &last);
        EXPECT_EQ(last, HttpChunkDecoder::Result::Malformed) << bad.left(30).constData();
    }
}

TEST(HttpChunkDecoder, IgnoresWhatFollowsTheLastChunk)
{
    HttpChunkDecoder decoder;
    // Two bytes are produced; neither the trailer nor "more" counts as payload.
    QByteArray bytes = "2\r\nok\r\n0\r\nTrailer: x\r\n\r\nmore";
    qsizetype produced = 0;
    EXPECT_EQ(decoder.Decode(reinterpret_cast<uchar *>(bytes.data()), bytes.size(), &produced),
              HttpChunkDecoder::Result::Finished);
    EXPECT_EQ(bytes.left(produced), "ok");
    EXPECT_TRUE(decoder.IsFinished());
}

} // namespace
