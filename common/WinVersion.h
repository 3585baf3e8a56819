#pragma once

#include <QString>

#include <optional>

// Identification of the running Windows edition as a version code from 0 to 84 with its display name.
// The classification is a pure function over the facts the system reports; on Linux the version query
// is refused and there is no "kernel32", so the code is 0, a system the detection does not know.

// How the system answered the version query.
enum class VersionQuery {
    Refused,
    Short,    // the short record: service-pack numbers, suite mask and product type unknown (0)
    Extended, // the extended record
};

enum : quint32 {
    VER_PLATFORM_WIN32s = 0,
    VER_PLATFORM_WIN32_WINDOWS = 1,
    VER_PLATFORM_WIN32_NT = 2,
};

enum : quint8 {
    VER_NT_WORKSTATION = 1,
    VER_NT_DOMAIN_CONTROLLER = 2,
    VER_NT_SERVER = 3,
};

enum : quint16 {
    VER_SUITE_SMALLBUSINESS = 0x0001,
    VER_SUITE_ENTERPRISE = 0x0002,
    VER_SUITE_TERMINAL = 0x0010,
    VER_SUITE_EMBEDDEDNT = 0x0040,
    VER_SUITE_DATACENTER = 0x0080,
    VER_SUITE_PERSONAL = 0x0200,
    VER_SUITE_BLADE = 0x0400,
    VER_SUITE_COMPUTE_SERVER = 0x4000,
};

enum : quint16 {
    PROCESSOR_ARCHITECTURE_INTEL = 0,
    PROCESSOR_ARCHITECTURE_IA64 = 6,
    PROCESSOR_ARCHITECTURE_AMD64 = 9,
    PROCESSOR_ARCHITECTURE_UNKNOWN = 0xFFFF,
};

enum : int {
    SM_TABLETPC = 86,
    SM_MEDIACENTER = 87,
    SM_STARTER = 88,
    SM_SERVERR2 = 89,
};

// What the version query and the native system information report.
struct WindowsFacts
{
    VersionQuery query = VersionQuery::Refused;
    quint32 platformId = 0;
    quint32 major = 0;
    quint32 minor = 0;
    quint32 build = 0;
    QString servicePack;
    // Only in the extended record.
    quint16 servicePackMajor = 0;
    quint16 servicePackMinor = 0;
    quint16 suiteMask = 0;
    quint8 productType = 0;
    quint16 nativeArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
};

// What the classification asks only on some branches.
class WindowsQueries
{
public:
    virtual ~WindowsQueries() = default;
    // The text values `ProductType` and the first of `ProductSuite` under the local machine's
    // SYSTEM\CurrentControlSet\Control\ProductOptions; empty when missing.
    virtual QString ProductTypeText() const = 0;
    virtual QString FirstProductSuiteText() const = 0;
    // A system metric (SM_TABLETPC to SM_SERVERR2); 0 when the system does not know it.
    virtual int SystemMetric(int index) const = 0;
    // The edition number the system's product-information call gives; nothing when the call is
    // missing or fails.
    virtual std::optional<quint32> ProductInfo(quint32 major, quint32 minor, quint32 servicePackMajor,
                                               quint32 servicePackMinor) const = 0;
    // Whether the module "kernel32" is there, and whether it exports a routine of that name.
    virtual bool HasKernel32() const = 0;
    virtual bool Kernel32Exports(const char *routine) const = 0;
};

// The running system, as the platform reports it.
class SystemWindowsQueries final : public WindowsQueries
{
public:
    QString ProductTypeText() const override;
    QString FirstProductSuiteText() const override;
    int SystemMetric(int index) const override;
    std::optional<quint32> ProductInfo(quint32 major, quint32 minor, quint32 servicePackMajor,
                                       quint32 servicePackMinor) const override;
    bool HasKernel32() const override;
    bool Kernel32Exports(const char *routine) const override;
};

// The version query and the native architecture of the running system. On Linux the query is refused.
WindowsFacts QueryWindowsFacts();

quint8 ClassifyWindowsVersion(const WindowsFacts &facts, const WindowsQueries &queries);
quint8 ClassifyWindowsVersionByExports(const WindowsQueries &queries);

quint8 DetectWindowsVersion();
quint8 DetectWindowsVersionByExports();

// The name of (code and $7F); "Unknown" for codes without a name.
QString GetWindowsVersionName(unsigned code);

// The module exports a routine of that name.
bool HasExport(const QString &module, const char *routine);
// The ProductType text names a server ("LANMANNT" or "SERVERNT", ignoring case).
bool IsWindowsServer(const WindowsQueries &queries);
bool IsWindowsServer();

// Sets the three values below: the detection, and when it gives 0, the detection by exports. Called
// first in each program's main.
void InitWindowsVersion();
quint8 WindowsVersion();
QString WindowsVersionName();
// True exactly for the NT family, codes 8 to 84.
bool IsWindowsNT();

// Replaces the three values as InitWindowsVersion would set them for that code (tests).
void SetWindowsVersionForTesting(quint8 code);
