#include "ini/ColorText.h"
#include "ini/EdgeRect.h"
#include "ini/TextFont.h"
#include "Printers.h"

#include <gtest/gtest.h>

#include <ostream>

void PrintTo(const EdgeRect &r, std::ostream *os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

void PrintTo(const QColor &c, std::ostream *os)
{
    *os << c.name().toStdString();
}

TEST(ColorText, NamesAndValuesBothWays)
{
    const struct { const char *text; bool ok; QColor color; } reads[] = {
        {"clWhite", true, QColor(255, 255, 255)},
        {"clred", true, QColor(255, 0, 0)},
        {"CLYELLOW", true, QColor(255, 255, 0)},
        {"clNavy", true, QColor(0, 0, 128)},
        {"clBtnFace", true, QColor(0xF0, 0xF0, 0xF0)},
        {"$8000000F", true, QColor(0xF0, 0xF0, 0xF0)},
        {"$00123456", true, QColor(0x56, 0x34, 0x12)},
        {"$02123456", true, QColor(0x56, 0x34, 0x12)},
        {"255", true, QColor(255, 0, 0)},
        {" clBlack ", true, QColor(0, 0, 0)},
        {"clNone", false, {}},
        {"$1FFFFFFF", false, {}},
        {"$800000FF", false, {}},
        {"red", false, {}},
        {"", false, {}},
    };
    for (const auto &c : reads) {
        QColor color(1, 2, 3);
        EXPECT_EQ(StringToColor(QLatin1String(c.text), &color), c.ok) << c.text;
        EXPECT_EQ(color, c.ok ? c.color : QColor(1, 2, 3)) << c.text;
    }

    const struct { QColor color; const char *text; } writes[] = {
        {QColor(255, 255, 255), "clWhite"},
        {QColor(255, 0, 0), "clRed"},
        {QColor(192, 192, 192), "clSilver"},
        {QColor(0xF0, 0xF0, 0xF0), "$00F0F0F0"},
        {QColor(0x56, 0x34, 0x12), "$00123456"},
        {QColor(0x0A, 0xBC, 0xDE, 10), "$00DEBC0A"},
    };
    for (const auto &c : writes)
        EXPECT_EQ(ColorToString(c.color), QLatin1String(c.text)) << c.text;
    EXPECT_EQ(WindowsColorValue(QColor(0x12, 0x34, 0x56)), 0x563412);
}

TEST(FontText, WritesNameSizeStylePitchColourCharset)
{
    TextFont font;
    font.name = QStringLiteral("Tahoma");
    font.bold = true;
    font.color = Qt::white;
    font.charset = 204;
    EXPECT_EQ(FontToText(font), QStringLiteral("Tahoma,8,B,0,clWhite,204"));

    TextFont all;
    all.name = QStringLiteral("Courier New");
    all.size = 14;
    all.bold = all.italic = all.underline = all.strikeOut = true;
    all.pitch = FontPitch::Fixed;
    all.color = QColor(0x56, 0x34, 0x12);
    EXPECT_EQ(FontToText(all), QStringLiteral("Courier New,14,BIUS,2,$00123456,1"));

    TextFont plain;
    plain.name = QStringLiteral("Courier New");
    plain.size = 14;
    plain.color = Qt::yellow;
    EXPECT_EQ(FontToText(plain), QStringLiteral("Courier New,14,,0,clYellow,1"));
}

TEST(FontText, AppliesFieldByField)
{
    TextFont start;
    start.name = QStringLiteral("Tahoma");
    start.size = 8;
    start.bold = true;
    start.color = Qt::white;
    start.charset = 204;

    const auto with = [&](auto change) {
        TextFont f = start;
        change(f);
        return f;
    };
    const struct { const char *text; bool ok; TextFont expected; } cases[] = {
        {"Arial;12;bi;1;clRed;204", true, with([](TextFont &f) {
             f.name = QStringLiteral("Arial"); f.size = 12; f.bold = f.italic = true;
             f.pitch = FontPitch::Variable; f.color = QColor(255, 0, 0); f.charset = 204; })},
        {"Arial,x", true, with([](TextFont &f) { f.name = QStringLiteral("Arial"); })},
        {"Arial", true, with([](TextFont &f) { f.name = QStringLiteral("Arial"); })},
        {" , 14 ", true, with([](TextFont &f) { f.size = 14; })},
        {"A,10,,0", true, with([](TextFont &f) { f.name = QStringLiteral("A"); f.size = 10; f.bold = false; })},
        {"A,10,xsu,0", true, with([](TextFont &f) {
             f.name = QStringLiteral("A"); f.size = 10; f.bold = false; f.underline = f.strikeOut = true; })},
        {"A,10,B,7,$000000FF,300", true, with([](TextFont &f) {
             f.name = QStringLiteral("A"); f.size = 10; f.color = QColor(255, 0, 0); })},
        {"A,0,B,2,clNoSuch,100", false, with([](TextFont &f) { f.name = QStringLiteral("A"); f.pitch = FontPitch::Fixed; })},
        {"A,99999,B,0,clBlue,0,extra,fields", true, with([](TextFont &f) {
             f.name = QStringLiteral("A"); f.color = QColor(0, 0, 255); f.charset = 0; })},
        {"", true, start},
    };
    for (const auto &c : cases) {
        TextFont font = start;
        EXPECT_EQ(ApplyFontText(QString::fromUtf8(c.text), &font), c.ok) << c.text;
        EXPECT_EQ(font.name, c.expected.name) << c.text;
        EXPECT_EQ(font.size, c.expected.size) << c.text;
        EXPECT_EQ(font.bold, c.expected.bold) << c.text;
        EXPECT_EQ(font.italic, c.expected.italic) << c.text;
        EXPECT_EQ(font.underline, c.expected.underline) << c.text;
        EXPECT_EQ(font.strikeOut, c.expected.strikeOut) << c.text;
        EXPECT_EQ(font.pitch, c.expected.pitch) << c.text;
        EXPECT_EQ(font.color, c.expected.color) << c.text;
        EXPECT_EQ(font.charset, c.expected.charset) << c.text;
    }
}

TEST(FontText, RoundTripAndQtFont)
{
    TextFont font;
    font.name = QStringLiteral("Courier New");
    font.size = 14;
    font.italic = font.underline = true;
    font.pitch = FontPitch::Fixed;
    font.color = QColor(0x12, 0x34, 0x56);
    font.charset = 204;
    TextFont back;
    ASSERT_TRUE(ApplyFontText(FontToText(font), &back));
    EXPECT_EQ(back, font);

    const QFont qt = font.toQFont();
    EXPECT_EQ(qt.family(), QStringLiteral("Courier New"));
    EXPECT_EQ(qt.pointSize(), 14);
    EXPECT_FALSE(qt.bold());
    EXPECT_TRUE(qt.italic());
    EXPECT_TRUE(qt.underline());
    EXPECT_TRUE(qt.fixedPitch());
}

TEST(RectText, ParsesEdgesFromTheDefault)
{
    const EdgeRect def{1, 2, 3, 4};
    const struct { const char *text; EdgeRect expected; } cases[] = {
        {"{10, 20, 30, 40}", {10, 20, 30, 40}},
        {"[10,20,30,40]", {10, 20, 30, 40}},
        {"(10,20,30,40}", {10, 20, 30, 40}},
        {"10,20,30,40", {10, 20, 30, 40}},
        {"10,20", {10, 2, 3, 4}},
        {"10,20,30", {10, 20, 3, 4}},
        {"10", {1, 2, 3, 4}},
        {"10,x,30,40", {10, 2, 30, 40}},
        {"10,20,30,40,50", {10, 20, 30, 4}},
        {"-5,$10,0,-1", {-5, 16, 0, -1}},
        {"[]", {1, 2, 3, 4}},
        {"", {1, 2, 3, 4}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextToRect(QLatin1String(c.text), def), c.expected) << c.text;
    // Reading every part that is there: the last part before the text ends counts too.
    const struct { const char *text; EdgeRect expected; } everyPart[] = {
        {"[10,20]", {10, 20, 3, 4}}, {"10", {10, 2, 3, 4}}, {"10,20,30", {10, 20, 30, 4}}, {"[a,b]", {1, 2, 3, 4}},
        {"10,20,30,40,50", {10, 20, 30, 4}}, {"", {1, 2, 3, 4}},
    };
    for (const auto &c : everyPart)
        EXPECT_EQ(TextToRect(QLatin1String(c.text), def, RectTextParts::EveryPart), c.expected) << c.text;
    EXPECT_EQ(RectToText({0, 0, 400, 300}), QStringLiteral("[0,0,400,300]"));
    EXPECT_EQ(RectToText({-1, 2, -3, 4}), QStringLiteral("[-1,2,-3,4]"));
    EXPECT_EQ((EdgeRect{10, 20, 30, 60}).toQRect(), QRect(10, 20, 20, 40));
    EXPECT_EQ(EdgeRect::fromQRect(QRect(10, 20, 20, 40)), (EdgeRect{10, 20, 30, 60}));
}
