/*
 * Ties the settings node and the five file kinds to functions that make their editor pages, so the
 * main window can create a page from a node's kind alone.
 */
#include "pages/PageFactory.h"

#include "pages/button/CommandButtonPage.h"
#include "pages/camera/IPCamForm.h"
#include "pages/dorvant/DorvantClientPage.h"
#include "pages/screen/ScreenPage.h"
#include "pages/station/SettingsPage.h"
#include "pages/view/ViewPage.h"

void RegisterEditorPages(PageFactory &factory)
{
    factory.Register(nkSettings, [](QWidget *parent) { return new TfrmSettings(parent); });
    factory.Register(nkCameraFile, [](QWidget *parent) { return new TfrmIPCam(parent); });
    factory.Register(nkViewFile, [](QWidget *parent) { return new TfrmView(parent); });
    // Unlike the others, this page also needs the monitors, which are obtained through the parent.
    factory.Register(nkScreenFile, [](QWidget *parent) { return new TfrmScreenProp(TfrmScreenProp::HostMonitors(parent), parent); });
    factory.Register(nkButtonFile, [](QWidget *parent) { return new TfrmCommandButton(parent); });
    factory.Register(nkDorvantClientFile, [](QWidget *parent) { return new TfrmDorvantClient(parent); });
}
