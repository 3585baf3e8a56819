/*
 * Checks the counters of one camera and the log line written when a recorded scene is deleted. The
 * first test fills a CamCounters, calls ResetConnection and looks at which half of each pair was
 * cleared. The second runs SceneDeletedLogText over reason codes, known and unknown.
 */
#include "archive/SceneDeletedText.h"
#include "control/CamCounters.h"
#include "Printers.h"

#include <gtest/gtest.h>

TEST(CamCounters, StartAndConnectionReset)
{
    const QDateTime now(QDate(2024, 3, 11), QTime(10, 0));
    CamCounters c = CamCounters::StartingAt(now);
    // The first connection is already counted at creation, and ResetConnection leaves the number
    // alone, so raising it is up to the caller.
    EXPECT_EQ(c.ReconnectCount, 1);
    EXPECT_EQ(c.StartTime, now);
    EXPECT_EQ(c.LastConnectionTime, now);
    EXPECT_EQ(c.FpsWindowStart, now);
    EXPECT_EQ(c.OriginalImageWidth, 320);
    EXPECT_EQ(c.OriginalImageHeight, 240);

    // Both halves of a pair get the same non-zero value, so that after the reset any difference
    // comes from ResetConnection alone.
    c.TrafCount = c.ConnectionTrafCount = 100;
    c.GlobalTime = c.ConnectionTime = 5;
    c.FramesCount = c.ConnectionFrameCount = 7;
    c.DropFramesCount = c.ConnectionDropFramesCount = 2;
    c.RecordFramesCount = c.RecordConnectionFramesCount = 3;
    // Speed and Fps have no total beside them: they describe the current connection and go back to
    // 0.
    c.ConnectionSpeed = 50;
    c.Fps = 12.5;
    c.CountBadFrame();
    c.CountBadFrame();
    EXPECT_EQ(c.BadFramesCount, 2);
    EXPECT_EQ(c.ConnectionBadFramesCount, 2);

    c.ResetConnection();
    // The connection's counts start again; the counts since creation stay.
    EXPECT_EQ(c.ConnectionTrafCount, 0);
    EXPECT_EQ(c.ConnectionTime, 0);
    EXPECT_EQ(c.ConnectionFrameCount, 0);
    EXPECT_EQ(c.ConnectionDropFramesCount, 0);
    EXPECT_EQ(c.ConnectionBadFramesCount, 0);
    EXPECT_EQ(c.RecordConnectionFramesCount, 0);
    EXPECT_EQ(c.ConnectionSpeed, 0);
    EXPECT_EQ(c.Fps, 0);
    EXPECT_EQ(c.TrafCount, 100);
    EXPECT_EQ(c.GlobalTime, 5);
    EXPECT_EQ(c.FramesCount, 7);
    EXPECT_EQ(c.DropFramesCount, 2);
    EXPECT_EQ(c.BadFramesCount, 2);
    EXPECT_EQ(c.RecordFramesCount, 3);
    EXPECT_EQ(c.ReconnectCount, 1);
}

TEST(SceneDeletedText, ReasonAndSuccess)
{
    const QString file = QStringLiteral("/srv/video/Door/2024-03-11/10-00-00 (000).dat");
    // An unknown reason, such as 7 or -1, still gives a full sentence, with nothing after the last
    // colon.
    const struct { int reason; bool success; const char *text; } cases[] = {
        {1, false, " не удалена. Причина удаления: На диске не осталось свободного места."},
        {1, true, " удалена. Причина удаления: На диске не осталось свободного места."},
        {0, true, " удалена. Причина удаления: Лимит использованного дискового пространства исчерпан."},
        {2, true, " удалена. Причина удаления: Файл устарел."},
        {7, true, " удалена. Причина удаления: "},
        {-1, false, " не удалена. Причина удаления: "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SceneDeletedLogText(file, c.reason, c.success), QStringLiteral("Сцена ") + file + QString::fromUtf8(c.text)) << c.reason;
}
