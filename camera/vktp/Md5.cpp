/*
 * Hashes the Windows-1251 form of a text with MD5 and prints digests as hexadecimal.
 */
#include "vktp/Md5.h"

#include "Cp1251.h"

#include <QCryptographicHash>

QByteArray MD5String(const QString &text)
{
    return QCryptographicHash::hash(toCp1251(text), QCryptographicHash::Md5);
}

QString MD5ToHex(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex());
}
