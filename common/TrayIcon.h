#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <memory>

// A program's icon in the desktop's notification area (the tray): added with its icon and tip, removed,
// and a mouse button released on it reported. Programs take it through this interface so tests run
// them with a fake tray (tests/support/FakeTrayIcon.h) or none.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    enum class Button { Left, Right };

    // The desktop's own tray (QSystemTrayIcon).
    static std::unique_ptr<TrayIcon> CreateSystem(QObject *parent = nullptr);

    // The desktop has a notification area.
    virtual bool IsAvailable() const = 0;
    // Adds the icon with its tip; false, with nothing added, when there is no notification area.
    virtual bool Add(const QIcon &icon, const QString &tip) = 0;
    // Removes the icon; nothing when it is not there.
    virtual void Remove() = 0;
    virtual bool IsAdded() const = 0;

signals:
    // The button went up over the icon (pressing alone reports nothing).
    void Released(TrayIcon::Button button);
};
