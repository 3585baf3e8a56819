// Fuzz target for the password decoders of the camera file. The first byte's low bits choose the key:
// the installation's camera password key, an empty key or the next bytes up to a 0x01. The rest is read
// as a stored value (HexXorDecode, the camera password, the titles password with or without its marker)
// and as a password that is stored and read back, which must give the password again as far as the
// file's code page holds it.
#include "Cp1251.h"
#include "control/CamPasswords.h"
#include "InstallSettings.h"
#include "util/StringUtils.h"

#include <cstddef>
#include <cstdint>

namespace {

QString representable(const QString &text)
{
    return fromCp1251(toCp1251(text));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QString key;
    switch (data[0] % 3) {
    case 0: key = InstallSettings::cameraPasswordKey(); break;
    case 1: break;
    default: {
        const qsizetype end = text.indexOf(QChar(1));
        key = end < 0 ? text : text.left(end);
        text = end < 0 ? QString() : text.mid(end + 1);
        break;
    }
    }

    // Every pair of characters gives one character, and a last single one is ignored.
    if (HexXorDecode(key, text).size() != text.size() / 2)
        __builtin_trap();
    const QString encoded = HexXorEncode(key, text);
    if (encoded.size() != 2 * toCp1251(text).size() || HexXorDecode(key, encoded) != representable(text))
        __builtin_trap();

    (void)CamPasswords::Decrypt(text);
    if (CamPasswords::Decrypt(CamPasswords::Encrypt(text)) != representable(text))
        __builtin_trap();
    // A stored titles password is either the protected form or the password itself.
    const QString unprotected = CamPasswords::UnprotectTitlesPassword(text);
    if (!CamPasswords::IsProtectedTitlesPassword(text) && unprotected != text)
        __builtin_trap();
    const QString stored = CamPasswords::ProtectTitlesPassword(text);
    if (!CamPasswords::IsProtectedTitlesPassword(stored) || CamPasswords::UnprotectTitlesPassword(stored) != representable(text))
        __builtin_trap();
    return 0;
}
