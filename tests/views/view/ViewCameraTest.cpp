// End to end with the standard hosted controls: a view file with a camera container bound to a fake
// camera on 127.0.0.1, made live, zoomed and back, deactivated and saved; a guard post that logs in.
#include "view/View.h"

#include "button/NetButton.h"
#include "CameraRig.h"
#include "Cp1251.h"
#include "dorvant/GuardPostSupport.h"
#include "dorvant/ProtectionPostControl.h"
#include "FakeCamera.h"
#include "FakeVktpServer.h"
#include "image/JpegCodec.h"
#include "NearColor.h"
#include "TempExeDir.h"
#include "TestJpeg.h"
#include "ui/IPCam2.h"
#include "view/ViewItem.h"
#include "view/ViewTestSupport.h"
#include "WaitFor.h"

#include <QDir>
#include <QFile>

namespace {

// Puts a view live with its hosted controls against fake servers on this machine and checks what
// the containers host, show and release. A server must be started before its port goes into the
// .cam or .id file, and the file must be written and bound to a container before SetActive(true),
// after which HostedControl gives the control to test. SetActive(false) destroys the hosted
// controls, so raw pointers to them must not be used past it.
const QColor kPicture(40, 180, 90);

} // namespace

TEST(ViewCamera, ACameraContainerShowsTheCameraZoomsAndStops)
{
    InitJpegCodec();
    TempExeDir exeDir;
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    camera.setScript(FakeCamera::repeatingStream(MakeSolidJpeg(160, 120, kPicture), 20));

    const QString camFile =
        CameraRig::WriteCamFile(CameraRig::PictureOnly(exeDir.filePath(QStringLiteral("cfg/IPCams"))), QStringLiteral("Вход"), camera.port());
    ASSERT_FALSE(camFile.isEmpty());

    // In the writer's own form, so that saving gives the same bytes back.
    const QByteArray viewText = toCp1251(QStringLiteral("[general]\r\nwidth=640\r\nheight=480\r\nBitmapPath=\r\n"
                                               "[1]\r\nItemName=%1\r\nItemType=Camera\r\nleft=40\r\ntop=30\r\nwidth=320\r\nheight=240\r\n"
                                               "[2]\r\nItemName=\r\nItemType=Camera\r\nleft=400\r\ntop=300\r\nwidth=200\r\nheight=150\r\n")
                                    .arg(camFile));
    const QString viewFile = exeDir.write(QStringLiteral("cfg/Views/Холл.vw"), viewText);

    auto host = MakeActiveHost(QSize(700, 520));
    auto *view = new TView(host.get());
    ASSERT_TRUE(view->LoadFromFile(viewFile));
    ASSERT_EQ(view->Items().size(), 2);
    TViewItem *container = view->Items().at(0);
    TViewItem *other = view->Items().at(1);
    view->SetActive(true);

    auto *cam = qobject_cast<TIPCam2 *>(container->HostedControl());
    ASSERT_NE(cam, nullptr);
    // Becomes null when the control is destroyed, so the check after leaving live mode need not
    // touch a dead pointer.
    QPointer<TIPCam2> camGuard(cam);
    EXPECT_EQ(cam->geometry(), container->rect()) << "client-aligned in its container";
    // Its type is Camera too, but with an empty ItemName there is nothing to host.
    EXPECT_EQ(other->HostedControl(), nullptr);

    // The camera's picture inside the container's rectangle, black live view around it.
    QImage image;
    // The picture arrives asynchronously, so the view is grabbed again until it does, and image
    // keeps the last grab for the checks below. The container spans x 40 to 359 and y 30 to 269,
    // so both points lie inside it, while (20, 20) and (380, 150) are outside. JPEG is lossy,
    // hence NearColor.
    ASSERT_TRUE(waitFor([&] {
        image = Grab(view);
        return cam->IsConnected() && NearColor(image.pixelColor(150, 100), kPicture) && NearColor(image.pixelColor(250, 200), kPicture);
    })) << "never showed the camera's picture";
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(380, 150), QColor(Qt::black));
    EXPECT_FALSE(NearColor(image.pixelColor(500, 375), kPicture)) << "the other container shows no camera";
    EXPECT_TRUE(camera.requests().value(0).startsWith("GET /video HTTP/1.0\r\n"));

    // A double click on the camera zooms its container to the whole view.
    QTest::mouseDClick(cam, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(container->geometry(), view->rect());
    EXPECT_EQ(cam->geometry(), view->rect());
    EXPECT_FALSE(other->isVisible());
    // The point (500, 300) lies outside the container's normal rectangle, so finding the picture
    // there shows that the zoom reached the screen.
    ASSERT_TRUE(waitFor([&] {
        image = Grab(view);
        return NearColor(image.pixelColor(150, 240), kPicture) && NearColor(image.pixelColor(500, 300), kPicture);
    })) << "the zoomed camera does not fill the view";

    // A second one restores it.
    QTest::mouseDClick(cam, Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(container->geometry(), QRect(40, 30, 320, 240));
    EXPECT_TRUE(other->isVisible());

    // Leaving live mode frees the camera, whose stream thread closes its connection.
    view->SetActive(false);
    // No event loop runs in between, so the control must be destroyed within SetActive itself and
    // not by a deferred delete.
    EXPECT_TRUE(camGuard.isNull());
    EXPECT_TRUE(camera.waitForFinishedConnections(camera.connectionCount(), 20000));

    const QString saved = exeDir.filePath(QStringLiteral("cfg/Views/saved.vw"));
    ASSERT_TRUE(view->SaveToFile(saved));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Equal bytes also show that zooming and restoring left no trace in the saved bounds.
    EXPECT_EQ(file.readAll(), viewText);
}

TEST(ViewCamera, ACameraFileTheReaderRefusesLeavesThatCameraOfflineAndTheViewLive)
{
    InitJpegCodec();
    TempExeDir exeDir;
    FakeCamera camera;
    ASSERT_TRUE(camera.start());
    CameraRig::Settings settings;
    settings.folder = exeDir.filePath(QStringLiteral("cfg/IPCams"));
    ASSERT_TRUE(QDir().mkpath(settings.folder));
    settings.recording = false;
    const QString good = CameraRig::WriteCamFile(settings, QStringLiteral("good"), camera.port());
    // The value lots is no number, and that one bad setting is enough to keep the camera from
    // connecting.
    const QString broken = exeDir.write(QStringLiteral("cfg/IPCams/broken.cam"),
                                        "[Connection]\r\nHost=127.0.0.1\r\n[Recording]\r\nMinDiskFreeSpace=lots\r\n");

    auto host = MakeActiveHost(QSize(700, 520));
    auto *view = new TView(host.get());
    // The broken camera goes in first, so that an error that stopped activation would leave the
    // second container without its control.
    TViewItem *first = view->AddItem();
    first->SetItemName(broken);
    TViewItem *second = view->AddItem();
    second->SetBounds(QRect(320, 0, 320, 240));
    second->SetItemName(good);
    view->SetActive(true);

    auto *offline = qobject_cast<TIPCam2 *>(first->HostedControl());
    ASSERT_NE(offline, nullptr) << "the camera is hosted";
    EXPECT_FALSE(offline->IsConnecting()) << "but not connected with half its settings";
    EXPECT_EQ(offline->geometry(), first->rect());
    auto *live = qobject_cast<TIPCam2 *>(second->HostedControl());
    ASSERT_NE(live, nullptr);
    // Checked without waiting: connecting has to start within SetActive, whether or not a picture
    // has arrived.
    EXPECT_TRUE(live->IsConnecting()) << "the containers after it still go live";
    view->SetActive(false);
}

TEST(ViewCamera, TheStandardFactoryHostsAButtonAndAGuardPostThatLogsIn)
{
    TempExeDir exeDir;
    FakeVktpServer server;
    ASSERT_TRUE(server.listen());
    const QString idFile = exeDir.write(QStringLiteral("cfg/Dorvant/Проходная.id"),
                                        IdFileText(QString::number(server.port()), QStringLiteral("1"), QStringLiteral("2")));
    // An empty file is enough here, since the test checks hosting and does not press the button.
    const QString btnFile = exeDir.write(QStringLiteral("cfg/CommandButtons/Открыть.btn"), QByteArray());
    auto host = MakeActiveHost(QSize(700, 520));
    auto *view = new TView(host.get());
    TViewItem *post = view->AddItem();
    post->SetBounds(QRect(10, 10, 500, 400));
    post->SetItemName(idFile);
    // A new container starts out as Camera, so the type has to be set along with the file name.
    post->SetItemType(QStringLiteral("DorvantClient"));
    TViewItem *button = view->AddItem();
    button->SetBounds(QRect(520, 10, 150, 100));
    button->SetItemName(btnFile);
    button->SetItemType(QStringLiteral("Button"));
    view->SetActive(true);

    auto *panel = qobject_cast<TProtectionPostControl *>(post->HostedControl());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->geometry(), post->rect()) << "client-aligned";
    auto *pushButton = qobject_cast<THTTPButton *>(button->HostedControl());
    ASSERT_NE(pushButton, nullptr);
    EXPECT_EQ(pushButton->pos(), QPoint(0, 0));
    // The login runs over the network after activation, so it has to be waited for.
    ASSERT_TRUE(waitFor([&] { return panel->Post().LoggedIn(); }));

    QPointer<TProtectionPostControl> panelGuard(panel);
    QPointer<THTTPButton> buttonGuard(pushButton);
    // Deactivating while logged in must destroy both controls at once; the guards are read with no
    // event loop in between.
    view->SetActive(false);
    EXPECT_TRUE(panelGuard.isNull());
    EXPECT_TRUE(buttonGuard.isNull());
}
