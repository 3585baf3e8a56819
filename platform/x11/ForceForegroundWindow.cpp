/*
 * Restores, raises and activates a window, then, if needed, runs a local event loop until it turns
 * active, is destroyed or the time runs out.
 */
#include "ForceForegroundWindow.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWindow>

bool ForceForegroundWindow(QWindow *window, int waitMs)
{
    if (!window)
        return false;
    // Only the minimised flag is cleared, so a maximised window comes back maximised.
    if (window->windowStates() & Qt::WindowMinimized)
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    if (!window->isVisible())
        return false;
    if (window->isActive())
        return true;
    const QPointer<QWindow> guard(window);
    QEventLoop loop;
    QObject::connect(window, &QWindow::activeChanged, &loop, [&] {
        if (guard->isActive())
            loop.quit();
    });
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    window->raise();
    window->requestActivate();
    // The answer comes as an event; the operator's input waits until it is there.
    if (!window->isActive())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The guard is null when the window was destroyed during the wait, which gives false.
    return guard && guard->isActive();
}
