#pragma once

#include "ini/EdgeRect.h"
#include "ini/TextFont.h"

#include <QString>

// The player's own settings, how recorded titles are drawn, kept in player.ini of the user's settings
// folder ([Titles] ShowTitles, TitlesRect, TitlesFont, through the locked INI file). One instance serves
// the whole program (SettingsManager()); it is read when made and written back when the titles dialog
// is confirmed and once more when it is freed at the program's end.
class TSettingsManager
{
public:
    // Makes every missing folder of the path and reads the file.
    explicit TSettingsManager(QString iniPath = DefaultIniPath());
    // Writes the settings back; a failure is not reported at this point.
    ~TSettingsManager();
    TSettingsManager(const TSettingsManager &) = delete;
    TSettingsManager &operator=(const TSettingsManager &) = delete;

    // <settings folder>KestrolVane/Player/player.ini, or that path relative to the working folder when
    // the user has no settings folder.
    static QString DefaultIniPath();
    const QString &IniPath() const { return m_iniPath; }

    // Missing or bad values fall back one by one: ShowTitles is true unless it is the integer 0; each
    // missing or bad side of TitlesRect takes the default's; each missing or bad field of TitlesFont
    // keeps the current value.
    void Load();
    // Writes ShowTitles, TitlesRect and TitlesFont in that order. False, with the INI store's error
    // text in *error, when the file cannot be written.
    bool Save(QString *error = nullptr);

    bool ShowTitles = true;
    EdgeRect TitlesRect;
    TextFont TitlesFont;

    static inline const QString kSection = QStringLiteral("Titles");

private:
    QString m_iniPath;
};

// The program's settings, made and read at the first call with the default path, written back and freed
// when the program ends.
TSettingsManager &SettingsManager();
