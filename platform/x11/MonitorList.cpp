/*
 * Lists the screens' rectangles from Qt on each call and forwards Qt's screen signals as Changed.
 * Nothing is cached, so a receiver of Changed asks Monitors again for the new layout.
 */
#include "MonitorList.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {

class ScreenMonitorList : public MonitorList
{
public:
    ScreenMonitorList()
    {
        connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen *screen) {
            // Connected before Changed goes out, so a screen added later also reports its geometry
            // changes.
            watch(screen);
            emit Changed();
        });
        connect(qGuiApp, &QGuiApplication::screenRemoved, this, &MonitorList::Changed);
        connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &MonitorList::Changed);
        for (QScreen *screen : QGuiApplication::screens())
            watch(screen);
    }

    // Qt keeps the primary screen first.
    QList<QRect> Monitors() const override
    {
        QList<QRect> rects;
        for (const QScreen *screen : QGuiApplication::screens())
            rects.append(screen->geometry());
        return rects;
    }

private:
    void watch(QScreen *screen) { connect(screen, &QScreen::geometryChanged, this, &MonitorList::Changed); }
};

} // namespace

MonitorList &MonitorList::System()
{
    // Null again once the application has deleted the list, so the next call makes a new one.
    static QPointer<MonitorList> instance;
    if (!instance) {
        instance = new ScreenMonitorList;
        instance->setParent(QCoreApplication::instance());
    }
    return *instance;
}
