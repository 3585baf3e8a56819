#include "pages/PageFactory.h"

void RegisterEditorPages(PageFactory &)
{
    // The camera page (nkCameraFile), the view and screen pages (nkViewFile, nkScreenFile), the command
    // button and access-client pages (nkButtonFile, nkDorvantClientFile) and the settings page
    // (nkSettings) register here; until then their nodes show an empty page.
}
