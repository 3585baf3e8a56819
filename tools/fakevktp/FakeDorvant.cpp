/*
 * Answers card and door requests that reach a FakeVktpServer, and makes the sample holders and
 * photos used for that. Each request arrives through the server's requestReceived signal, is
 * matched by its action and becomes a list of key and value pairs tied to the connection that
 * asked. The hold flag decides whether that answer is sent at once or queued for releaseAnswers.
 * Card events go the other way, without a request. A holder has to be in the table before its card
 * is asked for, or the answer is an error.
 */
#include "FakeDorvant.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

FakeDorvantScript::FakeDorvantScript(FakeVktpServer &server, QObject *parent)
    : QObject(parent)
    , m_server(server)
{
    // With both objects in one thread, handle runs inside the server's emit, so an answer sent
    // here leaves before the server turns to its own answer for the same request.
    connect(&server, &FakeVktpServer::requestReceived, this, &FakeDorvantScript::handle);
}

void FakeDorvantScript::addCard(const FakeCardHolder &holder)
{
    // Numbers are not checked for duplicates. cardAnswer stops at the first match, so a second
    // holder with the same number is never served.
    m_cards.append(holder);
}

QString FakeDorvantScript::makePhotoHex(const QColor &background, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(background);
    {
        // A head and shoulders in the lower middle, so the picture reads as a portrait by hand; the
        // upper half stays the plain background that tests look for.
        QPainter painter(&picture);
        painter.setPen(Qt::NoPen);
        painter.setBrush(background.darker(250));
        // At the default 120 x 160 the head is a 40 x 40 ellipse at (40, 80) and the shoulders an
        // 80 x 40 block at (20, 120), which reaches the bottom edge.
        painter.drawEllipse(QRect(width / 3, height / 2, width / 3, height / 4));
        painter.drawRect(QRect(width / 6, height * 3 / 4, width * 2 / 3, height / 4));
    }
    // The block above has ended the painter, so drawing is complete before the picture is encoded.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // JPEG is lossy: a decoded background pixel can differ slightly from the colour passed in, so
    // compare it with a tolerance.
    picture.save(&buffer, "JPG", 90);
    return QString::fromLatin1(jpeg.toHex().toUpper());
}

QColor FakeDorvantScript::sampleColor(int index)
{
    static const QColor colors[] = {QColor(40, 90, 200), QColor(200, 120, 40), QColor(60, 160, 80)};
    // The index must not be negative, because the remainder would then be negative too. Larger
    // ones wrap: 4 % 3 = 1 gives the second colour.
    return colors[index % 3];
}

QList<FakeCardHolder> FakeDorvantScript::sampleCards()
{
    // The values fill FakeCardHolder by position, so a field added or moved there must be added or
    // moved here. The photos are encoded anew on each call.
    return {
        {QStringLiteral("1001"), QStringLiteral("17"), QStringLiteral("Иванов"), QStringLiteral("Пётр"),
         QStringLiteral("Сергеевич"), QStringLiteral("ООО Ромашка"), QStringLiteral("Склад"),
         QStringLiteral("Кладовщик"), QStringLiteral("Паспорт"), QStringLiteral("4500 123456"),
         QStringLiteral("31.12.2030"), makePhotoHex(sampleColor(0))},
        {QStringLiteral("1002"), QStringLiteral("18"), QStringLiteral("Смирнова"), QStringLiteral("Анна"),
         QStringLiteral("Ильинична"), QStringLiteral("ООО Ромашка"), QStringLiteral("Бухгалтерия"),
         QStringLiteral("Главный бухгалтер"), QStringLiteral("Пропуск"), QStringLiteral("П-0042"),
         QStringLiteral("01.06.2029"), makePhotoHex(sampleColor(1))},
        {QStringLiteral("1003"), QStringLiteral("19"), QStringLiteral("Кузнецов"), QStringLiteral("Олег"),
         QStringLiteral("Викторович"), QStringLiteral("АО Гранит"), QStringLiteral("Охрана"),
         QStringLiteral("Начальник смены"), QStringLiteral("Паспорт"), QStringLiteral("4510 654321"),
         QStringLiteral("15.03.2031"), makePhotoHex(sampleColor(2))},
    };
}

bool FakeDorvantScript::sendCard(const QString &cardNumber, const QString &readerId, const QString &access)
{
    // The number is not looked up in the card table, so a test can push a card that GetCardInfo
    // will then report as not found.
    return m_server.sendEvent(QStringLiteral("Card"), {{QStringLiteral("Card"), cardNumber},
                                                       {QStringLiteral("CardType"), QStringLiteral("EM-Marine")},
                                                       {QStringLiteral("ReaderID"), readerId},
                                                       {QStringLiteral("Access"), access}});
}

void FakeDorvantScript::releaseAnswers()
{
    // Emptying the queue before sending means an answer queued meanwhile waits for the next
    // release and cannot disturb this loop. An answer whose connection has closed is dropped.
    const QList<Answer> held = m_held;
    m_held.clear();
    for (const Answer &answer : held)
        m_server.sendMessageTo(answer.connection, answer.pairs);
}

QList<QPair<QString, QString>> FakeDorvantScript::cardAnswer(const QString &cardNumber,
                                                             const QString &actionId) const
{
    for (const FakeCardHolder &h : m_cards) {
        if (h.cardNumber != cardNumber)
            continue;
        return {{QStringLiteral("Response"), QStringLiteral("Success")},
                {QStringLiteral("Message"), QStringLiteral("Card information")},
                {QStringLiteral("ActionID"), actionId},
                {QStringLiteral("CardNumber"), h.cardNumber},
                {QStringLiteral("UserID"), h.userId},
                {QStringLiteral("Name1"), h.name1},
                {QStringLiteral("Name2"), h.name2},
                {QStringLiteral("Name3"), h.name3},
                {QStringLiteral("Firm"), h.firm},
                {QStringLiteral("Department"), h.department},
                {QStringLiteral("Post"), h.post},
                {QStringLiteral("Document"), h.document},
                {QStringLiteral("DocumentNumber"), h.documentNumber},
                {QStringLiteral("ThePassTo"), h.passTo},
                {QStringLiteral("Photo"), h.photo}};
    }
    // The error repeats the ActionID and card number, so the client can still match it to its
    // request.
    return {{QStringLiteral("Response"), QStringLiteral("Error")},
            {QStringLiteral("Message"), QStringLiteral("Card not found")},
            {QStringLiteral("ActionID"), actionId},
            {QStringLiteral("CardNumber"), cardNumber}};
}

void FakeDorvantScript::handle(const FakeVktpRequest &request)
{
    const QString action = request.action().toLower();
    const QString actionId = request.value(QStringLiteral("ActionID"));
    // The connection's number is kept, not its socket, so a held answer may outlive the
    // connection. Numbers are not reused, so it cannot reach a later client.
    Answer answer{request.connection, {}};
    if (action == u"getcardinfo") {
        answer.pairs = cardAnswer(request.value(QStringLiteral("CardNumber")), actionId);
    } else if (action == u"opendoor") {
        answer.pairs = {{QStringLiteral("Response"), QStringLiteral("Success")},
                        {QStringLiteral("Message"), QStringLiteral("Door opened")},
                        {QStringLiteral("ActionID"), actionId}};
    } else {
        // Other actions, such as login and ping, are left to the server itself, and holding does
        // not delay them.
        return;
    }
    // Clearing the flag does not send what is queued: new answers overtake the held ones until
    // releaseAnswers is called.
    if (m_hold)
        m_held.append(answer);
    else
        m_server.sendMessageTo(answer.connection, answer.pairs);
}
