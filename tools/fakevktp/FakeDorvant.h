#pragma once

#include "FakeVktpServer.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>

// One card the fake access-control server knows, with its holder's details as it sends them.
struct FakeCardHolder
{
    QString cardNumber;
    QString userId;
    QString name1;
    QString name2;
    QString name3;
    QString firm;
    QString department;
    QString post;
    QString document;
    QString documentNumber;
    QString passTo;
    QString photo; // the "Photo" value: a JPEG as hexadecimal text
};

// The access-control script for a FakeVktpServer: it pushes card events, answers GetCardInfo from its
// card table (or with "card not found") and OpenDoor with "door opened". Answers go to the connection
// that asked; they can be held back and released later, so that a test decides their order.
class FakeDorvantScript : public QObject
{
    Q_OBJECT

public:
    explicit FakeDorvantScript(FakeVktpServer &server, QObject *parent = nullptr);

    void addCard(const FakeCardHolder &holder);
    const QList<FakeCardHolder> &cards() const { return m_cards; }

    // A small JPEG portrait on the given background, made with Qt's own writer, as upper-case hex.
    static QString makePhotoHex(const QColor &background, int width = 120, int height = 160);
    // Three holders (cards "1001", "1002", "1003") with generated photos.
    static QList<FakeCardHolder> sampleCards();
    // The background of a sample card's photo.
    static QColor sampleColor(int index);

    // A "Card" event on the newest connection; false when none is open.
    bool sendCard(const QString &cardNumber, const QString &readerId, const QString &access);

    void setHoldAnswers(bool hold) { m_hold = hold; }
    int heldAnswers() const { return int(m_held.size()); }
    // Sends the held answers in the order they were asked for.
    void releaseAnswers();

private:
    struct Answer
    {
        int connection = 0;
        QList<QPair<QString, QString>> pairs;
    };

    void handle(const FakeVktpRequest &request);
    QList<QPair<QString, QString>> cardAnswer(const QString &cardNumber, const QString &actionId) const;

    FakeVktpServer &m_server;
    QList<FakeCardHolder> m_cards;
    bool m_hold = false;
    QList<Answer> m_held;
};
