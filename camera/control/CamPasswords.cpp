/*
 * Converts passwords to their stored form and back with the installation's camera key. Titles
 * passwords also carry a marker, which lets reading tell an enciphered value from one kept in the
 * clear.
 */
#include "control/CamPasswords.h"

#include "InstallSettings.h"
#include "util/StringUtils.h"

namespace CamPasswords {

namespace {

const QLatin1String kTitlesMarker("{hx}");

} // namespace

QString Encrypt(const QString &password)
{
    return HexXorEncode(InstallSettings::cameraPasswordKey(), password);
}

QString Decrypt(const QString &stored)
{
    return HexXorDecode(InstallSettings::cameraPasswordKey(), stored);
}

QString ProtectTitlesPassword(const QString &password)
{
    return kTitlesMarker + Encrypt(password);
}

bool IsProtectedTitlesPassword(const QString &stored)
{
    if (!stored.startsWith(kTitlesMarker))
        return false;
    // Only the part after the marker is checked; the marker's braces are no hexadecimal digits.
    const QStringView hex = QStringView(stored).mid(kTitlesMarker.size());
    if (hex.size() % 2 != 0)
        return false;
    for (QChar c : hex) {
        if (HexDigitValue(c) < 0)
            return false;
    }
    // The bare marker gets here as well: no digits is an even run, so it counts as protected.
    return true;
}

QString UnprotectTitlesPassword(const QString &stored)
{
    // The marker is cut off before decoding, the reverse of ProtectTitlesPassword.
    return IsProtectedTitlesPassword(stored) ? Decrypt(stored.mid(kTitlesMarker.size())) : stored;
}

} // namespace CamPasswords
