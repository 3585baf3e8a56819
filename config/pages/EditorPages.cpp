#include "pages/PageFactory.h"

#include "pages/button/CommandButtonPage.h"
#include "pages/dorvant/DorvantClientPage.h"
#include "pages/screen/ScreenPage.h"
#include "pages/view/ViewPage.h"

void RegisterEditorPages(PageFactory &factory)
{
    // The camera page (nkCameraFile), the view and screen pages (nkViewFile, nkScreenFile), the command
    // button and access-client pages (nkButtonFile, nkDorvantClientFile) and the settings page
    // (nkSettings) register here; until then their nodes show an empty page.
    factory.Register(nkViewFile, [](QWidget *parent) { return new TfrmView(parent); });
    factory.Register(nkScreenFile, [](QWidget *parent) { return new TfrmScreenProp(TfrmScreenProp::HostMonitors(parent), parent); });
    factory.Register(nkButtonFile, [](QWidget *parent) { return new TfrmCommandButton(parent); });
    factory.Register(nkDorvantClientFile, [](QWidget *parent) { return new TfrmDorvantClient(parent); });
}
