/*
 * Gives the single-instance tests a widget that turns each drop or message event it receives into
 * one line of text, in order of arrival, and then passes the event on to QWidget.
 */
#pragma once

#include "DropFiles.h"
#include "ScopedEnv.h"
#include "SingleRun.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

// A main form that writes down what a hand-over gave it.
class RecordingForm : public QWidget
{
public:
    QStringList received;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == DropFilesEvent::eventType())
            received.append(QStringLiteral("drop ") + static_cast<DropFilesEvent *>(event)->names().join(QLatin1Char('|')));
        if (event->type() == SingleRunMessageEvent::eventType())
            received.append(QStringLiteral("message %1").arg(static_cast<SingleRunMessageEvent *>(event)->message()));
        return QWidget::event(event);
    }
};
