#pragma once

#include "Cp1251.h"
#include "FakeHotKeys.h"
#include "FakeMonitorList.h"
#include "Printers.h"
#include "screen/VideoScreen.h"
#include "TempExeDir.h"
#include "view/View.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

// The index of the one view shown; -1 when none or several are.
inline int ShownView(const TVideoScreen &screen)
{
    int shown = -1;
    const QList<TView *> views = screen.ViewControls();
    for (int i = 0; i < views.size(); ++i) {
        if (!views.at(i)->isHidden()) {
            if (shown >= 0)
                return -1;
            shown = i;
        }
    }
    return shown;
}

// A temporary installation with the fake monitors and hot keys that its screens use.
class ScreenTest : public ::testing::Test
{
protected:
    std::unique_ptr<TVideoScreen> MakeScreen() { return std::make_unique<TVideoScreen>(&monitors, &hotKeys); }

    // A screen file below <exe dir>, written in Windows-1251.
    QString WriteScreen(const QString &name, const QString &text) const
    {
        return exeDir.write(QStringLiteral("cfg/Screens/") + name, toCp1251(text));
    }
    // A view file of the given size without containers.
    QString WriteView(const QString &relative, int width, int height) const
    {
        return exeDir.write(relative, QStringLiteral("[general]\r\nwidth=%1\r\nheight=%2\r\nBitmapPath=\r\n").arg(width).arg(height).toLatin1());
    }

    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempExeDir exeDir;
    FakeMonitorList monitors;
    FakeHotKeys hotKeys;
};
