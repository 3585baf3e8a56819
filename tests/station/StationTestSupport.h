#pragma once

#include "Cp1251.h"
#include "FakeHotKeys.h"
#include "FakeMonitorList.h"
#include "FakeTrayIcon.h"
#include "MainForm.h"
#include "Printers.h"
#include "TempExeDir.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Hot keys that remember every combination ever grabbed, so a test can tell that one was never taken.
class LoggingHotKeys : public FakeHotKeys
{
public:
    const std::vector<std::pair<int, int>> &EverGrabbed() const { return m_ever; }

protected:
    bool Grab(int key, int modifiers) override
    {
        m_ever.emplace_back(key, modifiers);
        return FakeHotKeys::Grab(key, modifiers);
    }

private:
    std::vector<std::pair<int, int>> m_ever;
};

// A temporary installation, a runtime folder of its own (the single-instance socket) and the fakes a
// main form is made with.
class StationTest : public ::testing::Test
{
protected:
    StationTest()
    {
        m_hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        m_runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    ~StationTest() override
    {
        if (m_hadRuntime)
            qputenv("XDG_RUNTIME_DIR", m_runtimeBefore);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }

    MainFormServices Services()
    {
        MainFormServices services;
        services.monitors = &monitors;
        services.hotKeys = &hotKeys;
        services.tray = &tray;
        services.showAbout = [this] { ++aboutShown; };
        return services;
    }

    // A screen file below cfg/Screens (or another relative path), in Windows-1251.
    QString WriteScreen(const QString &relative, const QString &name, bool showOnStartUp, int key = 0)
    {
        return exeDir.write(relative,
                            toCp1251(QStringLiteral("[General]\r\nScreenName=%1\r\n[Position]\r\nFullScreen=0\r\nWidthScreen=320\r\n"
                                                    "HeightScreen=200\r\nShowOnStartUp=%2\r\nAlwaysOnTop=0\r\n[Key]\r\nKey=%3\r\nCtrl=1\r\n"
                                                    "[Views]\r\n0=Нет такого\r\n")
                                         .arg(name)
                                         .arg(showOnStartUp ? 1 : 0)
                                         .arg(key)));
    }

    TempExeDir exeDir;
    QTemporaryDir runtime;
    FakeMonitorList monitors;
    LoggingHotKeys hotKeys;
    FakeTrayIcon tray;
    int aboutShown = 0;

private:
    bool m_hadRuntime = false;
    QByteArray m_runtimeBefore;
};
