/*
 * Shows or hides a window, either at once or by a fade that the event loop drives after the call
 * has returned. The animation is a child of the window, so it goes with it if the window is
 * destroyed halfway.
 */
#include "ui/AnimateWindow.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

void AnimateWindowIfAvailable(QWidget *window, int milliseconds, unsigned flags)
{
    if (!window)
        return;
    const bool hiding = flags & AW_HIDE;
    if (!(flags & AW_BLEND) || milliseconds <= 0) {
        window->setVisible(!hiding);
        if (!hiding && (flags & AW_ACTIVATE))
            window->activateWindow();
        return;
    }

    auto *fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setDuration(milliseconds);
    // Hiding starts from the present opacity, so a half-transparent window does not flash up
    // first.
    fade->setStartValue(hiding ? window->windowOpacity() : 0.0);
    fade->setEndValue(hiding ? 0.0 : 1.0);
    if (hiding) {
        QPointer<QWidget> target(window);
        QObject::connect(fade, &QPropertyAnimation::finished, window, [target] {
            if (!target)
                return;
            target->hide();
            // The next show must not inherit the faded-out opacity.
            target->setWindowOpacity(1.0);
        });
    } else {
        // Made transparent before it is shown, or the window would appear at full opacity for a
        // moment.
        window->setWindowOpacity(0.0);
        window->show();
        if (flags & AW_ACTIVATE)
            window->activateWindow();
    }
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
