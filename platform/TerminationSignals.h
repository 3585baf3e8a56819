#pragma once

#include <QObject>

#include <initializer_list>
#include <vector>

class QSocketNotifier;

// Signals that ask a program to end (SIGTERM from the session or a supervisor, SIGINT from Ctrl+C),
// turned into a Qt signal on the thread that made the object, so the program ends the way its own exit
// command ends it: the handler only writes the signal's number into a pipe, and a socket notifier on
// that thread reads it (the "self-pipe"). Nothing else is safe inside a signal handler.
//
// One object at a time per process; the previous handlers come back when it goes. A signal that
// arrives while no event loop runs is reported once the next one does.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(std::initializer_list<int> signalNumbers, QObject *parent = nullptr);
    // SIGTERM and SIGINT.
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals &) = delete;
    TerminationSignals &operator=(const TerminationSignals &) = delete;

    // False when the pipe or a handler could not be set up (another object is watching, or the process
    // is out of descriptors); the signals then keep their previous handling.
    bool IsWatching() const { return m_watching; }

signals:
    void Received(int signalNumber);

private:
    void readPipe();
    void restore();

    struct Previous;
    std::vector<Previous> m_previous;
    QSocketNotifier *m_notifier = nullptr;
    bool m_watching = false;
    bool m_ownsPipe = false;
};
