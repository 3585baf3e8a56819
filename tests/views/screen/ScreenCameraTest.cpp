// End to end with a real camera control: a generated tree holds a camera file of the fake camera, two
// view files (the first hosting the camera) and a screen file listing both. The screen shows the
// camera's picture, switches on Enter, keeps the camera running while hidden, and saves its file back
// byte for byte.
#include "ScreenTestSupport.h"

#include "CameraRig.h"
#include "FakeCamera.h"
#include "image/JpegCodec.h"
#include "NearColor.h"
#include "TestJpeg.h"
#include "ui/IPCam2.h"
#include "view/ViewItem.h"
#include "WaitFor.h"

#include <QTest>

namespace {

const QColor kPicture(200, 60, 40);

} // namespace

TEST_F(ScreenTest, AScreenFromItsFilesShowsTheCameraSwitchesAndSavesTheSameBytes)
{
    InitJpegCodec();
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    camera.setScript(FakeCamera::repeatingStream(MakeSolidJpeg(160, 120, kPicture), 20));

    const QString camFile =
        CameraRig::WriteCamFile(CameraRig::PictureOnly(exeDir.filePath(QStringLiteral("cfg/IPCams"))), QStringLiteral("Ворота"), camera.port());
    ASSERT_FALSE(camFile.isEmpty());
    exeDir.write(QStringLiteral("cfg/Views/Ворота.vw"),
                 toCp1251(QStringLiteral("[general]\r\nwidth=640\r\nheight=480\r\nBitmapPath=\r\n[1]\r\nItemName=%1\r\n"
                                         "ItemType=Camera\r\nleft=0\r\ntop=0\r\nwidth=320\r\nheight=240\r\n")
                              .arg(camFile)));
    WriteView(QStringLiteral("cfg/Views/Пусто.vw"), 640, 480);
    const QString screenText = QStringLiteral(
        "[General]\r\nScreenName=Пост\r\n"
        "[Position]\r\nMonitorNumber=0\r\nFullScreen=0\r\nWidthScreen=700\r\nHeightScreen=520\r\nLeftScreen=40\r\n"
        "TopScreen=30\r\nShowOnStartUp=1\r\nFixedSize=1\r\nAlwaysOnTop=0\r\n"
        "[ViewTimer]\r\nTimerEnable=0\r\nTimerInterval=20000\r\n"
        "[Properties]\r\nEnableZoom=1\r\nEnterSwitchViews=1\r\nSpaceEnableAutoSwitchViews=1\r\n"
        "[Key]\r\nKey=116\r\nShift=0\r\nCtrl=1\r\nAlt=0\r\n"
        "[Views]\r\n0=Ворота\r\n1=Пусто\r\n");
    const QString screenFile = WriteScreen(QStringLiteral("Пост.sc"), screenText);

    auto screen = MakeScreen();
    ASSERT_TRUE(screen->LoadFromFile(screenFile));
    screen->SetActive(true);
    screen->show();
    screen->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.get()));
    EXPECT_EQ(screen->geometry(), QRect(40, 30, 700, 520));
    ASSERT_EQ(screen->ViewControls().size(), 2);

    TView *first = screen->ViewControls().at(0);
    ASSERT_EQ(first->Items().size(), 1);
    auto *cam = qobject_cast<TIPCam2 *>(first->Items().at(0)->HostedControl());
    ASSERT_NE(cam, nullptr);
    QImage picture;
    ASSERT_TRUE(waitFor([&] {
        picture = screen->grab().toImage();
        return cam->IsConnected() && NearColor(picture.pixelColor(160, 120), kPicture);
    })) << "the first view never showed the camera's picture";
    EXPECT_EQ(picture.pixelColor(500, 400), QColor(Qt::black)) << "the live view around it is black";

    QTest::keyClick(screen->windowHandle(), Qt::Key_Return);
    EXPECT_EQ(ShownView(*screen), 1);
    picture = screen->grab().toImage();
    EXPECT_EQ(picture.pixelColor(160, 120), QColor(Qt::black)) << "the second view holds nothing";

    // Closed, the screen is hidden and its camera goes on taking frames.
    EXPECT_FALSE(screen->close());
    EXPECT_FALSE(screen->isVisible());
    const qint64 traffic = cam->TrafCount();
    EXPECT_TRUE(waitFor([&] { return cam->TrafCount() > traffic + 10000; }));
    EXPECT_TRUE(cam->IsConnected());

    const QString saved = exeDir.filePath(QStringLiteral("copy/Пост.sc"));
    ASSERT_TRUE(screen->SaveToFile(saved));
    EXPECT_EQ(Read(saved), toCp1251(screenText));

    screen.reset();
    EXPECT_TRUE(camera.waitForFinishedConnections(camera.connectionCount(), 20000)) << "the camera stops with the screen";
}
