#pragma once

#include <QByteArray>
#include <QString>

// Standard Base64 (the RFC 4648 alphabet with "=" padding) on one line, without line breaks however
// long the input; an empty input gives an empty text. The result is plain ASCII.
QByteArray EncodeBase64(const QByteArray &bytes);

// The credentials of a Basic authorisation line: the Windows-1251 bytes of "user:password" in Base64,
// as cameras and their proxies expect them.
QByteArray BasicCredentials(const QString &user, const QString &password);
