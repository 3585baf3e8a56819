/*
 * Records synthetic pictures with TAviWriter_2 into a temporary directory and checks the resulting
 * files through ffprobe and ffmpeg rather than through the writer itself. A typical test paints
 * quadrants, sets up a writer with configure, runs the whole recording with write, then compares
 * the probe and a decoded frame with known values. The remaining tests look at the directory: what
 * is left after a failure, an abandoned recording or a symbolic link in the way. Compressor choice
 * and its options are tested without recording anything.
 */
#include "AviProbe.h"
#include "AviWriter.h"
#include "image/CamImage.h"
#include "Printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using avitest::DecodesWhole;
using avitest::FirstFrame;
using avitest::ProbeFile;

namespace {

// Quadrants red, green (top), blue, white (bottom); with noise, a picture that compresses unevenly.
void quadrants(TCamImage &image, int width, int height, bool noise = false)
{
    // SetSize comes first because the row table is indexed by the new height below.
    image.SetSize(width, height);
    // The fixed seed gives the same noise on every run, so file sizes and colours are repeatable.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        // The row table runs bottom up: y counts from the top, so y = 0 of a 48-line picture goes
        // to row 47.
        uchar *row = image.RowTable()[height - 1 - y];
        for (int x = 0; x < width; ++x) {
            const bool top = y < height / 2, left = x < width / 2;
            const QColor c = top ? (left ? QColor(255, 0, 0) : QColor(0, 255, 0)) : (left ? QColor(0, 0, 255) : QColor(255, 255, 255));
            // One offset from -30 to 29 is shared by the three channels, so noise changes
            // brightness; the clamp below keeps 255 + 29 at 255 instead of wrapping to 28.
            const int n = noise ? int(random.bounded(60)) - 30 : 0;
            // Bytes are stored blue, green, red, the reverse of the QColor arguments.
            row[3 * x] = uchar(qBound(0, c.blue() + n, 255));
            row[3 * x + 1] = uchar(qBound(0, c.green() + n, 255));
            row[3 * x + 2] = uchar(qBound(0, c.red() + n, 255));
        }
    }
}

// Compares channel by channel, for frames that went through lossy compression; 215 still passes
// for 255 at the default tolerance, 214 does not.
bool near(QRgb pixel, QColor colour, int tolerance = 40)
{
    return std::abs(qRed(pixel) - colour.red()) <= tolerance && std::abs(qGreen(pixel) - colour.green()) <= tolerance
        && std::abs(qBlue(pixel) - colour.blue()) <= tolerance;
}

// GoogleTest builds a new fixture for each test, so each starts with an empty directory of its
// own.
class AviWriterTest : public ::testing::Test
{
protected:
    void configure(TAviWriter_2 &writer, const QString &name, int width = 64, int height = 48, int frameTime = 50)
    {
        writer.FileName = dir.filePath(name);
        // The work file sits beside the target under a prefixed name, so files() reveals it if it
        // is left behind.
        writer.WorkFileName = dir.filePath(QStringLiteral("~AWTemp") + name);
        writer.Width = width;
        writer.Height = height;
        // Milliseconds per frame: the default 50 means 20 frames a second.
        writer.FrameTime = frameTime;
    }

    // Writes `frames` copies of the picture; false at the first failing step.
    bool write(TAviWriter_2 &writer, const TCamImage &picture, int frames, QString *error = nullptr)
    {
        // The steps must run in this order: start, frames, close the input, finish. An early
        // return does not call Abort; the unfinished recording is left to the writer's
        // destruction.
        if (!writer.StartVideo(error))
            return false;
        for (int i = 0; i < frames; ++i) {
            if (!writer.WriteVideoFrame(picture, error))
                return false;
        }
        writer.CloseFrameInput();
        return writer.FinishVideo(error);
    }

    // Hidden and system entries are included so that leftovers cannot escape the check; on Unix a
    // dangling link counts as a system entry. The names come back sorted.
    QStringList files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    QTemporaryDir dir;
};

TEST_F(AviWriterTest, RawFramesOfEveryDepthAtTheirRate)
{
    TCamImage picture;
    quadrants(picture, 64, 48);
    // The expected rate is 1000 / frameTime in lowest terms: 50 gives 20/1 and 40 gives 25/1,
    // while 1000/33 cannot be reduced. It guards against rounding 33 ms to 30 frames a second.
    const struct { int bits; int frameTime; const char *rate; const char *pixelFormat; } cases[] = {
        {24, 50, "20/1", "bgr24"}, {32, 50, "20/1", "bgra"}, {8, 33, "1000/33", "pal8"},
        {4, 40, "25/1", "pal8"}, {1, 33, "1000/33", "pal8"},
    };
    for (const auto &c : cases) {
        TAviWriter_2 writer;
        const QString name = QStringLiteral("raw%1.avi").arg(c.bits);
        configure(writer, name, 64, 48, c.frameTime);
        ASSERT_TRUE(writer.SetPixelFormat(c.bits));
        ASSERT_TRUE(write(writer, picture, 4)) << c.bits;
        const avitest::Probe probe = ProbeFile(dir.filePath(name));
        ASSERT_TRUE(probe.ok) << c.bits;
        EXPECT_EQ(probe.frames, 4) << c.bits;
        EXPECT_EQ(probe.frameRate, QLatin1String(c.rate)) << c.bits;
        // Four frames of 33 ms must last 0.132 s; the tolerance is half a millisecond.
        EXPECT_NEAR(probe.duration, 4 * c.frameTime / 1000.0, 0.0005) << c.bits;
        EXPECT_EQ(probe.width, 64);
        EXPECT_EQ(probe.height, 48);
        EXPECT_EQ(probe.codecTag, QStringLiteral("[0][0][0][0]")) << c.bits;
        EXPECT_EQ(probe.pixelFormat, QLatin1String(c.pixelFormat)) << c.bits;
        QString complaint;
        EXPECT_TRUE(DecodesWhole(dir.filePath(name), &complaint)) << c.bits << complaint.toStdString();

        // Upright, each quadrant its nearest colour of the depth: every standard colour here is one
        // of the 16 and of the 3-3-2 levels; black and white turn red, green and blue to black.
        const QImage frame = FirstFrame(dir.filePath(name), 64, 48);
        ASSERT_FALSE(frame.isNull()) << c.bits;
        const bool mono = c.bits == 1;
        EXPECT_EQ(frame.pixel(5, 5), mono ? qRgb(0, 0, 0) : qRgb(255, 0, 0)) << c.bits;
        EXPECT_EQ(frame.pixel(60, 5), mono ? qRgb(0, 0, 0) : qRgb(0, 255, 0)) << c.bits;
        EXPECT_EQ(frame.pixel(5, 40), mono ? qRgb(0, 0, 0) : qRgb(0, 0, 255)) << c.bits;
        EXPECT_EQ(frame.pixel(60, 40), qRgb(255, 255, 255)) << c.bits;
    }
    // A depth of 16 bits must be refused.
    EXPECT_FALSE(TAviWriter_2().SetPixelFormat(16));
}

TEST_F(AviWriterTest, SmallDepthsHoldOnlyTheirColours)
{
    TCamImage picture;
    // Noise supplies many in-between colours, so the writer really has to map them to the palette;
    // plain quadrants would hardly test that.
    quadrants(picture, 64, 48, true);
    for (const int bits : {1, 4}) {
        TAviWriter_2 writer;
        const QString name = QStringLiteral("noise%1.avi").arg(bits);
        configure(writer, name);
        writer.SetPixelFormat(bits);
        ASSERT_TRUE(write(writer, picture, 1));
        const QImage frame = FirstFrame(dir.filePath(name), 64, 48);
        ASSERT_FALSE(frame.isNull());
        QSet<QRgb> allowed;
        // The palette has 2 entries at 1 bit and 16 at 4 bits. The alpha byte is set because
        // QImage::pixel reports opaque colours for an RGB888 frame.
        for (int i = 0; i < (bits == 1 ? 2 : 16); ++i)
            allowed.insert(TAviWriter_2::Palette(bits)[i] | 0xFF000000u);
        QSet<QRgb> seen;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                seen.insert(frame.pixel(x, y));
        // A subset test: the frame need not use the whole palette, but a single foreign colour
        // fails it.
        EXPECT_TRUE(allowed.contains(seen)) << bits;
        // Without this a frame of one flat palette colour would pass.
        EXPECT_GT(seen.size(), 1) << bits;
    }
}

TEST_F(AviWriterTest, MjpegOnTheFlyAndFromTheWorkFile)
{
    TCamImage picture;
    quadrants(picture, 64, 48);
    for (const bool onTheFly : {true, false}) {
        TAviWriter_2 writer;
        const QString name = onTheFly ? QStringLiteral("fly.avi") : QStringLiteral("later.avi");
        configure(writer, name, 64, 48, 33);
        // True compresses frames as they arrive, false goes by way of the work file; both must
        // give equivalent videos.
        writer.CompressWhileAdding = onTheFly;
        QString error;
        ASSERT_TRUE(writer.ChooseCompressor(QStringLiteral("MJPG"), &error)) << error.toStdString();
        EXPECT_EQ(writer.Compressor(), QStringLiteral("MJPG"));
        ASSERT_TRUE(write(writer, picture, 6, &error)) << error.toStdString();
        const avitest::Probe probe = ProbeFile(dir.filePath(name));
        EXPECT_EQ(probe.codecTag, QStringLiteral("MJPG")) << onTheFly;
        EXPECT_EQ(probe.frames, 6) << onTheFly;
        EXPECT_EQ(probe.frameRate, QStringLiteral("1000/33")) << onTheFly;
        EXPECT_NEAR(probe.duration, 6 * 0.033, 0.0005) << onTheFly;
        EXPECT_TRUE(DecodesWhole(dir.filePath(name))) << onTheFly;
        // Pixel (5, 5) lies well inside the red quadrant, away from the edges that JPEG blurs.
        EXPECT_TRUE(near(FirstFrame(dir.filePath(name), 64, 48).pixel(5, 5), QColor(255, 0, 0))) << onTheFly;
    }
    // The work files are gone: only the two videos are left.
    EXPECT_EQ(files(), (QStringList{QStringLiteral("fly.avi"), QStringLiteral("later.avi")}));
}

TEST_F(AviWriterTest, StretchedOrCentredOnBlack)
{
    TCamImage picture;
    quadrants(picture, 32, 24);
    for (const bool stretch : {true, false}) {
        TAviWriter_2 writer;
        const QString name = stretch ? QStringLiteral("stretch.avi") : QStringLiteral("centre.avi");
        configure(writer, name, 64, 48);
        writer.Stretch = stretch;
        ASSERT_TRUE(write(writer, picture, 1));
        const QImage frame = FirstFrame(dir.filePath(name), 64, 48);
        ASSERT_FALSE(frame.isNull());
        if (stretch) {
            // Stretching doubles 32x24 to 64x48, so the quadrant colours reach the frame's
            // corners.
            EXPECT_EQ(frame.pixel(1, 1), qRgb(255, 0, 0));
            EXPECT_EQ(frame.pixel(62, 46), qRgb(255, 255, 255));
            EXPECT_EQ(frame.pixel(62, 1), qRgb(0, 255, 0));
        } else {
            // Centred, the picture starts at x = (64 - 32) / 2 = 16 and y = (48 - 24) / 2 = 12 and
            // ends at (47, 35). The checks take its two outermost corner pixels and the black one
            // just outside, so an offset wrong by one shows.
            EXPECT_EQ(frame.pixel(1, 1), qRgb(0, 0, 0));
            EXPECT_EQ(frame.pixel(62, 46), qRgb(0, 0, 0));
            EXPECT_EQ(frame.pixel(16, 12), qRgb(255, 0, 0));
            EXPECT_EQ(frame.pixel(47, 35), qRgb(255, 255, 255));
            EXPECT_EQ(frame.pixel(15, 11), qRgb(0, 0, 0));
        }
    }
    // A picture larger than the frame shows its middle.
    TCamImage large;
    quadrants(large, 128, 96);
    TAviWriter_2 writer;
    configure(writer, QStringLiteral("crop.avi"), 64, 48);
    writer.Stretch = false;
    ASSERT_TRUE(write(writer, large, 1));
    const QImage frame = FirstFrame(dir.filePath(QStringLiteral("crop.avi")), 64, 48);
    // The crop starts at (32, 24) of the 128x96 picture. Frame pixel (0, 0) is therefore still
    // red, and (63, 47) is source pixel (95, 71), in the white quadrant.
    EXPECT_EQ(frame.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(frame.pixel(63, 47), qRgb(255, 255, 255));
}

TEST_F(AviWriterTest, MjpegFileSizeFallsWithQuality)
{
    TCamImage picture;
    quadrants(picture, 160, 120, true);
    // Starts at the largest value so that the first size passes; after that each file must be
    // strictly smaller than the one before.
    qint64 previous = std::numeric_limits<qint64>::max();
    for (const int quality : {10000, 9000, 8000, 6000, 4000}) {
        TAviWriter_2 writer;
        const QString name = QStringLiteral("q%1.avi").arg(quality);
        configure(writer, name, 160, 120);
        writer.SetVideoQuality(quality);
        ASSERT_TRUE(writer.ChooseCompressor(QStringLiteral("MJPG")));
        ASSERT_TRUE(write(writer, picture, 3));
        const qint64 size = QFileInfo(dir.filePath(name)).size();
        EXPECT_LT(size, previous) << quality;
        previous = size;
    }
    // The scale starts at 1 for full quality and grows by 3 for each 1000 lost: 6000 is 4000 below
    // the top, hence 1 + 4 * 3 = 13.
    EXPECT_EQ(TAviWriter_2::QScaleForQuality(10000), 1);
    EXPECT_EQ(TAviWriter_2::QScaleForQuality(9000), 4);
    EXPECT_EQ(TAviWriter_2::QScaleForQuality(8000), 7);
    EXPECT_EQ(TAviWriter_2::QScaleForQuality(6000), 13);
    EXPECT_EQ(TAviWriter_2::QScaleForQuality(4000), 19);
}

TEST_F(AviWriterTest, AFailedWriteLeavesNoTemporaryFileAndTheTargetAsItWas)
{
    TCamImage picture;
    quadrants(picture, 64, 48, true);
    // A full disk at the header, at the first frame, once the frames are in; on the fly and from the
    // work file.
    enum class Stage { Header, Frame, Finish };
    for (const Stage stage : {Stage::Header, Stage::Frame, Stage::Finish}) {
        for (const bool onTheFly : {true, false}) {
            SCOPED_TRACE(testing::Message() << int(stage) << (onTheFly ? " on the fly" : " from the work file"));
            QFile old(dir.filePath(QStringLiteral("target.avi")));
            ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The target already exists, so the test can tell an untouched file from one truncated
            // or replaced too early.
            old.write("the earlier video");
            old.close();
            bool framesIn = false;
            // Returning true makes the write fail as if the disk were full. For Frame, writes pass
            // while the count is 0, so the start succeeds; for Finish, they pass until framesIn is
            // set, which the lambda sees because it captures by reference.
            TAviWriter_2 writer({[&](qint64 written) {
                return stage == Stage::Header || (stage == Stage::Frame && written > 0) || (stage == Stage::Finish && framesIn);
            }});
            configure(writer, QStringLiteral("target.avi"));
            writer.CompressWhileAdding = onTheFly;
            ASSERT_TRUE(writer.ChooseCompressor(QStringLiteral("MJPG")));
            EXPECT_EQ(writer.StartVideo(), stage != Stage::Header);
            if (stage != Stage::Header) {
                EXPECT_EQ(writer.WriteVideoFrame(picture), stage != Stage::Frame);
                framesIn = true;
                writer.CloseFrameInput();
                // This must fail at the Frame stage too: a recording that lost a frame may not be
                // finished over the earlier video.
                EXPECT_FALSE(writer.FinishVideo());
            }
            // Called after failures at different stages, including one where StartVideo itself
            // failed; afterwards the directory may hold just the target.
            writer.Abort();
            EXPECT_EQ(files(), QStringList{QStringLiteral("target.avi")});
            QFile kept(dir.filePath(QStringLiteral("target.avi")));
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), QByteArray("the earlier video"));
        }
    }
}

TEST_F(AviWriterTest, AnUnfinishedVideoIsDroppedWithTheWriter)
{
    TCamImage picture;
    quadrants(picture, 64, 48);
    {
        TAviWriter_2 writer;
        configure(writer, QStringLiteral("gone.avi"));
        ASSERT_TRUE(writer.StartVideo());
        ASSERT_TRUE(writer.WriteVideoFrame(picture));
        // During recording the data is under the work name, and the target name does not exist
        // yet. The end of this block destroys the writer without FinishVideo or Abort.
        EXPECT_EQ(files(), QStringList{QStringLiteral("~AWTempgone.avi")});
    }
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(AviWriterTest, NothingIsWrittenThroughASymbolicLink)
{
    TCamImage picture;
    quadrants(picture, 64, 48);
    QFile other(dir.filePath(QStringLiteral("elsewhere.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("keep me");
    other.close();
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere.txt")), dir.filePath(QStringLiteral("link.avi"))));
    TAviWriter_2 writer;
    configure(writer, QStringLiteral("link.avi"));
    // The target name is a link to another file, so the recording has to fail, leaving both that
    // file's text and the link itself in place.
    EXPECT_FALSE(write(writer, picture, 2));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("keep me"));
    EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("link.avi"))).isSymLink());

    // A link planted under the work file's name is replaced, not written through.
    TAviWriter_2 planted;
    configure(planted, QStringLiteral("real.avi"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere.txt")), planted.WorkFileName));
    // With a link under the work name, StartVideo has to fail. The size of 7 below is the length
    // of "keep me", so nothing went through the link.
    EXPECT_FALSE(planted.StartVideo());
    QFile::remove(planted.WorkFileName);
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("elsewhere.txt"))).size(), 7);
}

TEST_F(AviWriterTest, CompressorsOpenForTheFrameFormat)
{
    TAviWriter_2 writer;
    writer.Width = 640;
    writer.Height = 480;
    const QStringList even = writer.ListVideoCompressors();
    ASSERT_FALSE(even.isEmpty());
    EXPECT_EQ(even.first(), QStringLiteral("No Compression"));
    EXPECT_TRUE(even.contains(QStringLiteral("MJPG mjpeg")));
    // The first entry, which stands for no compression, has no code. The others are a
    // four-character code, a space and the encoder's name, as in "MJPG mjpeg", and the code may
    // hold no zero characters.
    for (const QString &item : even.mid(1)) {
        EXPECT_EQ(item.at(4), QLatin1Char(' ')) << item.toStdString();
        EXPECT_FALSE(item.left(4).contains(QLatin1Char('\0'))) << item.toStdString();
    }
    // Encoders of 4:2:0 pictures refuse odd sizes and are not offered for them.
    writer.Width = 641;
    writer.Height = 481;
    const QStringList odd = writer.ListVideoCompressors();
    EXPECT_TRUE(odd.contains(QStringLiteral("MJPG mjpeg")));
    EXPECT_TRUE(even.contains(QStringLiteral("WMV1 wmv1")));
    EXPECT_FALSE(odd.contains(QStringLiteral("WMV1 wmv1")));
    // Odd sizes may remove entries but not add any.
    for (const QString &item : odd)
        EXPECT_TRUE(even.contains(item)) << item.toStdString();
    QString error;
    // The same code is offered at 640x480, so the refusal depends on the frame size set at the
    // time of the call.
    EXPECT_FALSE(writer.ChooseCompressor(QStringLiteral("WMV1"), &error));
    EXPECT_EQ(error, QStringLiteral("No compressor for WMV1 available"));
    // A refused choice leaves no compressor selected.
    EXPECT_TRUE(writer.Compressor().isEmpty());
    EXPECT_FALSE(writer.ChooseCompressor(QStringLiteral("ABCD"), &error));
    EXPECT_EQ(error, QStringLiteral("No compressor for ABCD available"));

    // The encoder's own settings, kept while the writer lives; a bad value is refused.
    writer.Width = 64;
    writer.Height = 48;
    ASSERT_TRUE(writer.ChooseCompressor(QStringLiteral("MJPG")));
    const auto options = writer.CompressorOptions();
    const auto huffman = std::find_if(options.begin(), options.end(), [](const auto &o) { return o.name == QLatin1String("huffman"); });
    // Stops the test here if the encoder does not list the option the next steps set.
    ASSERT_NE(huffman, options.end());
    EXPECT_TRUE(writer.SetCompressorOption(QStringLiteral("huffman"), QStringLiteral("default")));
    EXPECT_FALSE(writer.SetCompressorOption(QStringLiteral("huffman"), QStringLiteral("no such value"), &error));
    EXPECT_FALSE(error.isEmpty());
    // Read again after the refused value, to show that the earlier accepted one is still in force.
    const auto kept = writer.CompressorOptions();
    EXPECT_EQ(std::find_if(kept.begin(), kept.end(), [](const auto &o) { return o.name == QLatin1String("huffman"); })->value,
              QStringLiteral("default"));
}

} // namespace
