/*
 * Decides a Windows version code in two passes and keeps the result for the whole process. The
 * first pass sorts the version facts by platform, then by major and minor number, and asks
 * WindowsQueries for registry text, metrics or the edition only on the branches that need them.
 * The second looks at which routines kernel32 exports and runs only when the first gives 0.
 * InitWindowsVersion drives both and stores code, name and NT flag together; until it has run, the
 * getters report code 0. The classifiers don't touch that stored state, so made-up facts and
 * queries are enough to exercise them.
 */
#include "WinVersion.h"

#include "RegistryStore.h"

#include <QLibrary>
#include <QSysInfo>

#include <array>

namespace {

const QString kProductOptionsKey =
    QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\ProductOptions");
// The suite text of the multi-user remote-desktop edition of NT 4 Server.
const QString kTerminalServerSuite = QStringLiteral("Terminal Server");

// The position in this array is the version code, so the order is fixed: the classifiers return
// bare indexes, the NT test relies on 8 to 84, and the configurator refuses 1 to 3. Inserting a
// name in the middle would shift every later code; changing the count also means changing the
// array size.
const std::array<const char *, 85> kNames = {
    "Unknown",
    "Win32s",
    "Windows 95",
    "Windows 95 OSR2",
    "Windows 98",
    "Windows 98 SE",
    "Windows ME",
    "Windows 9x",
    "Windows NT 3",
    "Windows NT 3.1 Workstation",
    "Windows NT 3.1 Advanced Server",
    "Windows NT 3.5 Workstation",
    "Windows NT 3.5 Server",
    "Windows NT 3.51 Workstation",
    "Windows NT 3.51 Server",
    "Windows NT 4",
    "Windows NT 4 Workstation",
    "Windows NT 4 Server",
    "Windows NT 4 Server Enterprise Edition",
    "Windows NT 4 Server Terminal Server Edition",
    "Windows NT 4 Embedded",
    "Windows 2000",
    "Windows 2000 Professional",
    "Windows 2000 Server",
    "Windows 2000 Small Business Server",
    "Windows 2000 Advanced Server",
    "Windows 2000 Datacenter Server",
    "Windows XP",
    "Windows XP Home",
    "Windows XP Professional",
    "Windows XP Media Center Edition",
    "Windows XP Starter Edition",
    "Windows XP Tablet PC Edition",
    "Windows XP Embedded",
    "Windows XP Professional x64 Edition",
    "Windows 2003",
    "Windows 2003 Server Standart Edition",
    "Windows 2003 Server Compute Cluster Edition",
    "Windows 2003 Server Datacenter Edition",
    "Windows 2003 Server Enterprise Edition",
    "Windows 2003 Server Web Edition",
    "Windows 2003 Small Business Server",
    "Windows 2003 Storage Server",
    "Windows 2003 Server Datacenter Edition for Itanium-based Systems",
    "Windows 2003 Server Enterprise Edition for Itanium-based Systems",
    "Windows 2003 Server x64",
    "Windows 2003 Server Datacenter Edition x64",
    "Windows 2003 Server Enterprise Edition x64",
    "Windows 2003 Server Compute Cluster Edition x64",
    "Windows 2003 Server R2",
    "Windows 2003 Server R2 Compute Cluster Edition",
    "Windows 2003 Server R2 Datacenter Edition",
    "Windows 2003 Server R2 Enterprise Edition",
    "Windows 2003 Server R2 Web Edition",
    "Windows 2003 Small Business Server R2",
    "Windows 2003 Storage Server R2",
    "Windows 2003 Server R2 x64",
    "Windows 2003 Server R2 Datacenter Edition x64",
    "Windows 2003 Server R2 Enterprise Edition x64",
    "Windows 2003 Server R2 Compute Cluster Edition x64",
    "Windows Vista",
    "Windows Vista Starter Edition 2007",
    "Windows Vista Home Basic Edition",
    "Windows Vista Home Basic N Edition",
    "Windows Vista Home Premium Edition",
    "Windows Vista Business Edition",
    "Windows Vista Business N Edition",
    "Windows Vista Enterprise Edition",
    "Windows Vista Ultimate Edition",
    "Windows Vista Home Basic Edition x64",
    "Windows Vista Home Basic N Edition x64",
    "Windows Vista Home Premium Edition x64",
    "Windows Vista Business Edition x64",
    "Windows Vista Business N Edition x64",
    "Windows Vista Enterprise Edition x64",
    "Windows Vista Ultimate Edition x64",
    "Windows Server 2008",
    "Windows Server 2008 R2",
    "Windows 7",
    "Windows 7 Starter",
    "Windows 7 Home Basic",
    "Windows 7 Home Premium",
    "Windows 7 Professional",
    "Windows 7 Enterprise",
    "Windows 7 Ultimate",
};

// Editions the product-information call reports.
enum : quint32 {
    // These are the system's numbers, not version codes. PRODUCT_STARTER, 11, becomes code 61 on
    // version 6.0 and code 79 on 6.1.
    PRODUCT_ULTIMATE = 1,
    PRODUCT_HOME_BASIC = 2,
    PRODUCT_HOME_PREMIUM = 3,
    PRODUCT_ENTERPRISE = 4,
    PRODUCT_HOME_BASIC_N = 5,
    PRODUCT_BUSINESS = 6,
    PRODUCT_STARTER = 11,
    PRODUCT_BUSINESS_N = 16,
};

// Splits the 9x family by minor number: below 10 is 95, 10 to 89 is 98, 90 is ME. Anything above
// 90, or a major number other than 4, is unknown.
quint8 classify9x(const WindowsFacts &facts)
{
    if (facts.major != 4)
        return 0;
    // The release letter is the second character of the service-pack text, so " B" with minor 0
    // gives 3. A text shorter than two characters yields a null character, which matches no letter
    // and leaves the plain edition.
    const QChar letter = facts.servicePack.size() > 1 ? facts.servicePack.at(1) : QChar();
    if (facts.minor < 10)
        return letter == QLatin1Char('B') ? 3 : 2;
    if (facts.minor < 90)
        return letter == QLatin1Char('A') ? 5 : 4;
    // The build is compared as a whole 32-bit value. Its upper bytes 0x04 and 0x5A repeat the
    // version 4.90 and the low word 0x0BB8 is 3000, so a bare 3000 would give the generic code 7.
    if (facts.minor == 90)
        return facts.build == 0x045A0BB8 ? 6 : 7;
    return 0;
}

// Each x64 code lies 7 above its 32-bit twin, for example 68 and 75 for Ultimate. Starter has one
// code for both, and an edition not listed falls back to plain Vista whatever the architecture.
quint8 vistaEdition(quint32 productType, bool x64)
{
    switch (productType) {
    case PRODUCT_ULTIMATE: return x64 ? 75 : 68;
    case PRODUCT_HOME_BASIC: return x64 ? 69 : 62;
    case PRODUCT_HOME_PREMIUM: return x64 ? 71 : 64;
    case PRODUCT_ENTERPRISE: return x64 ? 74 : 67;
    case PRODUCT_HOME_BASIC_N: return x64 ? 70 : 63;
    case PRODUCT_BUSINESS: return x64 ? 72 : 65;
    case PRODUCT_STARTER: return 61;
    case PRODUCT_BUSINESS_N: return x64 ? 73 : 66;
    default: return 60;
    }
}

// Takes no architecture because the Windows 7 names don't distinguish it. The Business number maps
// to Professional, and the N editions known to vistaEdition end in the generic 78 here.
quint8 sevenEdition(quint32 productType)
{
    switch (productType) {
    case PRODUCT_ULTIMATE: return 84;
    case PRODUCT_HOME_BASIC: return 80;
    case PRODUCT_HOME_PREMIUM: return 81;
    case PRODUCT_ENTERPRISE: return 83;
    case PRODUCT_BUSINESS: return 82;
    case PRODUCT_STARTER: return 79;
    default: return 78;
    }
}

// Works down from the major number to the edition. Within a version the first matching test wins,
// so the order of the suite tests is part of the result wherever a record carries several bits.
quint8 classifyNT(const WindowsFacts &facts, const WindowsQueries &queries)
{
    const bool extended = facts.query == VersionQuery::Extended;
    // The short record has no extended part; its fields count as zero whatever the record says.
    const quint16 suite = extended ? facts.suiteMask : 0;
    const quint8 type = extended ? facts.productType : 0;
    const bool workstation = type == VER_NT_WORKSTATION;
    const bool server = type == VER_NT_SERVER || type == VER_NT_DOMAIN_CONTROLLER;
    // Any other architecture leaves both flags false and gets the names without an architecture
    // suffix.
    const bool x64 = facts.nativeArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
    const bool itanium = facts.nativeArchitecture == PROCESSOR_ARCHITECTURE_IA64;
    const auto has = [suite](quint16 bit) { return (suite & bit) != 0; };

    // Version 3 takes the server question from the registry text even when the record is extended.
    // The minor number is two digits here: 3.1 arrives as 10 and 3.5 as 50.
    if (facts.major == 3) {
        const bool isServer = IsWindowsServer(queries);
        switch (facts.minor) {
        case 10: return isServer ? 10 : 9;
        case 50: return isServer ? 12 : 11;
        case 51: return isServer ? 14 : 13;
        default: return 0;
        }
    }
    if (facts.major == 4) {
        if (extended) {
            if (workstation)
                return has(VER_SUITE_EMBEDDEDNT) ? 20 : 16;
            // Enterprise is asked before Terminal, so a server with mask 0x0012, which has both
            // bits, becomes 18 and not 19.
            if (server && has(VER_SUITE_ENTERPRISE))
                return 18;
            if (server && has(VER_SUITE_TERMINAL))
                return 19;
            return 17;
        }
        // A short record can't tell the editions apart, so the registry decides. "SERVERNT" with
        // the suite text "Terminal Server" gives 19; "SERVERNT" with another or an empty suite
        // gives 17; a missing product type matches neither kind and gives 0.
        const QString productType = queries.ProductTypeText();
        if (productType.compare(QLatin1String("WINNT"), Qt::CaseInsensitive) == 0)
            return 16;
        if (IsWindowsServer(queries)) {
            const QString suiteText = queries.FirstProductSuiteText();
            if (suiteText.compare(QLatin1String("Enterprise"), Qt::CaseInsensitive) == 0)
                return 18;
            if (suiteText.compare(kTerminalServerSuite, Qt::CaseInsensitive) == 0)
                return 19;
            return 17;
        }
        return 0;
    }
    if (facts.major == 5 && facts.minor == 0) {
        if (workstation)
            return 22;
        if (!server)
            return 0;
        // From the most specific suite to the least: mask 0x0082 has the Datacenter and the
        // Enterprise bit and must come out as 26. With the two tests swapped it would be 25.
        if (has(VER_SUITE_DATACENTER))
            return 26;
        if (has(VER_SUITE_ENTERPRISE))
            return 25;
        if (has(VER_SUITE_SMALLBUSINESS))
            return 24;
        return 23;
    }
    if (facts.major == 5 && facts.minor == 1) {
        // The metrics go before the suite bits and the product type, since those alone would call
        // a Media Center or Tablet PC system plain Professional (29).
        if (queries.SystemMetric(SM_MEDIACENTER) != 0)
            return 30;
        if (queries.SystemMetric(SM_TABLETPC) != 0)
            return 32;
        if (has(VER_SUITE_EMBEDDEDNT))
            return 33;
        if (queries.SystemMetric(SM_STARTER) != 0)
            return 31;
        if (has(VER_SUITE_PERSONAL))
            return 28;
        return workstation ? 29 : 0;
    }
    if (facts.major == 5 && facts.minor == 2) {
        // The x64 workstation of version 5.2 carries an XP name, so it is picked out before the
        // server branches. A 5.2 workstation on another architecture falls to the next test and
        // gives 0.
        if (workstation && x64)
            return 34;
        if (!server)
            return 0;
        // R2 has the same version number 5.2, so only this metric separates the two groups of
        // names. An x64 Enterprise server gives 58 with it and 47 without.
        if (queries.SystemMetric(SM_SERVERR2) != 0) {
            if (has(VER_SUITE_COMPUTE_SERVER))
                return x64 ? 59 : 50;
            if (has(VER_SUITE_DATACENTER))
                return x64 ? 57 : 51;
            if (has(VER_SUITE_ENTERPRISE))
                return x64 ? 58 : 52;
            if (has(VER_SUITE_BLADE))
                return 53;
            if (has(VER_SUITE_SMALLBUSINESS))
                return 54;
            return x64 ? 56 : 49;
        }
        if (has(VER_SUITE_COMPUTE_SERVER))
            return x64 ? 48 : 37;
        // Itanium names exist only for Datacenter and Enterprise, hence the three-way choice in
        // these two tests alone. Mask 0x0080 gives 43 on Itanium, 46 on x64 and 38 elsewhere.
        if (has(VER_SUITE_DATACENTER))
            return itanium ? 43 : x64 ? 46 : 38;
        if (has(VER_SUITE_ENTERPRISE))
            return itanium ? 44 : x64 ? 47 : 39;
        if (has(VER_SUITE_BLADE))
            return 40;
        if (has(VER_SUITE_SMALLBUSINESS))
            return 41;
        return x64 ? 45 : 36;
    }
    if (facts.major == 6 && (facts.minor == 0 || facts.minor == 1)) {
        const bool vista = facts.minor == 0;
        if (!workstation)
            return vista ? 76 : 77;
        // Only workstations are asked for an edition. Without an answer the generic code stands
        // in, the same one an unlisted edition gets. Edition 6 on x64 gives 72 for version 6.0 and
        // 82 for 6.1.
        const std::optional<quint32> edition =
            queries.ProductInfo(facts.major, facts.minor, facts.servicePackMajor, facts.servicePackMinor);
        if (!edition)
            return vista ? 60 : 78;
        return vista ? vistaEdition(*edition, x64) : sevenEdition(*edition);
    }
    // Versions such as 6.2 or 10.0 arrive here and count as unknown, which sends
    // InitWindowsVersion on to the exports.
    return 0;
}

struct VersionState
{
    quint8 code = 0;
    QString name = GetWindowsVersionName(0);
    bool isNT = false;
};

// Built on first use, so a getter called before InitWindowsVersion finds a complete "Unknown"
// state. The later writes take no lock; they belong before the start of any thread that reads the
// values.
VersionState &state()
{
    static VersionState instance;
    return instance;
}

// The one place that writes the state, so that code, name and NT flag can't drift apart.
void setWindowsVersion(quint8 code)
{
    state().code = code;
    state().name = GetWindowsVersionName(code);
    state().isNT = code >= 8 && code <= 84;
}

} // namespace

quint8 ClassifyWindowsVersion(const WindowsFacts &facts, const WindowsQueries &queries)
{
    // A refused query leaves platformId at its default 0, which equals VER_PLATFORM_WIN32s.
    // Without the swap to a value no case matches, a refusal would be classified as code 1, and
    // the configurator would not start.
    switch (facts.query == VersionQuery::Refused ? quint32(-1) : facts.platformId) {
    case VER_PLATFORM_WIN32s: return 1;
    case VER_PLATFORM_WIN32_WINDOWS: return classify9x(facts);
    case VER_PLATFORM_WIN32_NT: return classifyNT(facts, queries);
    default: return 0;
    }
}

quint8 ClassifyWindowsVersionByExports(const WindowsQueries &queries)
{
    if (!queries.HasKernel32())
        return 0;
    // The first hit wins, so a routine that marks a newer system must stand before those older
    // systems also have. A kernel32 with GetNativeSystemInfo and Beep, but neither of the first
    // two routines, gives 27. The list isn't sorted by code: OpenThread (6) stands before
    // GetThreadPriorityBoost (15).
    static const std::pair<const char *, quint8> kExports[] = {
        {"GetLocaleInfoEx", 60}, {"GetLargePageMinimum", 35}, {"GetNativeSystemInfo", 27},
        {"ReplaceFile", 21},     {"OpenThread", 6},           {"GetThreadPriorityBoost", 15},
        {"IsDebuggerPresent", 4}, {"GetDiskFreeSpaceExA", 3}, {"ConnectNamedPipe", 8},
        {"Beep", 2},
    };
    for (const auto &[routine, code] : kExports) {
        if (queries.Kernel32Exports(routine))
            return code;
    }
    return 0;
}

QString GetWindowsVersionName(unsigned code)
{
    // The top bit of a byte-sized code is ignored: 157 (0x9D) masks to 29, "Windows XP
    // Professional". Results from 85 to 127 lie past the table and read "Unknown".
    const unsigned index = code & 0x7F;
    return QString::fromLatin1(index < kNames.size() ? kNames[index] : kNames[0]);
}

bool HasExport(const QString &module, const char *routine)
{
    // Resolving loads the module if needed and gives null when the module or the routine is
    // missing. Only the yes or no leaves this function, so the address isn't used after the
    // unload.
    QLibrary library(module);
    const bool found = library.resolve(routine) != nullptr;
    library.unload();
    return found;
}

// A missing value reads as empty text, which equals neither name and so counts as not a server.
bool IsWindowsServer(const WindowsQueries &queries)
{
    const QString type = queries.ProductTypeText();
    return type.compare(QLatin1String("LANMANNT"), Qt::CaseInsensitive) == 0
        || type.compare(QLatin1String("SERVERNT"), Qt::CaseInsensitive) == 0;
}

bool IsWindowsServer()
{
    return IsWindowsServer(SystemWindowsQueries());
}

QString SystemWindowsQueries::ProductTypeText() const
{
    return RegistryStore().ReadString(kProductOptionsKey, QStringLiteral("ProductType")).value_or(QString());
}

QString SystemWindowsQueries::FirstProductSuiteText() const
{
    return RegistryStore().ReadString(kProductOptionsKey, QStringLiteral("ProductSuite")).value_or(QString());
}

// With 0 for each index, the Media Center, Tablet PC, Starter and R2 codes can be reached only
// through another WindowsQueries implementation.
int SystemWindowsQueries::SystemMetric(int) const
{
    return 0;
}

std::optional<quint32> SystemWindowsQueries::ProductInfo(quint32 major, quint32 minor, quint32 servicePackMajor,
                                                         quint32 servicePackMinor) const
{
    using GetProductInfo = int (*)(quint32, quint32, quint32, quint32, quint32 *);
    QLibrary library(QStringLiteral("Kernel32.dll"));
    // The pointer is valid only while the library is loaded, so the call comes before the unload.
    // A zero return means failure and leaves the result empty, which keeps it apart from an
    // edition number of 0.
    const auto call = reinterpret_cast<GetProductInfo>(library.resolve("GetProductInfo"));
    std::optional<quint32> edition;
    quint32 type = 0;
    if (call && call(major, minor, servicePackMajor, servicePackMinor, &type) != 0)
        edition = type;
    library.unload();
    return edition;
}

bool SystemWindowsQueries::HasKernel32() const
{
    QLibrary library(QStringLiteral("kernel32"));
    const bool loaded = library.load();
    library.unload();
    return loaded;
}

bool SystemWindowsQueries::Kernel32Exports(const char *routine) const
{
    return HasExport(QStringLiteral("kernel32"), routine);
}

WindowsFacts QueryWindowsFacts()
{
    WindowsFacts facts;
    // Linux answers no Windows version query; the architecture is still known.
    facts.query = VersionQuery::Refused;
    // A CPU not named here keeps PROCESSOR_ARCHITECTURE_UNKNOWN.
    const QString cpu = QSysInfo::currentCpuArchitecture();
    if (cpu == QLatin1String("x86_64"))
        facts.nativeArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    else if (cpu == QLatin1String("ia64"))
        facts.nativeArchitecture = PROCESSOR_ARCHITECTURE_IA64;
    else if (cpu == QLatin1String("i386"))
        facts.nativeArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    return facts;
}

quint8 DetectWindowsVersion()
{
    return ClassifyWindowsVersion(QueryWindowsFacts(), SystemWindowsQueries());
}

quint8 DetectWindowsVersionByExports()
{
    return ClassifyWindowsVersionByExports(SystemWindowsQueries());
}

void InitWindowsVersion()
{
    quint8 code = DetectWindowsVersion();
    // The fallback runs for a refused query and equally for facts that fit no known version. If it
    // also gives 0, the state is stored as "Unknown" and not NT.
    if (code == 0)
        code = DetectWindowsVersionByExports();
    setWindowsVersion(code);
}

void SetWindowsVersionForTesting(quint8 code)
{
    setWindowsVersion(code);
}

quint8 WindowsVersion()
{
    return state().code;
}

QString WindowsVersionName()
{
    return state().name;
}

bool IsWindowsNT()
{
    return state().isNT;
}
