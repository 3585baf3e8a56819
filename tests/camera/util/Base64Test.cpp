#include "Printers.h"
#include "util/Base64.h"

#include <gtest/gtest.h>

namespace {

TEST(EncodeBase64, Rfc4648VectorsOnOneLine)
{
    const struct { const char *in; const char *out; } vectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto &v : vectors)
        EXPECT_EQ(EncodeBase64(QByteArray(v.in)), QByteArray(v.out)) << v.in;
    // Both characters beyond the letters and digits, from the RFC alphabet (not the URL one).
    EXPECT_EQ(EncodeBase64(QByteArray("\xfb\xff\xbf", 3)), QByteArray("+/+/"));

    // 58 bytes give 80 characters, which encoders that break lines at 76 would split.
    const QByteArray encoded = EncodeBase64(QByteArray(58, 'a'));
    EXPECT_EQ(encoded.size(), 80);
    EXPECT_FALSE(encoded.contains('\n'));
    EXPECT_FALSE(encoded.contains('\r'));
}

TEST(BasicCredentials, UserColonPasswordInWindows1251)
{
    EXPECT_EQ(BasicCredentials(QString(), QString()), QByteArray("Og=="));
    EXPECT_EQ(BasicCredentials(QStringLiteral("admin"), QStringLiteral("1234")), QByteArray("YWRtaW46MTIzNA=="));
    // "Юзер" is DE E7 E5 F0 in Windows-1251.
    EXPECT_EQ(BasicCredentials(QStringLiteral("Юзер"), QStringLiteral("p")), QByteArray("3ufl8Dpw"));
}

} // namespace
