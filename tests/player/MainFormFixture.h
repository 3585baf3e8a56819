#pragma once

#include "FakeFileDialog.h"
#include "FakeMessageBox.h"
#include "MainForm.h"
#include "MJpegPlayer.h"
#include "PlayerScenes.h"
#include "SettingsManager.h"
#include "WaitFor.h"

#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A main window offscreen with its own settings file; message boxes and file dialogs are answered by
// the test.
class MainFormFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(playertest::EnsureCodec()) << "libturbojpeg.so.0 must be installed";
        settings = std::make_unique<TSettingsManager>(dir.filePath(QStringLiteral("settings/player.ini")));
        options.settings = settings.get();
    }

    void makeForm()
    {
        form = std::make_unique<TfrmMainForm>(options);
        form->show();
    }

    // A recorded scene of `frames` numbered pictures, 40 ms apart.
    QString scene(const QString &name, int frames)
    {
        std::vector<playertest::RecordedFrame> recorded;
        for (int i = 0; i < frames; ++i)
            recorded.emplace_back(i % 200 + 1, i * 40);
        return playertest::WriteScene(dir.filePath(QStringLiteral("scenes")), name, recorded);
    }

    QString text(const char *name) const { return form->findChild<QLabel *>(QLatin1String(name))->text(); }

    QTemporaryDir dir;
    std::unique_ptr<TSettingsManager> settings;
    MainFormOptions options;
    std::unique_ptr<TfrmMainForm> form;
    FakeMessageBox boxes;
    FakeFileDialog files;
};
