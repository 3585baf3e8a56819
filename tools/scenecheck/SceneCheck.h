#pragma once

#include "image/JpegCodec.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Reads recorded scenes back and tells whether they are whole: both files open, the index is a whole
// number of 16-byte records, every record points inside the data file after the one before it, and every
// indexed frame carries its frame comment, is exactly one complete JPEG (no byte after its own end
// marker) and decodes. Used after soak runs and by hand on a record folder; it only reads, so it may run
// while cameras record (a scene being written may then show a frame whose index record has not landed
// yet, counted as tail bytes, not a problem).

struct SceneCheckOptions
{
    // Decode every frame (needs InitJpegCodec); without it only the structure is checked.
    bool decode = true;
    // A frame longer than this is a problem rather than something to read into memory.
    qint64 maxFrameBytes = 64LL * 1024 * 1024;
    // Problems listed per scene before the check gives up on it.
    int maxProblems = 8;
    // A further check of every indexed frame that is one whole picture, given its scene's data file and
    // its bytes as stored (frame comment included): a problem text, or empty when the frame passes.
    std::function<QString(const QString &dataFileName, const QByteArray &frame)> checkFrame;
    // Scenes checked at once by CheckSceneTree, each on a thread of its own (checkFrame must then take
    // calls from several threads); 1 checks them one after another.
    int threads = 1;
};

struct SceneCheckResult
{
    QString dataFileName;
    QString indexFileName;
    qint64 dataBytes = 0;
    qint64 indexedFrames = 0;
    qint64 decodedFrames = 0;
    // Bytes after the last indexed frame's end marker that begin another frame: a frame written whose
    // record did not follow.
    qint64 tailBytes = 0;
    QStringList problems;

    bool IsWhole() const { return problems.isEmpty(); }
};

SceneCheckResult CheckScene(const QString &dataFileName, const QString &indexFileName,
                            const SceneCheckOptions &options = {});

// Every .dat file below the folder, with the .idx of the same name beside it, in path order.
QList<SceneCheckResult> CheckSceneTree(const QString &folder, const SceneCheckOptions &options = {});
