#pragma once

#include <QString>

// How a camera file keeps its passwords: reversible, never in the clear.
namespace CamPasswords {

// Camera and proxy passwords: HexXorEncode / HexXorDecode with the installation's camera password key.
QString Encrypt(const QString &password);
QString Decrypt(const QString &stored);

// The titles server password: the marker "{hx}" followed by the HexXorEncode form with the same key.
// A stored value without the marker, or whose rest is not an even run of hexadecimal digits, is a
// password kept in the clear and reads as itself.
QString ProtectTitlesPassword(const QString &password);
QString UnprotectTitlesPassword(const QString &stored);
bool IsProtectedTitlesPassword(const QString &stored);

} // namespace CamPasswords
