/*
 * Builds the request texts and sends nothing. Each request starts with its Action line, goes on
 * with the ActionID and any fields of its own, and ends with an empty line. Every line passes
 * through VktpRequestLine, so line breaks inside values are removed in one place. The login secret
 * is worked out separately and handed to the login builder ready for use.
 */
#include "vktp/VKTPRequests.h"

#include "Clock.h"
#include "vktp/Md5.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

QString singleLine(QString value)
{
    // Removed, not replaced by a space: "ab\r\ncd" becomes "abcd". The parameter is a copy, so the
    // caller's string stays as it was.
    value.remove(QLatin1Char('\r'));
    value.remove(QLatin1Char('\n'));
    return value;
}

} // namespace

QString VktpActionID(const Clock &clock)
{
    // One reading serves both date and time; two readings around midnight could pair the old date
    // with the new time.
    const QDateTime now = clock.now();
    const QDate date = now.date();
    const QTime time = now.time();
    // The global generator is seeded once per program from the system's entropy source.
    const quint32 tail = QRandomGenerator::global()->bounded(1024u);
    // 5 March 2024, 07:08:09.012 with tail 7 gives 050320240708090127.
    return QString::asprintf("%02d%02d%04d%02d%02d%02d%03d%u", date.day(), date.month(), date.year(),
                             time.hour(), time.minute(), time.second(), time.msec(), tail);
}

QString VktpRequestLine(const QString &key, const QString &value)
{
    return singleLine(key) + QStringLiteral(": ") + singleLine(value) + lineEnd;
}

void VktpAddActionID(QString &message, const QString &actionId, const Clock &clock)
{
    message += VktpRequestLine(QStringLiteral("ActionID"),
                               actionId.isEmpty() ? VktpActionID(clock) : actionId);
}

QString VktpLoginSecret(int authMode, const QString &challenge, const QString &password)
{
    // Mode 1 with challenge "12" and password "ab" digests "12ab". A mode other than 1 or 2 yields
    // the password itself.
    const bool digest = authMode == 1 || (authMode == 2 && !challenge.isEmpty());
    return digest ? MD5ToHex(MD5String(challenge + password)) : password;
}

QString VktpLoginRequest(const QString &actionId, const QString &userName, const QString &secret,
                         const QString &eventMask, const Clock &clock)
{
    QString text = VktpRequestLine(QStringLiteral("Action"), QStringLiteral("Login"));
    VktpAddActionID(text, actionId, clock);
    text += VktpRequestLine(QStringLiteral("Username"), userName);
    text += VktpRequestLine(QStringLiteral("Secret"), secret);
    text += VktpRequestLine(QStringLiteral("EventMask"), eventMask);
    // The last line already ends in CR LF, so this second one forms the empty line that closes the
    // request.
    return text + lineEnd;
}

QString VktpLogoffRequest(const QString &actionId, const Clock &clock)
{
    QString text = VktpRequestLine(QStringLiteral("Action"), QStringLiteral("Logoff"));
    VktpAddActionID(text, actionId, clock);
    return text + lineEnd;
}

QString VktpPingRequest(const QString &actionId, const Clock &clock)
{
    QString text = VktpRequestLine(QStringLiteral("Action"), QStringLiteral("Ping"));
    VktpAddActionID(text, actionId, clock);
    return text + lineEnd;
}
