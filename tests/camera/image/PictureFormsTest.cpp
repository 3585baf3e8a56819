// The picture in the window's form (32 bits a pixel, top row first) against the plain form: every pixel
// routine, drawing helper, copy to a window and export gives the same picture in both.
#include "image/CamImage.h"
#include "image/JpegCodec.h"
#include "image/PictureTestSupport.h"
#include "Printers.h"
#include "TempExeDir.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>

namespace {

using Form = TCamImage::PixelFormat;

const Bgr kBlack{0, 0, 0};

// Every pixel differs from its neighbours, so a pixel taken from the wrong place shows.
void FillBusy(TCamImage &image)
{
    // The colours depend on the memory row m, and m = 0 is the bottom row in both forms, so one
    // formula gives the same picture in either. Going one pixel right changes blue by 7 and one
    // row up by 3, modulo 256. Only three bytes a pixel are written, so in the window's form the
    // fourth byte keeps the 255 that SetSize put there.
    for (int m = 0; m < image.Height(); ++m)
        for (int x = 0; x < image.Width(); ++x)
            SetMemoryPixel(image, x, m, {(x * 7 + m * 3) & 0xFF, (x * x + m) & 0xFF, (m * 11 + x / 3) & 0xFF});
}

// Each call makes an independent picture with the same contents for the same size, so a test can
// alter one copy and still compare it with another made later.
std::unique_ptr<TCamImage> busy(int width, int height, Form form)
{
    auto image = std::make_unique<TCamImage>();
    image->SetSize(width, height, form);
    FillBusy(*image);
    return image;
}

// The first pixel, in picture order, where the two pictures differ; empty when they are the same.
std::string firstDifference(const TCamImage &a, const TCamImage &b)
{
    // Sizes are compared first because the loops below take their bounds from a alone and would
    // read past the end of a smaller b.
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return "sizes differ";
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(PicturePixel(a, x, y) == PicturePixel(b, x, y))) {
                // The text names the place and both colours, for instance "at 3,2: (b 1, g 2, r 3)
                // against (b 1, g 2, r 4)". PrintTo is called by hand because Bgr has no stream
                // operator. The tests compare the result with "", so a failure prints this text.
                std::ostringstream text;
                text << "at " << x << "," << y << ": ";
                PrintTo(PicturePixel(a, x, y), &text);
                text << " against ";
                PrintTo(PicturePixel(b, x, y), &text);
                return text.str();
            }
    return {};
}

// The fourth byte of every pixel of the window's form is 255, as Qt's RGB32 wants it.
bool fourthBytesFull(const TCamImage &image)
{
    // Call this only on a picture in the window's form. The step of 4 is fixed here, so on a plain
    // picture 5 pixels wide the last read would be byte 19 of a 16-byte row.
    for (int m = 0; m < image.Height(); ++m)
        for (int x = 0; x < image.Width(); ++x)
            if (image.RowTable()[m][4 * x + 3] != 0xFF)
                return false;
    return true;
}

std::string firstDifference(const QImage &a, const QImage &b)
{
    // Both sides are brought to RGB32 so that pictures of different QImage formats can be
    // compared. In that format pixel() reports full alpha, so the unused fourth byte cannot cause
    // a difference here; fourthBytesFull looks at it separately.
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    if (left.size() != right.size())
        return "sizes differ";
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x)
            if (left.pixel(x, y) != right.pixel(x, y))
                return "at " + std::to_string(x) + "," + std::to_string(y);
    return {};
}

} // namespace

TEST(PictureForms, WindowFormIsFourBytesAPixelTopRowFirst)
{
    TCamImage image;
    ASSERT_TRUE(image.SetSize(5, 3, Form::Rgb32));
    EXPECT_EQ(image.Format(), Form::Rgb32);
    EXPECT_EQ(image.PixelBytes(), 4);
    // 5 pixels of 4 bytes make 20, already a multiple of 4, so this form needs no padding at any
    // width; 3 such rows make the 60 bytes expected below.
    EXPECT_EQ(image.Stride(), 20);
    EXPECT_EQ(image.PadBytes(), 0);
    EXPECT_EQ(image.ImageSize(), 60);
    EXPECT_EQ(image.RowTable()[2], image.Bits()) << "the top row as displayed comes first in memory";
    // Row 0 of the table is the bottom row as displayed, which lies last in memory here: two rows
    // of 20 bytes come before it.
    EXPECT_EQ(image.RowTable()[0], image.Bits() + 40);
    // Counting in bytes covers the fourth ones too: a new picture has to be black with 255 in
    // every byte whose index leaves 3 when divided by 4.
    for (int i = 0; i < image.ImageSize(); ++i)
        ASSERT_EQ(image.Bits()[i], i % 4 == 3 ? 255 : 0) << "black, byte " << i;

    // A marked pixel shows whether the next SetSize kept the contents: the same size in the same
    // form must keep it, and a change of form must clear it. Row 1 of 3 is the middle row, so it
    // has the same number in memory order and in picture order.
    SetMemoryPixel(image, 1, 1, {1, 2, 3});
    ASSERT_TRUE(image.SetSize(5, 3));
    EXPECT_EQ(image.Format(), Form::Rgb32) << "a size alone keeps the form";
    EXPECT_EQ(MemoryPixel(image, 1, 1), (Bgr{1, 2, 3}));
    EXPECT_EQ(image.PixelColor(1, 1), QColor(3, 2, 1));
    EXPECT_EQ(image.PixelColor(5, 0), QColor(0, 0, 0)) << "outside the picture";
    ASSERT_TRUE(image.SetSize(5, 3, Form::Bgr24));
    // 5 pixels of 3 bytes make 15, rounded up to 16 so that each row fills whole groups of 4
    // bytes.
    EXPECT_EQ(image.Stride(), 16);
    EXPECT_EQ(MemoryPixel(image, 1, 1), kBlack) << "another form is a new picture";
    // A refused size must leave the picture as it was. The refused call asks for the other form,
    // so the check that follows would show a form changed before the size was tested.
    EXPECT_FALSE(image.SetSize(kMaxPictureSide + 1, 1, Form::Rgb32));
    EXPECT_EQ(image.Format(), Form::Bgr24);
}

TEST(PictureForms, RoutinesAndDrawingGiveTheSamePictureInBothForms)
{
    // Left, top, right, bottom.
    const auto rectangle = [](Qt::PenStyle pen, int width, QColor penColor, Qt::BrushStyle brush, QColor brushColor,
                              std::array<int, 4> edges) {
        // The settings are captured by value because the returned function runs after this call
        // has ended, when references to the parameters would dangle.
        return [=](TCamImage &i) {
            i.SetPen(pen, width, penColor);
            i.SetBrush(brush, brushColor);
            i.Rectangle(edges[0], edges[1], edges[2], edges[3]);
        };
    };
    // A negative height asks for a size in pixels: the swapping test below selects -20 and reads
    // back a pixelSize of 20. The text cases call this first, so that both pictures of a pair draw
    // with the same font and colour.
    const auto font = [](TCamImage &i) {
        i.SelectFont(QStringLiteral("DejaVu Sans"), -13);
        i.SetTextColor(QColor(255, 255, 0));
    };
    // Each case works on a picture through its public calls only and never asks for its form, so
    // the same function can run on both forms.
    const struct
    {
        const char *name;
        std::function<void(TCamImage &)> work;
    } cases[] = {
        {"darkened titles background", [](TCamImage &i) { i.DarkenRect(3, 2, 30, 17); }},
        {"mirrored left-right", [](TCamImage &i) { i.FlipHorizontal(); }},
        {"mirrored top-bottom", [](TCamImage &i) { i.FlipVertical(); }},
        {"turned 90", [](TCamImage &i) { i.Rotate(i.Width() / 2, i.Height() / 2, 90); }},
        {"turned 180", [](TCamImage &i) { i.Rotate(i.Width() / 2, i.Height() / 2, 180); }},
        {"turned 33.3", [](TCamImage &i) { i.Rotate(i.Width() / 2, i.Height() / 2, 33.3); }},
        {"outlined and filled", rectangle(Qt::SolidLine, 1, Qt::red, Qt::SolidPattern, Qt::blue, {2, 3, 20, 15})},
        {"thick outline", rectangle(Qt::SolidLine, 3, Qt::green, Qt::NoBrush, Qt::black, {4, 4, 25, 16})},
        {"dashed outline", rectangle(Qt::DashLine, 1, Qt::magenta, Qt::NoBrush, Qt::black, {1, 2, 33, 19})},
        {"hatched fill", rectangle(Qt::NoPen, 1, Qt::black, Qt::BDiagPattern, Qt::cyan, {3, 1, 29, 18})},
        {"text over the picture",
         [&](TCamImage &i) {
             font(i);
             i.SetBkMode(TCamImage::BackgroundMode::Transparent);
             i.TextOut(2, 3, QStringLiteral("Ab 12:34"));
         }},
        {"text on its background",
         [&](TCamImage &i) {
             font(i);
             i.SetBkMode(TCamImage::BackgroundMode::Opaque);
             i.SetBkColor(QColor(0, 0, 128));
             // The text starts 3 pixels left of the picture, so both the glyphs and their filled
             // background have to be clipped at the edge in the same way.
             i.TextOut(-3, 8, QStringLiteral("Кадр 7"));
         }},
        {"lines in a rectangle",
         [&](TCamImage &i) {
             font(i);
             i.SetBkMode(TCamImage::BackgroundMode::Transparent);
             i.DrawText(QStringLiteral("line one\r\nline two"), 1, 1, 30, 19);
         }},
    };
    for (const auto &c : cases) {
        // A fresh pair for each case keeps one case's changes out of the next. The width of 37
        // makes the row layouts differ: 111 bytes padded to 112 in the plain form, 148 with no
        // padding in the window's.
        const auto plain = busy(37, 21, Form::Bgr24);
        const auto window = busy(37, 21, Form::Rgb32);
        c.work(*plain);
        c.work(*window);
        EXPECT_EQ(firstDifference(*plain, *window), "") << c.name;
        // The comparison above reads only blue, green and red, so a routine that cleared or
        // overwrote the fourth byte would pass it; this check catches that.
        EXPECT_TRUE(fourthBytesFull(*window)) << c.name;
    }
}

TEST(PictureForms, StretchingBetweenAnyTwoForms)
{
    // The sizes shrink, enlarge and keep the 37 by 21 source. For each one the plain-to-plain
    // result is the reference for all four pairings of forms, so the test proves that the forms
    // agree, not that the scaling itself is right.
    for (const QSize size : {QSize(16, 9), QSize(80, 50), QSize(37, 21)}) {
        const auto source = busy(37, 21, Form::Bgr24);
        TCamImage reference;
        reference.SetSize(size.width(), size.height(), Form::Bgr24);
        source->StretchTo(reference);
        for (const Form from : {Form::Bgr24, Form::Rgb32})
            for (const Form to : {Form::Bgr24, Form::Rgb32}) {
                // The input is built anew and the output gets its size and form before the
                // stretch, so no pairing sees pixels left by another.
                const auto input = busy(37, 21, from);
                TCamImage output;
                output.SetSize(size.width(), size.height(), to);
                input->StretchTo(output);
                EXPECT_EQ(firstDifference(output, reference), "") << size.width() << "x" << size.height();
                if (to == Form::Rgb32) {
                    EXPECT_TRUE(fourthBytesFull(output));
                }
            }
    }
}

TEST(PictureForms, ChangingFormAndSwapping)
{
    const auto kept = busy(37, 21, Form::Bgr24);
    const TCamImage &original = *kept;
    TCamImage image;
    image.Assign(original);
    image.SetFormat(Form::Rgb32);
    EXPECT_EQ(image.Format(), Form::Rgb32);
    EXPECT_EQ(firstDifference(image, original), "");
    EXPECT_TRUE(fourthBytesFull(image));
    image.SetFormat(Form::Bgr24);
    // Comparing the raw buffers also covers the padding byte that ends each 111-byte row, which
    // firstDifference never looks at.
    EXPECT_EQ(std::memcmp(image.Bits(), original.Bits(), size_t(original.ImageSize())), 0) << "back byte for byte";

    // Pictures change hands without a copy; the drawing state stays with each image.
    const auto other = busy(8, 6, Form::Rgb32);
    TCamImage &shown = *other;
    shown.SelectFont(QStringLiteral("DejaVu Sans"), -20);
    image.SelectFont(QStringLiteral("DejaVu Sans"), -11);
    // The addresses are taken before the swap. Finding them exchanged afterwards proves that the
    // buffers themselves moved, which equal pixels alone would not show.
    const uchar *imagePixels = image.Bits();
    const uchar *shownPixels = shown.Bits();
    shown.Swap(image);
    EXPECT_EQ(shown.Bits(), imagePixels);
    EXPECT_EQ(image.Bits(), shownPixels);
    EXPECT_EQ(shown.Format(), Form::Bgr24);
    EXPECT_EQ(shown.Width(), 37);
    EXPECT_EQ(image.Format(), Form::Rgb32);
    EXPECT_EQ(image.Height(), 6);
    EXPECT_EQ(firstDifference(shown, original), "");
    // The fonts did not follow the pixels: each image still has the size selected on it before the
    // swap.
    EXPECT_EQ(shown.Font().pixelSize(), 20);
    EXPECT_EQ(image.Font().pixelSize(), 11);
    // Drawing goes to the pixels the image holds now.
    shown.SetPen(Qt::SolidLine, 1, QColor(255, 0, 0));
    shown.SetBrush(Qt::NoBrush, QColor(0, 0, 0));
    // The rectangle has the size of the picture received, 37 by 21, not of the 8 by 6 one given
    // away. Its outline passes through the top left corner, where a red pen reads back as b 0, g
    // 0, r 255.
    shown.Rectangle(0, 0, 37, 21);
    EXPECT_EQ(PicturePixel(shown, 0, 0), (Bgr{0, 0, 255}));
}

TEST(PictureForms, WindowsShowTheSamePixelsFromBothForms)
{
    const auto plain = busy(37, 21, Form::Bgr24);
    const auto window = busy(37, 21, Form::Rgb32);
    // At its own size, stretched, squeezed, and with a strip left out at the bottom.
    for (const QRect target : {QRect(3, 2, 37, 21), QRect(0, 0, 74, 42), QRect(1, 1, 30, 15), QRect(0, 0, 37, 18)}) {
        const auto shown = [&](const TCamImage &picture) {
            // The screen is larger than the biggest target, 74 by 42, and starts out white, so
            // drawing outside the target in one form only would show as a difference too.
            QImage screen(80, 50, QImage::Format_RGB32);
            screen.fill(Qt::white);
            QPainter painter(&screen);
            picture.Draw(painter, target.x(), target.y(), target.width(), target.height());
            return screen;
        };
        EXPECT_EQ(firstDifference(shown(*plain), shown(*window)), "") << target.width() << "x" << target.height();
    }
    EXPECT_EQ(firstDifference(plain->ToQImage(), window->ToQImage()), "");
}

TEST(PictureForms, ExportsWriteThePlainForm)
{
    ASSERT_TRUE(InitJpegCodec());
    TempExeDir folder;
    const auto plain = busy(37, 21, Form::Bgr24);
    const auto window = busy(37, 21, Form::Rgb32);
    // Whole files are compared, so the headers and the row padding must agree as well as the
    // colours.
    EXPECT_EQ(window->BitmapFileBytes(), plain->BitmapFileBytes());
    // Both files use the same quality, and the encoder gives the same bytes for the same input, so
    // the files can be compared directly without decoding them.
    ASSERT_TRUE(plain->SaveToJpegFile(folder.filePath(QStringLiteral("plain.jpg")), 80));
    ASSERT_TRUE(window->SaveToJpegFile(folder.filePath(QStringLiteral("window.jpg")), 80));
    QFile a(folder.filePath(QStringLiteral("plain.jpg"))), b(folder.filePath(QStringLiteral("window.jpg")));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
}

TEST(PictureForms, DecodedIntoEitherFormAtFullAndScaledSize)
{
    ASSERT_TRUE(InitJpegCodec());
    // At 96 by 64 red reaches 190 and green 189, so both rise smoothly without wrapping, while
    // blue is cut to its low byte and jumps about.
    QImage source(96, 64, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb(x * 2, y * 3, (x * y) & 0xFF));
    const QByteArray jpeg = JpegFromImage(source, 90);
    const auto *bytes = reinterpret_cast<const uchar *>(jpeg.constData());
    JpegDecoder decoder;
    int width = 0, height = 0;
    ASSERT_TRUE(decoder.readHeader(bytes, jpeg.size(), &width, &height));
    // The sizes are the full picture, a half and an eighth of it: 96 / 8 = 12 and 64 / 8 = 8. One
    // decoder serves every load, so each decode also has to work after the ones before it.
    for (const QSize size : {QSize(96, 64), QSize(48, 32), QSize(12, 8)}) {
        TCamImage plain, window;
        ASSERT_EQ(plain.LoadFromJpeg(decoder, bytes, jpeg.size(), size.width(), size.height(), Form::Bgr24),
                  JpegDecodeResult::Complete);
        ASSERT_EQ(window.LoadFromJpeg(decoder, bytes, jpeg.size(), size.width(), size.height(), Form::Rgb32),
                  JpegDecodeResult::Complete);
        EXPECT_EQ(window.Width(), size.width());
        EXPECT_EQ(firstDifference(plain, window), "") << size.width();
        EXPECT_TRUE(fourthBytesFull(window));
    }
}
