#pragma once

#include <QByteArray>
#include <QString>

// The 16-byte MD5 digest (RFC 1321) of the text's Windows-1251 bytes, the form in which the text
// travels on the VKTP wire.
QByteArray MD5String(const QString &text);

// 32 lower-case hexadecimal digits, the digest's bytes in order, high nibble first.
QString MD5ToHex(const QByteArray &digest);
