/*
 * Pins the two stored forms of a password: bare hexadecimal for cameras, and hexadecimal behind
 * {hx} for titles, where clear text must still be recognised. Results are compared with
 * HexXorEncode or with bytes worked out by hand, and are decoded again to the original text.
 */
#include "control/CamPasswords.h"
#include "Printers.h"
#include "TempExeDir.h"
#include "util/StringUtils.h"

#include <gtest/gtest.h>

namespace {
// The key expected while the exe folder holds no installation.ini.
const QString kDefaultKey = QStringLiteral("5A1C9E07B3D2486F0E9C7A15D3B8264E");
}

TEST(CamPasswords, CameraPasswordsUseTheInstallationKey)
{
    TempExeDir exeDir;
    // 'p' (0x70) ^ '5' (0x35) = 0x45, 'w' (0x77) ^ 'A' (0x41) = 0x36
    EXPECT_EQ(CamPasswords::Encrypt(QStringLiteral("pw")), QStringLiteral("4536"));
    EXPECT_EQ(CamPasswords::Decrypt(QStringLiteral("4536")), QStringLiteral("pw"));

    // The file appears after calls that used the default key, so the next call must pick up the
    // new key within the same process.
    exeDir.write(QStringLiteral("installation.ini"), "[Security]\r\nCameraPasswordKey=ABCDEFGHIJKLMNOPQRSTUVWXYZ012345\r\n");
    const QString otherKey = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
    EXPECT_EQ(CamPasswords::Encrypt(QStringLiteral("pw")), HexXorEncode(otherKey, QStringLiteral("pw")));
    EXPECT_NE(CamPasswords::Encrypt(QStringLiteral("pw")), QStringLiteral("4536"));
    EXPECT_EQ(CamPasswords::Decrypt(CamPasswords::Encrypt(QStringLiteral("Пароль 1"))), QStringLiteral("Пароль 1"));
}

TEST(CamPasswords, TitlesPasswordProtectedFormIsToldApartFromClearText)
{
    TempExeDir exeDir;
    const QString stored = CamPasswords::ProtectTitlesPassword(QStringLiteral("mulo"));
    EXPECT_EQ(stored, QStringLiteral("{hx}") + HexXorEncode(kDefaultKey, QStringLiteral("mulo")));
    EXPECT_FALSE(stored.contains(QStringLiteral("mulo")));

    // A value counts as protected only with the exact lower-case prefix at its very start and an
    // even number of hexadecimal digits after it, zero included; anything else comes back
    // unchanged as the password.
    const struct { const char *stored; const char *password; bool isProtected; } cases[] = {
        {"mulo", "mulo", false},
        {"", "", false},
        {"{hx}", "", true},
        {"{hx}4536", "pw", true},
        {"{HX}4536", "{HX}4536", false},
        {"{hx}453", "{hx}453", false},          // odd number of digits: not our form
        {"{hx}45zz", "{hx}45zz", false},        // not hexadecimal: not our form
        {"4536", "4536", false},                // bare hexadecimal is a clear password
        {" {hx}4536", " {hx}4536", false},
    };
    for (const auto &c : cases) {
        const QString s = QString::fromUtf8(c.stored);
        EXPECT_EQ(CamPasswords::IsProtectedTitlesPassword(s), c.isProtected) << c.stored;
        EXPECT_EQ(CamPasswords::UnprotectTitlesPassword(s), QString::fromUtf8(c.password)) << c.stored;
    }
    // A clear password that itself looks like {hx}4536 must be wrapped once more, or it would come
    // back as pw.
    for (const QString &p : {QStringLiteral("mulo"), QString(), QStringLiteral("{hx}4536"), QStringLiteral("Секрет 42")})
        EXPECT_EQ(CamPasswords::UnprotectTitlesPassword(CamPasswords::ProtectTitlesPassword(p)), p) << p.toStdString();
}
