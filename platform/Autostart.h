#pragma once

#include <QByteArray>
#include <QString>

// Starting a program when the user logs on: a desktop entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart), which the desktop runs at each log-on. The entry is there exactly while
// autostart is on.
struct AutostartEntry
{
    QString fileName;  // "orbsen.desktop"
    QString name;      // Name=, what the desktop's session settings list
    QString program;   // the full path of the program, started without arguments
};

// $XDG_CONFIG_HOME/autostart (~/.config/autostart); empty when no home folder is known.
QString AutostartFolder();
// The entry's file in that folder; empty when the folder is unknown.
QString AutostartFile(const AutostartEntry &entry);

// The desktop entry's text (UTF-8): Type, Name and Exec with the program quoted. Empty when the program's
// path cannot stand in an Exec line (a line break in it).
QByteArray AutostartEntryText(const AutostartEntry &entry);

// On exactly when the entry's file is a regular file (or a link to one), valid UTF-8 and a well-formed
// desktop entry, not Hidden=true, whose Exec is one argument equal to the program character for
// character. Anything else, an unreadable file included, is off.
bool IsAutostartEnabled(const AutostartEntry &entry);

// On: writes the entry whole (atomically), creating the autostart folder; a symbolic link in the entry's
// place is replaced by the file, never written through. A program path the entry cannot hold is refused
// and nothing is written. Off: removes the entry's file or link (never a link's target); no entry is no
// error; a folder or another kind of file in its place is left and refused. False, with an errno-style
// code in *error, when it could not be done.
bool SetAutostart(const AutostartEntry &entry, bool on, int *error = nullptr);
