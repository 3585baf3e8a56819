#pragma once

#include "Printers.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A shown, active top-level window that holds the controls under test: focus only works inside the
// active window.
inline std::unique_ptr<QWidget> MakeActiveHost(const QSize &size = QSize(640, 480))
{
    auto host = std::make_unique<QWidget>();
    host->resize(size);
    host->show();
    host->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
    return host;
}

// A mouse move with buttons held, as the window system delivers it during a drag.
inline void DragTo(QWidget *widget, const QPoint &at, Qt::MouseButtons buttons = Qt::LeftButton)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::NoButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Counts the pixels of one colour in a part of a picture.
inline int CountColor(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    const QRect clipped = area & image.rect();
    for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
        for (int x = clipped.left(); x <= clipped.right(); ++x) {
            if (image.pixelColor(x, y).rgb() == color.rgb())
                ++count;
        }
    }
    return count;
}

// The picture a widget shows, as it would be painted now.
inline QImage Grab(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
