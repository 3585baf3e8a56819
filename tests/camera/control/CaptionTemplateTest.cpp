/*
 * Pins the text that ExpandTemplate and CaptionLine produce for a camera caption. One set of
 * sample values feeds the template tests: each starts from values(), changes the fields it cares
 * about and compares the whole resulting string. The template cases cover plain substitution, the
 * order in which tokens are replaced and the masking of the password. CaptionLine takes no
 * template, just switches for the name, the time and the frame rate, so its table checks how the
 * separators fall when parts are left out.
 */
#include "control/CaptionTemplate.h"
#include "Printers.h"

#include "util/FilesUtils.h"

#include <gtest/gtest.h>

namespace {

// The 250 milliseconds are there to be dropped: the expected texts end at the whole second,
// 10:00:05.
const QDateTime kNow(QDate(2024, 3, 11), QTime(10, 0, 5, 250));

CaptionValues values()
{
    CaptionValues v;
    v.host = QStringLiteral("10.0.0.5");
    v.port = 80;
    v.fps = 12.5;
    v.now = kNow;
    v.frameWidth = 640;
    v.frameHeight = 480;
    v.analysisTimeUs = 1234;
    // Seven seconds before kNow, so a mix-up of {LASTMOTIONTIME} and {TIME} would show as 09:59:58
    // against 10:00:05.
    v.lastMotionTime = QDateTime(QDate(2024, 3, 11), QTime(9, 59, 58));
    v.userName = QStringLiteral("admin");
    v.path = QStringLiteral("/video.cgi");
    v.lastFrameSize = 1536;
    v.multipart = true;
    v.framesCount = 42;
    v.trafCount = 3 * 1024 * 1024;
    v.lastErrorText = QStringLiteral("Таймаут в приеме данных");
    return v;
}

TEST(ExpandTemplate, EveryToken)
{
    // Token names are case-sensitive and unknown ones stay in the text, braces included. The rate
    // 12.5 comes out with a decimal comma. Byte sizes are compared through FormatByteSize, so this
    // table does not fix their wording.
    const struct {
        const char *text;
        QString expected;
    } cases[] = {
        {"{HOST}:{PORT} {MODE}", QStringLiteral("10.0.0.5:80 MJPEG")},
        {"{FPS}", QStringLiteral("12,5")},
        {"{DATE} {TIME}", QStringLiteral("11.03.2024 10:00:05")},
        {"{NOW}", QStringLiteral("11.03.2024 10:00:05")},
        {"{FRAMESIZE}", QStringLiteral("640x480")},
        {"{MOTIONTIME}", QStringLiteral("1234 µS")},
        {"{LASTMOTIONTIME}", QStringLiteral("09:59:58")},
        {"{USERNAME}@{PATH}", QStringLiteral("admin@/video.cgi")},
        {"{PASSWORD}", QStringLiteral("********")},
        {"{FRAMELEN}", FormatByteSize(1536)},
        {"{FRAMESCOUNT} {TRAF}", QStringLiteral("42 ") + FormatByteSize(3 * 1024 * 1024)},
        {"[{LASTERR}]", QStringLiteral("[Таймаут в приеме данных]")},
        {"{HOST}{HOST} {host} {UNKNOWN}", QStringLiteral("10.0.0.510.0.0.5 {host} {UNKNOWN}")},
        {"", QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExpandTemplate(QString::fromUtf8(c.text), values()), c.expected) << c.text;
}

TEST(ExpandTemplate, SingleJpegModeAndNoError)
{
    // The brackets make an empty {LASTERR} visible: the token must vanish, not stay as text.
    CaptionValues v = values();
    v.multipart = false;
    v.lastErrorText.clear();
    EXPECT_EQ(ExpandTemplate(QStringLiteral("{MODE}[{LASTERR}]"), v), QStringLiteral("JPEG[]"));
}

TEST(ExpandTemplate, LaterTokensSeeWhatEarlierOnesInserted)
{
    CaptionValues v = values();
    v.host = QStringLiteral("{PORT}");
    v.path = QStringLiteral("{HOST}");
    // {HOST} goes first, so the port appears; {PATH} comes after {HOST}, so its token stays.
    EXPECT_EQ(ExpandTemplate(QStringLiteral("{HOST} {PATH}"), v), QStringLiteral("80 {HOST}"));
}

TEST(ExpandTemplate, PasswordNeverShown)
{
    CaptionValues v = values();
    // Even a user name that spells the token gives the mask.
    v.userName = QStringLiteral("{PASSWORD}");
    EXPECT_EQ(ExpandTemplate(QStringLiteral("{USERNAME} {PASSWORD}"), v), QStringLiteral("******** ********"));
}

TEST(CaptionLine, PartsAsSwitchedOn)
{
    // The name and the time each bring a trailing space, and the rate brings one on both sides.
    // With all three on, that gives the two spaces before "(12,5 fps)". With everything off the
    // line is empty.
    const struct {
        CaptionParts parts;
        QString expected;
    } cases[] = {
        {{true, QStringLiteral("Вход"), true, QStringLiteral("c"), true},
         QStringLiteral("Вход 11.03.2024 10:00:05  (12,5 fps) ")},
        {{true, QStringLiteral("Вход"), false, QStringLiteral("c"), false}, QStringLiteral("Вход ")},
        {{false, QStringLiteral("Вход"), true, QStringLiteral("hh:nn"), false}, QStringLiteral("10:00 ")},
        {{false, QString(), false, QStringLiteral("c"), true}, QStringLiteral(" (12,5 fps) ")},
        {{false, QString(), false, QStringLiteral("c"), false}, QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CaptionLine(c.parts, 12.5, kNow), c.expected);
}

} // namespace
