/*
 * Joins user and password with a colon, converts them to single bytes, then encodes those as
 * Base64.
 */
#include "util/Base64.h"

#include "Cp1251.h"

QByteArray EncodeBase64(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64Encoding);
}

QByteArray BasicCredentials(const QString &user, const QString &password)
{
    return EncodeBase64(toCp1251(user + QLatin1Char(':') + password));
}
