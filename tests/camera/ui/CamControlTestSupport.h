#pragma once

// A camera control on a fake stream thread, a fake clock and a temporary <exe dir>, with the hooks the
// pipeline, picture and input tests need to put it into a state.

#include "ui/IPCam2.h"
#include "WaitFor.h"

#include "Cp1251.h"
#include "FakeClock.h"
#include "image/CamImage.h"
#include "stream/CamCommand.h"
#include "TempExeDir.h"
#include "ui/FakeCamStream.h"

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace camtest {

class TestCam : public TIPCam2
{
public:
    using TIPCam2::TIPCam2;
    using TIPCam2::adoptScene;
    using TIPCam2::counters;
    using TIPCam2::DoError;
    using TIPCam2::DoTimer;
    using TIPCam2::MotionDetected;
    using TIPCam2::MotionNotDetected;
    using TIPCam2::setLastError;
    using TIPCam2::setMotion;
    using TIPCam2::setRecordingState;
    using TIPCam2::TitlesDisconnect;
    using TIPCam2::TitlesError;
    using TIPCam2::TitlesEvent;
    using TIPCam2::TitlesLogin;
};

// A picture of one colour.
inline std::unique_ptr<TCamImage> solidImage(int width, int height, const QColor &color)
{
    auto image = std::make_unique<TCamImage>();
    image->SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        uchar *row = image->RowTable()[y];
        for (int x = 0; x < width; ++x) {
            row[3 * x] = uchar(color.blue());
            row[3 * x + 1] = uchar(color.green());
            row[3 * x + 2] = uchar(color.red());
        }
    }
    return image;
}

// The colour of a pixel in picture coordinates (y = 0 at the top).
inline QColor pixelAt(const TCamImage &image, int x, int y)
{
    const uchar *p = image.RowTable()[image.Height() - 1 - y] + 3 * x;
    return QColor(p[2], p[1], p[0]);
}

class CamControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cam = std::make_unique<TestCam>(nullptr, clock, FakeCamStream::Factory(stream));
        cam->SetLogging(true);
        cam->SetCommandSink([this](const TCamCommandTarget &target) { commands.push_back(target); });
    }

    TCamStreamReceiver &thread() { return *stream->owner; }

    void connectWithFrame(const TCamImage *image = nullptr)
    {
        cam->Connect();
        ASSERT_NE(stream->owner, nullptr);
        deliverFrame(image);
        ASSERT_TRUE(cam->IsConnected());
    }

    // A frame of the given JPEG bytes (a tiny fixed JPEG by default), with the decoded picture when given.
    void deliverFrame(const TCamImage *image = nullptr, int width = 640, int height = 480, QByteArray bytes = {})
    {
        if (bytes.isEmpty())
            bytes = jpeg;
        lent = bytes;
        TCamFrame frame;
        frame.data = reinterpret_cast<const uchar *>(lent.constData());
        frame.size = int(lent.size());
        frame.width = width;
        frame.height = height;
        frame.image = image;
        thread().CamFrame(frame);
        // The frame's write is done and counted before the test looks.
        cam->SettleRecording();
    }

    // The texts of today's log lines, without their times.
    QStringList logTexts(const QString &camName = QStringLiteral("Camera")) const
    {
        QFile f(exeDir.filePath(QStringLiteral("Log/%1/%2.log").arg(camName, clock.now().date().toString(Qt::ISODate))));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList texts;
        for (const QString &line : fromCp1251(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            texts << line.section(QStringLiteral(" - "), 1);
        return texts;
    }

    void clearLog() const
    {
        QFile::remove(exeDir.filePath(QStringLiteral("Log/Camera/%1.log").arg(clock.now().date().toString(Qt::ISODate))));
    }

    QStringList commandTexts() const
    {
        QStringList texts;
        for (const TCamCommandTarget &t : commands)
            texts << t.commandText;
        return texts;
    }

    TempExeDir exeDir;
    FakeClock clock;
    std::shared_ptr<FakeCamStream::Log> stream = std::make_shared<FakeCamStream::Log>();
    std::unique_ptr<TestCam> cam;
    std::vector<TCamCommandTarget> commands;
    QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000ffd9");
    QByteArray lent;
};

} // namespace camtest
