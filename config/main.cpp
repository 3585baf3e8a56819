// The configurator: edits the configuration tree under <exe dir>/cfg/ and the station's settings.
#include "ApplicationLook.h"
#include "app/ConfigMain.h"
#include "image/JpegCodec.h"
#include "WinVersion.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char **argv)
{
    InitWindowsVersion();
    QApplication app(argc, argv);
    ApplicationLook::Init();
    QLocale::setDefault(QLocale::system());
    // Camera-model photos are JPEGs; without the codec they stay empty.
    InitJpegCodec();
    const int code = ConfigStartup::Run(WindowsVersion());
    ShutdownJpegCodec();
    return code;
}
