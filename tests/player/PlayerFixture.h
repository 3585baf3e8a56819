#pragma once

#include "FakeClock.h"
#include "MJpegPlayer.h"
#include "PlayerScenes.h"
#include "WaitFor.h"

#include "image/CamImage.h"

#include <QMutex>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// A player control on a fake clock: every pause of its playback thread advances the clock at once and
// is logged as "pN"; every shown frame is logged as "position:picture number".
class PlayerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(playertest::EnsureCodec()) << "libturbojpeg.so.0 must be installed";
        makePlayer();
    }

    void makePlayer()
    {
        player = std::make_unique<TMJpegPlayer>();
        player->show();
        // Titles in the top half, so the picture number is read below them.
        player->SetTitlesRect({0, 0, playertest::kPictureWidth, playertest::kPictureHeight / 2});
        TPlayThread::Options options;
        options.clock = &clock;
        options.sleepHook = [this](int ms) {
            log(QStringLiteral("p%1").arg(ms));
            clock.advanceMs(ms);
        };
        player->SetPlayOptions(options);
        QObject::connect(player.get(), &TMJpegPlayer::OnNewFrame, [this](TMJpegPlayer *sender, const uchar *, int) {
            log(QStringLiteral("%1:%2").arg(sender->Position()).arg(playertest::PictureNumber(*sender->Bitmap())));
            if (++m_framesShown == stopAfterFrames)
                sender->Stop();
        });
    }

    void log(const QString &entry)
    {
        QMutexLocker lock(&m_mutex);
        m_log << entry;
    }
    QString takeLog()
    {
        QMutexLocker lock(&m_mutex);
        const QString text = m_log.join(QLatin1Char(' '));
        m_log.clear();
        m_framesShown = 0;
        return text;
    }

    // Plays from the position at the speed until the playback ends (or stopAfterFrames frames were
    // shown) and returns the log of the run.
    QString play(int from, double speed, bool repeat, int framesAtMost = 0)
    {
        player->SetPosition(from);
        player->SetStep(speed);
        player->SetRepeatAfterPlay(repeat);
        takeLog();
        stopAfterFrames = framesAtMost;
        player->Play();
        const bool ended = waitFor([&] { return !player->IsPlaying(); });
        stopAfterFrames = 0;
        return ended ? takeLog() : QStringLiteral("still playing: ") + takeLog();
    }

    // Picture numbers the still path shows for frames 1..count ("x": the frame could not be read).
    QString stills(int count)
    {
        QStringList shown;
        for (int n = 1; n <= count; ++n)
            shown << (player->ReadFrame(n) ? QString::number(playertest::PictureNumber(*player->Bitmap())) : QStringLiteral("x"));
        takeLog();
        return shown.join(QLatin1Char(' '));
    }

    QString scenePath(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    FakeClock clock;
    std::unique_ptr<TMJpegPlayer> player;
    int stopAfterFrames = 0;

private:
    QMutex m_mutex;
    QStringList m_log;
    int m_framesShown = 0;
};
