#include "FakeCamera.h"
#include "Printers.h"
#include "ScriptedStreamSource.h"
#include "stream/CamStreamParser.h"
#include "util/CamBuff.h"

#include <gtest/gtest.h>

namespace {

// A stand-in picture: the parser only cares about the markers at its ends.
QByteArray Jpeg(int payload, char fill = 'a')
{
    return QByteArray("\xFF\xD8", 2) + QByteArray(payload, fill) + QByteArray("\xFF\xD9", 2);
}

QByteArray Single(const QByteArray &headers, const QByteArray &body)
{
    return "HTTP/1.0 200 OK\r\n" + headers + "\r\n" + body;
}

// Cuts text at the given positions, one read per piece.
QList<QByteArray> SplitAt(const QByteArray &text, QList<qsizetype> cuts)
{
    QList<QByteArray> chunks;
    qsizetype last = 0;
    for (const qsizetype cut : cuts) {
        chunks.append(text.mid(last, cut - last));
        last = cut;
    }
    chunks.append(text.mid(last));
    return chunks;
}

QList<QByteArray> Pieces(const QByteArray &text, qsizetype size)
{
    QList<QByteArray> chunks;
    for (qsizetype i = 0; i < text.size(); i += size)
        chunks.append(text.mid(i, size));
    return chunks;
}

constexpr int kHttp = 1;
constexpr int kRaw = 0;

struct ParserCase
{
    const char *name;
    int responseType;
    QList<QByteArray> chunks;
    QList<QByteArray> frames;   // frames expected, in order, before the connection ends with -1
    QList<int> errors;
    QList<TModes> modes;
};

void PrintTo(const ParserCase &c, std::ostream *os) { *os << c.name; }

class ParserTable : public ::testing::TestWithParam<ParserCase>
{
};

TEST_P(ParserTable, CutsFramesAndReports)
{
    const ParserCase &c = GetParam();
    TBuffer buffer;
    ScriptedStreamSource source(buffer, c.chunks);
    TCamStreamParser parser(buffer, source);

    QList<QByteArray> frames;
    int result = 0;
    for (int call = 0; call < 100; ++call) {
        result = c.responseType == kHttp ? parser.ParseHttpStream() : parser.ParseRawStream();
        if (result < 0)
            break;
        if (result > 0) {
            const uchar *frame = buffer.Take(result);
            frames.append(QByteArray(reinterpret_cast<const char *>(frame), result));
        }
    }
    EXPECT_EQ(result, -1);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(source.errors, c.errors);
    EXPECT_EQ(source.modes, c.modes);
}

const QByteArray kJ1 = Jpeg(50, 'a');
const QByteArray kJ2 = Jpeg(70, 'b');
const QByteArray kJ3 = Jpeg(30, 'c');
const QByteArray kCrLf = "\r\n";

QByteArray Part(const QByteArray &jpeg, const QByteArray &boundaryLine, bool withLength,
                const QByteArray &type = "image/jpeg")
{
    QByteArray part = boundaryLine + "\r\nContent-Type: " + type + "\r\n";
    if (withLength)
        part += "Content-Length: " + QByteArray::number(jpeg.size()) + "\r\n";
    return part + "\r\n" + jpeg + "\r\n";
}

const QByteArray kMultiHead = "HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace; boundary=myb\r\n\r\n";
const QByteArray kQuotedHead =
    "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=\"myb\"\r\n\r\n";
const QByteArray kChunkedMultiHead = "HTTP/1.1 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=myb\r\n"
                                     "Transfer-Encoding: chunked\r\n\r\n";

QByteArray Tail(const QByteArray &jpeg) { return jpeg + "\r\n--"; } // a frame cut at the next boundary

const QByteArray kBody5000 = Jpeg(4996);

// A JPEG whose first segment holds a whole JPEG of its own, as a thumbnail in camera metadata does.
const QByteArray kThumbed = QByteArray::fromHex("ffd8" "ffe10006ffd8ffd9" "ffda0002" "1122ff0033" "ffd9");
// Bytes of a damaged network between two parts: a header block of their own, then a line that runs into
// the next part's boundary line.
const QByteArray kJunk = "\x01\x7Fjunk: 1\r\nContent-Length: 7\r\n\r\nmore junk";

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserTable,
    ::testing::Values(
        // Single pictures.
        ParserCase{"LengthAfterSpace", kHttp,
                   {Single("Content-Type: image/jpeg\r\nContent-Length: 5000\r\n", kBody5000 + "trailing")},
                   {kBody5000}, {}, {SINGLE_JPEG}},
        ParserCase{"LengthWithoutSpaceReadsToEnd", kHttp,
                   {Single("Content-type: image/jpeg\r\nContent-length:10\r\n", kJ1)}, {kJ1}, {}, {SINGLE_JPEG}},
        ParserCase{"NegativeLengthReadsToEnd", kHttp,
                   {Single("Content-type: image/jpeg\r\nContent-length: -5\r\n", kJ1)}, {kJ1}, {}, {SINGLE_JPEG}},
        ParserCase{"TrailingLineEndsDropped", kHttp, {Single("Content-Type: image/jpeg\r\n", kJ1 + kCrLf)},
                   {kJ1}, {113}, {SINGLE_JPEG}},
        ParserCase{"CrLfAtStreamEndWithLength", kHttp,
                   {Single("Content-Type: image/jpeg\r\nContent-Length: 54\r\n", kJ1 + kCrLf)}, {kJ1}, {},
                   {SINGLE_JPEG}},
        ParserCase{"SingleTypeParametersCutOff", kHttp,
                   {Single("Content-Type: image/jpeg; charset=binary\r\n", kJ1)}, {kJ1}, {}, {SINGLE_JPEG}},
        ParserCase{"PjpegAnyCase", kHttp, {Single("CONTENT-TYPE: Image/PJPEG\r\n", kJ1)}, {kJ1}, {},
                   {SINGLE_JPEG}},
        ParserCase{"LfOnlyHeaders", kHttp, {"HTTP/1.0 200 OK\nContent-Type: image/jpeg\n\n" + kJ1}, {kJ1}, {},
                   {SINGLE_JPEG}},
        ParserCase{"CrLfCrLfLfLfEnd", kHttp, {"HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n\n\n" + kJ1},
                   {kJ1}, {}, {SINGLE_JPEG}},
        ParserCase{"HeadersSplitOverReads", kHttp,
                   SplitAt(Single("Content-Type: image/jpeg\r\nContent-Length: 54\r\n", kJ1), {3, 16, 18, 40, 62, 64}),
                   {kJ1}, {}, {SINGLE_JPEG}},
        ParserCase{"ElevenReadsForHeadersAllowed", kHttp,
                   SplitAt("HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n" + kJ1,
                           {4, 8, 12, 16, 20, 24, 28, 32, 36, 40}),
                   {kJ1}, {}, {SINGLE_JPEG}},
        ParserCase{"TwelveReadsForHeadersEndSilently", kHttp,
                   Pieces("HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n", 4) + QList<QByteArray>{kJ1}, {},
                   {}, {}},
        ParserCase{"ChunkedSingle", kHttp,
                   Pieces("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nTransfer-Encoding: chunked\r\n\r\n"
                              + FakeCamera::chunkedBody(kJ1, 7),
                          13),
                   {kJ1}, {}, {SINGLE_JPEG}},

        // Status and content type.
        ParserCase{"Status401", kHttp, {"HTTP/1.0 401 Unauthorized\r\n\r\n"}, {}, {100}, {}},
        ParserCase{"Status302", kHttp, {"HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n"}, {}, {109}, {}},
        ParserCase{"NoStatusLine", kHttp, {"Content-Type: image/jpeg\r\n\r\n" + kJ1}, {}, {109}, {}},
        ParserCase{"StatusWithoutDigits", kHttp, {"HTTP/1.0 OK\r\nContent-Type: image/jpeg\r\n\r\n" + kJ1}, {},
                   {109}, {}},
        ParserCase{"UnsupportedType", kHttp, {Single("Content-Type: text/html\r\n", "<html>")}, {}, {110}, {}},
        ParserCase{"AbsentType", kHttp, {Single("Content-Length: 54\r\n", kJ1)}, {}, {110}, {}},
        ParserCase{"MediaTypeTooLong", kHttp,
                   {Single("Content-Type: image/jpeg-with-a-name-longer-than-31\r\n", kJ1)}, {}, {110}, {}},
        ParserCase{"BodyNotJpeg", kHttp, {Single("Content-Type: image/jpeg\r\n", "GIF89a")}, {}, {112},
                   {SINGLE_JPEG}},

        // Multipart streams.
        ParserCase{"MultipartWithLength", kHttp,
                   {kMultiHead + Part(kJ1, "--myb", true) + Part(kJ2, "--myb", true), Part(kJ3, "--myb", true)},
                   {kJ1, kJ2, kJ3}, {}, {MULTI_JPEG}},
        ParserCase{"MultipartWithoutLengthCutsAtBoundary", kHttp,
                   {kMultiHead + Part(kJ1, "--myb", false) + Part(kJ2, "--myb", false) + Part(kJ3, "--myb", false)},
                   // The last part runs to the end of the connection.
                   {Tail(kJ1), Tail(kJ2), kJ3 + kCrLf}, {}, {MULTI_JPEG}},
        ParserCase{"QuotedBoundaryAndBareBoundaryLines", kHttp,
                   {kQuotedHead + Part(kJ1, "--myb", false) + Part(kJ2, "myb", false) + "--myb\r\n"},
                   {kJ1 + kCrLf, Tail(kJ2)}, {}, {MULTI_JPEG}},
        ParserCase{"MultipartSplitEverywhere", kHttp,
                   Pieces(kMultiHead + Part(kJ1, "--myb", true) + Part(kJ2, "--myb", false) + "--myb\r\n", 9),
                   {kJ1, Tail(kJ2)}, {}, {MULTI_JPEG}},
        ParserCase{"MultipartCrLfAtStreamEnd", kHttp, {kMultiHead + Part(kJ1, "--myb", true)}, {kJ1}, {},
                   {MULTI_JPEG}},
        ParserCase{"MultipartWithoutBoundary", kHttp,
                   {"HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace\r\n\r\n"}, {}, {111}, {}},
        ParserCase{"BoundaryTooLong", kHttp,
                   {"HTTP/1.0 200 OK\r\nContent-Type: multipart/mixed; boundary=" + QByteArray(62, 'x') + "\r\n\r\n"},
                   {}, {111}, {}},
        // The part glued to the junk is lost; no value of its headers (nor of the junk's) cuts the next.
        ParserCase{"JunkBetweenPartsLeavesNoValueBehind", kHttp,
                   {kMultiHead + Part(kJ1, "--myb", true) + kJunk + Part(kJ2, "--myb", true)
                        + Part(kJ3, "--myb", true) + Part(kJ1, "--myb", true)},
                   {kJ1, kJ3, kJ1}, {}, {MULTI_JPEG}},
        ParserCase{"HeaderLinesBeforeTheBoundaryLineBelongToNoPart", kHttp,
                   {kMultiHead + Part(kJ1, "--myb", true) + "Content-Type: text/html\r\nContent-Length: 3\r\n"
                        + Part(kJ2, "--myb", false) + Part(kJ3, "--myb", true)},
                   {kJ1, Tail(kJ2), kJ3}, {}, {MULTI_JPEG}},
        ParserCase{"JunkBetweenPartsSplitEverywhere", kHttp,
                   Pieces(kMultiHead + Part(kJ1, "--myb", true) + kJunk + Part(kJ2, "--myb", false)
                              + Part(kJ3, "--myb", true) + Part(kJ1, "--myb", false) + "--myb\r\n",
                          32),
                   {kJ1, kJ3, Tail(kJ1)}, {}, {MULTI_JPEG}},
        ParserCase{"PartTypeWithParameter", kHttp,
                   {kMultiHead + Part(kJ1, "--myb", true, "image/jpeg; charset=binary")}, {}, {110}, {MULTI_JPEG}},
        ParserCase{"PartWithoutType", kHttp, {kMultiHead + "--myb\r\nContent-Length: 54\r\n\r\n" + kJ1}, {}, {110},
                   {MULTI_JPEG}},
        ParserCase{"PartNotJpeg", kHttp, {kMultiHead + Part("GIF89a", "--myb", true)}, {}, {112}, {MULTI_JPEG}},
        ParserCase{"PartHeadersEndingCrLfLfAreNoEnd", kHttp,
                   {kMultiHead + "--myb\r\nContent-Type: image/jpeg\r\n\n" + kJ1}, {}, {}, {MULTI_JPEG}},
        ParserCase{"PartHeaderReadLimit", kHttp,
                   QList<QByteArray>{kMultiHead} + Pieces("--myb\r\nContent-Type: image/jpeg\r\n\r\n" + kJ1, 3), {},
                   {}, {MULTI_JPEG}},
        ParserCase{"ChunkedMultipart", kHttp,
                   Pieces(kChunkedMultiHead
                              + FakeCamera::chunkedBody(Part(kJ1, "--myb", true) + Part(kJ2, "--myb", true)
                                                            + Part(kJ3, "--myb", false) + "--myb\r\n",
                                                        11),
                          17),
                   {kJ1, kJ2, Tail(kJ3)}, {}, {MULTI_JPEG}},

        // Raw streams.
        ParserCase{"RawJunkAroundPicture", kRaw, {"xy" + kJ1 + "zw"}, {kJ1}, {}, {}},
        ParserCase{"RawSeveralFramesSplit", kRaw, Pieces("junk" + kJ1 + kJ2 + "\r\n" + kJ3, 5), {kJ1, kJ2, kJ3}, {}, {}},
        ParserCase{"RawFrameEndsAtItsOwnEndMarker", kRaw, Pieces("xy" + kThumbed + "zw" + kJ1, 3), {kThumbed, kJ1}, {},
                   {}},
        ParserCase{"RawStartMarkerSplitOverReads", kRaw, {"abcdef\xFF", "\xD8" + kJ1.mid(2)}, {kJ1}, {}, {}},
        ParserCase{"RawChunkedAnswer", kRaw,
                   Pieces("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                              + FakeCamera::chunkedBody("--b\r\n\r\n" + kJ1 + "\r\n--b\r\n\r\n" + kJ2, 6),
                          10),
                   {kJ1, kJ2}, {}, {}}),
    [](const ::testing::TestParamInfo<ParserCase> &info) { return std::string(info.param.name); });

TEST(ParserStop, EveryOperationEndsAtOnceWhenTerminated)
{
    TBuffer buffer;
    ScriptedStreamSource source(buffer, {Single("Content-Type: image/jpeg\r\n", kJ1)});
    TCamStreamParser parser(buffer, source);
    source.terminated = true;
    EXPECT_EQ(parser.ParseHttpStream(), -1);
    EXPECT_EQ(parser.ParseRawStream(), -1);
    EXPECT_EQ(source.reads, 0);
}

TEST(ParserState, MultipartStaysOnPartsAndResetsToAnswerStart)
{
    TBuffer buffer;
    ScriptedStreamSource source(buffer, {kMultiHead + Part(kJ1, "--myb", true)});
    TCamStreamParser parser(buffer, source);
    ASSERT_EQ(parser.ParseHttpStream(), kJ1.size());
    EXPECT_EQ(parser.State(), TCamStreamParser::StatePartStart);
    EXPECT_TRUE(parser.Multipart());
    parser.ResetState();
    EXPECT_EQ(parser.State(), TCamStreamParser::StateAnswerStart);
    EXPECT_FALSE(parser.Multipart());
}

// The boundary search resumes after each read: a boundary arriving one byte at a time is still found.
TEST(ParserBoundarySearch, BoundaryArrivingByteByByteIsFound)
{
    const QByteArray big = Jpeg(3000);
    TBuffer buffer;
    QList<QByteArray> chunks{kMultiHead + "--myb\r\nContent-Type: image/jpeg\r\n\r\n"};
    chunks += Pieces(big + "\r\n--myb\r\n", 1);
    ScriptedStreamSource source(buffer, chunks);
    TCamStreamParser parser(buffer, source);
    EXPECT_EQ(parser.ParseHttpStream(), Tail(big).size());
    EXPECT_EQ(source.reads, 1 + Tail(big).size() + 3);
}

} // namespace
