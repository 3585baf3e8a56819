#pragma once

#include <QString>

class CamSettings;
class TIniFileEx;
class TMotionDetector;
class TSheduler;

// The camera control's own sections of a camera file (.cam): [General], [Connection], [Video],
// [Titles], [Control], [Position], the control's keys of [MotionDetector], and [Recording]. The
// detector's keys and [Sheduler] are read and written by their owners after these.
namespace CamFile {

// Applies every key through the settings' setters, section after section in the order General,
// Connection, Video up to CaptionFont, Titles, Control, Video from LiveVideo on, Position,
// MotionDetector, Recording. The camera name comes from the file name (folder and extension removed)
// and goes first. A missing key gives its default; an integer that is no number gives its default.
// A 64-bit key (MinDiskFreeSpace, MaxCameraUsedDiskSpace, MaxSceneSize) whose text is no number raises
// EConvertError; what was applied before it stays.
void ReadSettings(TIniFileEx &ini, CamSettings &settings);

// Writes every key from the current settings in the order the suite has always written them. The
// camera and proxy passwords are written enciphered and PasswordCrypt / ProxyPasswordCrypt become
// true; the titles server password is written protected. A failing write raises and ends the step;
// the keys written before it stay.
void WriteSettings(TIniFileEx &ini, CamSettings &settings);

// The whole file as every camera object loads it: the settings (ReadSettings), then the detector's keys,
// then the schedule. False, with nothing changed, when the file does not exist. A 64-bit key that is no
// number raises EConvertError; the detector and the schedule then keep their values.
bool Load(const QString &fileName, CamSettings &settings, TMotionDetector &detector, TSheduler &sheduler);

// The whole file as every camera object saves it, creating a missing folder first. Under the file's lock
// the current content is staged in memory, the settings (WriteSettings), the detector's keys and the
// schedule's section are written into it exactly as they would stand written key by key, the file is
// replaced with it in one step and read back. Raises EIniFileException when the replacement fails (the
// previous file is then whole) or the file does not read back as written.
void Save(const QString &fileName, CamSettings &settings, TMotionDetector &detector, TSheduler &sheduler);

} // namespace CamFile
