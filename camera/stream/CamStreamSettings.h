#pragma once

#include <QString>

// Everything a camera's stream thread is given: where the camera is and how to ask it, and how frames
// are paced, checked and decoded. The camera control fills it from its settings; the stream reader keeps
// its own copy under its lock and reads each field when it needs it.
struct CamStreamSettings
{
    QString host;
    int port = 0;
    QString path;
    bool basicAuthorization = false;
    QString userName;
    QString password;
    bool useProxy = false;
    QString proxyHost;
    int proxyPort = 0;
    bool proxyBasicAuthorization = false;
    QString proxyUserName;
    QString proxyPassword;
    QString httpVersion;
    int framePause = 0;
    bool dropFrames = false;
    int responseType = 0;
    bool decode = false;
    bool scale = false;
    int width = 320;
    int height = 240;
    // The motion detector's grid, 0 x 0 without a detector: the reader measures the cells of every
    // picture it decodes for it (TMotionCells), so that the owner's thread only compares them.
    int analysisColumns = 0;
    int analysisRows = 0;
    // Nothing shows the pictures: only the detector looks at them. The reader then decodes them at
    // TMotionCells::AnalysisSize, where the detector decides as on the whole picture.
    bool analysisOnly = false;

    bool operator==(const CamStreamSettings &) const = default;
};
