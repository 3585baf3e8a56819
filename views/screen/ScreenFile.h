#pragma once

#include "IniDocument.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The screen file (.sc): an INI file with the sections General, Position, ViewTimer, Properties, Key
// and Views. Booleans are written 1 or 0 and read as true only for 1.
namespace ScreenFile {

// Bounds on what a file may ask for; a screen file is a few hundred bytes.
constexpr qint64 kMaxFileBytes = kMaxIniFileBytes;
constexpr int kMaxViews = 1000;

// The switch period's range; a value outside it becomes the default.
constexpr int kMinTimerIntervalMs = 10000;
constexpr int kMaxTimerIntervalMs = 600000;
constexpr int kDefaultTimerIntervalMs = 10000;
int BoundedTimerInterval(int ms);

// The values of a file. The defaults are those the reader takes for a missing key.
struct Content
{
    QString screenName;
    int monitorNumber = 0;
    bool fullScreen = true;
    int widthScreen = 640;
    int heightScreen = 480;
    int leftScreen = 0;
    int topScreen = 0;
    bool showOnStartUp = false;
    bool fixedSize = true;
    bool alwaysOnTop = true;
    bool timerEnable = false;
    int timerInterval = kDefaultTimerIntervalMs;
    bool enableZoom = true;
    bool enterSwitchViews = true;
    bool spaceEnableAutoSwitchViews = true;
    int key = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    // The view names in showing order.
    QStringList views;
};

// Reads a screen file: false when the path names no regular file, the file is larger than kMaxFileBytes
// or cannot be read. A value that is no number takes the default; TimerInterval goes through
// BoundedTimerInterval; the other numbers (MonitorNumber, Key) are taken as they stand, for the screen's
// rules to judge; the views come in the order of their keys in the file, at most kMaxViews.
bool Read(const QString &path, Content *content);

// The file's bytes: every key in the order of the sections above, the views as keys 0, 1, ...
QByteArray Bytes(const Content &content);

// Writes the bytes as one step, creating missing folders first. False when a folder cannot be made or
// the write fails; the old file is then left as it was.
bool Write(const QString &path, const Content &content);

// The view file that a screen's view name stands for: <exe dir>/cfg/Views/<name>.vw, folder and file
// found without regard to case. Empty when there is no such file, or when the name could lead out of the
// views folder (a "/" or "\", a control character, "." or "..").
QString ViewFilePath(const QString &viewName);

} // namespace ScreenFile
