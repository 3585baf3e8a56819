#pragma once

#include <QList>
#include <QObject>
#include <QRect>

// The monitors a window can be placed on, as rectangles of the virtual desktop: index 0 is the primary
// monitor, the others follow in the window system's order (QGuiApplication::screens()).
class MonitorList : public QObject
{
    Q_OBJECT

public:
    // The window system's monitors. Needs the application object; it goes with it.
    static MonitorList &System();

    virtual QList<QRect> Monitors() const = 0;

signals:
    // A monitor came, went, moved or changed its size, or another one became the primary.
    void Changed();
};
