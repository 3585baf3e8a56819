#pragma once

#include "DropFiles.h"
#include "SingleRun.h"

#include <QByteArray>
#include <QStringList>
#include <QWidget>

// Sets an environment variable (or unsets it, for a null value) while it lives.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value) : m_name(name)
    {
        m_had = qEnvironmentVariableIsSet(name);
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had = false;
    QByteArray m_old;
};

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
