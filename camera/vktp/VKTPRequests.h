#pragma once

#include <QString>

class Clock;

// The texts a VKTP client sends. Every request is a block of `Key: Value` lines ended by CR LF and closed
// by an empty line; each carries an ActionID so that the server's answer can be matched to it.

// Local date and time as ddMMyyyyhhmmsszzz, followed at once by a random number from 0 to 1023 without
// leading zeros: 18 to 21 digits. Two ids of one millisecond differ only by chance.
QString VktpActionID(const Clock &clock);

// "Key: value" and CR LF. A value can never add a line to the request: CR and LF inside it are dropped,
// so a user name or password that holds a line break cannot smuggle a key into the request.
QString VktpRequestLine(const QString &key, const QString &value);

// Appends the ActionID line; an empty id is replaced by a fresh one.
void VktpAddActionID(QString &message, const QString &actionId, const Clock &clock);

// What the "Secret" line of the login carries. authMode 0: the password itself; 1: the MD5 digest of the
// challenge followed by the password (of the password alone without a challenge), as lower-case hex;
// 2: the digest when there is a challenge, else the password.
QString VktpLoginSecret(int authMode, const QString &challenge, const QString &password);

QString VktpLoginRequest(const QString &actionId, const QString &userName, const QString &secret,
                         const QString &eventMask, const Clock &clock);
QString VktpLogoffRequest(const QString &actionId, const Clock &clock);
QString VktpPingRequest(const QString &actionId, const Clock &clock);
