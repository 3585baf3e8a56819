#pragma once

#include "DesktopEntry.h"

#include <QByteArray>
#include <QString>

// The player's file types for the user's desktop: scenes (*.dat, also recognised by the start of a
// recorded frame, FF D8 FF FE) and their indexes (*.idx) as MIME types of their own, with the player's
// descriptions and two document icons, and a desktop entry that opens either with the player. Written
// under $XDG_DATA_HOME (default ~/.local/share) at every start, only where the content changed; the
// desktop's MIME and desktop-entry caches are brought up to date when their tools are installed. Nothing
// is made the default for any other type, and any failure is silent, as a user without the right to
// register file types notices nothing.
namespace FileTypes {

inline constexpr char kSceneType[] = "application/x-kestrolvane-scene";
inline constexpr char kIndexType[] = "application/x-kestrolvane-scene-index";
inline constexpr char kDesktopFile[] = "kestrolvane-reelwatcher.desktop";
inline constexpr char kMimePackageFile[] = "kestrolvane-reelwatcher.xml";

QByteArray DesktopEntry(const QString &programPath);
QByteArray MimePackage();
// The document icon of a scene (index false) or of an index (true), as PNG.
QByteArray DocumentIcon(bool index);

struct Outcome
{
    bool written = false;  // some file changed
    bool ok = false;       // every file is in place as it should be
};

// Writes what changed under the data folder and runs the cache tools when something did.
Outcome Register(const QString &programPath, const QString &dataHome = XdgDataHome());

} // namespace FileTypes
