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

    bool operator==(const CamStreamSettings &) const = default;
};
