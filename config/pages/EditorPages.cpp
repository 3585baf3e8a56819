#include "pages/PageFactory.h"

#include "pages/camera/IPCamForm.h"

void RegisterEditorPages(PageFactory &factory)
{
    // The view and screen pages (nkViewFile, nkScreenFile), the command button and access-client pages
    // (nkButtonFile, nkDorvantClientFile) and the settings page (nkSettings) register here; until then
    // their nodes show an empty page.
    factory.Register(nkCameraFile, [](QWidget *parent) { return new TfrmIPCam(parent); });
}
