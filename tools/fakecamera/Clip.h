#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Frames for a fake camera to play.

// A recorded clip: a scene (.dat with the .idx beside it) or a file of JPEGs one after another, as
// ffmpeg's mjpeg muxer writes them. Empty, with the reason, when no frame can be had from the file.
QList<QByteArray> LoadClip(const QString &fileName, QString *error);

// A made-up clip of moving, textured pictures that compress and decode roughly like a camera's: a
// smooth gradient alone would decode far faster than real footage.
QList<QByteArray> MakeSyntheticClip(int width, int height, int frameCount, int quality = 80);
