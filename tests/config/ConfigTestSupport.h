#pragma once

#include "FakeUiServices.h"
#include "Printers.h"
#include "TempExeDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <gtest/gtest.h>

// A configurator test over a temporary <exe dir>, with the desktop's services scripted.
class ConfigFixture : public ::testing::Test
{
protected:
    QString path(const QString &relative) const { return exeDir.filePath(relative); }
    QString write(const QString &relative, const QByteArray &content = QByteArray("[General]\r\n")) const
    {
        return exeDir.write(relative, content);
    }
    QByteArray read(const QString &relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // The names in a folder below <exe dir>, hidden ones included, sorted.
    QStringList files(const QString &relative) const
    {
        return QDir(path(relative)).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    TempExeDir exeDir;
    FakeUiServices ui;
};

// The first item of that caption in a menu or its submenus, a breadth-first search.
inline QAction *FindMenuItem(const QMenu *menu, const QString &caption)
{
    QList<QAction *> actions = menu->actions();
    while (!actions.isEmpty()) {
        QAction *action = actions.takeFirst();
        if (action->text() == caption)
            return action;
        if (action->menu())
            actions << action->menu()->actions();
    }
    return nullptr;
}

// Chooses a template from a dialog's template menu as a click does.
inline void ChooseTemplate(const QMenu *menu, const QString &caption)
{
    QAction *item = FindMenuItem(menu, caption);
    ASSERT_NE(item, nullptr) << caption.toStdString();
    ASSERT_EQ(item->menu(), nullptr) << caption.toStdString();
    item->trigger();
}
