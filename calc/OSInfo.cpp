/*
 * Turns facts about the running system into a one-line description of its Windows version.
 * ProbeOSVersion collects them from the version query, system metrics and the registry store into
 * one OSFacts, and RunningOSFacts keeps that record for the whole run. The TOSInfo functions work
 * from the record passed to them and read nothing from the system, so made-up facts can drive
 * them. Platform comes first, Product builds on it to choose a product code, and the name, edition
 * and service pack follow from that code before Description joins them.
 */
#include "OSInfo.h"

#include "RegistryStore.h"

#include <QStringList>
#include <QSysInfo>

#include <array>

namespace {

// Only the key's presence counts, none of its values. ServicePack uses it for NT 4 alone.
const QString kQ246009Key =
    QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Hotfix\\Q246009");

// The number is unsigned 32-bit because the last row, 0xABCDABCD, does not fit a signed int.
struct ProductTypeRow
{
    quint32 type;
    const char *name;
};

// Searched in this order; the first row of the number gives the name.
const std::array<ProductTypeRow, 52> kProductTypeNames = {{
    {6, "Business Edition"},
    {16, "Business N Edition"},
    {18, "Cluster Server Edition"},
    {8, "Server Datacenter Edition (full installation)"},
    {12, "Server Datacenter Edition (core installation)"},
    {39, "Server Datacenter Edition without Hyper-V (core installation)"},
    {37, "Server Datacenter Edition without Hyper-V (full installation)"},
    {4, "Enterprise Edition"},
    {70, "Enterprise E Edition"},
    {27, "Enterprise N Edition"},
    {10, "Server Enterprise Edition (full installation)"},
    {14, "Server Enterprise Edition (core installation)"},
    {41, "Server Enterprise Edition without Hyper-V (core installation)"},
    {15, "Server Enterprise Edition for Itanium-based Systems"},
    {38, "Server Enterprise Edition without Hyper-V (full installation)"},
    {2, "Home Basic Edition"},
    {67, "Home Basic E Edition"},
    {5, "Home Basic N Edition"},
    {3, "Home Premium Edition"},
    {68, "Home Premium E Edition"},
    {26, "Home Premium N Edition"},
    {19, "Home Server Edition"},
    {42, "Microsoft Hyper-V Server"},
    {30, "Windows Essential Business Server Management Server"},
    {32, "Windows Essential Business Server Messaging Server"},
    {31, "Windows Essential Business Server Security Server"},
    {48, "Professional Edition"},
    {69, "Professional E Edition"},
    {49, "Professional N Edition"},
    {24, "Server for Small Business Edition"},
    {35, "Windows Server 2008 without Hyper-V for Windows Essential Server Solutions"},
    {33, "Server Foundation"},
    {9, "Small Business Server"},
    {25, "Small Business Server Premium Edition"},
    {7, "Server Standard Edition (full installation)"},
    {13, "Server Standard Edition (core installation)"},
    {40, "Server Standard Edition without Hyper-V (core installation)"},
    {36, "Server Standard Edition without Hyper-V (full installation)"},
    {11, "Starter Edition"},
    {66, "Starter E Edition"},
    {47, "Starter N Edition"},
    {23, "Storage Server Enterprise Edition"},
    {20, "Storage Server Express Edition"},
    {21, "Storage Server Standard Edition"},
    {22, "Storage Server Workgroup Edition"},
    {0, "An unknown product"},
    {1, "Ultimate Edition"},
    {71, "Ultimate E Edition"},
    {28, "Ultimate N Edition"},
    {17, "Web Server Edition"},
    {29, "Web Server Edition (core installation)"},
    {0xABCDABCD, "Unlicensed product"},
}};

// Suite bits the version identification of the other programs does not ask for.
constexpr quint16 kSuiteSmallBusinessRestricted = 0x0020;
constexpr quint16 kSuiteStorageServer = 0x2000;

// All the given bits must be set, not just one: with bits 0x0021, a mask of 0x0001 gives false and
// 0x0031 gives true.
bool hasSuite(const OSFacts &facts, quint16 bits)
{
    return (facts.version.suiteMask & bits) == bits;
}

// Itanium does not count as x64 here; server2003Edition tests for it separately.
bool isX64(const OSFacts &facts)
{
    return facts.version.nativeArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

bool sameText(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QString versionText(const WindowsFacts &v)
{
    return QStringLiteral("%1.%2").arg(v.major).arg(v.minor);
}

// With the extended record, the product type and suite bits decide. Without it, the registry's
// product type text is the only source, and the version number is added to the edition.
QString ntEdition(const OSFacts &facts)
{
    if (facts.version.query != VersionQuery::Extended) {
        QString edition;
        if (sameText(facts.productTypeText, "WINNT"))
            edition = QStringLiteral("WorkStation");
        else if (sameText(facts.productTypeText, "LANMANNT"))
            edition = QStringLiteral("Server");
        else if (sameText(facts.productTypeText, "SERVERNT"))
            edition = QStringLiteral("Advanced Server");
        return edition + QLatin1Char(' ') + versionText(facts.version);
    }
    if (!TOSInfo::IsServer(facts))
        return QStringLiteral("Workstation");
    return hasSuite(facts, VER_SUITE_ENTERPRISE) ? QStringLiteral("Enterprise Edition") : QStringLiteral("Server");
}

// The order of the suite tests matters: a mask holding both the Datacenter and the Enterprise bit
// must end as Datacenter Server, so that bit is tested first.
QString win2000Edition(const OSFacts &facts)
{
    if (!TOSInfo::IsServer(facts))
        return QStringLiteral("Professional");
    if (hasSuite(facts, VER_SUITE_DATACENTER))
        return QStringLiteral("Datacenter Server");
    if (hasSuite(facts, VER_SUITE_ENTERPRISE))
        return QStringLiteral("Advanced Server");
    return QStringLiteral("Server");
}

// The first match wins. The Starter and Tablet PC metrics go before the suite bits, so a tablet
// whose mask also has the personal bit is still named Tablet PC Edition.
QString xpEdition(const OSFacts &facts)
{
    if (facts.starter)
        return QStringLiteral("Starter Edition");
    if (facts.tabletPc)
        return QStringLiteral("Tablet PC Edition");
    if (hasSuite(facts, VER_SUITE_EMBEDDEDNT))
        return QStringLiteral("Embedded");
    // XP x64 carries version 5.2, the number of Server 2003, instead of XP's 5.1. Product sends
    // such a workstation here, and this test gives it its own name.
    if (facts.version.major == 5 && facts.version.minor == 2 && !TOSInfo::IsServer(facts) && isX64(facts))
        return QStringLiteral("Professional x64 Edition");
    if (hasSuite(facts, VER_SUITE_PERSONAL))
        return QStringLiteral("Home Edition");
    return QStringLiteral("Professional");
}

// The architecture picks one of three name lists, then the suite bits pick the name, first match
// first. On 32-bit systems the special editions precede Enterprise: a mask of 0x2002 (storage
// server and enterprise) gives "Storage Server".
QString server2003Edition(const OSFacts &facts)
{
    if (facts.version.nativeArchitecture == PROCESSOR_ARCHITECTURE_IA64) {
        if (hasSuite(facts, VER_SUITE_DATACENTER))
            return QStringLiteral("Datacenter Edition for Itanium-based Systems");
        if (hasSuite(facts, VER_SUITE_ENTERPRISE))
            return QStringLiteral("Enterprise Edition for Itanium-based Systems");
        // Itanium has no standard name in this list; the empty text makes Description leave the
        // edition out.
        return {};
    }
    if (isX64(facts)) {
        if (hasSuite(facts, VER_SUITE_DATACENTER))
            return QStringLiteral("Datacenter x64 Edition");
        if (hasSuite(facts, VER_SUITE_ENTERPRISE))
            return QStringLiteral("Enterprise x64 Edition");
        return QStringLiteral("Standard x64 Edition");
    }
    if (hasSuite(facts, VER_SUITE_COMPUTE_SERVER))
        return QStringLiteral("Compute Cluster Edition");
    if (hasSuite(facts, VER_SUITE_DATACENTER))
        return QStringLiteral("Datacenter Edition");
    if (hasSuite(facts, VER_SUITE_BLADE))
        return QStringLiteral("Web Edition");
    if (hasSuite(facts, kSuiteStorageServer))
        return QStringLiteral("Storage Server");
    if (hasSuite(facts, VER_SUITE_ENTERPRISE))
        return QStringLiteral("Enterprise Edition");
    // Both small business bits are required; one alone falls through to Standard Edition.
    if (hasSuite(facts, VER_SUITE_SMALLBUSINESS | kSuiteSmallBusinessRestricted))
        return QStringLiteral("Small Business Edition");
    return QStringLiteral("Standard Edition");
}

// Parts joined by single blanks, empty ones left out.
void append(QString &text, const QString &part)
{
    if (part.isEmpty())
        return;
    // The blank goes in only between two parts, so a description whose product name is empty does
    // not start with one.
    if (!text.isEmpty())
        text += QLatin1Char(' ');
    text += part;
}

} // namespace

// Zero is a row of its own, so a system without the product-information call gets "An unknown
// product" and not an empty text. A number such as 72, which has no row, gives the empty text.
QString ProductTypeName(quint32 productType)
{
    for (const ProductTypeRow &row : kProductTypeNames) {
        if (row.type == productType)
            return QString::fromLatin1(row.name);
    }
    return {};
}

// Fills each field independently: a source with no answer leaves a zero, false or empty value that
// the TOSInfo functions can work with. The version must be read first because the
// product-information call takes its numbers as arguments.
OSFacts ProbeOSVersion(const WindowsQueries &queries, const RegistryStore &store)
{
    OSFacts facts;
    facts.version = QueryWindowsFacts();
    const WindowsFacts &v = facts.version;
    // GetProductInfo exists only from Windows Vista on, so its export is checked before the call.
    // A failed call gives 0, the same as a missing one.
    if (queries.Kernel32Exports("GetProductInfo"))
        facts.productInfoType = queries.ProductInfo(v.major, v.minor, v.servicePackMajor, v.servicePackMinor).value_or(0);
    facts.serverR2 = queries.SystemMetric(SM_SERVERR2) != 0;
    facts.starter = queries.SystemMetric(SM_STARTER) != 0;
    facts.tabletPc = queries.SystemMetric(SM_TABLETPC) != 0;
    facts.productTypeText = queries.ProductTypeText();
    facts.hotfixQ246009 = store.KeyExists(kQ246009Key);
    // Gives a text of the form "name (linux 6.1.0)", which Description returns when the version
    // query was refused.
    facts.systemName = QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType()
        + QLatin1Char(' ') + QSysInfo::kernelVersion() + QLatin1Char(')');
    return facts;
}

// The local static is filled on the first call, and C++ guarantees that this happens once even
// when threads race for it. Later changes to the system or registry are not seen until the program
// restarts. The reference stays valid until the program's statics are destroyed.
const OSFacts &RunningOSFacts()
{
    static const OSFacts facts = ProbeOSVersion(SystemWindowsQueries(), RegistryStore());
    return facts;
}

// Throws ESysInfo for an unknown platform id. Product and ServicePack call this first, so the
// exception can come out of them and of whatever builds on them.
TOSPlatform TOSInfo::Platform(const OSFacts &facts)
{
    switch (facts.version.platformId) {
    case VER_PLATFORM_WIN32_NT:
        return TOSPlatform::WinNT;
    case VER_PLATFORM_WIN32_WINDOWS:
        return TOSPlatform::Win9x;
    case VER_PLATFORM_WIN32s:
        return TOSPlatform::Win32s;
    default:
        throw ESysInfo(QStringLiteral("Unrecognized operating system platform"));
    }
}

// In the extended record everything but a workstation is a server, so domain controllers count
// too. Without that record the text decides, and any text other than "WINNT", even an empty one,
// counts as a server.
bool TOSInfo::IsServer(const OSFacts &facts)
{
    if (facts.version.query == VersionQuery::Extended)
        return facts.version.productType != VER_NT_WORKSTATION;
    return !sameText(facts.productTypeText, "WINNT");
}

// Narrows down by platform, then major, then minor version. Servers and workstations share version
// numbers from 5.2 on, so there IsServer has to separate them: 6.1 is Windows 7 on a workstation
// and Server 2008 R2 on a server.
int TOSInfo::Product(const OSFacts &facts)
{
    const WindowsFacts &v = facts.version;
    switch (Platform(facts)) {
    case TOSPlatform::Win9x:
        if (v.major != 4)
            return osUnknownWin9x;
        switch (v.minor) {
        case 0:
            return osWin95;
        case 10:
            return osWin98;
        case 90:
            return osWinMe;
        default:
            return osUnknownWin9x;
        }
    case TOSPlatform::Win32s:
        return osWin32s;
    case TOSPlatform::WinNT:
        break;
    }
    switch (v.major) {
    case 3:
    case 4:
        return v.minor == 0 ? osWinNT : osUnknownWinNT;
    case 5:
        switch (v.minor) {
        case 0:
            return osWin2K;
        case 1:
            return osWinXP;
        // Three products share 5.2. The R2 metric is tested before IsServer because an R2 system
        // is a server as well and would otherwise be taken for plain Server 2003.
        case 2:
            if (facts.serverR2)
                return osWinServer2003R2;
            if (IsServer(facts))
                return osWinServer2003;
            return isX64(facts) ? osWinXP : osWinServer2003;
        default:
            return osUnknownWinNT;
        }
    case 6:
        switch (v.minor) {
        case 0:
            return IsServer(facts) ? osWinServer2008 : osWinVista;
        case 1:
            return IsServer(facts) ? osWinServer2008R2 : osWin7;
        // Newer systems are not told apart: 6.2 ends here and 10.0 in the outer default, both as
        // osWinLater, which ProductName shows with its number.
        default:
            return osWinLater;
        }
    default:
        return osWinLater;
    }
}

QString TOSInfo::ProductName(const OSFacts &facts)
{
    return ProductName(Product(facts), facts);
}

// Only osWinLater reads the facts, giving for example "Windows Version 6.2". Every TOSProduct
// value has a case, so the exception is for other integers, such as the unused 10. A new product
// code needs a case here, or describing that system will throw.
QString TOSInfo::ProductName(int product, const OSFacts &facts)
{
    switch (product) {
    case osUnknownWinNT:
    case osUnknownWin9x:
    case osWin32s:
        return {};
    case osWinNT:
        return QStringLiteral("Windows NT");
    case osWin2K:
        return QStringLiteral("Windows 2000");
    case osWinXP:
        return QStringLiteral("Windows XP");
    case osWin95:
        return QStringLiteral("Windows 95");
    case osWin98:
        return QStringLiteral("Windows 98");
    case osWinMe:
        return QStringLiteral("Windows Me");
    case osWinServer2003:
        return QStringLiteral("Windows Server 2003");
    case osWinVista:
        return QStringLiteral("Windows Vista");
    case osWinServer2003R2:
        return QStringLiteral("Windows Server 2003 R2");
    case osWinServer2008:
        return QStringLiteral("Windows Server 2008");
    case osWinLater:
        return QStringLiteral("Windows Version %1.%2").arg(facts.version.major).arg(facts.version.minor);
    case osWin7:
        return QStringLiteral("Windows 7");
    case osWinServer2008R2:
        return QStringLiteral("Windows Server 2008 R2");
    default:
        throw ESysInfo(QStringLiteral("Unrecognised operating system product"));
    }
}

// Each product family keeps its edition in a different place: suite bits and metrics up to Server
// 2003, the product-information number from Vista to Server 2008 R2. Windows 9x, Win32s, unknown
// and later systems give an empty text.
QString TOSInfo::Edition(const OSFacts &facts)
{
    switch (Product(facts)) {
    case osWinNT:
        return ntEdition(facts);
    case osWin2K:
        return win2000Edition(facts);
    case osWinXP:
        return xpEdition(facts);
    case osWinServer2003:
    case osWinServer2003R2:
        return server2003Edition(facts);
    case osWinVista:
    case osWinServer2008:
    case osWin7:
    case osWinServer2008R2:
        // Number 48 on an x64 system gives "Professional Edition (64-bit)".
        return ProductTypeName(facts.productInfoType) + (isX64(facts) ? QStringLiteral(" (64-bit)") : QString());
    default:
        return {};
    }
}

// On NT this is the service pack text as reported, apart from the 6a case. On 9x the same field
// holds a release letter, which is translated for Windows 95 and 98 only: "B" on Windows 95 gives
// "OSR2".
QString TOSInfo::ServicePack(const OSFacts &facts)
{
    const QString &text = facts.version.servicePack;
    switch (Platform(facts)) {
    case TOSPlatform::Win9x: {
        // Guards the access to the first character below, which is not allowed on an empty string.
        if (text.isEmpty())
            return {};
        const QChar first = text.at(0).toUpper();
        const int product = Product(facts);
        if (product == osWin95 && (first == QLatin1Char('B') || first == QLatin1Char('C')))
            return QStringLiteral("OSR2");
        if (product == osWin98 && first == QLatin1Char('A'))
            return QStringLiteral("SE");
        return {};
    }
    case TOSPlatform::Win32s:
        return {};
    case TOSPlatform::WinNT:
        break;
    }
    // NT 4 reports "Service Pack 6" for both 6 and 6a; only the hotfix key tells them apart. The
    // major version is tested as well because osWinNT also stands for 3.0.
    if (Product(facts) == osWinNT && facts.version.major == 4 && sameText(text, "Service Pack 6")
        && facts.hotfixQ246009)
        return QStringLiteral("Service Pack 6a");
    return text;
}

// Version 6.1 on an x64 workstation with product number 1, "Service Pack 1" and build 7601 gives
// "Windows 7 Ultimate Edition (64-bit) Service Pack 1 (Build 7601)". The refused query has to be
// handled before Platform is asked, since that throws for an id it does not know.
QString TOSInfo::Description(const OSFacts &facts)
{
    // Nothing answered as Windows does: name the system as it names itself.
    if (facts.version.query == VersionQuery::Refused)
        return facts.systemName;

    QString text = ProductName(facts);
    switch (Platform(facts)) {
    case TOSPlatform::Win9x:
        append(text, ServicePack(facts));
        break;
    case TOSPlatform::Win32s:
        break;
    case TOSPlatform::WinNT:
        // The name "Windows NT" covers majors 3 and 4, so the version number is added; the other
        // NT names already identify their version.
        if (Product(facts) == osWinNT)
            append(text, versionText(facts.version));
        append(text, Edition(facts));
        append(text, ServicePack(facts));
        append(text, QStringLiteral("(Build %1)").arg(facts.version.build));
        break;
    }
    return text;
}
