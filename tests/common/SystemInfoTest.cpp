/*
 * Checks the texts and names that describe the machine: memory sizes, registered owner, program
 * path and desktop font. Where a function accepts a file or a store, the test supplies one with
 * known content; the others are held against the running system. The Windows version code is
 * shared by the whole process and decides which registry key is read, so it is set before the
 * reads and put back to 0 afterwards.
 */
#include "Printers.h"
#include "RegistryStore.h"
#include "SystemFacts.h"
#include "SystemInfo.h"
#include "VistaFuncs.h"
#include "WinVersion.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Writing the same name again replaces the old content, which the memory rows rely on. The file is
// closed on return, so its content is complete before the path is used.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

} // namespace

TEST(SystemInfo, MemoryTextsFromMeminfo)
{
    QTemporaryDir dir;
    // A kB counts as 1024 bytes: 16314780 / 1048576 = 15.559, shown as 15,56 with a decimal comma.
    // Trailing zeros are dropped, as in 64. MemAvailable wins over MemFree, which serves only when
    // the former is absent. Without a usable total the free text is zero as well, even with
    // MemFree at 100 kB, and a count too large for 64 bits gives zero instead of a wrapped number.
    const struct
    {
        const char *what;
        QByteArray meminfo;
        const char *total, *free;
    } rows[] = {
        {"ordinary", "MemTotal:       16314780 kB\nMemFree:         1000000 kB\nMemAvailable:    8157390 kB\n",
         "15,56 ГБайт", "7,78 ГБайт"},
        // The classic 32-bit call stopped at 4 GiB; these are the real figures.
        {"above 4 GiB", "MemTotal:       67108864 kB\nMemAvailable:   33554432 kB\n", "64 ГБайт", "32 ГБайт"},
        {"older kernel without MemAvailable", "MemTotal:  2097152 kB\nMemFree:   524288 kB\n", "2 ГБайт",
         "512 МБайт"},
        {"small", "MemTotal: 1 kB\nMemAvailable: 0 kB\n", "1 Кбайт", "0 Байт"},
        {"no MemTotal", "MemFree: 100 kB\n", "0 Байт", "0 Байт"},
        {"garbage", "MemTotal: lots\nMemAvailable: -5 kB\n", "0 Байт", "0 Байт"},
        {"overflowing count", "MemTotal: 99999999999999999999 kB\n", "0 Байт", "0 Байт"},
    };
    for (const auto &row : rows) {
        const QString path = writeFile(dir, QStringLiteral("meminfo"), row.meminfo);
        EXPECT_EQ(GetTotalMemoryText(path), QString::fromUtf8(row.total)) << row.what;
        EXPECT_EQ(GetFreeMemoryText(path), QString::fromUtf8(row.free)) << row.what;
    }
    // A file that cannot be read looks the same as a machine without memory.
    EXPECT_EQ(GetTotalMemoryText(dir.filePath(QStringLiteral("missing"))), QStringLiteral("0 Байт"));
    EXPECT_EQ(GetFreeMemoryText(dir.filePath(QStringLiteral("missing"))), QStringLiteral("0 Байт"));
}

TEST(SystemInfo, RealMemoryIsReadable)
{
    const std::optional<PhysicalMemory> memory = ReadPhysicalMemory();
    // Has to stop the test when empty, because the value is dereferenced below.
    ASSERT_TRUE(memory.has_value());
    EXPECT_GT(memory->totalBytes, 0);
    EXPECT_LE(memory->availableBytes, memory->totalBytes);
    EXPECT_NE(GetTotalMemoryText(), QStringLiteral("0 Байт"));
}

TEST(SystemInfo, RegisteredOwnerFromTheKeyOfTheFamily)
{
    QTemporaryDir dir;
    RegistryStore store(dir.filePath(QStringLiteral("registry.ini")));
    const QString ntKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
    const QString key9x = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion");

    SetWindowsVersionForTesting(0);
    EXPECT_EQ(GetRegisteredOwner(store), QString()) << "no store yet";
    // Each key gets a different owner, so the answer tells which key was read.
    ASSERT_TRUE(store.WriteString(ntKey, QStringLiteral("RegisteredOwner"), QStringLiteral("Иванов")));
    ASSERT_TRUE(store.WriteString(ntKey, QStringLiteral("RegisteredOrganization"), QStringLiteral("ООО Охрана")));
    ASSERT_TRUE(store.WriteString(key9x, QStringLiteral("RegisteredOwner"), QStringLiteral("Petrov")));

    // Linux is code 0, not NT: the second key.
    EXPECT_EQ(GetRegisteredOwner(store), QStringLiteral("Petrov"));
    // The organization exists only under the NT key; there is no falling back from one key to the
    // other.
    EXPECT_EQ(GetRegisteredOrganization(store), QString());

    // Code 82 belongs to the NT family. The same store now answers from the other key, so the code
    // is looked up at each call.
    SetWindowsVersionForTesting(82);
    EXPECT_EQ(GetRegisteredOwner(store), QStringLiteral("Иванов"));
    EXPECT_EQ(GetRegisteredOrganization(store), QStringLiteral("ООО Охрана"));
    SetWindowsVersionForTesting(0);
}

TEST(SystemInfo, ModuleNameIsNotCutShort)
{
    // A copy of a small program deep below a temporary folder reports its whole path.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/module-name-XXXXXX"));
    QString folder = dir.path();
    // Each round adds 24 characters or 44 bytes, so every folder name stays below the usual limit
    // of 255 bytes while the whole path goes far beyond it.
    while (folder.size() < 400)
        folder += QStringLiteral("/очень-длинное-имя-папки");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString copy = folder + QStringLiteral("/shell_test_program");
    // A hard link works only within one file system, hence the copy as second choice. A symbolic
    // link would not do, as the running program would report its target.
    ASSERT_TRUE(::link(QFile::encodeName(QStringLiteral(SHELL_TEST_PROGRAM)).constData(), QFile::encodeName(copy).constData()) == 0
                || QFile::copy(QStringLiteral(SHELL_TEST_PROGRAM), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SHELL_TEST_MODE"), QStringLiteral("module-name"));
    program.setProcessEnvironment(env);
    program.start(copy, {});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(program.readAllStandardOutput()).trimmed(), copy);
    // Makes sure that the path really was longer than a 255-byte buffer.
    EXPECT_GT(copy.toUtf8().size(), 255);
}

TEST(VistaFuncs, DesktopFontAndNoVista)
{
    EXPECT_FALSE(IsWindowsVistaOrLater());
    // A font unlike the desktop's, so that equality below proves it was replaced.
    QFont font(QStringLiteral("Courier"), 31);
    SetIconTitleFont(font);
    EXPECT_EQ(font, QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    QFont other(QStringLiteral("Courier"), 31);
    SetDefaultGUIFont(other);
    EXPECT_EQ(other, font);

    QWidget widget;
    widget.setFont(QFont(QStringLiteral("Courier"), 31));
    SetIconTitleFont(&widget);
    EXPECT_EQ(widget.font().pointSize(), font.pointSize());
    EXPECT_EQ(widget.font().family(), font.family());
    SetExplorerTheme(&widget);
    // There is nothing to compare: a null widget only has to be accepted without a crash.
    SetIconTitleFont(static_cast<QWidget *>(nullptr));
}
