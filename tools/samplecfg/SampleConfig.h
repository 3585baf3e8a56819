#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

// A sample installation for trying the station by hand, for its end-to-end tests and its benchmark: the
// cfg/ tree and orbsen.ini below an installation folder, written with the suite's own writers. Cameras
// are fake cameras on 127.0.0.1; one view lays their containers out in a grid; one screen shows that view
// when the station starts.
struct SampleConfig
{
    // The installation folder (<exe dir> of the station that runs the sample).
    QString folder;
    // One camera per port, "Камера 1" to "Камера N".
    QList<quint16> ports;
    // Containers per row; 0: as square a grid as the count allows.
    int columns = 0;
    QSize containerSize{640, 480};
    // The screen covers the primary monitor; otherwise it is a window of the view's size at (40, 40).
    bool fullScreen = false;
    // The cameras record every frame into <folder>/storage; otherwise they only show their pictures.
    bool recording = false;
    // The cameras' motion detectors run (recording, when on, still takes every frame).
    bool motionDetection = false;
};

// Bounds of what a sample may ask for.
constexpr int kMaxSampleCameras = 256;
constexpr int kMinContainerSide = 16;
constexpr int kMaxContainerSide = 4096;

// Names the sample gives its files.
QString SampleCameraName(int index);  // index from 0: "Камера 1"
QString SampleViewName();             // "Образец"
QString SampleScreenName();           // "Образец"

// The containers' rectangles in the view, camera by camera.
QList<QRect> SampleGrid(const SampleConfig &config);

// Writes cfg/IPCams/<camera>.cam for each port, cfg/Views/<view>.vw, cfg/Screens/<screen>.sc and an
// orbsen.ini without StartWatchdog, replacing files of the same names; the camera files are always
// written anew (a fake camera takes another port at every start). False, with the reason, when the
// settings are out of bounds or a file cannot be written.
bool WriteSampleConfig(const SampleConfig &config, QString *error);
