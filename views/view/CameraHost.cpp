#include "view/HostedControlFactory.h"
#include "view/ViewItem.h"

#include "design/Alignment.h"
#include "ui/IPCam2.h"

#include <exception>

void RegisterCameraControl(HostedControlFactory &factory)
{
    factory.Register(QStringLiteral("Camera"), [](TViewItem &container, const QString &filePath) -> QWidget * {
        auto *camera = new TIPCam2(&container);
        QObject::connect(camera, &TIPCam2::OnDblClick, &container, [&container] { container.DblClick(); });
        bool loaded = true;
        try {
            camera->LoadFromFile(filePath);
        } catch (const std::exception &) {
            // A value the camera file reader refuses: the camera keeps what it read before it and stays
            // offline, and the other containers of the view still go live.
            loaded = false;
        }
        SetAlign(camera, TAlign::Client);
        camera->show();
        if (loaded)
            camera->Connect();
        return camera;
    });
}
