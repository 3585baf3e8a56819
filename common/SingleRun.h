#pragma once

#include <QByteArray>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLocalServer;
class QWidget;

// A message other than 0 that a later start passed to the first instance.
class SingleRunMessageEvent : public QEvent
{
public:
    explicit SingleRunMessageEvent(quint32 message) : QEvent(eventType()), m_message(message) {}
    static QEvent::Type eventType();
    quint32 message() const { return m_message; }

private:
    quint32 m_message;
};

// Keeps a program to one running instance per user and name. The first instance listens on a local
// socket named after `MappingName` in the user's private runtime folder; a later start finds it there,
// hands it a message (for message 0 also its first command-line argument) and ends.
//
// Finding a first instance and claiming the name are one step under a lock of the name, so two
// programs started at the same moment never both run as the first. Requests that reach the first
// instance before its main form registers wait until it does. A socket left by a killed process
// refuses connections; the next start removes it and becomes the first.
//
// The application object must exist before ActivatePrevInstance or Register is called.
class TSingleRun : public QObject
{
    Q_OBJECT
public:
    explicit TSingleRun(QString mappingName, QObject *parent = nullptr);
    ~TSingleRun() override;

    const QString &MappingName() const { return m_mappingName; }
    bool Registered() const { return m_registered; }

    // True when a first instance exists; it then got the message, and for message 0 this start's first
    // command-line argument (made absolute) when there is one. False when this start is the first: it
    // then listens at once.
    bool ActivatePrevInstance(quint32 message);
    bool ActivatePrevInstance(quint32 message, const QString &firstArgument);

    // From now on hand-over requests, and those already waiting, go to this main form: message 0
    // shows it when minimised, raises and activates it, and posts a DropFilesEvent with the handed
    // names; any other message is posted as a SingleRunMessageEvent. Does nothing when registered.
    void Register(QWidget *mainForm);
    // Stops listening and forgets the main form.
    void Unregister();

    // Where the socket lies; empty when no private folder could be found.
    QString SocketPath() const;
    // Hand-over requests received before the main form registered.
    qsizetype WaitingRequests() const { return m_queued.size(); }

    // A hand-over request is at most this long.
    static constexpr qsizetype kMaxRequestBytes = 64 * 1024;
    // A peer must have sent its whole request within this time.
    static constexpr int kRequestTimeoutMs = 1000;

private:
    struct Request
    {
        quint32 message = 0;
        QStringList names;
    };

    // Under the name's lock: sends `request` to a first instance when one answers (true), else listens.
    bool findFirstOrClaim(const QByteArray *request);
    void acceptConnections();
    void handleRequest(const QByteArray &bytes);
    void deliver(const Request &request);
    void deliverQueued();

    QString m_mappingName;
    QLocalServer *m_server = nullptr;
    QPointer<QWidget> m_mainForm;
    bool m_registered = false;
    QList<Request> m_queued;
};
