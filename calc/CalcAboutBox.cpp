#include "CalcAboutBox.h"

#include "CalcApplication.h"
#include "MessageBox.h"
#include "RegistryStore.h"
#include "SysInfo.h"
#include "SystemFacts.h"
#include "SystemInfo.h"

AboutSystemFacts CalcAboutSystemFacts(const OSFacts &os, const RegistryStore &store, const QString &meminfoPath)
{
    // Without an answer to the version query there is no Windows, so the owner lies under the key that
    // the other programs read on this system too.
    const bool windowsNT = os.version.query != VersionQuery::Refused && TOSInfo::Platform(os) == TOSPlatform::WinNT;
    AboutSystemFacts facts;
    facts.osName = TOSInfo::Description(os);
    facts.totalMemory = GetTotalMemoryText(meminfoPath, FormatByteSizeEn);
    facts.freeMemory = GetFreeMemoryText(meminfoPath, FormatByteSizeEn);
    facts.owner = TSysInfo::RegisteredOwner(store, windowsNT);
    facts.organisation = TSysInfo::RegisteredOrganization(store, windowsNT);
    return facts;
}

void ShowAboutForm(QWidget *owner, const OSFacts &os)
{
    AboutSystemFacts system;
    try {
        system = CalcAboutSystemFacts(os, RegistryStore(), kProcMeminfoPath);
    } catch (const ESysInfo &e) {
        MessageBox::Show(owner, e.message(), CalcApplicationTitle(), MessageBox::Icon::Error, MessageBox::Buttons::Ok);
        return;
    }
    const std::unique_ptr<TVersionInfo> version = CreateAppVersionInfo();
    TfrmAboutBox box(*version, system, owner);
    box.exec();
}
