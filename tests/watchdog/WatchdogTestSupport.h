#pragma once

#include "FakeClock.h"
#include "FakeLauncher.h"
#include "FakeProcessTable.h"
#include "WatchdogCore.h"
#include "WatchdogFakes.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>

// The station as the watchdog's settings name it.
inline const QString kStationPath = QStringLiteral("/opt/suite/orbsen");
inline const QString kStationTitle = QStringLiteral("KestrolVane Orbisentry");

inline WatchdogSettings StationSettings()
{
    WatchdogSettings s;
    s.path = kStationPath;
    s.WindowName = kStationTitle;
    s.ProcName = QStringLiteral("orbsen");
    return s;
}

// Every outside party of the watchdog as a fake, and a log folder of the test's own.
struct WatchdogWorld
{
    QTemporaryDir logRoot;
    FakeClock clock{QDateTime(QDate(2024, 3, 5), QTime(12, 0))};
    FakeProcessTable processes;
    FakeLauncher launcher;
    FakeWindowProbe windows;
    FakeCpuStat cpu;
    FakeRebooter rebooter;

    WatchdogWorld()
    {
        // A started station runs at once and answers.
        launcher.onStart = [this](const QString &program) { return processes.Add(program); };
        windows.SetAnswering(kStationTitle, true);
    }

    QString LogFolder() const { return logRoot.filePath(QStringLiteral("WatchdogLog")); }

    WatchdogServices Services()
    {
        return WatchdogServices{clock, processes, launcher, windows, cpu, rebooter, LogFolder(),
                                FormatSettings::fromLocale(QLocale(QLocale::Russian, QLocale::Russia))};
    }

    // The texts of every log line so far, in order, from every day's file.
    QStringList LogTexts() const
    {
        QStringList texts;
        const QDir folder(LogFolder());
        // Day files in the order of their days ("dd.MM.yyyy.log", the Russian short date).
        QStringList names = folder.entryList({QStringLiteral("*.log")}, QDir::Files);
        const auto day = [](const QString &name) { return QDate::fromString(name.chopped(4), QStringLiteral("dd.MM.yyyy")); };
        std::sort(names.begin(), names.end(), [&](const QString &a, const QString &b) { return day(a) < day(b); });
        for (const QString &name : names) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : file.readAll().split('\n')) {
                const qsizetype dash = line.indexOf(" - ");
                if (dash >= 0)
                    texts.append(QString::fromLatin1(line.mid(dash + 3)).chopped(1));
            }
        }
        return texts;
    }
};
