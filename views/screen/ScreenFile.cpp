/*
 * Converts a screen's settings between a Content struct and the text of an INI file, and finds the
 * view files a screen names. Read gathers the values in a local Content, with a default-built one
 * supplying what is missing, and hands the result over only at the end. Bytes writes the same
 * sections and keys, and Write puts them on disk. The two directions spell out their keys
 * separately, so a setting added or renamed in one has to follow in the other. ViewFilePath stands
 * apart and only looks up a path.
 */
#include "screen/ScreenFile.h"

#include "DelphiFormat.h"
#include "ExeDir.h"
#include "FolderListing.h"
#include "IniDocument.h"
#include "RegularFile.h"
#include "util/FilesUtils.h"
#include "util/utils.h"

#include <algorithm>

namespace ScreenFile {

namespace {

const QString kGeneral = QStringLiteral("General");
const QString kPosition = QStringLiteral("Position");
const QString kViewTimer = QStringLiteral("ViewTimer");
const QString kProperties = QStringLiteral("Properties");
const QString kKey = QStringLiteral("Key");
const QString kViews = QStringLiteral("Views");

int readInt(const IniDocument &ini, const QString &section, const QString &key, int defaultValue)
{
    // The empty text stands in for a missing key, so a missing key and a value that is no number
    // both end at the default.
    return StrToIntDef(ini.readString(section, key, QString()), defaultValue);
}

bool readBool(const IniDocument &ini, const QString &section, const QString &key, bool defaultValue)
{
    // The default passes through the number reader as 1 or 0. With a default of true, "yes" is no
    // number and gives true, while "2" is a number other than 1 and gives false.
    return IntToBool(readInt(ini, section, key, BoolToInt(defaultValue)));
}

void writeInt(IniDocument *ini, const QString &section, const QString &key, int value)
{
    ini->writeString(section, key, QString::number(value));
}

void writeBool(IniDocument *ini, const QString &section, const QString &key, bool value)
{
    writeInt(ini, section, key, BoolToInt(value));
}

bool isSafeViewName(const QString &name)
{
    // The name becomes one part of a path, so separators of either kind are refused, as are
    // control characters. Dots within a longer name are fine: "gate.1" passes.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control;
    });
}

} // namespace

int BoundedTimerInterval(int ms)
{
    // An outlying value is replaced, not moved to the nearest limit: 600000 is kept, but 600001
    // becomes 10000.
    return ms < kMinTimerIntervalMs || ms > kMaxTimerIntervalMs ? kDefaultTimerIntervalMs : ms;
}

bool Read(const QString &path, Content *content)
{
    const std::optional<IniDocument> file = ReadIniDocument(path);
    // Leaving here keeps *content as the caller had it.
    if (!file)
        return false;
    const IniDocument &ini = *file;
    const Content defaults;
    Content read;
    read.screenName = ini.readString(kGeneral, QStringLiteral("ScreenName"), defaults.screenName);
    read.monitorNumber = readInt(ini, kPosition, QStringLiteral("MonitorNumber"), defaults.monitorNumber);
    read.fullScreen = readBool(ini, kPosition, QStringLiteral("FullScreen"), defaults.fullScreen);
    read.widthScreen = readInt(ini, kPosition, QStringLiteral("WidthScreen"), defaults.widthScreen);
    read.heightScreen = readInt(ini, kPosition, QStringLiteral("HeightScreen"), defaults.heightScreen);
    read.leftScreen = readInt(ini, kPosition, QStringLiteral("LeftScreen"), defaults.leftScreen);
    read.topScreen = readInt(ini, kPosition, QStringLiteral("TopScreen"), defaults.topScreen);
    read.showOnStartUp = readBool(ini, kPosition, QStringLiteral("ShowOnStartUp"), defaults.showOnStartUp);
    read.fixedSize = readBool(ini, kPosition, QStringLiteral("FixedSize"), defaults.fixedSize);
    read.alwaysOnTop = readBool(ini, kPosition, QStringLiteral("AlwaysOnTop"), defaults.alwaysOnTop);
    read.timerEnable = readBool(ini, kViewTimer, QStringLiteral("TimerEnable"), defaults.timerEnable);
    read.timerInterval = BoundedTimerInterval(readInt(ini, kViewTimer, QStringLiteral("TimerInterval"), defaults.timerInterval));
    read.enableZoom = readBool(ini, kProperties, QStringLiteral("EnableZoom"), defaults.enableZoom);
    read.enterSwitchViews = readBool(ini, kProperties, QStringLiteral("EnterSwitchViews"), defaults.enterSwitchViews);
    read.spaceEnableAutoSwitchViews =
        readBool(ini, kProperties, QStringLiteral("SpaceEnableAutoSwitchViews"), defaults.spaceEnableAutoSwitchViews);
    read.key = readInt(ini, kKey, QStringLiteral("Key"), defaults.key);
    read.shift = readBool(ini, kKey, QStringLiteral("Shift"), defaults.shift);
    read.ctrl = readBool(ini, kKey, QStringLiteral("Ctrl"), defaults.ctrl);
    read.alt = readBool(ini, kKey, QStringLiteral("Alt"), defaults.alt);
    // The key names only give the order; a key named twice yields its first value twice.
    const QStringList keys = ini.keys(kViews);
    // A key with an empty value still adds an empty name, which holds its place in the order. Keys
    // past the first kMaxViews are ignored.
    for (qsizetype i = 0; i < std::min<qsizetype>(keys.size(), kMaxViews); ++i)
        read.views.append(ini.readString(kViews, keys.at(i), QString()));
    *content = read;
    return true;
}

// Starts from an empty document, not from the file on disk, so keys that are not written here do
// not survive a save.
QByteArray Bytes(const Content &content)
{
    IniDocument ini;
    ini.writeString(kGeneral, QStringLiteral("ScreenName"), content.screenName);
    writeInt(&ini, kPosition, QStringLiteral("MonitorNumber"), content.monitorNumber);
    writeBool(&ini, kPosition, QStringLiteral("FullScreen"), content.fullScreen);
    writeInt(&ini, kPosition, QStringLiteral("WidthScreen"), content.widthScreen);
    writeInt(&ini, kPosition, QStringLiteral("HeightScreen"), content.heightScreen);
    writeInt(&ini, kPosition, QStringLiteral("LeftScreen"), content.leftScreen);
    writeInt(&ini, kPosition, QStringLiteral("TopScreen"), content.topScreen);
    writeBool(&ini, kPosition, QStringLiteral("ShowOnStartUp"), content.showOnStartUp);
    writeBool(&ini, kPosition, QStringLiteral("FixedSize"), content.fixedSize);
    writeBool(&ini, kPosition, QStringLiteral("AlwaysOnTop"), content.alwaysOnTop);
    writeBool(&ini, kViewTimer, QStringLiteral("TimerEnable"), content.timerEnable);
    // Written as it stands, since the range is applied on reading: 5000 would be stored as 5000
    // and come back as 10000.
    writeInt(&ini, kViewTimer, QStringLiteral("TimerInterval"), content.timerInterval);
    writeBool(&ini, kProperties, QStringLiteral("EnableZoom"), content.enableZoom);
    writeBool(&ini, kProperties, QStringLiteral("EnterSwitchViews"), content.enterSwitchViews);
    writeBool(&ini, kProperties, QStringLiteral("SpaceEnableAutoSwitchViews"), content.spaceEnableAutoSwitchViews);
    writeInt(&ini, kKey, QStringLiteral("Key"), content.key);
    writeBool(&ini, kKey, QStringLiteral("Shift"), content.shift);
    writeBool(&ini, kKey, QStringLiteral("Ctrl"), content.ctrl);
    writeBool(&ini, kKey, QStringLiteral("Alt"), content.alt);
    // Views are numbered afresh in list order, so names read under the keys 5 and 9 go back under
    // 0 and 1.
    for (qsizetype i = 0; i < content.views.size(); ++i)
        ini.writeString(kViews, QString::number(i), content.views.at(i));
    return ini.toBytes();
}

bool Write(const QString &path, const Content &content)
{
    return WriteFileCreatingFolders(path, Bytes(content));
}

QString ViewFilePath(const QString &viewName)
{
    if (!isSafeViewName(viewName))
        return {};
    const QString folder = FolderListing::FindPathNoCase(ExeDir(), QStringLiteral("cfg/Views"));
    if (folder.isEmpty())
        return {};
    // The suffix is part of the name looked up, so its letter case does not matter either. The
    // regular-file test then turns away a folder that bears such a name.
    const QString path = FolderListing::FindEntryNoCase(folder, viewName + QStringLiteral(".vw"));
    return IsRegularFile(path) ? path : QString();
}

} // namespace ScreenFile
