/*
 * Builds OSFacts records by hand and checks the descriptions, product codes, editions and server
 * test that TOSInfo derives from them, so that Windows versions can be checked on another system.
 * The builders nt, ntShort, win9x and win32s fill the version part, and with or a local lambda
 * then changes single fields. Each table row is passed as an argument to TOSInfo, so rows share no
 * state. The last test takes the other path: ProbeOSVersion collects the facts from fake queries
 * and a registry store, and RunningOSFacts supplies them for the running system.
 */
#include "OSInfo.h"

#include "FakeWindowsQueries.h"
#include "Printers.h"
#include "RegistryStore.h"

#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Short names keep a table row on one line. WS and X86 are also the defaults of nt, so a row that
// gives neither describes a 32-bit workstation.
constexpr quint8 WS = VER_NT_WORKSTATION;
constexpr quint8 SRV = VER_NT_SERVER;
constexpr quint8 DC = VER_NT_DOMAIN_CONTROLLER;
constexpr quint16 X86 = PROCESSOR_ARCHITECTURE_INTEL;
constexpr quint16 X64 = PROCESSOR_ARCHITECTURE_AMD64;
constexpr quint16 IA64 = PROCESSOR_ARCHITECTURE_IA64;

// Fills an extended version record of the NT platform. What is not set here, such as
// productInfoType, serverR2 or hotfixQ246009, keeps the default of OSFacts, so a row that depends
// on one of them has to add it through with or a lambda.
OSFacts nt(quint32 major, quint32 minor, quint32 build, const char *servicePack, quint8 type = WS, quint16 suite = 0,
           quint16 arch = X86)
{
    OSFacts f;
    f.version.query = VersionQuery::Extended;
    f.version.platformId = VER_PLATFORM_WIN32_NT;
    f.version.major = major;
    f.version.minor = minor;
    f.version.build = build;
    f.version.servicePack = QString::fromLatin1(servicePack);
    f.version.productType = type;
    f.version.suiteMask = suite;
    f.version.nativeArchitecture = arch;
    return f;
}

// Without the extended record: the product options' text tells a server.
OSFacts ntShort(quint32 major, quint32 minor, quint32 build, const char *servicePack, const char *productType)
{
    // The record starts as a workstation, the default of nt. The product type is therefore cleared
    // below, which leaves the text as the only hint whether this is a server.
    OSFacts f = nt(major, minor, build, servicePack);
    f.version.query = VersionQuery::Short;
    f.version.productType = 0;
    f.productTypeText = QString::fromLatin1(productType);
    return f;
}

OSFacts win9x(quint32 major, quint32 minor, const char *servicePack)
{
    OSFacts f;
    f.version.query = VersionQuery::Short;
    f.version.platformId = VER_PLATFORM_WIN32_WINDOWS;
    f.version.major = major;
    f.version.minor = minor;
    // The build can be the same for every row because no expected 9x text contains it: 4.10 with
    // "a" gives just "Windows 98 SE".
    f.version.build = 950;
    f.version.servicePack = QString::fromLatin1(servicePack);
    return f;
}

OSFacts win32s()
{
    // win9x sets its own platform id, so the Win32s id has to be written after the call.
    OSFacts f = win9x(3, 10, "");
    f.version.platformId = VER_PLATFORM_WIN32s;
    return f;
}

// Takes the facts by value and returns the changed copy, so it can stand inside a table
// initializer. The change is a plain function pointer, which means that only lambdas without
// captures fit.
OSFacts with(OSFacts f, void (*change)(OSFacts &))
{
    change(f);
    return f;
}

// Returns the description itself when nothing is thrown, and the message behind the prefix
// "ESysInfo: " when ESysInfo is. A row that expects an error can so share the table with rows that
// expect a text. Other exceptions pass through and fail the test.
QString expectedError(const OSFacts &facts)
{
    try {
        return TOSInfo::Description(facts);
    } catch (const ESysInfo &e) {
        return QStringLiteral("ESysInfo: ") + e.message();
    }
}

} // namespace

// A description is product name, edition, service pack and build, joined by single spaces, where
// an empty part leaves no gap. The first row gives "Windows 7", "Ultimate Edition (64-bit)",
// "Service Pack 1" and "(Build 7601)". NT 3.51 has neither name nor edition, so its text begins
// with the service pack.
TEST(TOSInfo, Descriptions)
{
    // The hotfix flag turns only "Service Pack 6" of NT 4 into "6a"; the comparison ignores case
    // and the result has the usual capitals. Without the extended record the NT 4 edition repeats
    // the version, as in "WorkStation 4.0". On 9x the service pack letter picks the release, again
    // in either case: B or C makes 95 an OSR2, A makes 98 an SE, and other letters are dropped.
    const struct { const char *what; OSFacts facts; const char *description; } cases[] = {
        {"Windows 7 Ultimate x64 SP1",
         with(nt(6, 1, 7601, "Service Pack 1", WS, 0x100, X64), [](OSFacts &f) { f.productInfoType = 1; }),
         "Windows 7 Ultimate Edition (64-bit) Service Pack 1 (Build 7601)"},
        {"Windows XP Professional SP3", nt(5, 1, 2600, "Service Pack 3", WS, 0x100),
         "Windows XP Professional Service Pack 3 (Build 2600)"},
        {"NT 4 SP6 with the hotfix key", with(nt(4, 0, 1381, "Service Pack 6"), [](OSFacts &f) { f.hotfixQ246009 = true; }),
         "Windows NT 4.0 Workstation Service Pack 6a (Build 1381)"},
        {"NT 4 SP6 without the key", nt(4, 0, 1381, "Service Pack 6"),
         "Windows NT 4.0 Workstation Service Pack 6 (Build 1381)"},
        {"NT 4 SP6 key, other case", with(nt(4, 0, 1381, "service pack 6"), [](OSFacts &f) { f.hotfixQ246009 = true; }),
         "Windows NT 4.0 Workstation Service Pack 6a (Build 1381)"},
        {"NT 4 SP5 with the key", with(nt(4, 0, 1381, "Service Pack 5"), [](OSFacts &f) { f.hotfixQ246009 = true; }),
         "Windows NT 4.0 Workstation Service Pack 5 (Build 1381)"},
        {"NT 4 server, enterprise, extended", nt(4, 0, 1381, "Service Pack 6", SRV, VER_SUITE_ENTERPRISE),
         "Windows NT 4.0 Enterprise Edition Service Pack 6 (Build 1381)"},
        {"NT 4 domain controller, extended", nt(4, 0, 1381, "", DC), "Windows NT 4.0 Server (Build 1381)"},
        {"NT 4 SP3 workstation, no extended record", ntShort(4, 0, 1381, "Service Pack 3", "WinNT"),
         "Windows NT 4.0 WorkStation 4.0 Service Pack 3 (Build 1381)"},
        {"NT 4 server, no extended record", ntShort(4, 0, 1381, "", "LANMANNT"),
         "Windows NT 4.0 Server 4.0 (Build 1381)"},
        {"NT 4 advanced server, no extended record", ntShort(4, 0, 1381, "", "ServerNT"),
         "Windows NT 4.0 Advanced Server 4.0 (Build 1381)"},
        {"NT 3.51: not recognised", nt(3, 51, 1057, "Service Pack 5"), "Service Pack 5 (Build 1057)"},
        {"2000 Datacenter", nt(5, 0, 2195, "Service Pack 4", SRV, VER_SUITE_DATACENTER | VER_SUITE_ENTERPRISE),
         "Windows 2000 Datacenter Server Service Pack 4 (Build 2195)"},
        {"Server 2003 R2 x64", with(nt(5, 2, 3790, "Service Pack 2", SRV, VER_SUITE_ENTERPRISE, X64),
                                     [](OSFacts &f) { f.serverR2 = true; }),
         "Windows Server 2003 R2 Enterprise x64 Edition Service Pack 2 (Build 3790)"},
        {"Windows 8 as a later version", nt(6, 2, 9200, "", WS), "Windows Version 6.2 (Build 9200)"},
        {"Windows 95 OSR2", win9x(4, 0, "B"), "Windows 95 OSR2"},
        {"Windows 95 OSR2.5", win9x(4, 0, "c"), "Windows 95 OSR2"},
        {"Windows 95 other letter", win9x(4, 0, "A"), "Windows 95"},
        {"Windows 98 SE", win9x(4, 10, "a"), "Windows 98 SE"},
        {"Windows 98 plain", win9x(4, 10, ""), "Windows 98"},
        {"Windows 98 other letter", win9x(4, 10, "B"), "Windows 98"},
        {"Windows Me", win9x(4, 90, "A"), "Windows Me"},
        {"unknown 9x", win9x(4, 3, "B"), ""},
        {"Win32s", win32s(), ""},
        {"unknown platform", with(nt(5, 1, 2600, ""), [](OSFacts &f) { f.version.platformId = 3; }),
         "ESysInfo: Unrecognized operating system platform"},
    };
    // The label goes into the failure message because some rows expect the same text, such as the
    // two that end in "Windows 98".
    for (const auto &c : cases)
        EXPECT_EQ(expectedError(c.facts), QString::fromLatin1(c.description)) << c.what;
}

// Version 5.2 is the ambiguous one. A workstation on X64 is XP, the same facts with serverR2 set
// are Server 2003 R2, and a workstation on X86 still counts as Server 2003. For 6.0 and 6.1 the
// server test decides, and a domain controller counts as a server there.
TEST(TOSInfo, ProductCodesAndNames)
{
    // Versions above 6.1 share the code osWinLater, and their name is made from the numbers: 6.3
    // gives "Windows Version 6.3". Gaps below that, such as 3.51 or 5.3, are unknown products with
    // an empty name, not errors.
    const struct { const char *what; OSFacts facts; int product; const char *name; } cases[] = {
        {"NT 3.51", nt(3, 51, 0, ""), osUnknownWinNT, ""},
        {"NT 5.3", nt(5, 3, 0, ""), osUnknownWinNT, ""},
        {"NT 3.0", nt(3, 0, 0, ""), osWinNT, "Windows NT"},
        {"NT 4.0", nt(4, 0, 0, ""), osWinNT, "Windows NT"},
        {"2000", nt(5, 0, 0, ""), osWin2K, "Windows 2000"},
        {"XP", nt(5, 1, 0, ""), osWinXP, "Windows XP"},
        {"XP x64", nt(5, 2, 0, "", WS, 0, X64), osWinXP, "Windows XP"},
        {"9x major 5", win9x(5, 0, ""), osUnknownWin9x, ""},
        {"95", win9x(4, 0, ""), osWin95, "Windows 95"},
        {"98", win9x(4, 10, ""), osWin98, "Windows 98"},
        {"Me", win9x(4, 90, ""), osWinMe, "Windows Me"},
        {"Win32s", win32s(), osWin32s, ""},
        {"2003", nt(5, 2, 0, "", SRV), osWinServer2003, "Windows Server 2003"},
        {"5.2 workstation on x86", nt(5, 2, 0, "", WS), osWinServer2003, "Windows Server 2003"},
        {"Vista", nt(6, 0, 0, "", WS), osWinVista, "Windows Vista"},
        {"2003 R2", with(nt(5, 2, 0, "", WS, 0, X64), [](OSFacts &f) { f.serverR2 = true; }), osWinServer2003R2,
         "Windows Server 2003 R2"},
        {"2008", nt(6, 0, 0, "", SRV), osWinServer2008, "Windows Server 2008"},
        {"6.3", nt(6, 3, 0, ""), osWinLater, "Windows Version 6.3"},
        {"10.0", nt(10, 0, 0, ""), osWinLater, "Windows Version 10.0"},
        {"7", nt(6, 1, 0, "", WS), osWin7, "Windows 7"},
        {"2008 R2", nt(6, 1, 0, "", DC), osWinServer2008R2, "Windows Server 2008 R2"},
        {"7 without extended record", ntShort(6, 1, 0, "", "winnt"), osWin7, "Windows 7"},
        {"2008 R2 without extended record", ntShort(6, 1, 0, "", ""), osWinServer2008R2, "Windows Server 2008 R2"},
    };
    for (const auto &c : cases) {
        // Code and name are derived from the same facts, so a row also pins which name belongs to
        // which code.
        EXPECT_EQ(TOSInfo::Product(c.facts), c.product) << c.what;
        EXPECT_EQ(TOSInfo::ProductName(c.facts), QString::fromLatin1(c.name)) << c.what;
    }
    // The overload that takes a code throws for a number it does not know, whereas facts of an
    // unrecognised version yield an empty name in the table above.
    for (int unknown : {10, 17, -1}) {
        try {
            TOSInfo::ProductName(unknown, OSFacts());
            // Reached only when the call returned normally. It records a failure without leaving
            // the test, so the remaining codes are still tried.
            ADD_FAILURE() << "no error for product " << unknown;
        } catch (const ESysInfo &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unrecognised operating system product"));
        }
    }
}

// Rows with several suite bits fix the order in which the bits are tested, because the first match
// names the edition. Reordering those tests in TOSInfo changes the results here.
TEST(TOSInfo, Editions)
{
    // The product info type decides the edition for 6.0 and 6.1 only: type 1 is Ultimate on 6.1 in
    // the descriptions above, but gives nothing on 6.2.
    const auto info = [](OSFacts f, quint32 type) {
        f.productInfoType = type;
        return f;
    };
    // Both flags can be set at once, and then the starter text wins over the tablet one.
    const auto metric = [](OSFacts f, bool starter, bool tablet) {
        f.starter = starter;
        f.tabletPc = tablet;
        return f;
    };
    // On a 5.2 X86 server the order is compute server, datacenter, blade, 0x2000, enterprise,
    // small business; blade with 0x2000 is thus "Web Edition". Small business needs its own bit
    // and 0x20 together, and either one alone gives "Standard Edition". The compute bit has no
    // text of its own on IA64 and falls to Standard on X64. The personal bit means Home on 5.1,
    // but is passed over for 5.2 on X64.
    const struct { OSFacts facts; const char *edition; } cases[] = {
        {nt(5, 0, 0, "", WS), "Professional"},
        {nt(5, 0, 0, "", SRV, VER_SUITE_DATACENTER), "Datacenter Server"},
        {nt(5, 0, 0, "", SRV, VER_SUITE_ENTERPRISE), "Advanced Server"},
        {nt(5, 0, 0, "", DC), "Server"},
        {metric(nt(5, 1, 0, "", WS, VER_SUITE_PERSONAL), true, true), "Starter Edition"},
        {metric(nt(5, 1, 0, "", WS, VER_SUITE_PERSONAL), false, true), "Tablet PC Edition"},
        {nt(5, 1, 0, "", WS, VER_SUITE_EMBEDDEDNT | VER_SUITE_PERSONAL), "Embedded"},
        {nt(5, 2, 0, "", WS, VER_SUITE_PERSONAL, X64), "Professional x64 Edition"},
        {nt(5, 1, 0, "", WS, VER_SUITE_PERSONAL, X64), "Home Edition"},
        {nt(5, 1, 0, "", WS), "Professional"},
        {nt(5, 2, 0, "", SRV, VER_SUITE_DATACENTER, IA64), "Datacenter Edition for Itanium-based Systems"},
        {nt(5, 2, 0, "", SRV, VER_SUITE_ENTERPRISE, IA64), "Enterprise Edition for Itanium-based Systems"},
        {nt(5, 2, 0, "", SRV, VER_SUITE_COMPUTE_SERVER, IA64), ""},
        {nt(5, 2, 0, "", SRV, VER_SUITE_DATACENTER, X64), "Datacenter x64 Edition"},
        {nt(5, 2, 0, "", SRV, VER_SUITE_ENTERPRISE, X64), "Enterprise x64 Edition"},
        {nt(5, 2, 0, "", SRV, VER_SUITE_COMPUTE_SERVER, X64), "Standard x64 Edition"},
        {nt(5, 2, 0, "", SRV, VER_SUITE_COMPUTE_SERVER | VER_SUITE_DATACENTER), "Compute Cluster Edition"},
        {nt(5, 2, 0, "", SRV, VER_SUITE_DATACENTER | VER_SUITE_BLADE), "Datacenter Edition"},
        {nt(5, 2, 0, "", SRV, VER_SUITE_BLADE | 0x2000), "Web Edition"},
        {nt(5, 2, 0, "", SRV, 0x2000 | VER_SUITE_ENTERPRISE), "Storage Server"},
        {nt(5, 2, 0, "", SRV, VER_SUITE_ENTERPRISE | VER_SUITE_SMALLBUSINESS | 0x20), "Enterprise Edition"},
        {nt(5, 2, 0, "", SRV, VER_SUITE_SMALLBUSINESS | 0x20), "Small Business Edition"},
        {nt(5, 2, 0, "", SRV, VER_SUITE_SMALLBUSINESS), "Standard Edition"},
        {nt(5, 2, 0, "", SRV, 0x20), "Standard Edition"},
        {with(nt(5, 2, 0, "", SRV, VER_SUITE_BLADE), [](OSFacts &f) { f.serverR2 = true; }), "Web Edition"},
        {info(nt(6, 0, 0, "", WS), 3), "Home Premium Edition"},
        {info(nt(6, 0, 0, "", SRV, 0, X64), 8), "Server Datacenter Edition (full installation) (64-bit)"},
        {info(nt(6, 1, 0, "", WS), 0), "An unknown product"},
        {info(nt(6, 1, 0, "", WS), 0xABCDABCD), "Unlicensed product"},
        {info(nt(6, 1, 0, "", WS), 99), ""},
        {info(nt(6, 1, 0, "", DC, 0, X64), 29), "Web Server Edition (core installation) (64-bit)"},
        {info(nt(6, 2, 0, "", WS), 1), ""},
        {win9x(4, 10, "A"), ""},
    };
    // These rows have no label, so version and suite identify them. Rows that differ only in
    // productInfoType print the same message, and the expected edition tells them apart.
    for (const auto &c : cases)
        EXPECT_EQ(TOSInfo::Edition(c.facts), QString::fromLatin1(c.edition))
            << c.facts.version.major << "." << c.facts.version.minor << " suite " << c.facts.version.suiteMask;
}

TEST(TOSInfo, ProductTypeNamesTable)
{
    // Counts the codes from 0 to 199 that have a text, plus 0xABCDABCD, which lies far outside
    // that range. Adding or losing a single text changes the sum of 52, even where none of the
    // samples below covers it.
    int named = 0;
    for (quint32 type = 0; type < 200; ++type)
        named += ProductTypeName(type).isEmpty() ? 0 : 1;
    named += ProductTypeName(0xABCDABCD).isEmpty() ? 0 : 1;
    EXPECT_EQ(named, 52);
    EXPECT_EQ(ProductTypeName(6), QStringLiteral("Business Edition"));
    EXPECT_EQ(ProductTypeName(35),
              QStringLiteral("Windows Server 2008 without Hyper-V for Windows Essential Server Solutions"));
    EXPECT_EQ(ProductTypeName(42), QStringLiteral("Microsoft Hyper-V Server"));
    EXPECT_EQ(ProductTypeName(71), QStringLiteral("Ultimate E Edition"));
}

// With the extended record both the server and the domain controller type count as a server.
// Without it the text "winnt" means a workstation, and anything else tried here, even an empty
// text, means a server.
TEST(TOSInfo, IsServer)
{
    EXPECT_FALSE(TOSInfo::IsServer(nt(5, 1, 0, "", WS)));
    EXPECT_TRUE(TOSInfo::IsServer(nt(5, 1, 0, "", SRV)));
    EXPECT_TRUE(TOSInfo::IsServer(nt(5, 1, 0, "", DC)));
    EXPECT_FALSE(TOSInfo::IsServer(ntShort(4, 0, 0, "", "winnt")));
    EXPECT_TRUE(TOSInfo::IsServer(ntShort(4, 0, 0, "", "LANMANNT")));
    EXPECT_TRUE(TOSInfo::IsServer(ntShort(4, 0, 0, "", "")));
}

TEST(TOSInfo, OnLinuxTheSystemNamesItself)
{
    QTemporaryDir dir;
    RegistryStore store(dir.filePath(QStringLiteral("registry.ini")));
    // Writing a value creates the hotfix key, which is what sets hotfixQ246009 further down.
    ASSERT_TRUE(store.WriteString(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009"),
                                  QStringLiteral("Installed"), QStringLiteral("1")));
    FakeWindowsQueries queries;
    queries.productType = QStringLiteral("WinNT");
    // Two metrics are set and the tablet one is left out, so the checks below also show that a
    // metric without an entry reads as false.
    queries.metrics[SM_SERVERR2] = 1;
    queries.metrics[SM_STARTER] = 1;
    queries.productInfo = 48;
    queries.exports.insert(QStringLiteral("GetProductInfo"));

    const OSFacts facts = ProbeOSVersion(queries, store);
    // The version query is refused here, yet the facts from the other queries and from the
    // registry still have to arrive.
    EXPECT_EQ(facts.version.query, VersionQuery::Refused);
    EXPECT_EQ(facts.productInfoType, 48u);
    EXPECT_TRUE(facts.serverR2);
    EXPECT_TRUE(facts.starter);
    EXPECT_FALSE(facts.tabletPc);
    EXPECT_EQ(facts.productTypeText, QStringLiteral("WinNT"));
    EXPECT_TRUE(facts.hotfixQ246009);
    // The name begins with the product name and holds the kernel version somewhere after it; the
    // text between them is left open.
    EXPECT_TRUE(facts.systemName.startsWith(QSysInfo::prettyProductName()));
    EXPECT_TRUE(facts.systemName.contains(QSysInfo::kernelVersion()));
    // Never an error that would keep the about box shut.
    EXPECT_EQ(TOSInfo::Description(facts), facts.systemName);

    // Without the export the product info is not used: productInfo is still 48, but the type
    // becomes 0.
    queries.exports.clear();
    // No file of this name is ever written, so the store is empty and the hotfix flag stays false
    // as well.
    EXPECT_EQ(ProbeOSVersion(queries, RegistryStore(dir.filePath(QStringLiteral("none.ini")))).productInfoType, 0u);
    EXPECT_FALSE(ProbeOSVersion(queries, RegistryStore(dir.filePath(QStringLiteral("none.ini")))).hotfixQ246009);

    // The two calls are separate, so the name must also be the same from one call to the next.
    EXPECT_EQ(TOSInfo::Description(RunningOSFacts()), RunningOSFacts().systemName);
    EXPECT_FALSE(RunningOSFacts().systemName.isEmpty());
}
