#include "MainForm.h"
#include "MJpegPlayer.h"
#include "PlayerScenes.h"
#include "PlayerTexts.h"
#include "Printers.h"
#include "SettingsManager.h"
#include "SingleRun.h"
#include "WaitFor.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The test is the first player (its window registered with the guard, as the program does); the
// real program, started a second time with a scene, hands it over and ends.
TEST(PlayerProcess, ASecondPlayerHandsItsFileToTheFirst)
{
    ASSERT_TRUE(playertest::EnsureCodec());
    QTemporaryDir dir;
    const QString dat = playertest::WriteScene(dir.filePath(QStringLiteral("scenes")), QStringLiteral("10-00-00 (000)"),
                                               {{1, 0}, {2, 40}, {3, 80}});
    TSingleRun guard(Text(PlayerText::InstanceName));
    ASSERT_FALSE(guard.ActivatePrevInstance(0));
    TSettingsManager settings(dir.filePath(QStringLiteral("player.ini")));
    MainFormOptions options;
    options.settings = &settings;
    options.singleRun = &guard;
    TfrmMainForm form(options);
    form.show();

    QProcess second;
    second.setWorkingDirectory(dir.filePath(QStringLiteral("scenes")));
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QStringLiteral(PLAYER_PROGRAM), {QStringLiteral("10-00-00 (000).dat")});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return form.windowTitle() == QStringLiteral("10-00-00 (000).dat"); }));
    EXPECT_EQ(form.Player()->DataFileName(), dat);
    EXPECT_EQ(form.Player()->NumFrames(), 3);
}

} // namespace
