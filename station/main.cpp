/*
 * Prepares process-wide state before creating the application, then runs the station.
 */
#include "ApplicationLook.h"
#include "StationMain.h"

#include <QApplication>

int main(int argc, char **argv)
{
    InitStationUnits();
    QApplication app(argc, argv);
    ApplicationLook::Init();
    return StationMain();
}
