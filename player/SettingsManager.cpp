/*
 * Holds the titles settings in public fields and mirrors them to an INI file. Construction sets
 * the defaults, makes the folder and loads; Save writes the fields back, and the destructor calls
 * it one last time. Load swallows an exception from its first two reads, while Save turns one into
 * false and a message.
 */
#include "SettingsManager.h"

#include "Exceptions.h"
#include "ini/IniFileEx.h"
#include "PlayerPicture.h"
#include "SysFolders.h"
#include "util/FilesUtils.h"

#include <QFileInfo>

namespace {

const QString kShowTitlesKey = QStringLiteral("ShowTitles");
const QString kTitlesRectKey = QStringLiteral("TitlesRect");
const QString kTitlesFontKey = QStringLiteral("TitlesFont");

} // namespace

// The defaults must be in place before Load, because ReadFont leaves a field missing from the file
// as it was.
TSettingsManager::TSettingsManager(QString iniPath)
    : TitlesRect(PlayerPicture::kDefaultTitlesRect), TitlesFont(PlayerPicture::DefaultTitlesFont()),
      m_iniPath(std::move(iniPath))
{
    // A bare file name has the path ".", which needs no creating.
    const QString folder = QFileInfo(m_iniPath).path();
    if (!folder.isEmpty() && folder != QLatin1String("."))
        CreateDirectoryTree(folder);
    Load();
}

TSettingsManager::~TSettingsManager()
{
    Save();
}

QString TSettingsManager::DefaultIniPath()
{
    return TSpecialFolder::AppData() + QStringLiteral("KestrolVane/Player/player.ini");
}

void TSettingsManager::Load()
{
    TIniFileEx ini(m_iniPath);
    // Read once for all the keys; nothing is written.
    TIniFileEx::Update loaded(ini);
    try {
        ShowTitles = ini.ReadBool(kSection, kShowTitlesKey, true);
        // Every part of the text that is there counts, also when fewer than four are ("[10,20]").
        TitlesRect = TextToRect(ini.ReadString(kSection, kTitlesRectKey, QString()), PlayerPicture::kDefaultTitlesRect,
                                RectTextParts::EveryPart);
    } catch (const Exception &) {
        // An unreadable file reads as an empty one: the defaults stay.
    }
    // Also reached after a caught exception, with TitlesFont still holding its earlier value as
    // the fallback.
    ini.ReadFont(kSection, kTitlesFontKey, TitlesFont);
}

bool TSettingsManager::Save(QString *error)
{
    try {
        TIniFileEx ini(m_iniPath);
        ini.WriteBool(kSection, kShowTitlesKey, ShowTitles);
        ini.WriteRect(kSection, kTitlesRectKey, TitlesRect);
        ini.WriteFont(kSection, kTitlesFontKey, TitlesFont);
        ini.UpdateFile();
    } catch (const Exception &e) {
        if (error)
            *error = e.message();
        return false;
    }
    if (error)
        error->clear();
    return true;
}

TSettingsManager &SettingsManager()
{
    // Built on the first call; its destructor does the last Save at normal program exit.
    static TSettingsManager instance;
    return instance;
}
