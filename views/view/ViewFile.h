#pragma once

#include "IniDocument.h"

#include <QByteArray>
#include <QString>

#include <vector>

// The view file (.vw): an INI file with a "general" section (view size and background) and one
// numbered section per container ("1" .. "n"). Both the view and its thumbnail read it through here.
namespace ViewFile {

// Bounds on what a file may ask for; a view file is a few kilobytes.
constexpr qint64 kMaxFileBytes = kMaxIniFileBytes;
constexpr int kMaxContainers = 1000;
// X11 window sizes and positions are 16-bit.
constexpr int kMaxCoordinate = 32767;

struct Item
{
    QString itemName;
    QString itemType = QStringLiteral("Camera");
    int left = 0;
    int top = 0;
    int width = 320;
    int height = 240;
};

struct Content
{
    // The general values were read: the file has a "general" section, or at least two sections.
    bool hasGeneral = false;
    int width = 320;
    int height = 240;
    QString bitmapPath;
    // One per section beyond the first, numbered from 1; a number without its section has the defaults.
    std::vector<Item> items;
};

// Reads a view file: false when the path names no regular file, the file is larger than kMaxFileBytes or
// cannot be read. Numbers that do not convert take the defaults; sizes are kept within 0..32767 and
// positions within -32767..32767; at most kMaxContainers containers are read.
bool Read(const QString &path, Content *content);

// The file's bytes: "general" with width, height and BitmapPath, then "1".."n" with ItemName, ItemType,
// left, top, width and height, in that order.
QByteArray Bytes(const Content &content);

// Writes the bytes as one step (a new file in the same folder renamed over the old one), creating
// missing folders first. False when a folder cannot be made or the write fails; the old file is then
// left as it was.
bool Write(const QString &path, const Content &content);

} // namespace ViewFile
