#pragma once

#include "Exceptions.h"
#include "WinVersion.h"

#include <QString>

class RegistryStore;

// The failures of the calculator's system identification.
class ESysInfo : public Exception
{
public:
    using Exception::Exception;
    Exception *cloneWithMessage(const QString &message) const override { return new ESysInfo(message); }
    [[noreturn]] void raise() const override { throw *this; }
};

// What the calculator's about box knows about the operating system, read once when the program starts.
struct OSFacts
{
    // The version query, its extended record when there was one, and the processor architecture.
    WindowsFacts version;
    // The edition number of the product-information call; 0 when the call is missing or fails.
    quint32 productInfoType = 0;
    // System metrics: Server 2003 R2, Starter edition, Tablet PC edition.
    bool serverR2 = false;
    bool starter = false;
    bool tabletPc = false;
    // The `ProductType` text under the product options key; empty when missing.
    QString productTypeText;
    // The Service Pack 6a hotfix key of NT 4 is there.
    bool hotfixQ246009 = false;
    // Where no Windows answers the version query: the system's own name and its kernel.
    QString systemName;
};

// Reads the facts of the running system: on Linux the version query is refused, so only the
// architecture, the registry store's texts and the system's own name are known.
OSFacts ProbeOSVersion(const WindowsQueries &queries, const RegistryStore &store);
// The facts read once for this run of the program.
const OSFacts &RunningOSFacts();

enum class TOSPlatform { Win9x, WinNT, Win32s };

// Product codes; 10 is not used.
enum TOSProduct : int {
    osUnknownWinNT = 0,
    osWinNT = 1,
    osWin2K = 2,
    osWinXP = 3,
    osUnknownWin9x = 4,
    osWin95 = 5,
    osWin98 = 6,
    osWinMe = 7,
    osWin32s = 8,
    osWinServer2003 = 9,
    osWinVista = 11,
    osWinServer2003R2 = 12,
    osWinServer2008 = 13,
    osWinLater = 14,
    osWin7 = 15,
    osWinServer2008R2 = 16,
};

// The one-line description of a Windows system from its facts: product name, edition, service pack and
// build. The operations raise ESysInfo for a platform or product code they do not know.
class TOSInfo
{
public:
    static TOSPlatform Platform(const OSFacts &facts);
    static bool IsServer(const OSFacts &facts);
    static int Product(const OSFacts &facts);
    static QString ProductName(const OSFacts &facts);
    static QString ProductName(int product, const OSFacts &facts);
    static QString Edition(const OSFacts &facts);
    static QString ServicePack(const OSFacts &facts);
    // Where the version query was refused (Linux), the system's own name instead.
    static QString Description(const OSFacts &facts);
};

// The edition name of a product-information number; empty for a number the table does not hold.
QString ProductTypeName(quint32 productType);
