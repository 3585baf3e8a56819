/*
 * Checks that LoadClip takes the whole JPEGs out of a plain file or a recorded scene and explains
 * itself when there are none, and that MakeSyntheticClip makes pictures that change. The LoadClip
 * tests work in temporary directories of their own.
 */
#include "archive/Scene.h"
#include "Clip.h"
#include "Printers.h"
#include "TestJpeg.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ClipTest, FileOfJpegsOneAfterAnother)
{
    QTemporaryDir dir;
    const QList<QByteArray> jpegs = {MakeTestJpeg(20, 10, 0), MakeTestJpeg(20, 10, 1), MakeTestJpeg(30, 10, 2)};
    QFile file(dir.filePath("clip.mjpeg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Junk lies before and between the pictures, and the first 100 bytes of a JPEG at the end
    // imitate a file cut off while it was written; none of these may show up in the clip.
    file.write("junk before" + jpegs[0] + jpegs[1] + "\r\n" + jpegs[2] + jpegs[0].left(100));
    file.close();
    QString error;
    EXPECT_EQ(LoadClip(file.fileName(), &error), jpegs);
    EXPECT_TRUE(error.isEmpty());
}

TEST(ClipTest, SceneGivesItsFramesWithTheirComments)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("07-00-00 (000).dat");
    {
        // The inner block ends the scene's life before LoadClip reads its file.
        TScene scene(data, dir.filePath("07-00-00 (000).idx"));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(scene.WriteFrame(MakeTestJpeg(16, 16, i), QDateTime(QDate(2024, 1, 2), QTime(7, 0, i))));
    }
    QString error;
    const QList<QByteArray> frames = LoadClip(data, &error);
    ASSERT_EQ(frames.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QByteArray original = MakeTestJpeg(16, 16, i);
        // A stored frame is not byte for byte what was written: after the start marker FF D8 comes
        // a comment segment, FF FE, and then the original from its byte 2 on.
        EXPECT_TRUE(frames[i].startsWith("\xFF\xD8\xFF\xFE")) << i;
        EXPECT_TRUE(frames[i].endsWith(original.mid(2))) << i;
    }
}

TEST(ClipTest, NothingUsableIsAnError)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_TRUE(LoadClip(dir.filePath("missing.mjpeg"), &error).isEmpty());
    EXPECT_TRUE(error.contains("cannot be read"));

    QFile file(dir.filePath("text.mjpeg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no pictures here");
    file.close();
    // Cleared so that the next check sees the second call's message alone.
    error.clear();
    EXPECT_TRUE(LoadClip(file.fileName(), &error).isEmpty());
    EXPECT_TRUE(error.contains("no whole JPEG"));
}

TEST(ClipTest, SyntheticClipHasTheSizeAndMoves)
{
    const QList<QByteArray> clip = MakeSyntheticClip(64, 48, 4);
    ASSERT_EQ(clip.size(), 4);
    QImage first, second;
    ASSERT_TRUE(first.loadFromData(clip[0], "JPG"));
    ASSERT_TRUE(second.loadFromData(clip[1], "JPG"));
    EXPECT_EQ(first.size(), QSize(64, 48));
    EXPECT_NE(first, second);
    EXPECT_TRUE(MakeSyntheticClip(0, 48, 4).isEmpty());
}

} // namespace
