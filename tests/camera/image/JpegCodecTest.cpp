/*
 * Tests how the JPEG code finds where a picture ends, reads its header, and decodes and encodes
 * its pixels. Small helpers draw pictures, which JpegFromImage turns into files; the tests then
 * cut them, lengthen them or rewrite their bytes and compare the outcome with a known offset, size
 * or pixel. Tests that only look at bytes or processor records stand alone. Those that need the
 * turbojpeg library share a fixture that binds it first and binds it again afterwards, because the
 * binding is global to the program and several tests replace it with one that fails.
 */
#include "CpuId.h"
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "image/PictureTestSupport.h"
#include "Printers.h"
#include "RegistryStore.h"
#include "TempExeDir.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Takes int values so that literals such as 0xFF need no cast; each is narrowed to one byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    return b;
}

const uchar *data(const QByteArray &b)
{
    return reinterpret_cast<const uchar *>(b.constData());
}

// Three bands, top to bottom as displayed: red; green on the left half and black on the right; blue.
QImage bandedPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    const int band = height / 3;
    p.fillRect(0, 0, width, band, QColor(255, 0, 0));
    p.fillRect(0, band, width / 2, band, QColor(0, 255, 0));
    p.fillRect(0, 2 * band, width, height - 2 * band, QColor(0, 0, 255));
    return image;
}

// Busy content, so that the entropy-coded data is long enough to cut and damage.
QImage noisyPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, state >> 8);
        }
    return image;
}

// The start-of-frame segment's height and width fields, so a test can make a header claim any size.
QByteArray withClaimedSize(QByteArray jpeg, int width, int height)
{
    // The size sits at a fixed distance from the marker: two marker bytes, two of segment length,
    // one of precision, then height before width, high byte first. A claimed width of 16385 is
    // 0x4001 and is written as 40 01. The coded data is left alone, so the result suits header
    // tests, not decoding. The bound i + 8 keeps the last write inside the buffer.
    for (int i = 0; i + 8 < jpeg.size(); ++i) {
        const uchar marker = uchar(jpeg[i + 1]);
        if (uchar(jpeg[i]) == 0xFF && (marker == 0xC0 || marker == 0xC1 || marker == 0xC2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no start-of-frame marker";
    return jpeg;
}

// Offset of the first byte of entropy-coded data (after the start-of-scan segment).
qsizetype scanDataStart(const QByteArray &jpeg)
{
    const qsizetype sos = jpeg.indexOf(QByteArray("\xFF\xDA", 2));
    if (sos < 0)
        return -1;
    // The segment length is big-endian and counts its own two bytes but not the marker, hence the
    // 2. A scan of three components has length 12, so its coded data begins 14 bytes after the FF.
    return sos + 2 + ((uchar(jpeg[sos + 2]) << 8) | uchar(jpeg[sos + 3]));
}

// Gives every test a bound codec and a directory of its own. The directory is a member, so it
// exists before SetUp runs and is removed only after TearDown, which covers both bindings.
class JpegCodecTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(InitJpegCodec()) << "libturbojpeg.so.0 must be installed"; }
    // A test may end with the library unbound, so the default binding is restored here for
    // whatever runs next in the same process.
    void TearDown() override { InitJpegCodec(); }

    TempExeDir exeDir;  // the start-up binding writes its registry value beside the program
};

}  // namespace

TEST(IsCompleteJpeg, Cases)
{
    // The rows pin down a search from the end: the last D9 counts, and it must follow an FF. In FF
    // D8 FF D9 00 12 D9 00 the last D9 follows 12, so the buffer is incomplete although a whole
    // marker stands earlier.
    const struct { QByteArray buffer; bool complete; const char *why; } cases[] = {
        {bytes({0xFF, 0xD8, 0xFF, 0xD9}), true, "the smallest whole JPEG"},
        {bytes({0xFF, 0xD8, 0x00, 0x11, 0xFF, 0xD9, 0x0D, 0x0A}), true, "end marker followed by CR LF"},
        {bytes({0xFF, 0xD8, 0x00, 0xFF, 0xD9, 0x00, 0x00, 0x00}), true, "zeros after the end marker"},
        {bytes({0xFF, 0xD8, 0x00, 0xFF, 0xD9, 0x00, 0x00, 0xD9}), false, "last D9 not after FF"},
        {bytes({0xFF, 0xD8, 0xFF, 0xD9, 0x00, 0x12, 0xD9, 0x00}), false, "an earlier FF D9 does not count"},
        {bytes({0xFF, 0xD8, 0x00, 0x11, 0x22, 0x33}), false, "cut frame without an end marker"},
        {bytes({0xFF, 0xD9, 0xFF, 0xD9}), false, "no start marker"},
        {bytes({0xFF, 0xD8, 0xD9}), false, "fewer than 4 bytes"},
        {bytes({0xFF, 0xD8, 0xFF, 0xD9, 0x00}), true, "one trailing byte"},
        {bytes({0xD9, 0xFF, 0xD8, 0x00, 0x00}), false, "D9 only below index 3"},
        {QByteArray(), false, "empty"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsCompleteJpeg(data(c.buffer), c.buffer.size()), c.complete) << c.why;
    // A null pointer with a positive length must be refused before any byte is read.
    EXPECT_FALSE(IsCompleteJpeg(nullptr, 10));
}

TEST(IsCompleteJpeg, RealPictureWholeAndCut)
{
    const QByteArray jpeg = JpegFromImage(bandedPicture(32, 24));
    // Stops here if the writer produced nothing usable, since the cut below would then prove
    // little.
    ASSERT_GT(jpeg.size(), 100);
    EXPECT_TRUE(IsCompleteJpeg(data(jpeg), jpeg.size()));
    const QByteArray withCrLf = jpeg + "\r\n";
    EXPECT_TRUE(IsCompleteJpeg(data(withCrLf), withCrLf.size()));
    // Without its last byte the file ends in a lone FF. Coded data stuffs every FF of its own, so
    // no earlier byte pair there can pass for the end marker.
    EXPECT_FALSE(IsCompleteJpeg(data(jpeg), jpeg.size() - 1));
}

// A JPEG with a segment inserted after its start marker.
QByteArray withSegment(const QByteArray &jpeg, uchar marker, const QByteArray &payload)
{
    QByteArray segment = bytes({0xFF, marker, uchar((payload.size() + 2) >> 8), uchar((payload.size() + 2) & 0xFF)});
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// Where the coded data of a baseline JPEG begins: after its start-of-scan segment.
qsizetype codedDataStart(const QByteArray &jpeg)
{
    const qsizetype sos = jpeg.indexOf(bytes({0xFF, 0xDA}));
    return sos < 0 ? -1 : sos + 2 + ((uchar(jpeg[sos + 2]) << 8) | uchar(jpeg[sos + 3]));
}

// JpegEndScanner fed the bytes in pieces of `piece` bytes: the picture's length, or -1.
qint64 endInPieces(const QByteArray &buffer, qsizetype piece)
{
    JpegEndScanner scanner;
    for (qsizetype at = 0; at < buffer.size(); at += piece) {
        const qsizetype size = qMin(piece, buffer.size() - at);
        const qsizetype end = scanner.Feed(data(buffer) + at, size);
        if (end >= 0)
            return at + end;
        if (end == JpegEndScanner::kFailed)
            return -1;
    }
    return -1;
}

TEST(JpegEndScanner, InAnyPiecesFindsWhatJpegEndOffsetFinds)
{
    const QByteArray jpeg = JpegFromImage(bandedPicture(40, 30));
    // A comment holding the end marker's byte pair, and an embedded thumbnail (a whole JPEG inside an
    // application segment): neither ends the picture.
    const QByteArray comment = withSegment(jpeg, 0xFE, QByteArray("caption \xFF\xD9 end") + bytes({0xFF, 0xD9, 0x20}));
    const QByteArray thumbnail = withSegment(jpeg, 0xE1, QByteArray("Exif") + bytes({0, 0}) + JpegFromImage(bandedPicture(8, 6)));
    // Offsets are those just past the end marker, so a whole picture ends at its own size. The
    // case with another picture behind a cut must not report the second picture's end: a start
    // marker inside coded data fails the walk.
    const struct { QByteArray buffer; qint64 end; const char *why; } cases[] = {
        {jpeg, jpeg.size(), "a picture"},
        {jpeg + "trailing" + jpeg, jpeg.size(), "bytes after it"},
        {comment, comment.size(), "end marker bytes in a comment"},
        {thumbnail, thumbnail.size(), "a thumbnail inside"},
        {jpeg.chopped(1), -1, "cut off"},
        {jpeg.left(codedDataStart(jpeg) + 2) + jpeg, -1, "cut off, another picture right behind"},
        {bytes({0xFF, 0xD8, 0xFF, 0xFF, 0xD9}), 5, "fill bytes before the end marker"},
        {bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xD9}), -1, "a segment length below 2"},
        {QByteArray("GIF89a"), -1, "no JPEG"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JpegEndOffset(data(c.buffer), c.buffer.size()), c.end) << c.why;
        // The last size hands over the whole buffer at once; size 1 splits every marker and every
        // length field across calls, so the scanner has to carry its state from one Feed to the
        // next.
        for (const qsizetype piece : {qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(7), qsizetype(64), c.buffer.size()})
            EXPECT_EQ(endInPieces(c.buffer, piece), c.end) << c.why << ", pieces of " << piece;
    }
}

TEST(JpegEndScanner, CodedDataMarkersAtEveryPlace)
{
    // Coded data of `length` bytes with stuffing (FF 00) and restart markers (FF D0..D7) spread over it,
    // then `tail`; the search through coded data goes by blocks of bytes, so every length puts the tail's
    // FF at another place in its block and in the piece.
    const auto picture = [](int length, const QByteArray &tail) {
        // A start-of-scan segment of length 2 has no content, so coded data begins at offset 6.
        QByteArray buffer = bytes({0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02});
        for (int i = 0; i < length; ++i) {
            // A pair uses two of the requested bytes, so it is written only if both fit; otherwise
            // a plain byte takes the last place and the total stays exactly length. At i = 9, with
            // room left, the other branch writes FF D1 and moves on to 11.
            if (i % 7 == 3 && i + 1 < length) {
                buffer += bytes({0xFF, 0x00});
                ++i;
            } else if (i % 23 == 9 && i + 1 < length) {
                buffer += bytes({0xFF, uchar(0xD0 + i % 8)});
                ++i;
            } else {
                buffer += char(uchar((i * 37) % 255));  // never FF
            }
        }
        return buffer + tail;
    };
    for (int length = 0; length < 140; ++length) {
        const QByteArray ended = picture(length, bytes({0xFF, 0xD9}));
        const QByteArray filled = picture(length, bytes({0xFF, 0xFF, 0xFF, 0xD9}));
        const QByteArray stuffedLast = picture(length, bytes({0xFF, 0x00, 0xFF, 0xD9}));
        const QByteArray cut = picture(length, bytes({0xFF, 0x00, 0x12}));
        // A start marker directly after the coded data: the walk must fail there and not run on to
        // the FF D9 behind it.
        const QByteArray another = picture(length, bytes({0xFF, 0xD8, 0xFF, 0xD9}));
        // Sizes just below, at and above 16 and 32 shift the markers against the piece edges. The
        // longest buffer here is 149 bytes, so 1000 always means a single call.
        for (const qsizetype piece : {qsizetype(1), qsizetype(15), qsizetype(16), qsizetype(17), qsizetype(31), qsizetype(32),
                                      qsizetype(33), qsizetype(64), qsizetype(1000)}) {
            EXPECT_EQ(endInPieces(ended, piece), ended.size()) << length << " bytes, pieces of " << piece;
            EXPECT_EQ(endInPieces(filled, piece), filled.size()) << length << " bytes, pieces of " << piece;
            EXPECT_EQ(endInPieces(stuffedLast, piece), stuffedLast.size()) << length << " bytes, pieces of " << piece;
            EXPECT_EQ(endInPieces(cut, piece), -1) << length << " bytes, pieces of " << piece;
            JpegEndScanner scanner;
            qsizetype result = JpegEndScanner::kNeedMore;
            // Stops at the first answer other than kNeedMore, so the scanner is not fed again
            // after it has failed.
            for (qsizetype at = 0; at < another.size() && result == JpegEndScanner::kNeedMore; at += piece)
                result = scanner.Feed(data(another) + at, qMin(piece, another.size() - at));
            EXPECT_EQ(result, JpegEndScanner::kFailed) << length << " bytes, pieces of " << piece;
            // Walked counts over all pieces and stops at the FF of the marker that broke the walk.
            // With length 0 the buffer has 10 bytes and the expected value is 6.
            EXPECT_EQ(scanner.Walked(), another.size() - 4) << length << " bytes, pieces of " << piece;
        }
        EXPECT_EQ(JpegEndOffset(data(ended), ended.size()), ended.size()) << length;
        // Of two pictures back to back, the first one's end is reported.
        EXPECT_EQ(JpegEndOffset(data(ended + ended), 2 * ended.size()), ended.size()) << length;
    }
}

TEST(JpegEndScanner, AFailureTellsWhereTheNextPictureMayStart)
{
    const QByteArray jpeg = JpegFromImage(bandedPicture(40, 30));
    // The first picture cut off inside its coded data, the next one right behind: the walk fails at the
    // second picture's start marker, also when that marker's FF came in the piece before.
    ASSERT_GT(jpeg.size() - codedDataStart(jpeg), 8);
    const qsizetype cut = codedDataStart(jpeg) + 3;
    const QByteArray twoPictures = jpeg.left(cut) + jpeg;
    // With pieces of cut + 1 bytes, the first ends on the second picture's FF and its D8 arrives
    // in the next. Walked must then be cut, one less than the bytes already handed over, so that a
    // caller can restart at that FF.
    for (const qsizetype piece : {qsizetype(1), qsizetype(cut + 1), qsizetype(64), twoPictures.size()}) {
        JpegEndScanner scanner;
        qsizetype result = JpegEndScanner::kNeedMore;
        for (qsizetype at = 0; at < twoPictures.size() && result == JpegEndScanner::kNeedMore; at += piece)
            result = scanner.Feed(data(twoPictures) + at, qMin(piece, twoPictures.size() - at));
        EXPECT_EQ(result, JpegEndScanner::kFailed) << "pieces of " << piece;
        EXPECT_EQ(scanner.Walked(), cut) << "pieces of " << piece;
    }
}

TEST(IjlCpuClass, Table)
{
    const QByteArray intel = "GenuineIntel";
    const QByteArray amd = "AuthenticAMD";
    // In these rows SSE2 gives 6 and SSE gives 5 whatever the vendor. Below that, the Intel rows
    // depend on family and model: family 6 changes from 2 to 4 between models 1 and 2, and family
    // 5 from 1 to 3 with MMX. An AMD processor with MMX alone gets 3, and one without any of the
    // three gets 0.
    const struct { QByteArray vendor; int family, model; bool mmx, sse, sse2; int expected; } cases[] = {
        {intel, 6, 1, false, false, false, 2},
        {intel, 6, 0, false, false, false, 2},
        {intel, 6, 2, false, false, false, 4},
        {intel, 6, 8, true, false, false, 4},
        {intel, 5, 4, false, false, false, 1},
        {intel, 5, 4, true, false, false, 3},
        {intel, 15, 2, false, false, false, 0},
        {intel, 6, 8, true, true, false, 5},
        {intel, 15, 2, true, true, true, 6},
        {amd, 6, 1, false, false, false, 0},
        {amd, 6, 1, true, false, false, 3},
        {amd, 15, 1, true, true, false, 5},
        {amd, 15, 1, false, false, true, 6},
        {QByteArray(), 0, 0, false, false, false, 0},
    };
    for (const auto &c : cases) {
        CpuFeatures cpu{c.vendor, c.family, c.model, c.mmx, c.sse, c.sse2};
        EXPECT_EQ(IjlCpuClass(cpu), c.expected) << c.vendor.constData() << " family " << c.family << " model "
                                                << c.model << " mmx " << c.mmx << " sse " << c.sse << " sse2 "
                                                << c.sse2;
    }
}

TEST(CpuFeatures, DecodedFromIdentificationRegisters)
{
    CpuIdRegisters r;
    r.available = true;
    r.maxStandardLeaf = 0x16;
    // The processor returns its vendor name in the order EBX, EDX, ECX, four characters in each
    // register; joining them in alphabetical order would scramble the name.
    std::memcpy(&r.vendorEbx, "Genu", 4);
    std::memcpy(&r.vendorEdx, "ineI", 4);
    std::memcpy(&r.vendorEcx, "ntel", 4);
    // The model is bits 4 to 7, here E = 14, and the family bits 8 to 11, here 6. Adding the
    // extended model 9 would make the model 0x9E = 158.
    r.signatureEax = 0x000906EA;  // extended family/model bits are not part of the record
    // Bit 23 is MMX and bit 26 SSE2. Bit 25, SSE, stays clear although SSE2 is set, so each flag
    // must be read from its own bit and not inferred from a higher one.
    r.featuresEdx = (1u << 23) | (1u << 26);
    const CpuFeatures cpu = CpuFeaturesFromRegisters(r);
    EXPECT_EQ(cpu.vendor, QByteArray("GenuineIntel"));
    EXPECT_EQ(cpu.family, 6);
    EXPECT_EQ(cpu.model, 14);
    EXPECT_TRUE(cpu.mmx);
    EXPECT_FALSE(cpu.sse);
    EXPECT_TRUE(cpu.sse2);

    // The signature and feature words remain filled in, but they belong to leaf 1, so they must be
    // ignored when the highest leaf is 0. The vendor is dropped as well.
    r.maxStandardLeaf = 0;
    EXPECT_EQ(CpuFeaturesFromRegisters(r), CpuFeatures()) << "no standard leaf above 0";
    EXPECT_EQ(CpuFeaturesFromRegisters(CpuIdRegisters()), CpuFeatures()) << "no identification instruction";
}

TEST_F(JpegCodecTest, StartUpStoresTheProcessorClass)
{
    RegistryStore registry;
    // The expected class is worked out from the processor running the test, so the check holds on
    // any machine. The fixture's SetUp has already written the value.
    EXPECT_EQ(registry.ReadDword(QString::fromLatin1(kIjlRegistryKey), QStringLiteral("USECPU")),
              quint32(IjlCpuClass(DetectCpuFeatures())));
    EXPECT_EQ(JpegCodecCpuFeatures(), DetectCpuFeatures());
}

TEST_F(JpegCodecTest, SetIJLCpuTypeWritesUseCpu)
{
    // A separate file, so that the value stored by the start-up binding cannot satisfy the checks
    // below.
    RegistryStore registry(exeDir.filePath(QStringLiteral("other.ini")));
    ASSERT_TRUE(SetIJLCpuType(CpuFeatures{"GenuineIntel", 6, 1, false, false, false}, registry));
    // The key is spelled out here and taken from the constant further down; both reads must reach
    // the same entry, which fixes the constant's text. The second write also has to replace the 2
    // with 6.
    EXPECT_EQ(registry.ReadDword(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Intel Corporation\\PLSuite\\IJLib"),
                                 QStringLiteral("USECPU")),
              2u);
    ASSERT_TRUE(SetIJLCpuType(CpuFeatures{"AuthenticAMD", 15, 3, true, true, true}, registry));
    EXPECT_EQ(registry.ReadDword(QString::fromLatin1(kIjlRegistryKey), QStringLiteral("USECPU")), 6u);
}

TEST_F(JpegCodecTest, MissingLibraryLeavesEverythingUntouched)
{
    const QByteArray jpeg = JpegFromImage(bandedPicture(48, 48));
    // SetUp's successful binding wrote this file. It has to go first, or its presence after the
    // failed binding would say nothing.
    QFile::remove(RegistryStore::DefaultFileName());

    // A failed binding also drops the one that was in place, so every call up to the next
    // InitJpegCodec runs without a library.
    EXPECT_FALSE(InitJpegCodec("libturbojpeg-not-installed.so.0"));
    EXPECT_FALSE(JpegCodecLoaded());
    EXPECT_FALSE(QFile::exists(RegistryStore::DefaultFileName())) << "no processor class without the library";

    // Values no header can yield, so an output written in spite of the failure would show.
    int width = -1, height = -1;
    EXPECT_FALSE(ReadJpegSize(data(jpeg), jpeg.size(), &width, &height));
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);

    TCamImage image;
    image.SetSize(5, 3);
    Fill(image, {1, 2, 3});
    EXPECT_EQ(image.LoadFromJpeg(data(jpeg), jpeg.size()), JpegDecodeResult::NotDecoded);
    EXPECT_EQ(image.Width(), 5);
    EXPECT_EQ(image.Height(), 3);
    // The last pixel of the last memory row: size and content must both survive a load that
    // decodes nothing.
    EXPECT_EQ(MemoryPixel(image, 4, 2), (Bgr{1, 2, 3}));

    QByteArray encoded;
    EXPECT_FALSE(EncodeJpegBgrBottomUp(image.Bits(), image.Width(), image.Height(), image.Stride(), 80, &encoded));
    EXPECT_TRUE(encoded.isEmpty());

    EXPECT_TRUE(InitJpegCodec()) << "the binding can be set up again";
    EXPECT_TRUE(ReadJpegSize(data(jpeg), jpeg.size(), &width, &height));
}

TEST_F(JpegCodecTest, ScaledSizeIsTheSmallestThatStillCoversTheWantedSize)
{
    // Steps are eighths of the picture, and both sides must reach the wanted size. For 481 wide,
    // 2/8 gives 480, one short, so 3/8 is taken: 720 x 405. For 1000 x 100, 4/8 gives 960, so 5/8
    // is needed: 1200 x 675. An eighth of 750 is 93.75, rounded up to 94. A wanted size of 0 x 0
    // means no scaling, not the smallest step.
    const struct
    {
        QSize picture, wanted, decoded;
    } cases[] = {
        {{1920, 1080}, {480, 270}, {480, 270}},     // a quarter exactly: a 4 x 4 view on a 1080p monitor
        {{1920, 1080}, {481, 270}, {720, 405}},     // one pixel more: the next step, 3/8
        {{1920, 1080}, {500, 300}, {720, 405}},
        {{1920, 1080}, {960, 540}, {960, 540}},
        {{1920, 1080}, {1000, 100}, {1200, 675}},   // the wider side decides
        {{1920, 1080}, {240, 135}, {240, 135}},     // an eighth, the smallest step
        {{1920, 1080}, {100, 50}, {240, 135}},      // below it: still the smallest step
        {{1000, 750}, {125, 94}, {125, 94}},        // scaled sides round up
        {{1920, 1080}, {1920, 1080}, {1920, 1080}}, // the picture's own size
        {{1920, 1080}, {2400, 1350}, {1920, 1080}}, // larger: the whole picture
        {{1920, 1080}, {1920, 540}, {1920, 1080}},  // as wide as the picture
        {{1920, 1080}, {0, 0}, {1920, 1080}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JpegScaledSize(c.picture.width(), c.picture.height(), c.wanted.width(), c.wanted.height()), c.decoded)
            << c.wanted.width() << "x" << c.wanted.height();

    ASSERT_FALSE(InitJpegCodec("libturbojpeg-not-installed.so.0"));
    EXPECT_EQ(JpegScaledSize(1920, 1080, 480, 270), QSize(1920, 1080)) << "without the codec: the whole picture";
}

TEST_F(JpegCodecTest, DecoderKeepsItsHandleAndOutlivesTheBinding)
{
    const QByteArray first = JpegFromImage(bandedPicture(40, 30));
    const QByteArray second = JpegFromImage(bandedPicture(64, 48));
    JpegDecoder decoder;
    // Sized for the larger of the two pictures, 192 bytes a row by 48 rows. The scaled 32-bit
    // decode below needs only 128 by 24, so it fits too.
    std::vector<uchar> pixels(size_t(TCamImage::StrideFor(64)) * 48);
    int width = 0, height = 0;
    // One decoder, frame after frame.
    for (const QByteArray *jpeg : {&first, &second, &first}) {
        ASSERT_TRUE(decoder.readHeader(data(*jpeg), jpeg->size(), &width, &height));
        ASSERT_TRUE(decoder.decodeBgrBottomUp(data(*jpeg), jpeg->size(), pixels.data(), width, height,
                                              TCamImage::StrideFor(width)));
    }
    // A binding released and made again: the decoder goes on with a handle of the new one, and without
    // a binding it fails without effect.
    ASSERT_FALSE(InitJpegCodec("libturbojpeg-not-installed.so.0"));
    EXPECT_FALSE(decoder.isReady());
    EXPECT_FALSE(decoder.readHeader(data(second), second.size(), &width, &height));
    ASSERT_TRUE(InitJpegCodec());
    ASSERT_TRUE(decoder.readHeader(data(second), second.size(), &width, &height));
    // The loop ended on the 40-pixel picture, so 64 can only have come from the second picture's
    // header.
    EXPECT_EQ(width, 64);
    EXPECT_TRUE(decoder.decode(data(second), second.size(), pixels.data(), 32, 24, 4 * 32, JpegPixelLayout::BgrxTopDown))
        << "a scaled size, in 32 bits";
    // The fourth byte of the first pixel carries no colour and is filled with 255.
    EXPECT_EQ(pixels[3], 255);
    // A row of 32 pixels needs 128 bytes, and 96 are offered. The decoder must refuse, since rows
    // written at full length would overlap.
    EXPECT_FALSE(decoder.decode(data(second), second.size(), pixels.data(), 32, 24, 3 * 32, JpegPixelLayout::BgrxTopDown))
        << "rows too short for 4 bytes a pixel";
}

TEST_F(JpegCodecTest, ReadJpegSize)
{
    // Neither side is a multiple of 8, so the header must give the picture's own size and not the
    // 40 x 24 that its coded blocks cover.
    const QByteArray jpeg = JpegFromImage(bandedPicture(37, 21));
    int width = 0, height = 0;
    ASSERT_TRUE(ReadJpegSize(data(jpeg), jpeg.size(), &width, &height));
    EXPECT_EQ(width, 37);
    EXPECT_EQ(height, 21);

    EXPECT_FALSE(ReadJpegSize(data(jpeg), 3, &width, &height)) << "fewer than 4 bytes";
    EXPECT_FALSE(ReadJpegSize(nullptr, jpeg.size(), &width, &height));
    const QByteArray junk(200, 'x');
    EXPECT_FALSE(ReadJpegSize(data(junk), junk.size(), &width, &height));
    EXPECT_FALSE(ReadJpegSize(data(jpeg), 20, &width, &height)) << "header cut short";
}

TEST_F(JpegCodecTest, HeadersBeyondThePictureBoundsAreUnreadable)
{
    const QByteArray jpeg = JpegFromImage(bandedPicture(48, 48));
    // Two limits apply: no side above 16384, and no more than 64,000,000 pixels. 8000 x 8000 meets
    // the second exactly and 8001 x 8000 exceeds it by 8000, while 10000 x 10000 fails on area
    // alone. 65535 is the most a size field can hold, and its square does not fit a signed 32-bit
    // int.
    const struct { int width, height; bool readable; } cases[] = {
        {16384, 16, true}, {16, 16384, true}, {16385, 16, false}, {16, 16385, false},
        {8000, 8000, true}, {8001, 8000, false}, {10000, 10000, false}, {65535, 65535, false},
    };
    for (const auto &c : cases) {
        const QByteArray claimed = withClaimedSize(jpeg, c.width, c.height);
        int width = 0, height = 0;
        EXPECT_EQ(ReadJpegSize(data(claimed), claimed.size(), &width, &height), c.readable)
            << c.width << " x " << c.height;
        // The coded data still describes 48 x 48 pixels, so a readable claim says nothing about
        // decoding; only the refused sizes go on to check that the image is left alone.
        if (c.readable)
            continue;
        TCamImage image;
        image.SetSize(7, 5);
        Fill(image, {9, 8, 7});
        EXPECT_EQ(image.LoadFromJpeg(data(claimed), claimed.size()), JpegDecodeResult::NotDecoded);
        EXPECT_EQ(image.Width(), 7);
        EXPECT_EQ(image.Height(), 5);
        EXPECT_EQ(MemoryPixel(image, 0, 0), (Bgr{9, 8, 7}));
    }
}

TEST_F(JpegCodecTest, DecodesBgrBottomUpWithRowPadding)
{
    // 33 pixels give 99 bytes a row, padded to 100.
    const QImage source = bandedPicture(33, 48);
    const QByteArray jpeg = JpegFromImage(source, 100);
    TCamImage image;
    ASSERT_EQ(image.LoadFromJpeg(data(jpeg), jpeg.size()), JpegDecodeResult::Complete);
    ASSERT_EQ(image.Width(), 33);
    ASSERT_EQ(image.Height(), 48);
    ASSERT_EQ(image.Stride(), 100);

    // Decoded colours are never exact, even at quality 100. A tolerance of 24 per channel absorbs
    // the loss yet still tells 0 from 255.
    const auto near = [](Bgr a, Bgr b) {
        return std::abs(a.b - b.b) <= 24 && std::abs(a.g - b.g) <= 24 && std::abs(a.r - b.r) <= 24;
    };
    // Sample away from band edges, where the codec's smoothing does not reach.
    const struct { int x, y; Bgr expected; } samples[] = {
        {4, 4, {0, 0, 255}}, {28, 10, {0, 0, 255}},
        {4, 24, {0, 255, 0}}, {28, 24, {0, 0, 0}},
        {4, 42, {255, 0, 0}}, {28, 36, {255, 0, 0}},
    };
    for (const auto &s : samples)
        EXPECT_PRED2(near, PicturePixel(image, s.x, s.y), s.expected) << "x " << s.x << " picture row " << s.y;
    // Memory row 0 is the bottom (blue) band.
    EXPECT_PRED2(near, MemoryPixel(image, 16, 0), (Bgr{255, 0, 0}));
    // The hundredth byte of each row belongs to no pixel and must be zero, not left over from
    // earlier memory.
    for (int m = 0; m < image.Height(); ++m)
        EXPECT_EQ(image.RowTable()[m][99], 0) << "padding byte of memory row " << m;
}

TEST_F(JpegCodecTest, SameSizeDecodesReuseTheMemory)
{
    const QByteArray first = JpegFromImage(bandedPicture(40, 30));
    QImage secondPicture(40, 30, QImage::Format_RGB32);
    secondPicture.fill(Qt::white);
    const QByteArray second = JpegFromImage(secondPicture);
    TCamImage image;
    ASSERT_EQ(image.LoadFromJpeg(data(first), first.size()), JpegDecodeResult::Complete);
    // Both pictures need rows of 120 bytes by 30, so the second decode must write to the same
    // address and not allocate again.
    const uchar *bits = image.Bits();
    ASSERT_EQ(image.LoadFromJpeg(data(second), second.size()), JpegDecodeResult::Complete);
    EXPECT_EQ(image.Bits(), bits);
    // Unchanged memory alone would also fit a decode that did nothing. Memory row 3 lies in the
    // first picture's blue band, where red is near 0, so a high red value proves the white picture
    // arrived.
    EXPECT_GE(MemoryPixel(image, 3, 3).r, 250);
}

TEST_F(JpegCodecTest, DamagedPicturesNeitherCrashNorExit)
{
    const QByteArray jpeg = JpegFromImage(noisyPicture(64, 48), 90);

    TCamImage image;
    image.SetSize(3, 3);
    Fill(image, {5, 5, 5});
    const qsizetype scan = scanDataStart(jpeg);
    ASSERT_GT(scan, 0);
    // Guarantees that the cut 40 bytes into the coded data leaves most of it out.
    ASSERT_GT(jpeg.size() - scan, 200);
    const QByteArray cut = jpeg.left(scan + 40);
    EXPECT_EQ(image.LoadFromJpeg(data(cut), cut.size()), JpegDecodeResult::Partial);
    EXPECT_EQ(image.Width(), 64) << "a picture that fails part-way stays resized";
    EXPECT_EQ(image.Height(), 48);

    TCamImage untouched;
    untouched.SetSize(3, 3);
    Fill(untouched, {5, 5, 5});
    // Ends before the coded data begins, so no row can be decoded and the image must keep its old
    // size.
    const QByteArray headerOnly = jpeg.left(scan / 2);
    EXPECT_EQ(untouched.LoadFromJpeg(data(headerOnly), headerOnly.size()), JpegDecodeResult::NotDecoded);
    EXPECT_EQ(untouched.Width(), 3);
    EXPECT_EQ(MemoryPixel(untouched, 1, 1), (Bgr{5, 5, 5}));

    // Scrambled entropy data behind an intact header.
    QByteArray scrambled = jpeg;
    // Changes every seventh byte, beginning five bytes into the coded data and sparing the two
    // bytes of the end marker. XOR with a nonzero value alters each byte it touches.
    for (qsizetype i = scan + 5; i < scrambled.size() - 2; i += 7)
        scrambled[i] = char(scrambled[i] ^ 0x5A);
    // Damaged data may decode to wrong pixels without an error or stop part-way, so either outcome
    // is accepted; only a refusal would be wrong behind a good header.
    EXPECT_NE(image.LoadFromJpeg(data(scrambled), scrambled.size()), JpegDecodeResult::NotDecoded);
    EXPECT_EQ(image.Width(), 64);

    const QByteArray junk(1000, char(0xFF));
    EXPECT_EQ(image.LoadFromJpeg(data(junk), junk.size()), JpegDecodeResult::NotDecoded);
    EXPECT_EQ(image.LoadFromJpeg(nullptr, 0), JpegDecodeResult::NotDecoded);
}

TEST_F(JpegCodecTest, EncodesWhatItDecodes)
{
    TCamImage image;
    image.SetSize(21, 16);
    Fill(image, {0, 0, 0});
    // Memory rows run from the bottom up, so rows 0 to 7 of 16 are the lower half. At 21 pixels a
    // row holds 63 bytes of colour in a stride of 64, which the encoder must step over.
    for (int m = 0; m < 8; ++m)  // bottom half as displayed: blue
        for (int x = 0; x < 21; ++x)
            SetMemoryPixel(image, x, m, {255, 0, 0});
    QByteArray jpeg;
    ASSERT_TRUE(EncodeJpegBgrBottomUp(image.Bits(), image.Width(), image.Height(), image.Stride(), 95, &jpeg));
    // Qt's reader sees the blue half at the bottom.
    const QImage upright = QImage::fromData(jpeg, "JPEG");
    ASSERT_EQ(upright.size(), QSize(21, 16));
    EXPECT_GT(qBlue(upright.pixel(10, 14)), 200);
    EXPECT_LT(qBlue(upright.pixel(10, 1)), 60);
    // With red and blue exchanged, the blue half would come out red.
    EXPECT_LT(qRed(upright.pixel(10, 14)), 60);
}
