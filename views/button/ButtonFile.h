#pragma once

#include "button/CommandSet.h"
#include "IniDocument.h"

#include <QString>

// The settings a command-button file (.btn) holds: [General] with the button's size, glyph, caption and
// repetition, [Command1] and [Command2] with the two command sets, their keys ending in 1 and 2.
struct TButtonSettings
{
    int Width = 75;
    int Height = 25;
    QString GlyphFileName;
    QString Caption = QStringLiteral("Button");
    int RepeatInterval = 1000;
    bool RepeatCommand = false;
    TCommandSet Set1;
    TCommandSet Set2;

    // The values of a new button, which are also those of missing keys.
    static TButtonSettings Initial();

    bool operator==(const TButtonSettings &) const = default;
};

namespace ButtonFile {

// Bigger files are no button files; they are not read.
inline constexpr qint64 kMaxFileBytes = kMaxIniFileBytes;

// False, with *settings unchanged, when the path names no regular file (missing, a folder, a pipe) or
// one above kMaxFileBytes. Otherwise every key is read, a missing key or an integer that does not convert
// giving the initial value; Booleans are on for any non-zero integer. Passwords are read in the
// protected form or in the clear.
bool Read(const QString &path, TButtonSettings *settings);

// Starts from the file as it stands, sets every key in the order the suite writes them (passwords only
// in the protected form), keeps keys it does not know, and replaces the file in one step. Creates the
// folder; false when that fails, when the path names something other than a regular file, or when the
// write fails: the previous file is then whole.
bool Write(const QString &path, const TButtonSettings &settings);

} // namespace ButtonFile
