/*
 * Checks how registry values, the registered owner and organisation, byte sizes and memory amounts
 * become text. The registry and memory tests write their own input file into the fixture's
 * temporary directory and pass its path or a store on it to the function under test. Results
 * therefore do not depend on the machine, and missing input can be tried by naming a file that was
 * never written.
 */
#include "SysInfo.h"

#include "OSInfo.h"
#include "Printers.h"
#include "RegistryStore.h"
#include "SystemInfo.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The flag passed to RegisteredOwner and RegisteredOrganization picks between these keys: true
// reads the first, false the second.
const QString kNTKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
const QString k9xKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion");

class SysInfoTest : public ::testing::Test
{
protected:
    // The file is closed, and its content flushed, when the local QFile is destroyed on return, so
    // a reader that opens the returned path sees all of it. The check is an EXPECT because ASSERT
    // cannot be used in a function that returns a value.
    QString write(const char *name, const QByteArray &content) const
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SysInfoTest, RegistryValuesAsText)
{
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Test");
    RegistryStore store(dir.filePath(QStringLiteral("registry.ini")));
    ASSERT_TRUE(store.WriteString(key, QStringLiteral("Text"), QStringLiteral("Иван Петров")));
    ASSERT_TRUE(store.WriteString(key, QStringLiteral("Empty"), QString()));
    ASSERT_TRUE(store.WriteDword(key, QStringLiteral("Number"), 42));
    // The largest 32-bit value must come out unsigned, as 4294967295 and not as -1.
    ASSERT_TRUE(store.WriteDword(key, QStringLiteral("Big"), 0xFFFFFFFF));
    // A kind the store never writes itself, as a hand-edited file may hold it.
    QFile file(store.FileName());
    // The line belongs to the section that ends the file. That is the section of key, since no
    // other key was written to this store.
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("Binary=hex:01,02\r\n");
    // Closing flushes the line, which the existing store object has to find in the reads below.
    file.close();

    EXPECT_EQ(ReadRegistryText(store, key, QStringLiteral("Text")), QStringLiteral("Иван Петров"));
    EXPECT_EQ(ReadRegistryText(store, key, QStringLiteral("Empty")), QString());
    EXPECT_EQ(ReadRegistryText(store, key, QStringLiteral("Number")), QStringLiteral("42"));
    EXPECT_EQ(ReadRegistryText(store, key, QStringLiteral("Big")), QStringLiteral("4294967295"));
    EXPECT_EQ(ReadRegistryText(store, key, QStringLiteral("Missing")), QString());
    EXPECT_EQ(ReadRegistryText(store, QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\None"), QStringLiteral("Text")),
              QString());
    try {
        ReadRegistryText(store, key, QStringLiteral("Binary"));
        ADD_FAILURE() << "no error for a binary value";
    } catch (const ESysInfo &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unsupported registry type"));
    }
    EXPECT_EQ(ReadRegistryText(RegistryStore(dir.filePath(QStringLiteral("none.ini"))), key, QStringLiteral("Text")),
              QString());
}

TEST_F(SysInfoTest, OwnerAndOrganisation)
{
    RegistryStore store(dir.filePath(QStringLiteral("registry.ini")));
    ASSERT_TRUE(store.WriteString(kNTKey, QStringLiteral("RegisteredOwner"), QStringLiteral("NT owner")));
    ASSERT_TRUE(store.WriteString(kNTKey, QStringLiteral("RegisteredOrganization"), QStringLiteral("NT org")));
    ASSERT_TRUE(store.WriteString(k9xKey, QStringLiteral("RegisteredOwner"), QStringLiteral("Владелец")));
    EXPECT_EQ(TSysInfo::RegisteredOwner(store, true), QStringLiteral("NT owner"));
    EXPECT_EQ(TSysInfo::RegisteredOrganization(store, true), QStringLiteral("NT org"));
    EXPECT_EQ(TSysInfo::RegisteredOwner(store, false), QStringLiteral("Владелец"));
    // There is no fallback to the other key: the NT key holds an organisation, but the result is
    // empty.
    EXPECT_EQ(TSysInfo::RegisteredOrganization(store, false), QString());

    // A value of a kind that cannot be read as text gives an empty label, not an error.
    const RegistryStore odd(write("odd.ini", "[" + k9xKey.toUtf8() + "]\r\nRegisteredOrganization=hex:00\r\n"));
    EXPECT_EQ(TSysInfo::RegisteredOrganization(odd, false), QString());
}

TEST_F(SysInfoTest, ByteSizesInEnglishUnits)
{
    // The unit changes once a size exceeds half of the next one: 512 stays in bytes, while 513 /
    // 1024 = 0.501 becomes "0,5 KByte". Figures have a decimal comma and at most two decimals, so
    // 600 / 1024 = 0.586 gives "0,59 Gbyte".
    const struct { qint64 bytes; const char *text; } cases[] = {
        {0, "0 Byte"},
        {512, "512 Byte"},
        {513, "0,5 KByte"},
        {1000, "0,98 KByte"},
        {400LL * 1024 * 1024, "400 MByte"},
        {600LL * 1024 * 1024, "0,59 Gbyte"},
        {3221225472LL, "3 Gbyte"},
        {8LL << 30, "8 Gbyte"}, // more than the 4 GiB a 32-bit count could hold
        {(512LL << 30) + 1, "0,5 TByte"},
        {3LL << 40, "3 TByte"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatByteSizeEn(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST_F(SysInfoTest, MemoryTextsFromMeminfo)
{
    // 16777216 kB are 16 GiB. Free memory comes from MemAvailable, 6291456 kB or 6 GiB; MemFree
    // would have given "100 MByte".
    const QString meminfo = write("meminfo", "MemTotal:       16777216 kB\n"
                                             "MemFree:          102400 kB\n"
                                             "MemAvailable:    6291456 kB\n");
    EXPECT_EQ(GetTotalMemoryText(meminfo, FormatByteSizeEn), QStringLiteral("16 Gbyte"));
    EXPECT_EQ(GetFreeMemoryText(meminfo, FormatByteSizeEn), QStringLiteral("6 Gbyte"));

    // A file that cannot be read counts as zero bytes and raises no error.
    const QString missing = dir.filePath(QStringLiteral("missing"));
    EXPECT_EQ(GetTotalMemoryText(missing, FormatByteSizeEn), QStringLiteral("0 Byte"));
    EXPECT_EQ(GetFreeMemoryText(missing, FormatByteSizeEn), QStringLiteral("0 Byte"));
}
