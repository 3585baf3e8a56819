/*
 * Checks which numeric code the Windows classifier returns for hand-built version records and
 * canned system answers, so the tables can run on Linux. Small builders make the records and the
 * fakes, classificationRows pairs them with expected codes, and both the classification test and
 * the reachability test walk that one table. A second classifier, which looks at exported routine
 * names, has a table of its own. The remaining tests cover the names, the real system queries and
 * the stored current version; that last one is process-wide state, so the test that overwrites it
 * puts 0 back at the end.
 */
#include "WinVersion.h"
#include "FakeWindowsQueries.h"
#include "Printers.h"
#include "RegistryStore.h"
#include "TempExeDir.h"

#include <QSet>

#include <gtest/gtest.h>

#include <map>

namespace {

// Build and service pack stay at the struct's own defaults, so a row that depends on them has to
// set them afterwards, as win9x does. The zero type and suite let the Win32s and 9x rows leave out
// what they do not use.
WindowsFacts facts(quint32 platform, quint32 major, quint32 minor, quint8 type = 0, quint16 suite = 0,
                   quint16 arch = PROCESSOR_ARCHITECTURE_INTEL)
{
    WindowsFacts f;
    // For NT 4 the type and suite bits of an Extended record decide the code, while a Short one
    // sends the classifier to the product texts.
    f.query = VersionQuery::Extended;
    f.platformId = platform;
    f.major = major;
    f.minor = minor;
    f.productType = type;
    f.suiteMask = suite;
    f.nativeArchitecture = arch;
    return f;
}

// The product type has no default, so a row has to choose one. The NT 3.x rows pass 0 because
// there the product type text tells workstation from server: WINNT gives 9 for NT 3.1 and lanmannt
// gives 10.
WindowsFacts nt(quint32 major, quint32 minor, quint8 type, quint16 suite = 0, quint16 arch = PROCESSOR_ARCHITECTURE_INTEL)
{
    return facts(VER_PLATFORM_WIN32_NT, major, minor, type, suite, arch);
}

// Fixes the major version at 4 and the query at Short. The row for a 9x platform with major 5
// therefore goes to facts directly.
WindowsFacts win9x(quint32 minor, const QString &servicePack, quint32 build = 0)
{
    WindowsFacts f = facts(VER_PLATFORM_WIN32_WINDOWS, 4, minor);
    f.query = VersionQuery::Short;
    f.servicePack = servicePack;
    f.build = build;
    return f;
}

// Works on its own copy and changes nothing but the query kind. The type and suite bits stay in,
// which lets a row show that they are ignored: a server record with the enterprise bit and the
// text WINNT must still come out as a workstation, 16.
WindowsFacts shortRecord(WindowsFacts f)
{
    f.query = VersionQuery::Short;
    return f;
}

constexpr quint8 WS = VER_NT_WORKSTATION;
constexpr quint8 SRV = VER_NT_SERVER;
constexpr quint8 DC = VER_NT_DOMAIN_CONTROLLER;
constexpr quint16 X64 = PROCESSOR_ARCHITECTURE_AMD64;
constexpr quint16 IA64 = PROCESSOR_ARCHITECTURE_IA64;

// The record and the query answers travel together because either may decide the code. The text
// names the case in the failure message, since a loop gives all rows the same source line.
struct Row
{
    const char *what;
    WindowsFacts facts;
    FakeWindowsQueries queries;
    quint8 expected;
};

// Answers nothing beyond the fake's defaults, so a row using it shows what the version record
// decides alone.
FakeWindowsQueries none()
{
    return {};
}

// Feeds the two product texts that a short NT 4 record depends on: SERVERNT with Terminal Server
// gives 19, while Small Business is not singled out there and gives the plain server code, 17.
FakeWindowsQueries withType(const char *type, const char *suite = "")
{
    FakeWindowsQueries q;
    q.productType = QString::fromLatin1(type);
    q.productSuite = QString::fromLatin1(suite);
    return q;
}

// Keys are SM_ metric indexes and values are the answers to them. The map is taken by value and
// moved in, so a braced list can be written straight into a row.
FakeWindowsQueries withMetrics(std::map<int, int> metrics)
{
    FakeWindowsQueries q;
    q.metrics = std::move(metrics);
    return q;
}

// An empty optional means that no product information is to be had. That is a different case from
// a number that is not recognised, though both end in the general code, 60 for Vista.
FakeWindowsQueries withProduct(std::optional<quint32> product)
{
    FakeWindowsQueries q;
    q.productInfo = product;
    return q;
}

// Rebuilt on each call, so the two tests that use it share no state. Neighbouring rows often
// differ in one input, and that input is what the row pins: for Windows 95 the second character of
// the service-pack text counts, so " B" gives 3 but "B" gives 2.
std::vector<Row> classificationRows()
{
    // One metric separates 2003 from 2003 R2: the same plain server record gives 36 without it and
    // 49 with it.
    const auto R2 = withMetrics({{SM_SERVERR2, 1}});
    // Rows with several bits set pin the precedence. For 2003 it runs compute server, datacenter,
    // enterprise, blade, small business; for XP it runs media center, tablet, embedded, starter,
    // personal. Architecture counts unevenly: a recognised Vista edition moves up by 7 on x64, 62
    // to 69 for example, except Starter, which stays 61, and Windows 7 has no separate x64 codes.
    // A type of 0 gives no match for 2000 and XP but counts as a server for NT 4.
    return {
        {"Win32s", facts(VER_PLATFORM_WIN32s, 3, 10), none(), 1},
        {"95", win9x(0, QStringLiteral(" A")), none(), 2},
        {"95 OSR2", win9x(0, QStringLiteral(" B")), none(), 3},
        {"95, one-character service-pack text", win9x(0, QStringLiteral("B")), none(), 2},
        {"95, empty service-pack text", win9x(0, QString()), none(), 2},
        {"98", win9x(10, QString()), none(), 4},
        {"98 SE", win9x(10, QStringLiteral(" A")), none(), 5},
        {"98 SE, one-character text", win9x(10, QStringLiteral("A")), none(), 4},
        {"98, minor 89", win9x(89, QStringLiteral(" A")), none(), 5},
        {"ME", win9x(90, QString(), 0x045A0BB8), none(), 6},
        {"9x of another build", win9x(90, QString(), 0x045A0BB9), none(), 7},
        {"9x minor 91", win9x(91, QString()), none(), 0},
        {"9x major 5", facts(VER_PLATFORM_WIN32_WINDOWS, 5, 0), none(), 0},
        {"NT 3.1 workstation", nt(3, 10, 0), withType("WINNT"), 9},
        {"NT 3.1 server", nt(3, 10, 0), withType("lanmannt"), 10},
        {"NT 3.5 workstation", nt(3, 50, 0), none(), 11},
        {"NT 3.5 server", nt(3, 50, 0), withType("ServerNT"), 12},
        {"NT 3.51 workstation", nt(3, 51, 0), withType("WINNT"), 13},
        {"NT 3.51 server", nt(3, 51, 0), withType("SERVERNT"), 14},
        {"NT 3.2", nt(3, 20, 0), none(), 0},
        {"NT 4 workstation", nt(4, 0, WS), none(), 16},
        {"NT 4 embedded", nt(4, 0, WS, VER_SUITE_EMBEDDEDNT), none(), 20},
        {"NT 4 server", nt(4, 0, SRV), none(), 17},
        {"NT 4 enterprise", nt(4, 0, SRV, VER_SUITE_ENTERPRISE | VER_SUITE_TERMINAL), none(), 18},
        {"NT 4 terminal server", nt(4, 0, DC, VER_SUITE_TERMINAL), none(), 19},
        {"NT 4 unknown type with enterprise bit", nt(4, 0, 0, VER_SUITE_ENTERPRISE), none(), 17},
        {"NT 4 short record, workstation", shortRecord(nt(4, 0, SRV, VER_SUITE_ENTERPRISE)), withType("WINNT"), 16},
        {"NT 4 short record, enterprise", shortRecord(nt(4, 0, WS)), withType("LANMANNT", "Enterprise"), 18},
        {"NT 4 short record, terminal server", shortRecord(nt(4, 0, 0)), withType("SERVERNT", "Terminal Server"), 19},
        {"NT 4 short record, server", shortRecord(nt(4, 0, 0)), withType("ServerNT", "Small Business"), 17},
        {"NT 4 short record, type missing", shortRecord(nt(4, 0, WS)), none(), 0},
        {"2000 Professional", nt(5, 0, WS), none(), 22},
        {"2000 Server", nt(5, 0, SRV), none(), 23},
        {"2000 Small Business", nt(5, 0, SRV, VER_SUITE_SMALLBUSINESS), none(), 24},
        {"2000 Advanced", nt(5, 0, DC, VER_SUITE_ENTERPRISE | VER_SUITE_SMALLBUSINESS), none(), 25},
        {"2000 Datacenter", nt(5, 0, SRV, VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE), none(), 26},
        {"2000 of unknown type", nt(5, 0, 0), none(), 0},
        {"XP Home", nt(5, 1, WS, VER_SUITE_PERSONAL), none(), 28},
        {"XP Professional", nt(5, 1, WS), none(), 29},
        {"XP Media Center with the personal bit", nt(5, 1, WS, VER_SUITE_PERSONAL), withMetrics({{SM_MEDIACENTER, 1}, {SM_TABLETPC, 1}}), 30},
        {"XP Starter", nt(5, 1, WS, VER_SUITE_PERSONAL), withMetrics({{SM_STARTER, 1}}), 31},
        {"XP Tablet PC", nt(5, 1, WS, VER_SUITE_EMBEDDEDNT), withMetrics({{SM_TABLETPC, 1}}), 32},
        {"XP Embedded", nt(5, 1, WS, VER_SUITE_EMBEDDEDNT), withMetrics({{SM_STARTER, 1}}), 33},
        {"XP of unknown type", nt(5, 1, 0), none(), 0},
        {"XP x64", nt(5, 2, WS, 0, X64), none(), 34},
        {"5.2 workstation without x64", nt(5, 2, WS), none(), 0},
        {"2003 Standard", nt(5, 2, SRV), none(), 36},
        {"2003 Standard on Itanium", nt(5, 2, SRV, 0, IA64), none(), 36},
        {"2003 Compute Cluster", nt(5, 2, SRV, VER_SUITE_COMPUTE_SERVER | VER_SUITE_DATACENTER), none(), 37},
        {"2003 Datacenter", nt(5, 2, DC, VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE), none(), 38},
        {"2003 Enterprise", nt(5, 2, SRV, VER_SUITE_ENTERPRISE | VER_SUITE_BLADE), none(), 39},
        {"2003 Web", nt(5, 2, SRV, VER_SUITE_BLADE | VER_SUITE_SMALLBUSINESS), none(), 40},
        {"2003 Small Business", nt(5, 2, SRV, VER_SUITE_SMALLBUSINESS), none(), 41},
        {"2003 Datacenter on Itanium", nt(5, 2, SRV, VER_SUITE_DATACENTER, IA64), none(), 43},
        {"2003 Enterprise on Itanium", nt(5, 2, SRV, VER_SUITE_ENTERPRISE, IA64), none(), 44},
        {"2003 x64 Standard without R2", nt(5, 2, SRV, 0, X64), none(), 45},
        {"2003 Datacenter x64", nt(5, 2, SRV, VER_SUITE_DATACENTER, X64), none(), 46},
        {"2003 Enterprise x64", nt(5, 2, SRV, VER_SUITE_ENTERPRISE, X64), none(), 47},
        {"2003 Compute Cluster x64", nt(5, 2, SRV, VER_SUITE_COMPUTE_SERVER, X64), none(), 48},
        {"2003 R2", nt(5, 2, SRV), R2, 49},
        {"2003 R2 Compute Cluster", nt(5, 2, SRV, VER_SUITE_COMPUTE_SERVER | VER_SUITE_DATACENTER), R2, 50},
        {"2003 R2 Datacenter", nt(5, 2, SRV, VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE), R2, 51},
        {"2003 R2 Enterprise", nt(5, 2, DC, VER_SUITE_ENTERPRISE), R2, 52},
        {"2003 R2 Web", nt(5, 2, SRV, VER_SUITE_BLADE), R2, 53},
        {"2003 R2 Small Business", nt(5, 2, SRV, VER_SUITE_SMALLBUSINESS), R2, 54},
        {"2003 R2 x64", nt(5, 2, SRV, 0, X64), R2, 56},
        {"2003 R2 Datacenter x64", nt(5, 2, SRV, VER_SUITE_DATACENTER, X64), R2, 57},
        {"2003 R2 Enterprise x64", nt(5, 2, SRV, VER_SUITE_ENTERPRISE, X64), R2, 58},
        {"2003 R2 Compute Cluster x64", nt(5, 2, SRV, VER_SUITE_COMPUTE_SERVER | VER_SUITE_ENTERPRISE, X64), R2, 59},
        {"2003 R2 Web on x64", nt(5, 2, SRV, VER_SUITE_BLADE, X64), R2, 53},
        {"Vista without product information", nt(6, 0, WS), none(), 60},
        {"Vista Starter", nt(6, 0, WS), withProduct(11), 61},
        {"Vista Starter on x64", nt(6, 0, WS, 0, X64), withProduct(11), 61},
        {"Vista Home Basic", nt(6, 0, WS), withProduct(2), 62},
        {"Vista Home Basic N", nt(6, 0, WS), withProduct(5), 63},
        {"Vista Home Premium", nt(6, 0, WS), withProduct(3), 64},
        {"Vista Business", nt(6, 0, WS), withProduct(6), 65},
        {"Vista Business N", nt(6, 0, WS), withProduct(16), 66},
        {"Vista Enterprise", nt(6, 0, WS), withProduct(4), 67},
        {"Vista Ultimate", nt(6, 0, WS), withProduct(1), 68},
        {"Vista Home Basic x64", nt(6, 0, WS, 0, X64), withProduct(2), 69},
        {"Vista Home Basic N x64", nt(6, 0, WS, 0, X64), withProduct(5), 70},
        {"Vista Home Premium x64", nt(6, 0, WS, 0, X64), withProduct(3), 71},
        {"Vista Business x64", nt(6, 0, WS, 0, X64), withProduct(6), 72},
        {"Vista Business N x64", nt(6, 0, WS, 0, X64), withProduct(16), 73},
        {"Vista Enterprise x64", nt(6, 0, WS, 0, X64), withProduct(4), 74},
        {"Vista Ultimate x64", nt(6, 0, WS, 0, X64), withProduct(1), 75},
        {"Vista of an unknown product type", nt(6, 0, WS), withProduct(0x30), 60},
        {"Server 2008", nt(6, 0, SRV), withProduct(1), 76},
        {"Server 2008 R2", nt(6, 1, DC), none(), 77},
        {"7 without product information", nt(6, 1, WS, 0, X64), none(), 78},
        {"7 Starter", nt(6, 1, WS), withProduct(11), 79},
        {"7 Home Basic", nt(6, 1, WS), withProduct(2), 80},
        {"7 Home Premium", nt(6, 1, WS), withProduct(3), 81},
        {"7 Professional", nt(6, 1, WS, 0, X64), withProduct(6), 82},
        {"7 Enterprise", nt(6, 1, WS), withProduct(4), 83},
        {"7 Ultimate", nt(6, 1, WS, 0, X64), withProduct(1), 84},
        {"7 of an unknown product type", nt(6, 1, WS), withProduct(16), 78},
        {"NT 6.2", nt(6, 2, WS), withProduct(1), 0},
        {"NT 10", nt(10, 0, WS), none(), 0},
        {"unknown platform", facts(3, 5, 1, WS), none(), 0},
        {"refused query", [] { WindowsFacts f = nt(5, 1, WS); f.query = VersionQuery::Refused; return f; }(), none(), 0},
    };
}

FakeWindowsQueries exporting(std::initializer_list<const char *> routines)
{
    FakeWindowsQueries q;
    // Has to be set along with the names: without the module the fallback returns 0 whatever the
    // export set holds, as the last row of its table shows.
    q.hasKernel32 = true;
    for (const char *routine : routines)
        q.exports.insert(QLatin1String(routine));
    return q;
}

} // namespace

// Uses EXPECT rather than ASSERT, so one wrong row does not hide the others.
TEST(WinVersion, ClassificationTable)
{
    for (const Row &row : classificationRows())
        EXPECT_EQ(ClassifyWindowsVersion(row.facts, row.queries), row.expected) << row.what;
}

// Most rows pair the deciding routine with one that would decide differently by itself, so the
// order of lookup is tested along with the codes: OpenThread beside GetThreadPriorityBoost gives
// 6, though the latter without it gives 15. A kernel32 with none of the known routines gives 0.
TEST(WinVersion, ExportsFallbackTable)
{
    const struct
    {
        FakeWindowsQueries queries;
        quint8 expected;
    } rows[] = {
        {exporting({"GetLocaleInfoEx", "Beep", "ReplaceFile"}), 60},
        {exporting({"GetLargePageMinimum", "GetNativeSystemInfo"}), 35},
        {exporting({"GetNativeSystemInfo", "OpenThread"}), 27},
        {exporting({"ReplaceFile", "Beep"}), 21},
        {exporting({"OpenThread", "GetThreadPriorityBoost"}), 6},
        {exporting({"GetThreadPriorityBoost", "IsDebuggerPresent"}), 15},
        {exporting({"IsDebuggerPresent", "ConnectNamedPipe"}), 4},
        {exporting({"GetDiskFreeSpaceExA", "Beep"}), 3},
        {exporting({"ConnectNamedPipe", "Beep"}), 8},
        {exporting({"Beep"}), 2},
        {exporting({"CreateFileW"}), 0},
        {[] { FakeWindowsQueries q = exporting({"Beep"}); q.hasKernel32 = false; return q; }(), 0},
    };
    // The code is widened to int because a quint8 would be streamed as a character.
    for (const auto &row : rows)
        EXPECT_EQ(ClassifyWindowsVersionByExports(row.queries), row.expected) << int(row.expected);
}

// Collects what both classifiers return, then walks the codes. The classification table does not
// yield 8, 15, 21, 27 and 35; the export names supply those five, so dropping one of them breaks
// the test here.
TEST(WinVersion, EveryNamedCodeIsReachableExceptTheTwoNeverDetected)
{
    QSet<int> reached;
    for (const Row &row : classificationRows())
        reached.insert(ClassifyWindowsVersion(row.facts, row.queries));
    // Each routine is offered alone, so the result is its own code and no higher-ranked routine
    // can mask it.
    for (const char *routine : {"GetLocaleInfoEx", "GetLargePageMinimum", "GetNativeSystemInfo", "ReplaceFile",
                                "OpenThread", "GetThreadPriorityBoost", "IsDebuggerPresent", "GetDiskFreeSpaceExA",
                                "ConnectNamedPipe", "Beep"})
        reached.insert(ClassifyWindowsVersionByExports(exporting({routine})));
    for (int code = 1; code <= 84; ++code) {
        // These two codes have names, but no input above yields them. The check works in both
        // directions: once a table row produces 42 or 55, the exception has to go.
        if (code == 42 || code == 55)
            EXPECT_FALSE(reached.contains(code)) << code;
        else
            EXPECT_TRUE(reached.contains(code)) << code;
    }
}

// Runs the real queries, so it holds only where no Windows API stands behind them: the version
// query is refused, kernel32 is not loaded and both detectors end at 0.
TEST(WinVersion, TheRunningLinuxSystemIsUnknown)
{
    EXPECT_EQ(QueryWindowsFacts().query, VersionQuery::Refused);
    EXPECT_EQ(DetectWindowsVersion(), 0);
    EXPECT_EQ(DetectWindowsVersionByExports(), 0);
    EXPECT_FALSE(SystemWindowsQueries().HasKernel32());
    EXPECT_FALSE(SystemWindowsQueries().ProductInfo(6, 1, 0, 0).has_value());
    EXPECT_FALSE(HasExport(QStringLiteral("kernel32"), "Beep"));

    // The checks that follow read the stored code, so initialisation has to come first; otherwise
    // they would see whatever an earlier test left there.
    InitWindowsVersion();
    EXPECT_EQ(WindowsVersion(), 0);
    EXPECT_EQ(WindowsVersionName(), QStringLiteral("Unknown"));
    EXPECT_FALSE(IsWindowsNT());
}

TEST(WinVersion, HasExportFindsARoutineOfALoadedLibrary)
{
    // The lookup itself works where the module exists: the C library exports "strlen".
    EXPECT_TRUE(HasExport(QStringLiteral("libc.so.6"), "strlen"));
    // Here the module is loaded and only the routine is absent, which is a different failure from
    // the absent kernel32 in the test above.
    EXPECT_FALSE(HasExport(QStringLiteral("libc.so.6"), "NoSuchRoutineAnywhere"));
}

// Only the low seven bits choose the name, as the last rows show: 129 is 128 + 1 and reads as
// Win32s, 128 + 84 reads as code 84, and 128 itself falls to code 0. Codes 85 and 127 lie past the
// last name and give Unknown.
TEST(WinVersion, Names)
{
    const struct
    {
        unsigned code;
        const char *name;
    } rows[] = {
        {0, "Unknown"},
        {1, "Win32s"},
        {18, "Windows NT 4 Server Enterprise Edition"},
        {19, "Windows NT 4 Server Terminal Server Edition"},
        {36, "Windows 2003 Server Standart Edition"},
        {42, "Windows 2003 Storage Server"},
        {55, "Windows 2003 Storage Server R2"},
        {61, "Windows Vista Starter Edition 2007"},
        {84, "Windows 7 Ultimate"},
        {85, "Unknown"},
        {127, "Unknown"},
        {128, "Unknown"},
        {129, "Win32s"},
        {128 + 84, "Windows 7 Ultimate"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(GetWindowsVersionName(row.code), QString::fromLatin1(row.name)) << row.code;
}

// The NT family starts at 8 and ends with the last named code: 7 and 85 lie just outside it, 8 and
// 84 just inside.
TEST(WinVersion, NtFamilyAndTestHook)
{
    const struct
    {
        quint8 code;
        bool nt;
    } rows[] = {{7, false}, {8, true}, {82, true}, {84, true}, {0, false}, {1, false}, {85, false}};
    for (const auto &row : rows) {
        SetWindowsVersionForTesting(row.code);
        EXPECT_EQ(WindowsVersion(), row.code);
        EXPECT_EQ(IsWindowsNT(), row.nt) << int(row.code);
        EXPECT_EQ(WindowsVersionName(), GetWindowsVersionName(row.code));
    }
    // The stored version outlives this test, so it goes back to the value that means an unknown
    // system.
    SetWindowsVersionForTesting(0);
}

// The whole text has to match LANMANNT or SERVERNT apart from case, so SERVERNT2 does not count as
// a server.
TEST(WinVersion, IsWindowsServerReadsTheProductTypeIgnoringCase)
{
    EXPECT_TRUE(IsWindowsServer(withType("LanmanNT")));
    EXPECT_TRUE(IsWindowsServer(withType("servernt")));
    EXPECT_FALSE(IsWindowsServer(withType("WINNT")));
    EXPECT_FALSE(IsWindowsServer(withType("")));
    EXPECT_FALSE(IsWindowsServer(withType("SERVERNT2")));
}

TEST(WinVersion, SystemQueriesReadTheProductOptionsFromTheRegistryStore)
{
    TempExeDir exeDir;
    // These two checks need a store without product options, so they run before anything is
    // written.
    EXPECT_EQ(SystemWindowsQueries().ProductTypeText(), QString());
    EXPECT_FALSE(IsWindowsServer());
    RegistryStore store;
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\ProductOptions");
    // The values are written through one store object and read back by fresh SystemWindowsQueries
    // objects, so they have to travel through the storage itself. ASSERT stops the test when a
    // write fails, because the reads after it would mean nothing.
    ASSERT_TRUE(store.WriteString(key, QStringLiteral("ProductType"), QStringLiteral("ServerNT")));
    ASSERT_TRUE(store.WriteString(key, QStringLiteral("ProductSuite"), QStringLiteral("Terminal Server")));
    EXPECT_EQ(SystemWindowsQueries().ProductTypeText(), QStringLiteral("ServerNT"));
    EXPECT_EQ(SystemWindowsQueries().FirstProductSuiteText(), QStringLiteral("Terminal Server"));
    EXPECT_TRUE(IsWindowsServer());
    // Writing the product options makes the system count as a server but does not touch the
    // metrics, so R2 still reads as 0.
    EXPECT_EQ(SystemWindowsQueries().SystemMetric(SM_SERVERR2), 0);
}
