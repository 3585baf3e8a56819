#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the system's request to end (SIGTERM) into a signal on the thread that made this object, so a
// program ends as through its own exit command rather than at a random point. One at a time.
class TerminationSignal : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignal(QObject *parent = nullptr);
    ~TerminationSignal() override;

signals:
    void Requested();

private:
    void readPending();

    QSocketNotifier *m_notifier = nullptr;
};
